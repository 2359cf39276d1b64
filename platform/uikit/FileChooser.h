#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/uikit/View.h"

namespace ui {

class Button;
class ImageView;
class Label;
class ScrollView;

// The app's own file chooser, drawn in the kit: one folder at a time ("fileChooser.up" goes to
// the parent, a folder's row opens it), its sub-folders first, then the files `admits` lets
// through, each with a thumbnail ("fileChooser.entry.<name>"; hidden files are left out). A tap
// on a file selects it (with `multiple`, adds it or takes it away; the selection stays while
// folders change); "fileChooser.open" hands over the selection in the order picked,
// "fileChooser.cancel" none.
class FileChooserView : public View {
 public:
  struct Options {
    std::filesystem::path folder;
    std::function<bool(const std::filesystem::path&)> admits;
    bool multiple = false;
    std::function<void(const std::vector<std::string>& paths)> onOpen;
    std::function<void()> onCancel;
  };
  static std::shared_ptr<FileChooserView> make(Options options);
  // Waits for the thumbnail being made, if any.
  ~FileChooserView() override;

  const std::filesystem::path& folder() const { return folder_; }
  void showFolder(std::filesystem::path folder);
  const std::vector<std::string>& selection() const { return selection_; }
  // Rows whose thumbnail is shown (tests wait for them).
  size_t thumbnailsShown() const { return thumbnailsShown_; }

  // Makes the thumbnail of a file the chooser offers, off the main thread; null when none. The
  // default reads pictures; the app may install one that also reads movies.
  using Thumbnailer =
      std::function<cg::ImageRef(const std::filesystem::path& file, double maxPixels)>;
  static Thumbnailer& thumbnailer();

  void layoutSubviews() override;

 private:
  struct Row {
    std::filesystem::path path;
    bool folder = false;
    std::shared_ptr<Button> button;
    std::shared_ptr<ImageView> icon;
    std::shared_ptr<Label> name, check;
  };
  explicit FileChooserView(Options options);
  void build();
  void tapped(size_t index);
  void refreshSelection();
  void loadVisibleThumbnails();

  Options options_;
  std::filesystem::path folder_;
  std::vector<Row> rows_;
  std::vector<std::string> selection_;
  std::shared_ptr<Button> cancel_, open_, up_;
  std::shared_ptr<Label> title_, path_, empty_;
  std::shared_ptr<ScrollView> list_;
  std::set<std::string> thumbnailsRequested_;
  size_t thumbnailsShown_ = 0;
  uint64_t generation_ = 0;  // a folder change drops the thumbnails still coming
  std::shared_ptr<fnd::DispatchQueue> thumbnailQueue_;
  std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace ui
