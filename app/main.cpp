#include <csignal>
#include <cstdio>

#include <atomic>
#include <chrono>
#include <thread>

// Placeholder entry: waits for SIGINT or SIGTERM, then exits cleanly.
namespace {
std::atomic<bool> stop{false};
void onSignal(int) { stop = true; }
}  // namespace

int main() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}
