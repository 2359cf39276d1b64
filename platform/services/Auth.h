#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace svc {

// The authentication client: anonymous sign-in only. The signed-in user's id is kept in a file
// of the container, so it survives restarts until signOut().
class Auth {
 public:
  struct User {
    std::string uid;
    bool isAnonymous = true;
  };
  using SignInCompletion =
      std::function<void(const std::optional<User>&, const std::optional<fnd::Error>&)>;

  // The client that the backend bootstrap started; nullptr before it ran.
  static std::shared_ptr<Auth> shared();
  static void setShared(std::shared_ptr<Auth> auth);

  // Keeps its state in `stateFile` (read now when present).
  static std::shared_ptr<Auth> make(std::filesystem::path stateFile);
  // Library/Application Support/Auth/user.json in the container.
  static std::filesystem::path defaultStateFile();

  std::optional<User> currentUser() const;
  // Signs in as the kept user, or makes a new one; the completion runs on the main queue.
  void signInAnonymously(SignInCompletion completion);
  void signOut();

  explicit Auth(std::filesystem::path stateFile);  // use make()

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::optional<User> user_;
};

// A fresh random id of `length` letters and digits, as used for users and added documents.
std::string makeAutoID(size_t length = 20);

}  // namespace svc
