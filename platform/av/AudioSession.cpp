/*
 * Holds one category for the whole process behind a mutex. Getters return copies, so callers never
 * read guarded state unlocked.
 */
#include "platform/av/AudioSession.h"

namespace av {

AudioSession& AudioSession::sharedInstance() {
  static AudioSession session;
  return session;
}

std::string AudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

bool AudioSession::setCategory(const std::string& category) {
  if (category != kAudioSessionCategorySoloAmbient && category != kAudioSessionCategoryAmbient &&
      category != kAudioSessionCategoryPlayback)
    return false;
  std::lock_guard lock(mutex_);
  category_ = category;
  // Setting the current category again is recorded too; the initial one is not in the history.
  history_.push_back(category);
  return true;
}

std::vector<std::string> AudioSession::categoryHistory() const {
  std::lock_guard lock(mutex_);
  return history_;
}

}  // namespace av
