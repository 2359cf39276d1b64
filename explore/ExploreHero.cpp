/*
 * Computes what the hero carousel shows from plain values: its pages, the media to load for them,
 * the page that follows and the indicator's fill. The current page is passed around as an id, not
 * an index, so it still makes sense when the list of curations changes.
 */
#include "explore/ExploreHero.h"

#include <algorithm>

#include "catalog/EditsCatalogStore.h"

namespace mirvok::hero {

std::vector<CatalogCuration> curations(EditsCatalogStore& catalog, EditMedia media) {
  std::vector<CatalogCuration> out;
  for (auto& c : catalog.activeCurations(media)) {
    if (c.type != "collection") continue;
    if (catalog.editsForCuration(c.id, media).empty()) continue;
    out.push_back(std::move(c));
  }
  return out;
}

// Curations without a readable cover are skipped, so the result can be shorter than the input and
// its indexes do not line up with the pages.
std::vector<CatalogImageStore::Request> coverRequests(
    const std::vector<CatalogCuration>& curations) {
  std::vector<CatalogImageStore::Request> out;
  for (const auto& c : curations)
    if (auto r = CatalogImageStore::Request::fromString(c.coverImage)) out.push_back(*r);
  return out;
}

std::vector<CatalogImageStore::Request> resultCoverRequests(
    const std::vector<CatalogCuration>& curations) {
  std::vector<CatalogImageStore::Request> out;
  for (const auto& c : curations)
    if (auto r = CatalogImageStore::Request::fromString(c.resultCoverImage)) out.push_back(*r);
  return out;
}

std::vector<fnd::URL> clipURLs(const std::vector<CatalogCuration>& curations) {
  std::vector<fnd::URL> out;
  for (const auto& c : curations)
    if (auto url = c.coverVideoURL()) out.push_back(*url);
  return out;
}

std::string advanceKey(const std::optional<std::string>& heroID, int64_t token, bool ready) {
  return heroID.value_or("") + "-" + std::to_string(token) + "-" + (ready ? "true" : "false");
}

// An id that is not in the list is returned as it is, so no page matches it, whereas currentIndex
// falls back to the first.
std::optional<std::string> clipPageID(const std::optional<std::string>& heroID,
                                      const std::vector<CatalogCuration>& curations) {
  if (heroID) return heroID;
  if (curations.empty()) return std::nullopt;
  return curations.front().id;
}

// The 0 returned for an empty list is not a valid index; callers check for that first.
size_t currentIndex(const std::optional<std::string>& heroID,
                    const std::vector<CatalogCuration>& curations) {
  if (!heroID) return 0;
  for (size_t i = 0; i < curations.size(); ++i)
    if (curations[i].id == *heroID) return i;
  return 0;
}

std::optional<std::string> nextID(const std::optional<std::string>& heroID,
                                  const std::vector<CatalogCuration>& curations) {
  if (curations.empty()) return std::nullopt;
  // The remainder wraps the last page to the first, and a single page leads to itself. The empty
  // check above also keeps the divisor from being 0.
  return curations[(currentIndex(heroID, curations) + 1) % curations.size()].id;
}

// With a start of 10 and a duration of 5, a time of 12.5 gives 0.5, 20 is held at 1 and 9 at 0.
double indicatorProgress(bool running, double start, double now, double duration) {
  if (!running) return 0;
  if (duration <= 0) return 1;
  return std::clamp((now - start) / duration, 0.0, 1.0);
}

// The fill grows only once it is wider than the dot: 24 × 0.1 = 2.4 stays at 6, and growth starts
// from a progress of 0.25.
double fillWidth(bool selected, double progress) {
  const double w = kMarkWidth * progress;
  return selected && w >= kDotWidth ? w : kDotWidth;
}

std::string countLine(size_t count) {
  return "CURATED COLLECTION \xC2\xB7 " + std::to_string(count) + (count == 1 ? " EDIT" : " EDITS");
}

}  // namespace mirvok::hero
