#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/photo/ToolBadges.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/LTool.h"
#include "render/photo/Texture.h"
#include "ui/ZLLabel.h"

namespace mirvok {

class EditVC;

// One tool of the strip: icon, upper-case short name and the changed-or-badge indicator.
class ToolCVCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "toolCell";
  static std::shared_ptr<ToolCVCell> make();

  std::weak_ptr<ui::ImageView> iconImageView;
  std::weak_ptr<ZLabelSubHeaderSmall> toolLabel;
  std::weak_ptr<ui::ImageView> activeToolIcon;

 protected:
  ToolCVCell() = default;
  void layoutSubviews() override;
};

// The photo editor's horizontal strip of tools: basic tools, effects or textures. Embedded in
// the editor's tools view; driven by the notifications the editor's menu and panels post.
class ToolsVC : public ui::ViewController,
                public ui::CollectionViewDataSource,
                public ui::CollectionViewDelegate {
 public:
  using Tools = std::vector<std::shared_ptr<LTool>>;
  static constexpr double kItemWidth = 86, kItemHeight = 92, kLineSpacing = 4;

  static std::shared_ptr<ToolsVC> make();
  ~ToolsVC() override;

  std::weak_ptr<ui::CollectionView> toolsCollectionView;
  std::weak_ptr<EditVC> rootVC;
  const Tools allBasics, allEffects, allTextures;
  // 0 basic tools, 1 effects, 2 textures.
  int64_t selectedTools = 0;
  const Tools& currentTools() const;
  const Tools& tools(PhotoToolCategory category) const;

  // The notifications' handlers.
  void loadToolCV();
  void scrollToolCV(bool animated);
  void centerToolCV(const std::string& toolId);
  void fxSelectedTrue() { selectedTools = 1; }
  void fxSelectedFalse() { selectedTools = 0; }
  void textureSelected() { selectedTools = 2; }

  // Opens a tool: records it in the editor, hides the open panels, fills the tool's panel and
  // has the editor show it.
  void selectTool(const LTool& tool);
  // Fills the tool's panel from the edit and keeps the values cancel restores.
  void configureToolPanel(const LTool& tool);
  void hideToolPanels();

  int64_t numberOfItems(ui::CollectionView&, int64_t section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&,
                                                      const ui::IndexPath&) override;
  void didSelectItem(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<cg::Size> sizeForItem(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<double> minimumLineSpacing(ui::CollectionView&, int64_t) override;

 protected:
  ToolsVC();
  void loadView() override;
  void viewDidLoad() override;

 private:
  void configureTexturePanel(EditVC& editor, const LTool& tool);
  void observe(const std::string& name, std::function<void(ToolsVC&, const fnd::Notification&)>);
  std::vector<fnd::ObserverToken> observers_;
};

}  // namespace mirvok
