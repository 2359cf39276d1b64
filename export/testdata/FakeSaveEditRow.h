#pragma once

// A save-edit row model for the export sheets' tests: it records what a sheet asks of it, and a
// test marks the edit saved and reports the change.

#include <functional>
#include <string>

#include "export/SaveEditRowModel.h"

namespace mirvok::test {

struct FakeSaveEditRow final : SaveEditRowModel {
  bool saved = false;
  int sheets = 0, renames = 0;
  std::function<void()> onChange;
  bool isSaved() override { return saved; }
  std::string savedSummary() override { return saved ? "MY EDIT \u00B7 All saved" : "MIRVOK#4"; }
  void presentNameAlert() override { ++renames; }
  void presentSaveSheet() override { ++sheets; }
  void setOnChange(std::function<void()> c) override { onChange = std::move(c); }
};

}  // namespace mirvok::test
