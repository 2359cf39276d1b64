/*
 * Runs one render job at a time away from the main thread and brings its picture back there. A
 * request starts at once when the slot is free and otherwise takes the single waiting place. When
 * a render ends, finished() frees the slot, delivers, then starts the waiting request.
 */
#include "editor/photo/PreviewRenderQueue.h"

#include <utility>

#include "platform/foundation/DispatchQueue.h"

namespace mirvok {

std::shared_ptr<PreviewRenderQueue> PreviewRenderQueue::make(Delivery delivery) {
  return std::shared_ptr<PreviewRenderQueue>(new PreviewRenderQueue(std::move(delivery)));
}

PreviewRenderQueue::PreviewRenderQueue(Delivery delivery)
    : delivery_(std::move(delivery)), queue_(fnd::OperationQueue::make()) {
  queue_->setMaxConcurrentOperationCount(1);
  queue_->setQualityOfService(fnd::QoS::userInitiated);
}

void PreviewRenderQueue::request(const PreviewRequest& request, Job job) {
  if (running_) {
    waiting_ = Waiting{request, std::move(job)};
    return;
  }
  start(request, std::move(job));
}

void PreviewRenderQueue::start(PreviewRequest request, Job job) {
  running_ = true;
  queue_->addOperation([weak = weak_from_this(), generation = generation_, request,
                        job = std::move(job)] {
    ImageRef image = job();
    fnd::DispatchQueue::main()->async([weak, generation, request, image = std::move(image)] {
      if (auto self = weak.lock()) self->finished(generation, request, image);
    });
  });
}

void PreviewRenderQueue::finished(uint64_t generation, const PreviewRequest& request,
                                  ImageRef image) {
  if (generation != generation_) return;  // cancelled meanwhile; a newer render owns the slot
  running_ = false;
  // Deliver first, so the screen sees the pictures in request order.
  if (delivery_) delivery_(request, std::move(image));
  // The delivery may itself call request() and take the free slot, so running_ is tested again
  // before the waiting job starts.
  if (waiting_ && !running_) {
    Waiting next = std::move(*waiting_);
    waiting_.reset();
    start(next.request, std::move(next.job));
  }
}

void PreviewRenderQueue::cancelAll() {
  waiting_.reset();
  queue_->cancelAllOperations();
  // A render under way still ends later; its old number then no longer matches, and finished()
  // drops it.
  ++generation_;
  running_ = false;
}

}  // namespace mirvok
