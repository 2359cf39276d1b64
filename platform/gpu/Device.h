#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gpu {

// MTLGPUFamily values the system asks about.
enum class GPUFamily {
  apple1 = 1001,
  apple2,
  apple3,
  apple4,
  apple5,
  apple6,
  apple7,
  apple8,
  apple9,
  mac2 = 2002
};

// MTLCommandBuffer: work encoded into it runs once it is committed; it can be awaited.
class CommandBuffer {
 public:
  // MTLCommandBufferStatus.
  enum class Status : int {
    notEnqueued = 0,
    enqueued = 1,
    committed = 2,
    scheduled = 3,
    completed = 4,
    error = 5
  };

  // Adds work; a work item that throws puts the buffer in the error status.
  void encode(std::function<void()> work);
  // Runs the encoded work (on the committing thread: the device is the CPU's worker pool).
  void commit();
  void waitUntilCompleted();
  Status status() const;
  // The failure of an errored buffer.
  std::optional<std::string> error() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> work_;
  Status status_ = Status::notEnqueued;
  std::optional<std::string> error_;
};

class CommandQueue {
 public:
  std::shared_ptr<CommandBuffer> makeCommandBuffer() const {
    return std::make_shared<CommandBuffer>();
  }
};

// MTLDevice: the stand-in device renders on the CPU and supports every family, so the
// renderer's texture limit is 16384.
class Device {
 public:
  // The system default device, made once; null when MIRVOK_GPU is "none" (hardware without a
  // device).
  static std::shared_ptr<Device> systemDefault();

  const std::string& name() const { return name_; }
  bool supportsFamily(GPUFamily family) const;
  std::shared_ptr<CommandQueue> makeCommandQueue() const {
    return std::make_shared<CommandQueue>();
  }

  explicit Device(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

// The bytes of the compiled kernel library, the bundle resource "default.metallib"; nothing
// when the bundle lacks it or it cannot be read. Read anew on every call.
std::optional<std::vector<std::uint8_t>> defaultLibraryData();

}  // namespace gpu
