#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct PasteboardOptions {
  std::optional<double> expirationDate;  // seconds since 2001-01-01, fnd::Date's scale
  bool localOnly = false;
};

// UIPasteboard: items of type → text (strings, URLs as text, other data base64 by the caller).
// Items may expire: once the wall clock passes the expiration date they are gone.
class Pasteboard {
 public:
  using Item = std::map<std::string, std::string>;
  using Options = PasteboardOptions;
  static inline const std::string plainTextType = "public.utf8-plain-text";
  static inline const std::string urlType = "public.url";

  static Pasteboard& general();

  std::optional<std::string> string();
  void setString(const std::string& s);
  std::vector<std::string> strings();
  bool hasStrings();
  std::optional<std::string> url();
  void setURL(const std::string& url);
  std::vector<Item> items();
  void setItems(std::vector<Item> items, Options options = {});
  // One item whose data is a file the pasteboard takes over: no bytes are held in memory, the
  // item's value is the file's URL, and the file is deleted once the item expires or is
  // replaced.
  void setFileItem(const std::string& type, const std::filesystem::path& file, Options options = {});
  // The file of such an item of `type`; none when there is none (or it expired).
  std::optional<std::filesystem::path> fileItem(const std::string& type);
  int64_t changeCount() const { return changeCount_; }

  // The desktop's clipboard for plain text, installed by the window host.
  struct System {
    std::function<std::optional<std::string>()> get;
    std::function<void(const std::string&)> set;
  };
  void setSystemClipboard(System system) { system_ = std::move(system); }

 private:
  void expire();
  void releaseFile();
  std::vector<Item> items_;
  std::optional<std::filesystem::path> file_;  // owned by the current items
  Options options_;
  int64_t changeCount_ = 0;
  System system_;
  std::optional<std::string> lastSystemText_;
};

}  // namespace ui
