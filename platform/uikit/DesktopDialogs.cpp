#include "platform/uikit/DesktopDialogs.h"

#include "platform/uikit/Label.h"

namespace ui {
namespace {
std::shared_ptr<View> dialogView(const std::string& text, const std::string& id) {
  auto v = View::make();
  v->setBackgroundColor(*Color::named("secondarySystemBackground"));
  v->setAccessibilityIdentifier(id);
  auto label = Label::make(cg::Rect(16, 16, 358, 24));
  label->setText(text);
  label->setAutoresizingMask(autoresizing::flexibleWidth);
  v->addSubview(label);
  return v;
}
}  // namespace

std::shared_ptr<ActivityViewController> ActivityViewController::make(
    std::vector<std::string> items) {
  auto vc = std::shared_ptr<ActivityViewController>(new ActivityViewController());
  vc->items_ = std::move(items);
  return vc;
}

void ActivityViewController::loadView() { setView(dialogView("Share", "activitySheet")); }

void ActivityViewController::finish(std::optional<std::string> type, bool completed) {
  auto keep = shared_from_this();
  auto handler = completionWithItemsHandler;
  dismiss(true, [handler, type, completed] {
    if (handler) handler(type, completed);
  });
}

std::shared_ptr<DocumentPickerViewController> DocumentPickerViewController::make(
    std::vector<std::string> types, bool asCopy) {
  auto vc = std::shared_ptr<DocumentPickerViewController>(new DocumentPickerViewController());
  vc->types_ = std::move(types);
  vc->asCopy_ = asCopy;
  return vc;
}

void DocumentPickerViewController::loadView() { setView(dialogView("Open", "documentPicker")); }

void DocumentPickerViewController::finish(const std::vector<std::string>& paths) {
  auto keep = std::static_pointer_cast<DocumentPickerViewController>(shared_from_this());
  std::weak_ptr<DocumentPickerViewController> weak = keep;
  dismiss(true, [weak, paths] {
    auto self = weak.lock();
    if (!self) return;
    auto d = self->delegate.lock();
    if (!d) return;
    if (paths.empty())
      d->wasCancelled(*self);
    else
      d->didPickDocuments(*self, paths);
  });
}

}  // namespace ui
