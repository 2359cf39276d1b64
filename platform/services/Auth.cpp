/*
 * Keeps one anonymous user, whose random id is stored in a JSON file. The constructor restores the
 * user from that file, signInAnonymously() reuses it or writes a new one, and signOut() forgets it
 * and removes the file. Each client guards its user with its own mutex; the shared pointer has a
 * separate one.
 */
#include "platform/services/Auth.h"

#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"

namespace svc {
namespace {

const fnd::Logger& authLog() {
  static const fnd::Logger logger("com.mirvok", "Auth");
  return logger;
}

std::mutex sharedMutex;
std::shared_ptr<Auth> sharedAuth;

}  // namespace

std::string makeAutoID(size_t length) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  while (out.size() < length) {
    const fnd::UUID random;
    for (auto byte : random.bytes()) {
      // 248 is the largest multiple of 62 below 256: rejecting above it keeps letters uniform.
      if (byte >= 248 || out.size() == length) continue;
      // For example, byte 65 gives 65 % 62 = 3, the letter D. A UUID has 16 bytes, so the 28
      // characters of a user id take at least two rounds.
      out += kAlphabet[byte % kAlphabet.size()];
    }
  }
  return out;
}

std::shared_ptr<Auth> Auth::shared() {
  std::lock_guard lock(sharedMutex);
  return sharedAuth;
}

void Auth::setShared(std::shared_ptr<Auth> auth) {
  std::lock_guard lock(sharedMutex);
  sharedAuth = std::move(auth);
}

std::filesystem::path Auth::defaultStateFile() {
  const auto folder = fnd::Container::applicationSupport() / "Auth";
  fnd::FileManager::createDirectory(folder);
  return folder / "user.json";
}

std::shared_ptr<Auth> Auth::make(std::filesystem::path stateFile) {
  return std::make_shared<Auth>(std::move(stateFile));
}

Auth::Auth(std::filesystem::path stateFile) : file_(std::move(stateFile)) {
  if (!fnd::FileManager::fileExists(file_)) return;
  try {
    const auto json = fnd::readJSONFile(file_);
    // The order matters: the key is looked up only in an object, and read only once it is known to
    // be there and to be text.
    if (json.is_object() && json.contains("uid") && json["uid"].is_string() &&
        !json["uid"].get<std::string>().empty())
      user_ = User{json["uid"].get<std::string>(), true};
    else
      authLog().error("signed-in user file holds no uid; signed out");
  } catch (const fnd::Error& e) {
    // The file stays as it is; the next sign-in replaces it.
    authLog().error(std::string("signed-in user unreadable, signed out: ") + e.what());
  }
}

std::optional<Auth::User> Auth::currentUser() const {
  std::lock_guard lock(mutex_);
  return user_;
}

void Auth::signInAnonymously(SignInCompletion completion) {
  std::optional<User> user;
  std::optional<fnd::Error> error;
  {
    std::lock_guard lock(mutex_);
    if (!user_) {
      User fresh{makeAutoID(28), true};
      try {
        fnd::FileManager::createDirectory(file_.parent_path());
        // Written before user_ is set, so a failed write leaves nobody signed in instead of a user
        // who would vanish at the next start.
        fnd::writeJSONFile(file_, fnd::Json{{"uid", fresh.uid}});
        user_ = fresh;
      } catch (const fnd::Error& e) {
        error.emplace(std::string("anonymous sign-in: ") + e.what());
      }
    }
    if (!error) user = user_;
  }
  // Queued after the lock is released, so the completion may call back into this client without
  // deadlock.
  if (completion)
    fnd::DispatchQueue::main()->async([completion = std::move(completion), user, error] {
      completion(user, error);
    });
}

void Auth::signOut() {
  std::lock_guard lock(mutex_);
  user_.reset();
  std::error_code ec;
  std::filesystem::remove(file_, ec);
  if (ec) authLog().error("sign-out could not remove the user file: " + ec.message());
}

}  // namespace svc
