// The tool strip inside the editor, the opening and closing of its panels and the crop
// hand-off.

#include <string>

#include "editor/cropper/CropperViewController.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/MotionPathView.h"
#include "editor/photo/ToolPanelSetup.h"
#include "editor/photo/ToolsVC.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "render/photo/MotionBlurKernels.h"

namespace mirvok {

// Receives the cropper's answer for the editor: the confirmed geometry becomes the editor's
// current crop state, and the cropper is dismissed.
class CropHandoff final : public CropperViewControllerDelegate {
 public:
  explicit CropHandoff(std::weak_ptr<EditVC> editor) : editor_(std::move(editor)) {}
  void cropperViewControllerDidConfirm(CropperViewController& cropper,
                                       const std::optional<CropperState>& state) override {
    if (auto editor = editor_.lock()) editor->currentCropState = state;
    cropper.dismiss(true);
  }
  void cropperViewControllerDidCancel(CropperViewController& cropper) override {
    cropper.dismiss(true);
  }

 private:
  std::weak_ptr<EditVC> editor_;
};

namespace {

constexpr const char* kMotionFlowModesKey = "motionFlowModes";
constexpr double kDisabledAlpha = 0.3;

bool isOneSliderTool(const std::string& id) {
  return editor::oneSliderTool(id) != nullptr || id == "Straighten";
}

std::string motionModeName(int64_t mode) {
  switch (mode) {
    case 1:
      return "WAVE";
    case 2:
      return "SPIN";
    case 3:
      return "PATH";
    default:
      return "LINEAR";
  }
}

}  // namespace

void EditVC::installToolStrip() {
  auto container = toolsView.lock();
  if (!container) return;
  auto strip = ToolsVC::make();
  strip->rootVC = self();
  toolsVC = strip;
  addChild(strip);
  strip->view()->setFrame(container->bounds());
  strip->view()->setAutoresizingMask(ui::autoresizing::flexibleWidth |
                                     ui::autoresizing::flexibleHeight);
  container->addSubview(strip->view());
  strip->didMoveToParent(this);

  std::weak_ptr<EditVC> weak = self();
  auto onTap = [weak](const std::weak_ptr<ZButtonLink>& button) {
    if (auto b = button.lock())
      b->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->closeToolPanel();
      });
  };
  for (const auto& b : toolPanels.closeButtons) onTap(b);
  for (const auto& b : toolPanels.doneButtons) onTap(b);
  for (const auto& weakButton : toolPanels.hslBandButtons)
    if (auto b = weakButton.lock())
      b->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control& c) {
        if (auto s = weak.lock()) s->selectHSLColor(c.tag());
      });
}

void EditVC::openToolPanel() {
  auto& p = toolPanels;
  auto setTopBar = [&](bool usable) {
    if (auto v = closeButton.lock()) v->setHidden(!usable);
    if (auto v = doneButton.lock()) v->setHidden(!usable);
    if (auto v = stackButton.lock()) v->setEnabled(usable);
  };
  setTopBar(false);
  if (auto v = p.directionImageView.lock()) v->setHidden(true);
  if (auto v = p.basicSliderImageIndicator.lock()) v->setHidden(true);

  const std::string& tool = selectedTool;
  auto show = [](const auto& weak) {
    if (auto v = weak.lock()) v->setHidden(false);
  };
  if (isOneSliderTool(tool)) {
    show(p.basicToolView);
    if (tool == "Skin tone") show(p.basicSliderImageIndicator);
  } else if (tool == "Temperature" || tool == "Smear" || tool == "Halation" || tool == "Motion") {
    show(p.twoSliderToolView);
    const bool motion = tool == "Motion";
    if (auto v = p.directionImageView.lock()) v->setHidden(!motion);
    if (auto v = p.twoSlider1ValueLabel.lock()) v->setHidden(motion);
  } else if (tool == "Grain") {
    show(p.grainView);
  } else if (tool == "cromatic" || tool == "colortone") {
    show(p.colorToneView);
    if (tool == "colortone") renderPreview(std::nullopt, false);
  } else if (tool == "hsl") {
    show(p.hslView);
  } else if (editor::textureKind(tool)) {
    show(textureView);
    renderPreview(std::nullopt, false);
  } else if (tool == "Adjust") {
    setTopBar(true);
    presentCropper();
  } else {
    setTopBar(true);
    fnd::print("Nothing to open");
  }
  layoutOverlays();
}

void EditVC::closeToolPanel() {
  for (const auto& v : toolPanels.sliderPanels()) v->setHidden(true);
  for (const auto& weak : {toolPanels.colorToneView, toolPanels.hslView, textureView})
    if (auto v = weak.lock()) v->setHidden(true);
  if (auto v = closeButton.lock()) v->setHidden(false);
  if (auto v = doneButton.lock()) v->setHidden(false);
  if (auto v = stackButton.lock()) v->setEnabled(true);
  selectedTool.clear();
  updateStackButton();
  fnd::NotificationCenter::defaultCenter().post("loadToolCV");
  layoutOverlays();
}

void EditVC::presentCropper() {
  if (!kivEditor) return;
  auto original = kivEditor->loadOriginalImageIfNeeded();
  if (!original) return;
  fnd::print("inputImage size: " + std::to_string(original->size().width) + " x " +
             std::to_string(original->size().height));
  auto cropper = CropperViewController::make(original, currentCropState, false);
  if (!cropHandoff_) cropHandoff_ = std::make_shared<CropHandoff>(self());
  cropper->delegate = cropHandoff_;
  present(cropper, true);
}

void EditVC::hideMotionModes() {
  if (!fnd::UserDefaults::standard()->boolean(kMotionFlowModesKey)) return;
  if (auto v = toolPanels.motionModeBtn.lock()) v->setHidden(true);
  if (auto s = toolPanels.twoSlider1.lock()) {
    s->setEnabled(true);
    s->setAlpha(1);
  }
  if (auto v = toolPanels.directionImageView.lock()) v->setAlpha(1);
  if (motionPathView) {
    motionPathView->setHidden(true);
    motionPathView->setUserInteractionEnabled(false);
  }
}

void EditVC::showMotionPath(bool shown) {
  if (!shown) {
    if (motionPathView) motionPathView->setHidden(true);
    return;
  }
  auto image = previewImageView.lock();
  if (!image || !kivEditor) return;
  auto& edit = *kivEditor->adjustments;
  if (edit.motionPath.empty()) edit.motionPath = defaultMotionPath();
  if (!motionPathView) {
    motionPathView = MotionPathView::make(cg::Rect());
    std::weak_ptr<EditVC> weak = self();
    motionPathView->onPathDrawn = [weak](const std::vector<cg::Point>& path) {
      auto s = weak.lock();
      if (!s || !s->kivEditor) return;
      s->kivEditor->adjustments->motionPath = path;
      s->renderPreview(std::nullopt, false);
    };
    image->addSubview(motionPathView);
  }
  motionPathView->normalizedPath = edit.motionPath;
  motionPathView->setHidden(false);
  motionPathView->setUserInteractionEnabled(true);
  layoutOverlays();
  motionPathView->updatePathLayers();
}

void EditVC::configureMotionModes() {
  if (!fnd::UserDefaults::standard()->boolean(kMotionFlowModesKey) || !kivEditor) return;
  const int64_t mode = kivEditor->adjustments->motionMode;
  if (auto v = toolPanels.motionModeBtn.lock()) {
    v->setHidden(false);
    v->setTitle("TYPE: " + motionModeName(mode));
  }
  const bool directed = mode != 2 && mode != 3;
  if (auto s = toolPanels.twoSlider1.lock()) {
    s->setEnabled(directed);
    s->setAlpha(directed ? 1 : kDisabledAlpha);
  }
  if (auto v = toolPanels.directionImageView.lock()) {
    v->setUserInteractionEnabled(directed);
    v->setAlpha(directed ? 1 : kDisabledAlpha);
  }
  showMotionPath(mode == 3);
}

void EditVC::updateMaskButtonTitle() {
  const auto& mask = kivEditor ? kivEditor->adjustments->drawingView : nullptr;
  if (auto b = toolPanels.maskBtn.lock())
    b->setTitle(std::string(mask && mask->maskImage() ? "MASK: ON" : "MASK: OFF"));
}

void EditVC::selectHSLColor(int64_t band) {
  if (!kivEditor) return;
  if (band < 0 || band > 7) band = 0;
  const auto& buttons = toolPanels.hslBandButtons;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (auto b = buttons[i].lock()) {
      b->layer().setBorderWidth(int64_t(i) == band ? 1 : 0);
      b->layer().setBorderColor(ui::Color::black());
    }
  const auto& fields = editor::hslFields();
  const LAdjustments& edit = *kivEditor->adjustments;
  const float hue = edit.*fields[size_t(band) * 3];
  const float saturation = edit.*fields[size_t(band) * 3 + 1];
  const float lightness = edit.*fields[size_t(band) * 3 + 2];
  if (auto s = toolPanels.hueSlider.lock()) s->setValue(hue, false);
  if (auto s = toolPanels.saturationSlider.lock()) s->setValue(saturation, false);
  if (auto s = toolPanels.lightnessSlider.lock()) s->setValue(lightness, false);
  selectedHSLColor = editor::hslBandNames()[size_t(band)];
  auto text = [](const std::weak_ptr<ZLabelSubHeader>& weak, float value) {
    if (auto label = weak.lock())
      label->setText(editor::signedText(editor::truncated(value).value_or(0)));
  };
  text(toolPanels.hueValueLabel, hue * 10.0f);
  text(toolPanels.saturationValueLabel, saturation - 100.0f);
  text(toolPanels.lightnessValueLabel, lightness - 100.0f);
}

}  // namespace mirvok
