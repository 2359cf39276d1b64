#pragma once

#include <functional>
#include <memory>

#include "Model/LightweightPreset.h"
#include "catalog/CatalogRecords.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

class EditsCatalogStore;
class EditsHost;
class EditsThumbnailCache;

// The page of one catalog edit: a before/after preview on the open photo or video with a
// divider that follows taps and drags (and, for a video, the live clip of both sides), the
// edit's name, credit and description, similar edits, SAVE and "USE EDIT".
struct EditDetailPage {
  std::shared_ptr<EditsHost> host;
  std::shared_ptr<EditsThumbnailCache> thumbnails;
  CatalogEdit edit;
  std::function<void(const LightweightPreset&)> onUse;
  std::function<void(const CatalogEdit&)> onOpen;
  bool isApplying = false;
  std::shared_ptr<EditsCatalogStore> catalog;

  static constexpr double kHintDelay = 1;
  static constexpr double kHintSplit = 0.1;
  static constexpr size_t kPrefetchedSimilar = 4;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
