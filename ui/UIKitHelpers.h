#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/AlertController.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/PresentationController.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

// Tints the alert "ColorText" and makes `preferred` its preferred action, or, without one, its
// last default-style action (none such: the preferred action stays).
void applyAppTint(ui::AlertController& alert,
                  const std::shared_ptr<ui::AlertAction>& preferred = nullptr);

// Opens a web page or a mail link with the desktop's opener; when nothing took it (no opener, or
// it failed), an alert over the top screen of `from`'s window (else the key window's) says so.
void openInBrowser(const std::string& url, std::weak_ptr<ui::ViewController> from = {});

// The tag of the selection overlay inside a gallery cell's picture view.
constexpr int64_t kSelectionOverlayTag = 13337;
// Draws or clears the 6-point neon selection border of a gallery cell: on the overlay tagged
// kSelectionOverlayTag in its picture view when there is one, else on the cell.
void applySelectionBorder(ui::CollectionViewCell& cell, ui::View& gridImageView, bool selected);

// The applied-edits sheet's heights: (160 or 60, 160); the first is 160 when the controller's
// window (or view) has a side safe-area inset.
std::pair<double, double> compactSheetHeights(ui::ViewController& controller);

// Bytes free on the volume of the app's home folder; none when it cannot be read.
std::optional<int64_t> availableDiskCapacity();

// The presented height of a corrected detent: its own (the maximum when it has none), at most
// the maximum less `inset`.
double compactSheetDetentHeight(const ui::Detent& detent, const ui::DetentResolutionContext& context,
                                double inset);
// Each detent as a custom one of the same identifier held `kSheetTopInset` below the maximum.
std::vector<ui::Detent> cappedSheetDetents(const std::vector<ui::Detent>& detents);
constexpr double kSheetTopInset = 160;
// The app's own screens and hosts of declarative views (a navigation controller counts as its
// first child); not the layer's system controllers.
bool isAppOrHostingController(ui::ViewController& controller);
// Before a presentation: when the presenting window has side safe-area insets, a sheet of an
// app or hosting controller gets capped detents and its side insets cancelled.
void adjustSheetForSideInsets(ui::ViewController& presented, ui::ViewController& presenting);

// Installs the sheet adjustment before every presentation; installing again changes nothing.
void installPresentationFix();

// The angle in [0, 2π] (both ends kept); not-a-number and infinite angles unchanged.
double normalizedAngle(double angle);

}  // namespace mirvok
