#pragma once

#include <string>

#include "platform/foundation/URL.h"

namespace mirvok {

enum class StoriesShareResult { shared, cannotOpen, movieMissing };

// Puts the finished movie on the general pasteboard as Instagram's background-video sticker,
// for 300 seconds, and opens the Stories URL. The pasteboard item is backed by the movie file,
// which it then owns and deletes when the item expires or is replaced. Main thread.
StoriesShareResult shareToInstagramStories(const fnd::URL& movie);

// "instagram-stories://share?source_application=" and the app-events application identifier.
std::string instagramStoriesURL();

}  // namespace mirvok
