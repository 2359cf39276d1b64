#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Error.h"

namespace svc {

// The authentication client: anonymous sign-in only. The signed-in user's id and secret are
// kept in a file of the container (readable by its owner only), so they survive restarts until
// signOut(). A document server issues them and checks the secret on every call; without one
// (the embedded engine) they are made here.
class Auth {
 public:
  struct User {
    std::string uid;
    bool isAnonymous = true;
    std::string secret;
  };
  // Makes a new user; throws fnd::Error when it cannot.
  using Issuer = std::function<User()>;
  using SignInCompletion =
      std::function<void(const std::optional<User>&, const std::optional<fnd::Error>&)>;

  // The client that the backend bootstrap started; nullptr before it ran.
  static std::shared_ptr<Auth> shared();
  static void setShared(std::shared_ptr<Auth> auth);

  // Keeps its state in `stateFile` (read now when present).
  static std::shared_ptr<Auth> make(std::filesystem::path stateFile);
  // Library/Application Support/Auth/user.json in the container.
  static std::filesystem::path defaultStateFile();

  // The kept user, when the current issuer issued it.
  std::optional<User> currentUser() const;
  // The kept user whoever issued it, and the issuer's name.
  std::optional<std::pair<User, std::string>> keptUser() const;
  // From now on new users come from `issue` (none: made here); `name` tells issuers apart, so a
  // user kept from another one (another server, or none) is replaced at the next sign-in.
  void setIssuer(std::string name, Issuer issue);
  // Signs in as the kept user, or makes a new one; the completion runs on the main queue.
  void signInAnonymously(SignInCompletion completion);
  void signOut();

  explicit Auth(std::filesystem::path stateFile);  // use make()

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::optional<User> user_;
  std::string userIssuer_;  // the name of the issuer of user_
  std::string issuerName_;
  Issuer issue_;
};

// A fresh random id of `length` letters and digits, as used for users and added documents.
std::string makeAutoID(size_t length = 20);

}  // namespace svc
