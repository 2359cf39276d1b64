#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/OperationQueue.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// One preview request as the screen made it: its include-text value (none: the menu decides),
// the resolved bake decision and whether the picture fades in.
struct PreviewRequest {
  std::optional<bool> includeText;
  bool bake = true;
  bool animated = false;
};

// The editor's preview renders on its serial, user-initiated operation queue. At most one
// render runs; a request made meanwhile waits, and a newer one replaces it (latest wins), so a
// slider drag never builds a queue. Each request carries its own render job, which reads a copy
// of the edit taken when the request was made. Requests and deliveries are on the main thread.
class PreviewRenderQueue : public std::enable_shared_from_this<PreviewRenderQueue> {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;
  using Job = std::function<ImageRef()>;  // runs on the queue's thread
  using Delivery = std::function<void(const PreviewRequest&, ImageRef)>;  // main queue

  static std::shared_ptr<PreviewRenderQueue> make(Delivery delivery);
  PreviewRenderQueue(const PreviewRenderQueue&) = delete;
  PreviewRenderQueue& operator=(const PreviewRenderQueue&) = delete;

  void request(const PreviewRequest& request, Job job);
  // Drops the waiting request and cancels the queue; a running render's picture is discarded.
  void cancelAll();

  bool isRendering() const { return running_; }
  bool hasWaiting() const { return waiting_.has_value(); }
  const std::shared_ptr<fnd::OperationQueue>& operationQueue() const { return queue_; }

 private:
  explicit PreviewRenderQueue(Delivery delivery);
  void start(PreviewRequest request, Job job);
  void finished(uint64_t generation, const PreviewRequest& request, ImageRef image);

  struct Waiting {
    PreviewRequest request;
    Job job;
  };
  Delivery delivery_;
  std::shared_ptr<fnd::OperationQueue> queue_;
  bool running_ = false;
  std::optional<Waiting> waiting_;
  uint64_t generation_ = 0;  // bumped by cancelAll, so late results are dropped
};

}  // namespace mirvok
