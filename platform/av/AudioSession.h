#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace av {

inline constexpr const char* kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";

// AVAudioSession stand-in: the desktop has no session to share, so it records the category
// the app sets (solo-ambient at start) and every change, for callers and tests to read.
class AudioSession {
 public:
  static AudioSession& sharedInstance();

  std::string category() const;
  // False, leaving the category, for a name that is not a category.
  bool setCategory(const std::string& category);
  // The categories set so far, oldest first.
  std::vector<std::string> categoryHistory() const;

 private:
  AudioSession() = default;
  mutable std::mutex mutex_;
  std::string category_ = kAudioSessionCategorySoloAmbient;
  std::vector<std::string> history_;
};

}  // namespace av
