/*
 * Implements two modal dialogs: a share sheet offering copy, mail and browser, and a document
 * picker. The picker asks the desktop's file chooser portal when there is a bus address, and shows
 * its own chooser when there is none or the portal is unavailable. Each dialog reports its outcome
 * at most once: finish() or viewDidDisappear(), whichever comes first, sets reported_, and the
 * other then does nothing. Button, timer and portal callbacks hold the controller weakly, so they
 * do nothing once it is gone.
 */
#include "platform/uikit/DesktopDialogs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/UTType.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/FileChooser.h"
#include "platform/uikit/FileChooserPortal.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Timing.h"

namespace ui {
namespace {

constexpr double kMargin = 20;
constexpr double kButtonHeight = 44;
// How long "Copied" shows before the sheet goes.
constexpr double kCopiedShownFor = 0.8;

// The item as a whole has to be the link. A sentence that contains one has a space in it and
// counts as plain text.
bool isWebLink(const std::string& item) {
  const auto url = fnd::URL::fromString(item);
  return url && url->scheme() && (*url->scheme() == "http" || *url->scheme() == "https") &&
         item.find_first_of(" \n") == std::string::npos;
}

// Dereferences without a check, so the name must be registered. The names used in this file all
// belong to the system palette.
Color namedColor(const char* name) { return *Color::named(name); }

std::shared_ptr<Button> sheetButton(const std::string& title, const std::string& id) {
  auto b = Button::make(Button::Type::system);
  b->setTitle(title);
  b->setAccessibilityIdentifier(id);
  b->setTitleFont(Font::systemFont(15, Font::Weight::semibold));
  b->setBackgroundColor(namedColor("tertiarySystemBackground"));
  b->layer().setCornerRadius(10);
  return b;
}
}  // namespace

std::shared_ptr<ActivityViewController> ActivityViewController::make(
    std::vector<std::string> items) {
  auto vc = std::shared_ptr<ActivityViewController>(new ActivityViewController());
  vc->items_ = std::move(items);
  return vc;
}

std::string ActivityViewController::sharedText() const {
  std::string text;
  // The separator depends on the text so far, not on the index, so empty leading items add no
  // blank line.
  for (const auto& item : items_) text += (text.empty() ? "" : "\n") + item;
  return text;
}

std::optional<std::string> ActivityViewController::link() const {
  for (const auto& item : items_)
    if (isWebLink(item)) return item;
  return std::nullopt;
}

std::string ActivityViewController::mailURL() const {
  // Only unreserved characters stay as they are; line breaks are CR LF in a mail body.
  const auto& allowed = fnd::CharacterSet::urlUnreserved();
  std::string subject, body;
  for (const auto& item : items_) {
    // The subject is the first non-empty item that is not a web link, and it is repeated in the
    // body. Sharing a title and a link gives the title as subject and both, on separate lines, as
    // body. With links alone there is no subject field.
    if (subject.empty() && !isWebLink(item)) subject = item;
    body += (body.empty() ? "" : "\r\n") + item;
  }
  std::string url = "mailto:?";
  // The & belongs to the subject part, so the body field follows either that or the question mark
  // directly. An & inside the text is encoded as %26 and cannot end a field early.
  if (!subject.empty()) url += "subject=" + fnd::addingPercentEncoding(subject, allowed) + "&";
  return url + "body=" + fnd::addingPercentEncoding(body, allowed);
}

// loadView() asks this while it builds the buttons, so excludedActivityTypes has to be set before
// the view loads.
bool ActivityViewController::offers(const std::string& activity) const {
  return std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), activity) ==
         excludedActivityTypes.end();
}

void ActivityViewController::loadView() {
  auto v = View::make();
  v->setBackgroundColor(namedColor("secondarySystemBackground"));
  v->setAccessibilityIdentifier("activitySheet");
  v->setTintColor(namedColor("link"));
  setView(v);
  // The controller keeps these buttons and the buttons keep their actions. A strong reference in
  // an action would close that cycle and the sheet would never be freed.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<ActivityViewController>(weak.lock()); };

  title_ = Label::make();
  title_->setText("Share");
  title_->setFont(Font::systemFont(17, Font::Weight::semibold));
  title_->setTextColor(namedColor("label"));
  v->addSubview(title_);
  close_ = Button::make(Button::Type::system);
  close_->setTitle(std::string("Close"));
  close_->setAccessibilityIdentifier("activity.close");
  close_->addAction(controlEvent::touchUpInside, [self](Control&) {
    if (auto s = self()) s->finish(std::nullopt, false);
  });
  v->addSubview(close_);
  for (size_t i = 0; i < items_.size(); ++i) {
    auto label = Label::make();
    label->setText(items_[i]);
    label->setNumberOfLines(0);
    // A long link may have no spaces to break at, so lines wrap at any character.
    label->setLineBreakMode(LineBreakMode::byCharWrapping);
    label->setTextColor(namedColor(isWebLink(items_[i]) ? "link" : "label"));
    label->setAccessibilityIdentifier("activity.item." + std::to_string(i));
    v->addSubview(label);
    itemLabels_.push_back(label);
  }
  status_ = Label::make();
  status_->setTextColor(namedColor("secondaryLabel"));
  status_->setFont(Font::systemFont(13));
  status_->setNumberOfLines(2);
  status_->setAccessibilityIdentifier("activity.status");
  v->addSubview(status_);

  if (offers(activityType::copyToPasteboard)) {
    actions_.push_back(sheetButton("COPY", "activity.copy"));
    actions_.back()->addAction(controlEvent::touchUpInside, [self](Control&) {
      if (auto s = self()) s->copy();
    });
  }
  if (offers(activityType::mail)) {
    actions_.push_back(sheetButton("SEND BY MAIL", "activity.mail"));
    actions_.back()->addAction(controlEvent::touchUpInside, [self](Control&) {
      if (auto s = self())
        s->open(s->mailURL(), activityType::mail, "No mail program took the message.");
    });
  }
  // The button exists only when there is a link, which is what lets its action dereference link()
  // unchecked as long as the items stay the same.
  if (link() && offers(activityType::openInBrowser)) {
    actions_.push_back(sheetButton("OPEN IN BROWSER", "activity.open"));
    actions_.back()->addAction(controlEvent::touchUpInside, [self](Control&) {
      if (auto s = self())
        s->open(*s->link(), activityType::openInBrowser, "No browser opened the link.");
    });
  }
  for (const auto& b : actions_) v->addSubview(b);
}

// Fills in an empty status only, so a message from an earlier appearance is kept. The comparison
// uses the joined text, the same string copy() writes.
void ActivityViewController::viewWillAppear(bool) {
  // A share that already put its text on the pasteboard says so.
  if (status_->text().empty() && !items_.empty() &&
      Pasteboard::general().string() == sharedText())
    setStatus(link() && items_.size() == 1 ? "The link is on the clipboard."
                                           : "This is on the clipboard.");
}

void ActivityViewController::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const double width = b.width() - 2 * kMargin;
  // The title ends 8 points before the Close button: its right edge is 100 from the view's edge,
  // and the button's left edge is 92 from it.
  title_->setFrame(cg::Rect(kMargin, 16, width - 80, 28));
  close_->setFrame(cg::Rect(b.width() - kMargin - 72, 12, 72, 36));
  // Everything below the title stacks from here. One item label 20 high puts the status at 88, the
  // first button at 132 and the next at 186.
  double y = 60;
  for (const auto& label : itemLabels_) {
    // The huge height leaves only the width as a limit, so the label reports the height its
    // wrapped text needs.
    const double h = label->sizeThatFits({width, 1e6}).height;
    label->setFrame(cg::Rect(kMargin, y, width, h));
    y += h + 8;
  }
  status_->setFrame(cg::Rect(kMargin, y, width, 36));
  y += 44;
  for (const auto& button : actions_) {
    button->setFrame(cg::Rect(kMargin, y, width, kButtonHeight));
    y += kButtonHeight + 10;
  }
}

void ActivityViewController::setStatus(const std::string& text) {
  status_->setText(text);
  view()->setNeedsLayout();
}

void ActivityViewController::copy() {
  if (reported_) return;
  Pasteboard::general().setString(sharedText());
  setStatus("Copied");
  // reported_ is still false while "Copied" shows, so disabling the buttons is what keeps a second
  // activity from starting. Close stays usable: it reports a cancel, and the timer's later
  // finish() then does nothing.
  for (const auto& b : actions_) b->setEnabled(false);
  std::weak_ptr<ViewController> weak = weak_from_this();
  timing::after(kCopiedShownFor, [weak] {
    if (auto s = std::static_pointer_cast<ActivityViewController>(weak.lock()))
      s->finish(activityType::copyToPasteboard, true);
  });
}

void ActivityViewController::open(const std::string& url, const std::string& activity,
                                  const std::string& failure) {
  if (reported_) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The answer comes through a callback, and the sheet may have been closed by then. If it still
  // exists but has already reported, finish() ignores the result.
  Application::shared().open(url, [weak, activity, failure](bool opened) {
    auto s = std::static_pointer_cast<ActivityViewController>(weak.lock());
    if (!s) return;
    // Nothing opened it: the sheet stays, so the items can still be copied.
    if (opened)
      s->finish(activity, true);
    else
      s->setStatus(failure);
  });
}

void ActivityViewController::finish(std::optional<std::string> type, bool completed) {
  if (reported_) return;
  // Set before dismissing, because viewDidDisappear() would otherwise take the dismissal for a
  // cancel and report a second time.
  reported_ = true;
  auto keep = shared_from_this();
  // The completion captures its own copy of the handler, so the report arrives even if the
  // controller is gone when the dismissal ends.
  auto handler = completionWithItemsHandler;
  dismiss(true, [handler, type, completed] {
    if (handler) handler(type, completed);
  });
}

// A presenting controller that is still there means the sheet has only been covered, not
// dismissed, so nothing is reported yet.
void ActivityViewController::viewDidDisappear(bool) {
  // Gone some other way (Escape, a tap beside it): a cancel.
  if (reported_ || presentingViewController()) return;
  reported_ = true;
  if (completionWithItemsHandler) completionWithItemsHandler(std::nullopt, false);
}

std::shared_ptr<DocumentPickerViewController> DocumentPickerViewController::make(
    std::vector<std::string> types, bool asCopy) {
  auto vc = std::shared_ptr<DocumentPickerViewController>(new DocumentPickerViewController());
  vc->types_ = std::move(types);
  vc->asCopy_ = asCopy;
  return vc;
}

DocumentPickerViewController::~DocumentPickerViewController() = default;

// Judges by file name alone: "photo.jpg" is looked up as jpg, and its type must conform to at
// least one requested type. Names without an extension are refused, and so are dot files such as
// ".profile", whose leading dot does not start an extension. Requested identifiers that are
// unknown are skipped.
bool DocumentPickerViewController::admits(const std::string& path) const {
  std::string extension = std::filesystem::path(path).extension().string();
  if (extension.empty()) return false;
  const auto type = cg::UTType::withFilenameExtension(extension.substr(1));
  if (!type) return false;
  for (const auto& id : types_)
    if (const auto wanted = cg::UTType::withIdentifier(id); wanted && type->conforms(*wanted))
      return true;
  return false;
}

void DocumentPickerViewController::loadView() {
  auto v = View::make();
  v->setBackgroundColor(namedColor("secondarySystemBackground"));
  v->setAccessibilityIdentifier("documentPicker");
  setView(v);
}

void DocumentPickerViewController::viewDidLoad() {
  // Without a bus address there is no portal to ask, so the built-in chooser goes up at once and
  // the waiting view is never made.
  if (!FileChooserPortal::busAddress()) return showOwnChooser();
  waiting_ = View::make();
  auto label = Label::make(cg::Rect(kMargin, 60, 350, 48));
  label->setText("Choose the files in the desktop's window.");
  label->setNumberOfLines(2);
  label->setTextColor(namedColor("label"));
  label->setAutoresizingMask(autoresizing::flexibleWidth);
  label->setAccessibilityIdentifier("documentPicker.waiting");
  auto cancel = Button::make(Button::Type::system, cg::Rect(kMargin - 8, 12, 80, 36));
  cancel->setTitle(std::string("Cancel"));
  cancel->setAccessibilityIdentifier("documentPicker.cancel");
  std::weak_ptr<ViewController> weak = weak_from_this();
  cancel->addAction(controlEvent::touchUpInside, [weak](Control&) {
    if (auto s = std::static_pointer_cast<DocumentPickerViewController>(weak.lock()))
      s->finish({});
  });
  waiting_->addSubview(label);
  waiting_->addSubview(cancel);
  view()->addSubview(waiting_);
}

void DocumentPickerViewController::viewDidAppear(bool) {
  // The view can appear more than once, for instance after something covered it. asked_ keeps that
  // from opening a second request, and chooser_ is already set when the built-in chooser is in
  // use.
  if (asked_ || chooser_ || reported_) return;
  asked_ = true;
  if (const auto bus = FileChooserPortal::busAddress()) askDesktop(*bus);
}

void DocumentPickerViewController::askDesktop(const std::string& bus) {
  FileChooserPortal::Request request;
  request.multiple = allowsMultipleSelection;
  request.folder = directoryURL;
  request.parentWindow = FileChooserPortal::parentWindow();
  bool images = false, movies = false;
  // Only image and audiovisual types become filters. When both are requested the combined filter
  // comes first, followed by one for each kind. Other types add none, so the list can stay empty.
  for (const auto& id : types_)
    if (const auto type = cg::UTType::withIdentifier(id)) {
      images = images || type->conforms(cg::UTType::image());
      movies = movies || type->conforms(cg::UTType::audiovisualContent());
    }
  if (images && movies) request.filters.push_back({"Photos and videos", {"image/*", "video/*"}});
  if (images) request.filters.push_back({"Photos", {"image/*"}});
  if (movies) request.filters.push_back({"Videos", {"video/*"}});
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The request object is kept in portal_ while the desktop's window is open, and dropped on
  // finishing, on disappearing or on falling back to the built-in chooser.
  portal_ = FileChooserPortal::open(
      bus, std::move(request),
      [weak](FileChooserPortal::Outcome outcome, const std::vector<std::string>& paths) {
        auto s = std::static_pointer_cast<DocumentPickerViewController>(weak.lock());
        // An answer can arrive after the waiting view's Cancel button has already reported, in
        // which case it is ignored.
        if (!s || s->reported_) return;
        if (outcome == FileChooserPortal::Outcome::unavailable) return s->showOwnChooser();
        s->finish(paths);
      });
}

// Reached either from viewDidLoad() or later from the portal's callback, so the waiting view may
// or may not exist.
void DocumentPickerViewController::showOwnChooser() {
  portal_.reset();
  if (waiting_) waiting_->removeFromSuperview();
  waiting_.reset();
  // With an error code, is_directory() returns false for a folder it cannot examine instead of
  // throwing. The start folder is the requested one, else HOME, else the root.
  std::error_code ec;
  std::filesystem::path start;
  if (directoryURL && std::filesystem::is_directory(*directoryURL, ec)) start = *directoryURL;
  else if (const char* home = std::getenv("HOME"); home && std::filesystem::is_directory(home, ec))
    start = home;
  else
    start = "/";
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<DocumentPickerViewController>(weak.lock()); };
  FileChooserView::Options options;
  options.folder = start;
  options.multiple = allowsMultipleSelection;
  // Runs for paths the chooser wants judged. Once the controller is gone it admits nothing.
  options.admits = [self](const std::filesystem::path& p) {
    auto s = self();
    return s && s->admits(p.string());
  };
  options.onOpen = [self](const std::vector<std::string>& paths) {
    if (auto s = self()) s->finish(paths);
  };
  options.onCancel = [self] {
    if (auto s = self()) s->finish({});
  };
  chooser_ = FileChooserView::make(std::move(options));
  view()->addSubview(chooser_);
  // The chooser gets its frame in viewDidLayoutSubviews(), so a layout pass has to follow.
  view()->setNeedsLayout();
}

void DocumentPickerViewController::viewDidLayoutSubviews() {
  if (chooser_) chooser_->setFrame(view()->bounds());
  if (waiting_) waiting_->setFrame(view()->bounds());
}

void DocumentPickerViewController::finish(const std::vector<std::string>& paths) {
  if (reported_) return;
  // Set first for the same reason as in the share sheet: the dismissal triggers
  // viewDidDisappear(), which would report a cancel.
  reported_ = true;
  portal_.reset();
  // Keeps the controller alive during the dismiss call itself. The completion holds it weakly, so
  // the delegate hears nothing if the controller is gone by then.
  auto keep = std::static_pointer_cast<DocumentPickerViewController>(shared_from_this());
  std::weak_ptr<DocumentPickerViewController> weak = keep;
  dismiss(true, [weak, paths] {
    auto self = weak.lock();
    if (!self) return;
    // The delegate is looked up when the dismissal completes, not when the choice is made, so one
    // that has gone away in between is skipped.
    auto d = self->delegate.lock();
    if (!d) return;
    if (paths.empty())
      d->wasCancelled(*self);
    else
      d->didPickDocuments(*self, paths);
  });
}

void DocumentPickerViewController::viewDidDisappear(bool) {
  // Gone some other way (Escape, a tap beside it): a cancel.
  if (reported_ || presentingViewController()) return;
  reported_ = true;
  portal_.reset();
  if (auto d = delegate.lock()) d->wasCancelled(*this);
}

}  // namespace ui
