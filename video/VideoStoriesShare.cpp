/*
 * Hands a movie to Instagram through the pasteboard and a URL open. The URL and the file are
 * checked first, and either failure returns before the pasteboard is touched, so whatever was
 * copied there stays. The item is set before the URL is opened.
 */
#include "video/VideoStoriesShare.h"

#include <filesystem>

#include "Model/AppConfiguration.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Pasteboard.h"

namespace mirvok {
namespace {

constexpr const char* kBackgroundVideoType = "com.instagram.sharedSticker.backgroundVideo";
constexpr double kItemLifetime = 300;

}  // namespace

std::string instagramStoriesURL() {
  return "instagram-stories://share?source_application=" +
         AppConfiguration::shared().appEventsApplicationID;
}

StoriesShareResult shareToInstagramStories(const fnd::URL& movie) {
  const std::string url = instagramStoriesURL();
  auto& application = ui::Application::shared();
  if (!application.canOpenURL(url)) return StoriesShareResult::cannotOpen;
  std::error_code ec;
  const std::filesystem::path file = movie.path();
  // With the error_code overload a missing file does not throw. On error the returned size is the
  // largest value, not 0, so ec needs its own test.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0) {
    fnd::print("Stories share: the movie is missing or empty: " + file.string());
    return StoriesShareResult::movieMissing;
  }
  ui::PasteboardOptions options;
  options.expirationDate = fnd::Date::now().timeIntervalSinceReferenceDate() + kItemLifetime;
  ui::Pasteboard::general().setFileItem(kBackgroundVideoType, file, options);
  application.open(url);
  return StoriesShareResult::shared;
}

}  // namespace mirvok
