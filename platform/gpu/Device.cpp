/*
 * Runs queued closures on the thread that commits them, and supplies the default device and the
 * kernel library's bytes. A buffer gathers work under its mutex until commit() takes the list,
 * runs it in order and records the outcome, which status() and error() read under the same mutex.
 * Encoding has to come before the commit, since a buffer runs its work once.
 */
#include "platform/gpu/Device.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>

#include "platform/foundation/Bundle.h"

namespace gpu {

void CommandBuffer::encode(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Work that arrives after the commit is dropped without an error.
  if (status_ == Status::notEnqueued) work_.push_back(std::move(work));
}

void CommandBuffer::commit() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (status_ != Status::notEnqueued) return;
    status_ = Status::committed;
    // Taking the list out lets the work run without the mutex held, so a work item may call
    // status() on its own buffer without deadlock.
    work.swap(work_);
  }
  std::optional<std::string> failure;
  for (auto& w : work) {
    try {
      w();
    } catch (const std::exception& e) {
      failure = e.what();
      // The first failure ends the run; later work items are skipped.
      break;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  error_ = failure;
  status_ = failure ? Status::error : Status::completed;
}

void CommandBuffer::waitUntilCompleted() {
  // Committed work runs to its end inside commit(); an uncommitted buffer never completes,
  // so waiting on it returns at once instead of hanging.
}

CommandBuffer::Status CommandBuffer::status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

std::optional<std::string> CommandBuffer::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

std::shared_ptr<Device> Device::systemDefault() {
  static const std::shared_ptr<Device> device = []() -> std::shared_ptr<Device> {
    const char* env = std::getenv("MIRVOK_GPU");
    // Evaluated on the first call and kept, null included, so later changes to the variable have
    // no effect.
    if (env && std::string(env) == "none") return nullptr;
    return std::make_shared<Device>("Mirvok CPU Renderer");
  }();
  return device;
}

bool Device::supportsFamily(GPUFamily) const { return true; }

std::optional<std::vector<std::uint8_t>> defaultLibraryData() {
  auto path = fnd::Bundle::main().path("default", "metallib");
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace gpu
