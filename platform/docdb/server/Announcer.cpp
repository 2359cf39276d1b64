/*
 * Collects places in a set shared under one mutex and lets one background thread send them.
 * Callers of add() only insert and signal, so they never wait for the database. The thread takes
 * the whole set at once and sends it in one statement, so places added meanwhile form the next
 * batch. After a failure it drops its connection and tries again until "*" gets through or it is
 * told to stop.
 */
#include "platform/docdb/server/Announcer.h"

#include <chrono>

#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/docdb/server/ConnectionPool.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"

namespace svc::server {
namespace {

// How soon a lost connection is tried again.
constexpr auto kRetry = std::chrono::seconds(1);

const fnd::Logger& announcerLog() {
  static const fnd::Logger logger("com.mirvok", "DocumentServer");
  return logger;
}

}  // namespace

// The thread starts here and reads the other members at once, so thread_ must stay the last one
// declared.
Announcer::Announcer(std::string database, int timeoutMs)
    : database_(std::move(database)), timeoutMs_(timeoutMs), thread_([this] { run(); }) {}

void Announcer::add(std::string place) {
  {
    std::lock_guard lock(mutex_);
    if (due_.size() < kMostDue)
      due_.insert(std::move(place));
    else
      due_ = {"*"};
  }
  changed_.notify_one();
}

void Announcer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Announcer::run() {
  PgConnection conn;
  bool lost = false;  // notices were not sent
  for (;;) {
    std::set<std::string> places;
    {
      std::unique_lock lock(mutex_);
      // With `lost` set the wait ends at once, so the "*" goes out even if no new place is added.
      changed_.wait(lock, [&] { return stopping_ || lost || !due_.empty(); });
      if (stopping_ && due_.empty()) return;
      places.swap(due_);
    }
    // The places of the failed batch were already swapped out and are gone, so "*" stands for them
    // and for those just taken.
    if (lost) places = {"*"};
    try {
      if (!conn) {
        conn = connectService(database_, timeoutMs_,
                              Clock::now() + std::chrono::milliseconds(timeoutMs_));
        runStatement(conn.get(), "SET synchronous_commit = off", {});
      }
      // The notice queue is left alone while half full, as every writer does.
      runStatement(conn.get(),
                   "SELECT pg_notify($1, p) FROM jsonb_array_elements_text($2::jsonb) p "
                   "WHERE pg_notification_queue_usage() < 0.5",
                   {kNoticeChannel, fnd::serializeJSON(fnd::Json(places))});
      lost = false;
    } catch (const DocumentDatabaseError& e) {
      announcerLog().error(std::string("change notices not sent: ") + e.what());
      conn.reset();
      lost = true;
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      // Only stopping ends this pause early; add() wakes the thread, but the predicate sends it
      // back to waiting.
      changed_.wait_for(lock, kRetry, [&] { return stopping_; });
    }
  }
}

}  // namespace svc::server
