#pragma once

// The notices of a service's writes, sent after their commits: those due at once in one
// transaction of a connection of its own that waits for no disk (losing it loses only notices,
// which a lost connection loses anyway). A transaction that notifies holds a lock of the whole
// database server through its commit, so writes that sent their own notices would commit, and
// wait for the disk, one at a time. Notices that could not be sent go out as "*" (anything may
// have changed) once the connection is back.

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace svc::server {

// The channel every writer's change notices go to.
inline constexpr const char* kNoticeChannel = "mirvok_documents";

// A checked write (uid, secret, path, text, mode) whose notice the caller sends after the
// commit: its one value is the notice's place, or null where there is none.
inline constexpr const char* kWriteAnnouncedLater =
    "SELECT mirvok_api.write_document($1, $2, $3, $4, $5) FROM (SELECT "
    "set_config('mirvok.notices', 'after commit', true) AS notices) s WHERE s.notices IS NOT NULL";

class Announcer {
 public:
  // `database`: the service role's connection string; each attempt waits at most `timeoutMs`.
  Announcer(std::string database, int timeoutMs);
  ~Announcer() { stop(); }
  Announcer(const Announcer&) = delete;
  Announcer& operator=(const Announcer&) = delete;

  // Sends a notice of `place` soon.
  void add(std::string place);
  // Sends what is due, if it can at once, and ends.
  void stop();

 private:
  // More places than this due at once go out as "*".
  static constexpr size_t kMostDue = 1000;

  void run();

  const std::string database_;
  const int timeoutMs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> due_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace svc::server
