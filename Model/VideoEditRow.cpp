/*
 * Copies an edit into the row: the filter id by its setter, the numeric fields through tables
 * handed to writeFields.
 */
#include "Model/VideoEditRow.h"

#include "Model/EditRowFields.h"
#include "Model/PresetParams.h"

namespace mirvok {

using namespace row_fields;

void VideoEditRow::applyEdit(const PresetParams& p) {
  setSelectedFilterId(p.selectedFilter);
  writeFields(*this, kSharedFloats, p);
  writeFields(*this, kVideoFloats, p);
  writeFields(*this, kSharedInts, p);
  writeFields(*this, kVideoInts, p);
  writeFields(*this, kHSLFloats, p);
}

}  // namespace mirvok
