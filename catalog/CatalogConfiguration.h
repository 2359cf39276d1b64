#pragma once

// Fixed values of the catalog.

namespace mirvok::catalog_config {

// The app's own Instagram account, for edits by the app or without a creator.
inline constexpr const char* kOwnInstagramHandle = "mirvok.app";
inline constexpr const char* kInstagramOrigin = "https://www.instagram.com";

// The two curations (one per media) that feed other screens and are never listed as curations.
inline constexpr const char* kHiddenPhotoCurationID = "photo-home-feature";
inline constexpr const char* kHiddenVideoCurationID = "video-home-feature";

}  // namespace mirvok::catalog_config
