/*
 * Holds the copied items and keeps them in step with the desktop's clipboard. Nothing runs on a
 * timer: the reading methods go through items(), which first calls expire() to drop outdated items
 * and take in text copied elsewhere. The writing methods go through setItems(), which releases the
 * previous file and counts the change.
 */
#include "platform/uikit/Pasteboard.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/URL.h"

namespace ui {

Pasteboard& Pasteboard::general() {
  static Pasteboard p;
  return p;
}

void Pasteboard::releaseFile() {
  if (!file_) return;
  std::error_code ec;
  // The error code overload does not throw, so a file that is already gone is no problem.
  std::filesystem::remove(*file_, ec);
  file_.reset();
}

void Pasteboard::expire() {
  if (options_.expirationDate && fnd::Clock::wallSeconds() >= *options_.expirationDate) {
    releaseFile();
    items_.clear();
    options_ = {};
    ++changeCount_;
  }
  // Text copied in another program replaces our items.
  if (system_.get) {
    const auto text = system_.get();
    // Only text that differs from what was last seen or sent counts as new. Items that are local
    // only therefore stay, as the old clipboard text does not replace them.
    if (text && text != lastSystemText_) {
      lastSystemText_ = text;
      // Empty when there are no items, but an empty string when the first item has no plain text.
      const auto ours = items_.empty()
                            ? std::nullopt
                            : std::optional<std::string>(items_.front().count(plainTextType)
                                                             ? items_.front().at(plainTextType)
                                                             : "");
      if (text != ours) {
        releaseFile();
        items_ = {{{plainTextType, *text}}};
        options_ = {};
        ++changeCount_;
      }
    }
  }
}

std::vector<Pasteboard::Item> Pasteboard::items() {
  expire();
  return items_;
}

void Pasteboard::setItems(std::vector<Item> items, Options options) {
  releaseFile();
  items_ = std::move(items);
  options_ = options;
  ++changeCount_;
  if (system_.set && !options.localOnly) {
    // The clipboard takes one text, so the first item that has any supplies it. It is remembered
    // before being sent, so reading it back is not taken for a copy from elsewhere.
    for (const auto& item : items_)
      if (auto it = item.find(plainTextType); it != item.end()) {
        lastSystemText_ = it->second;
        system_.set(it->second);
        break;
      }
  }
}

void Pasteboard::setFileItem(const std::string& type, const std::filesystem::path& file,
                             Options options) {
  setItems({{{type, fnd::URL::fileURL(file).absoluteString()}}}, options);
  // Set after setItems(), which releases whatever file_ held before.
  file_ = file;
}

std::optional<std::filesystem::path> Pasteboard::fileItem(const std::string& type) {
  for (const auto& item : items())
    if (item.count(type) && file_) return file_;
  return std::nullopt;
}

std::optional<std::string> Pasteboard::string() {
  for (const auto& item : items())
    if (auto it = item.find(plainTextType); it != item.end()) return it->second;
  return std::nullopt;
}

std::vector<std::string> Pasteboard::strings() {
  std::vector<std::string> out;
  for (const auto& item : items())
    if (auto it = item.find(plainTextType); it != item.end()) out.push_back(it->second);
  return out;
}

bool Pasteboard::hasStrings() { return string().has_value(); }

void Pasteboard::setString(const std::string& s) { setItems({{{plainTextType, s}}}); }

std::optional<std::string> Pasteboard::url() {
  for (const auto& item : items())
    if (auto it = item.find(urlType); it != item.end()) return it->second;
  return std::nullopt;
}

void Pasteboard::setURL(const std::string& url) {
  // Stored as plain text too, so string() finds it and the desktop's clipboard gets it.
  setItems({{{urlType, url}, {plainTextType, url}}});
}

}  // namespace ui
