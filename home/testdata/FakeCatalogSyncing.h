#pragma once

// An edits catalog that only counts its syncs, for the tests of who syncs it and how often.

#include <optional>

#include "home/EditsCatalogSyncing.h"
#include "platform/foundation/Date.h"

namespace mirvok::test {

class FakeCatalogSyncing : public EditsCatalogSyncing {
 public:
  std::optional<fnd::Date> lastSyncAttempt() const override { return last; }
  void sync() override {
    ++syncs;
    last = fnd::Date::now();
  }
  std::optional<fnd::Date> last;
  int syncs = 0;
};

}  // namespace mirvok::test
