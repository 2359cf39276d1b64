/*
 * Keeps one anonymous user in memory and in a small JSON file, so the same identity returns after
 * a restart. The constructor loads the file, sign-in reuses that user or makes and saves a new
 * one, and sign-out clears both places. A user counts as current only while the name of its issuer
 * equals the configured one, so setIssuer() belongs before sign-in. One mutex guards the user, the
 * issuer and the file writes.
 */
#include "platform/docdb/Auth.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string textField(const fnd::Json& json, const char* key) {
  return json.contains(key) && json[key].is_string() ? json[key].get<std::string>() : "";
}

// The user file holds a secret: it is made readable by its owner only before anything is written.
void keepPrivate(const std::filesystem::path& file) {
  // There is no O_TRUNC, so existing content survives this call. The mode given to open() applies
  // only to a file it creates, hence the fchmod() for one that already exists.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::fchmod(fd, 0600) != 0) {
    if (fd >= 0) ::close(fd);
    throw fnd::Error("cannot make " + file.string() + " private");
  }
  ::close(fd);
}

}  // namespace

std::string makeAutoID(size_t length) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  // A UUID has 16 bytes and each gives at most one letter, so 20 letters take at least two rounds.
  // Byte 247 maps to 247 % 62 = 61, the last letter.
  while (out.size() < length) {
    const fnd::UUID random;
    for (auto byte : random.bytes()) {
      // 248 is the largest multiple of 62 below 256: rejecting above it keeps letters uniform.
      if (byte >= 248 || out.size() == length) continue;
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
    if (json.is_object() && !textField(json, "uid").empty()) {
      user_ = User{textField(json, "uid"), true, textField(json, "secret")};
      // A file without an issuer gives "", which matches the initial issuerName_, so users made
      // here are current without setIssuer().
      userIssuer_ = textField(json, "issuer");
    } else
      authLog().error("signed-in user file holds no uid; signed out");
  } catch (const fnd::Error& e) {
    // The file stays as it is; the next sign-in replaces it.
    authLog().error(std::string("signed-in user unreadable, signed out: ") + e.what());
  }
}

std::optional<Auth::User> Auth::currentUser() const {
  std::lock_guard lock(mutex_);
  if (userIssuer_ != issuerName_) return std::nullopt;
  return user_;
}

std::optional<std::pair<Auth::User, std::string>> Auth::keptUser() const {
  std::lock_guard lock(mutex_);
  if (!user_) return std::nullopt;
  return std::pair(*user_, userIssuer_);
}

void Auth::setIssuer(std::string name, Issuer issue) {
  std::lock_guard lock(mutex_);
  issuerName_ = std::move(name);
  issue_ = std::move(issue);
}

void Auth::signInAnonymously(SignInCompletion completion) {
  std::optional<User> user;
  std::optional<fnd::Error> error;
  {
    // The lock is held while the user is issued and saved, so simultaneous sign-ins end with one
    // user. An issuer must not call back into this object, as the mutex is not recursive.
    std::lock_guard lock(mutex_);
    if (!user_ || userIssuer_ != issuerName_) {
      try {
        const User fresh = issue_ ? issue_() : User{makeAutoID(28), true, makeAutoID(40)};
        fnd::Json kept{{"uid", fresh.uid}, {"secret", fresh.secret}};
        if (!issuerName_.empty()) kept["issuer"] = issuerName_;
        fnd::FileManager::createDirectory(file_.parent_path());
        keepPrivate(file_);
        fnd::writeJSONFile(file_, kept);
        // Memory changes only after the file is written, so a failure leaves the previous user in
        // place.
        user_ = fresh;
        userIssuer_ = issuerName_;
      } catch (const fnd::Error& e) {
        error.emplace(std::string("anonymous sign-in: ") + e.what());
      }
    }
    if (!error) user = user_;
  }
  if (completion)
    fnd::DispatchQueue::main()->async([completion = std::move(completion), user, error] {
      // Runs later and outside the lock, so a completion may call currentUser() or signOut().
      completion(user, error);
    });
}

void Auth::signOut() {
  std::lock_guard lock(mutex_);
  user_.reset();
  userIssuer_.clear();
  std::error_code ec;
  // The error_code overload does not throw, and a file that is already gone is no error.
  std::filesystem::remove(file_, ec);
  if (ec) authLog().error("sign-out could not remove the user file: " + ec.message());
}

}  // namespace svc
