#pragma once

// The saved-edits screens in the headless host: the driver's window is the foreground scene's,
// so presenters find it as the app's own.

#include <memory>

#include "catalog/EditsThumbnailCache.h"
#include "catalog/SavedEditsStoring.h"
#include "collections/CollectionsInstalls.h"
#include "collections/testdata/SavedEditsFixture.h"
#include "collections/testdata/TestEditsHost.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ViewController.h"

namespace mirvok::test {

class ScreenFixture : public SavedEditsFixture {
 protected:
  void SetUp() override {
    SavedEditsFixture::SetUp();
    store_ = makeStore({nullptr, nullptr, [] { return std::shared_ptr<svc::Auth>(); }, {}});
    SavedEditsStore::setShared(store_);
    installCollections();
  }
  void TearDown() override {
    driver_.reset();
    // A saved edit's thumbnail still rendering would outlive what it renders with.
    EditsThumbnailCache::waitForRendersInFlight();
    ui::Application::shared().reset();
    SavedEditsStoring::install(nullptr);
    SavedEditsFixture::TearDown();
  }

  // Starts the headless app once the test has saved what it needs.
  ui::Driver& start() {
    root_ = ui::ViewController::make();
    driver_ = std::make_unique<ui::Driver>(root_);
    ui::Application::shared().launch(
        nullptr, nullptr, std::static_pointer_cast<ui::Window>(driver_->window().shared_from_this()));
    driver_->runUntilIdle();
    return *driver_;
  }
  std::shared_ptr<TestEditsHost> host(EditMedia media = EditMedia::photo) {
    if (!host_) host_ = TestEditsHost::make(media, home_.root());
    return host_;
  }

  std::shared_ptr<SavedEditsStore> store_;
  std::shared_ptr<ui::ViewController> root_;
  std::unique_ptr<ui::Driver> driver_;
  std::shared_ptr<TestEditsHost> host_;
};

}  // namespace mirvok::test
