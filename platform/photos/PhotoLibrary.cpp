/*
 * Hands out one shared photo library and lets changes through only when the stored access settings
 * allow them. Changes, access requests and rescans run on the library state's queue. For a change,
 * the block fills a Transaction through the thread's current pointer, and the state's commit then
 * applies it. Access is read from user defaults at each check, so a new setting counts from the
 * next one.
 */
#include "platform/photos/PhotoLibrary.h"

#include <mutex>

#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/LibraryState.h"

namespace ph {
namespace {

constexpr const char* kReadWriteKey = "photosAccessReadWrite";
constexpr const char* kAddOnlyKey = "photosAccessAddOnly";
constexpr const char* kAnswerKey = "photosAccessAnswer";

std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<PhotoLibrary>& sharedSlot() {
  static std::shared_ptr<PhotoLibrary> library;
  return library;
}

AuthorizationStatus statusFrom(int64_t raw) {
  // A stored number outside 0 to 4, say 7, counts as denied, so a damaged setting grants nothing.
  return raw >= 0 && raw <= 4 ? AuthorizationStatus(raw) : AuthorizationStatus::denied;
}

AuthorizationStatus storedStatus(AccessLevel level) {
  auto defaults = fnd::UserDefaults::standard();
  const char* key = level == AccessLevel::readWrite ? kReadWriteKey : kAddOnlyKey;
  // An absent key means nobody has been asked; it is tested before the number is read.
  if (!defaults->object(key)) return AuthorizationStatus::notDetermined;
  return statusFrom(defaults->integer(key));
}

void storeStatus(AccessLevel level, AuthorizationStatus status) {
  fnd::UserDefaults::standard()->set(level == AccessLevel::readWrite ? kReadWriteKey : kAddOnlyKey,
                                     int64_t(status));
}

bool grants(AuthorizationStatus s) {
  return s == AuthorizationStatus::authorized || s == AuthorizationStatus::limited;
}

}  // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared() {
  std::lock_guard lock(sharedMutex());
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::shared_ptr<PhotoLibrary>(new PhotoLibrary());
    // Scanned under the lock, so no other caller gets the library before its first scan is over.
    slot->state_->scan();
  }
  return slot;
}

PhotoLibrary::PhotoLibrary() : state_(std::make_unique<LibraryState>()) {}
PhotoLibrary::~PhotoLibrary() = default;

void PhotoLibrary::resetSharedForTesting() {
  std::shared_ptr<PhotoLibrary> old;
  {
    std::lock_guard lock(sharedMutex());
    // Emptied under the lock, but the wait below comes after its release: a queued change that
    // calls shared() needs the same mutex.
    old = std::move(sharedSlot());
  }
  // Let changes already queued finish before the library goes.
  if (old) old->state_->queue()->sync([] {});
}

AuthorizationStatus PhotoLibrary::authorizationStatus(AccessLevel level) {
  const AuthorizationStatus readWrite = storedStatus(AccessLevel::readWrite);
  if (level == AccessLevel::readWrite) return readWrite;
  // Read-write access includes adding.
  if (grants(readWrite)) return AuthorizationStatus::authorized;
  return storedStatus(AccessLevel::addOnly);
}

void PhotoLibrary::requestAuthorization(AccessLevel level,
                                        std::function<void(AuthorizationStatus)> handler) {
  shared()->state_->queue()->async([level, handler = std::move(handler)] {
    // Checked on the queue, so of two requests made in a row the second finds the answer the first
    // one stored.
    AuthorizationStatus status = authorizationStatus(level);
    if (status == AuthorizationStatus::notDetermined) {
      auto defaults = fnd::UserDefaults::standard();
      status = defaults->object(kAnswerKey) ? statusFrom(defaults->integer(kAnswerKey))
                                            : AuthorizationStatus::authorized;
      // Adding has no limited form.
      if (level == AccessLevel::addOnly && status == AuthorizationStatus::limited)
        status = AuthorizationStatus::authorized;
      storeStatus(level, status);
    }
    if (handler) handler(status);
  });
}

void PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel level, AuthorizationStatus status) {
  // This status is kept as a missing key, so it is removed and not written.
  if (status == AuthorizationStatus::notDetermined)
    fnd::UserDefaults::standard()->removeObject(level == AccessLevel::readWrite ? kReadWriteKey
                                                                                : kAddOnlyKey);
  else
    storeStatus(level, status);
}

void PhotoLibrary::setAuthorizationAnswerForTesting(AuthorizationStatus answer) {
  fnd::UserDefaults::standard()->set(kAnswerKey, int64_t(answer));
}

void PhotoLibrary::performChanges(std::function<void()> changes, Completion completion) {
  // The queued work holds just this pointer, so the library must stay alive until it has run;
  // resetSharedForTesting waits for that reason.
  LibraryState* state = state_.get();
  state_->queue()->async([state, changes = std::move(changes), completion = std::move(completion)] {
    ErrorRef error;
    Transaction transaction;
    // Add access is enough to start. Whether albums are involved is known only after the block has
    // run, so read-write access is checked then.
    const AuthorizationStatus add = authorizationStatus(AccessLevel::addOnly);
    if (!grants(add)) {
      error =
          add == AuthorizationStatus::restricted
              ? photosError(PhotosErrorCode::accessRestricted, "photo library access is restricted")
              : photosError(PhotosErrorCode::accessUserDenied,
                            "photo library access was not granted");
    } else {
      try {
        setCurrentTransaction(&transaction);
        if (changes) changes();
        // Cleared before commit, and again when something throws, because the transaction is local
        // and the thread's pointer must not outlive it.
        setCurrentTransaction(nullptr);
        const bool albums = !transaction.albums.empty() || !transaction.members.empty();
        if (albums && !grants(authorizationStatus(AccessLevel::readWrite)))
          error = photosError(PhotosErrorCode::accessUserDenied,
                              "albums need read and write access to the photo library");
        else
          error = state->commit(transaction);
      } catch (const std::exception& e) {
        setCurrentTransaction(nullptr);
        error = photosError(PhotosErrorCode::invalid, e.what());
      }
    }
    if (error)
      fnd::Logger("com.mirvok", "photos").error(std::string("change failed: ") + error->what());
    if (completion) completion(error == nullptr, error);
  });
}

void PhotoLibrary::rescan() {
  LibraryState* state = state_.get();
  // Waits for the scan, so the caller sees the updated index on return.
  state_->queue()->sync([state] { state->scan(); });
}

void PhotoLibrary::injectFailureForTesting(Failure failure) { state_->injectFailure(failure); }

void PhotoLibrary::markCloudOnlyForTesting(const std::string& localIdentifier, double seconds) {
  // Goes straight to the index and not through the queue, so it doesn't wait for pending changes;
  // the asset should already be committed.
  state_->index().setCloudDownloadSeconds(localIdentifier, seconds);
}

}  // namespace ph
