#pragma once

#include <atomic>
#include <memory>

namespace fnd {
class DispatchSemaphore;
}

namespace mirvok {

// Bounds how many photo renders run at once, so the app's peak memory follows the number of
// renders the gate lets through, not the worker threads times the photo. Every thumbnail (the
// look strip, the EDITS tab, quick edits, preset previews) and every editor preview renders
// while holding a pass of the shared gate. Thumbnails take at most kThumbnailLimit of the
// kLimit passes, so a preview never waits behind a row of thumbnails.
class RenderGate {
 public:
  enum class Kind { thumbnail, preview };
  static constexpr int kLimit = 3;
  static constexpr int kThumbnailLimit = 2;

  // Held while one render runs, on the thread that entered; the pass is given back when it is
  // destroyed. A thread that already holds a pass gets an empty one, so a render nested in
  // another never waits on itself.
  class Pass {
   public:
    Pass() = default;
    Pass(Pass&& other) noexcept;
    Pass& operator=(Pass&& other) noexcept;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass();

   private:
    friend class RenderGate;
    Pass(RenderGate* gate, Kind kind) : gate_(gate), kind_(kind) {}
    void release();
    RenderGate* gate_ = nullptr;
    Kind kind_ = Kind::thumbnail;
  };

  // The app's gate: kLimit renders at once, kThumbnailLimit of them thumbnails.
  static RenderGate& shared();

  RenderGate(int limit, int thumbnailLimit);
  ~RenderGate();
  RenderGate(const RenderGate&) = delete;
  RenderGate& operator=(const RenderGate&) = delete;

  // Waits for a pass of this kind.
  [[nodiscard]] Pass enter(Kind kind);

  int limit() const { return limit_; }
  int thumbnailLimit() const { return thumbnailLimit_; }
  // Renders holding a pass now, of any kind and of thumbnails.
  int running() const { return running_.load(); }
  int runningThumbnails() const { return runningThumbnails_.load(); }
  // Threads waiting in enter().
  int waiting() const { return waiting_.load(); }
  // The most thumbnails that have held a pass at once.
  int mostRunningThumbnails() const { return mostRunningThumbnails_.load(); }

 private:
  void leave(Kind kind);

  const int limit_;
  const int thumbnailLimit_;
  std::unique_ptr<fnd::DispatchSemaphore> all_;
  std::unique_ptr<fnd::DispatchSemaphore> thumbnails_;
  std::atomic<int> running_{0};
  std::atomic<int> runningThumbnails_{0};
  std::atomic<int> waiting_{0};
  std::atomic<int> mostRunningThumbnails_{0};
};

}  // namespace mirvok
