#pragma once

#include <functional>

namespace ci {

// The worker pool that renders tiles. Callers take part in their own jobs, so nested and
// concurrent runs from many threads cannot deadlock.
class TilePool {
 public:
  static TilePool& shared();

  // Runs fn(i) for every i in [0, count) on at most `threads` threads (0: all), the caller
  // included, and returns when all are done. The first exception thrown is rethrown here.
  void run(int count, int threads, const std::function<void(int)>& fn);
  int workerCount() const;

 private:
  TilePool();
  ~TilePool();
  struct Impl;
  Impl* impl_;
};

}  // namespace ci
