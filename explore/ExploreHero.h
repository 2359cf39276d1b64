#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/CatalogImageStore.h"
#include "catalog/CatalogRecords.h"

namespace mirvok {

class EditsCatalogStore;

// The hero carousel's rules, apart from its views.
namespace hero {

constexpr double kAdvanceSeconds = 5;
constexpr double kMarkWidth = 24, kDotWidth = 6;

// The active "collection" curations of the media that hold at least one edit, in order.
std::vector<CatalogCuration> curations(EditsCatalogStore& catalog, EditMedia media);
// The cover requests of the curations, in order; curations without one add nothing.
std::vector<CatalogImageStore::Request> coverRequests(const std::vector<CatalogCuration>& curations);
// The result-cover requests, in order.
std::vector<CatalogImageStore::Request> resultCoverRequests(
    const std::vector<CatalogCuration>& curations);
// The cover clips of the curations, in order.
std::vector<fnd::URL> clipURLs(const std::vector<CatalogCuration>& curations);

// "<heroID>-<token>-true": a new value restarts the advance timer and the indicator's fill.
std::string advanceKey(const std::optional<std::string>& heroID, int64_t token, bool ready);
// The page that may play a clip: heroID, or the first curation's id without one.
std::optional<std::string> clipPageID(const std::optional<std::string>& heroID,
                                      const std::vector<CatalogCuration>& curations);
// The index of heroID among the curations; 0 when nil or unknown.
size_t currentIndex(const std::optional<std::string>& heroID,
                    const std::vector<CatalogCuration>& curations);
// The id of the page after the current one, the first after the last.
std::optional<std::string> nextID(const std::optional<std::string>& heroID,
                                  const std::vector<CatalogCuration>& curations);

// The current mark's fill, 0…1: 0 when not running, 1 for a duration of 0 or less.
double indicatorProgress(bool running, double start, double now, double duration);
// The width of the white bar in mark `index`.
double fillWidth(bool selected, double progress);

// "CURATED COLLECTION · 12 EDITS" ("EDIT" for one).
std::string countLine(size_t count);

}  // namespace hero
}  // namespace mirvok
