/*
 * Stands in for the two screens that an export sheet talks back to, and notes its requests in
 * public members for a test to read afterwards. One double keeps the calls as texts in the order
 * they came; the other keeps feedback texts and a counter, and hands out whatever editor, record
 * and host its fields hold at that moment.
 */
#pragma once

// Fixtures of the sheet tests: a home screen and a photo editor that record what the sheets
// ask of them, and a helper that presents a sheet over them.

#include <memory>
#include <string>
#include <vector>

#include "export/ExportHosts.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"

namespace mirvok::test {

class HomeDouble : public ui::ViewController, public ExportHomeScreen {
 public:
  static std::shared_ptr<HomeDouble> make() {
    // The constructor is protected, which std::make_shared could not reach, so the object is
    // created with new inside the class.
    return std::shared_ptr<HomeDouble>(new HomeDouble());
  }
  void updateCounterLabel() override { calls.push_back("updateCounterLabel"); }
  void updateActionMenu() override { calls.push_back("updateActionMenu"); }
  void showPopup(const std::string& text, double seconds) override {
    // std::to_string writes six decimals and the first three characters are kept: 1.5 is recorded
    // as "1.5", 12.5 as "12.". A test has to pass called() that exact text.
    calls.push_back("showPopup " + text + " " + std::to_string(seconds).substr(0, 3));
  }
  void presentRateUs() override { calls.push_back("presentRateUs"); }
  void showNotificationsBanner() override { calls.push_back("showNotificationsBanner"); }
  ui::ViewController& homeViewController() override { return *this; }
  bool called(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
  std::vector<std::string> calls;

 protected:
  HomeDouble() = default;
};

class EditorDouble : public ui::ViewController, public PhotoEditorExporting {
 public:
  static std::shared_ptr<EditorDouble> make() {
    auto e = std::shared_ptr<EditorDouble>(new EditorDouble());
    // The editor is a real one over a plain 16 by 12 picture; host and record stay null until a
    // test sets them.
    e->editor = KivEditor::make(solidImage(ui::Color(0.8, 0.4, 0.2, 1), {16, 12}, 1), {16, 12});
    return e;
  }
  std::shared_ptr<KivEditor> exportEditor() const override { return editor; }
  std::shared_ptr<KivImage> exportImageItem() const override { return record; }
  void showSavedLinkEdit(const std::string& feedback) override { feedbacks.push_back(feedback); }
  void showEditsPanel() override { ++editsPanelShown; }
  std::shared_ptr<EditsHost> exportEditsHost() const override { return host; }
  bool isExportEditorShown() const override {
    // Turns false as soon as dismissal begins, while the presenter may still be set.
    return presentingViewController() && !isBeingDismissed();
  }
  std::shared_ptr<KivEditor> editor;
  std::shared_ptr<EditsHost> host;  // the EDITS tab's, when the test gives one
  std::shared_ptr<KivImage> record;
  std::vector<std::string> feedbacks;
  int editsPanelShown = 0;

 protected:
  EditorDouble() = default;
};

}  // namespace mirvok::test
