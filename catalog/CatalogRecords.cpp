/*
 * Turns loosely typed documents into catalog records and converts those records to and from a JSON
 * snapshot. The two inputs are treated differently: reading a document tolerates bad optional
 * fields and gives nothing only when an essential one is unusable, while decoding a snapshot
 * throws CatalogDecodingError at the first required key that is missing or value of the wrong
 * kind. Each encoder must stay in step with its reader in key names, value kinds and date base.
 * The remaining methods derive links, display texts and id lists from finished records.
 */
#include "catalog/CatalogRecords.h"

#include <cmath>
#include <cstdio>

#include "catalog/CatalogConfiguration.h"

namespace mirvok {
namespace {

using svc::DocumentData;
using svc::FieldValue;
using OJson = nlohmann::ordered_json;

// The pointer refers into data and is valid only while that document lives unchanged.
const FieldValue* field(const DocumentData& data, const char* key) {
  const auto it = data.find(key);
  return it == data.end() ? nullptr : &it->second;
}

// A field of another type reads the same as a missing one.
std::optional<std::string> stringField(const DocumentData& data, const char* key) {
  const auto* v = field(data, key);
  if (!v) return std::nullopt;
  if (const auto* s = v->as<std::string>()) return *s;
  return std::nullopt;
}

// Treats "" as absent, for fields where an empty text must not count as set.
std::optional<std::string> nonEmptyString(const DocumentData& data, const char* key) {
  auto s = stringField(data, key);
  if (s && s->empty()) return std::nullopt;
  return s;
}

std::optional<double> number(const FieldValue& v) {
  if (const auto* i = v.as<int64_t>()) return static_cast<double>(*i);
  if (const auto* d = v.as<double>()) return *d;
  return std::nullopt;
}

// An integer read of a number, fractions truncated; nothing for what no int64 can hold.
std::optional<int64_t> integerValue(const FieldValue& v) {
  if (const auto* i = v.as<int64_t>()) return *i;
  if (const auto* d = v.as<double>()) {
    // The bound lies just under 2^63, about 9.223e18. Casting NaN, an infinity or a double beyond
    // the int64 range is undefined behaviour, so these are refused first.
    if (!std::isfinite(*d) || *d >= 9.2e18 || *d <= -9.2e18) return std::nullopt;
    return static_cast<int64_t>(*d);
  }
  return std::nullopt;
}

// All or nothing: one item that is not text rejects the whole list, so ["a", 3] gives nothing
// rather than ["a"]. A null pointer is accepted, which lets callers pass the result of field
// directly.
std::optional<std::vector<std::string>> stringArray(const FieldValue* v) {
  if (!v) return std::nullopt;
  const auto* array = v->as<FieldValue::Array>();
  if (!array) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : *array) {
    const auto* s = item.as<std::string>();
    if (!s) return std::nullopt;
    out.push_back(*s);
  }
  return out;
}

std::optional<fnd::Date> dateField(const DocumentData& data, const char* key) {
  const auto* v = field(data, key);
  if (!v) return std::nullopt;
  // Only a timestamp counts as a date; a number or text in this field reads as absent.
  if (const auto* t = v->as<svc::Timestamp>()) return t->dateValue();
  return std::nullopt;
}

// Stands in for a missing updatedAt, so an undated record looks older than one changed since 1970.
const fnd::Date kEpoch1970 = fnd::Date::fromTimeIntervalSince1970(0);

// Instagram names: letters, digits, full stops and underscores, at most 30.
bool isInstagramHandle(const std::string& handle) {
  // The size is in bytes, which equals characters here because the loop admits ASCII only.
  if (handle.empty() || handle.size() > 30) return false;
  for (char c : handle) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string trimmed(std::string_view text, std::string_view characters) {
  const size_t start = text.find_first_not_of(characters);
  // Text made up entirely of the given characters ends here; substr would throw on a start of
  // npos.
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(characters);
  return std::string(text.substr(start, end - start + 1));
}

// Changes ASCII letters only and leaves other bytes alone, so UTF-8 text stays intact and the
// locale has no influence.
std::string lowercased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string formatCount(double x) {
  // Cuts to one decimal instead of rounding: 1.99 becomes 1.9, and 999.999 stays 999.9 rather than
  // turning into 1000. Whole results lose the decimal, so 12.04 prints as "12".
  const double cut = std::floor(x * 10) / 10;
  char buffer[64];
  if (cut == std::floor(cut))
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(cut));
  else
    std::snprintf(buffer, sizeof buffer, "%.1f", cut);
  return buffer;
}

// --- Snapshot coding -----------------------------------------------------------------------

[[noreturn]] void fail(const std::string& what) {
  throw CatalogDecodingError("The catalog snapshot cannot be read: " + what);
}

const OJson& required(const OJson& object, const char* key) {
  // Checked first so that a record such as 5 is reported as the wrong kind, not as lacking a key.
  // A null value passes here and is refused by the typed reader that follows.
  if (!object.is_object()) fail("a record is not an object");
  const auto it = object.find(key);
  if (it == object.end()) fail(std::string("\"") + key + "\" is missing");
  return *it;
}

// A key set to null counts as absent. The pointer refers into object, which must outlive it.
const OJson* optionalKey(const OJson& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string text(const OJson& v, const char* key) {
  if (!v.is_string()) fail(std::string("\"") + key + "\" is not text");
  return v.get<std::string>();
}

bool boolean(const OJson& v, const char* key) {
  if (!v.is_boolean()) fail(std::string("\"") + key + "\" is not a Boolean");
  return v.get<bool>();
}

int64_t integer(const OJson& v, const char* key) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // A float is accepted when it is whole, so 3.0 reads as 3 and 3.5 fails. This differs from
    // integerValue, which truncates document numbers.
    if (d == std::floor(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
  }
  fail(std::string("\"") + key + "\" is not an integer");
}

fnd::Date date(const OJson& v, const char* key) {
  if (!v.is_number()) fail(std::string("\"") + key + "\" is not a date");
  // The number must have the same base as in the encoders, which write
  // timeIntervalSinceReferenceDate, not seconds since 1970.
  return fnd::Date(v.get<double>());
}

std::vector<std::string> texts(const OJson& v, const char* key) {
  if (!v.is_array()) fail(std::string("\"") + key + "\" is not a list");
  std::vector<std::string> out;
  // Unlike stringArray, a wrong item throws here, reported under the key of the list.
  for (const auto& item : v) out.push_back(text(item, key));
  return out;
}

EditMedia media(const OJson& v) {
  const auto m = editMediaFromString(text(v, "media"));
  if (!m) fail("an unknown media");
  return *m;
}

template <class T>
void put(OJson& out, const char* key, const std::optional<T>& value) {
  // An empty optional writes no key at all, which optionalKey later reads back as empty. An empty
  // text is still written, so the two remain distinct.
  if (value) out[key] = *value;
}

OJson encodeEdit(const CatalogEdit& e) {
  // ordered_json keeps the order of insertion, so the same edit encodes to the same text each
  // time.
  OJson o = OJson::object();
  o["id"] = e.id;
  o["name"] = e.name;
  o["media"] = toString(e.media);
  o["editParams"] = e.editParams;
  o["style"] = e.style;
  o["tones"] = e.tones;
  put(o, "creator", e.creator);
  put(o, "creatorInstagram", e.creatorInstagram);
  put(o, "description", e.description);
  put(o, "saveCount", e.saveCount);
  put(o, "thumbnailUrl", e.thumbnailUrl);
  o["isActive"] = e.isActive;
  o["updatedAt"] = e.updatedAt.timeIntervalSinceReferenceDate();
  // Written by hand because put stores the value as it is, and a date must first become a number.
  if (e.createdAt) o["createdAt"] = e.createdAt->timeIntervalSinceReferenceDate();
  return o;
}

std::optional<std::string> optionalText(const OJson& o, const char* key) {
  if (const auto* v = optionalKey(o, key)) return text(*v, key);
  return std::nullopt;
}

// One bad edit fails the whole snapshot. A field added here with required would also reject
// snapshots saved without it, whereas optionalKey keeps those readable.
CatalogEdit decodeEdit(const OJson& o) {
  CatalogEdit e;
  e.id = text(required(o, "id"), "id");
  e.name = text(required(o, "name"), "name");
  e.media = media(required(o, "media"));
  e.editParams = text(required(o, "editParams"), "editParams");
  e.style = texts(required(o, "style"), "style");
  e.tones = texts(required(o, "tones"), "tones");
  e.creator = optionalText(o, "creator");
  e.creatorInstagram = optionalText(o, "creatorInstagram");
  e.description = optionalText(o, "description");
  if (const auto* v = optionalKey(o, "saveCount")) e.saveCount = integer(*v, "saveCount");
  e.thumbnailUrl = optionalText(o, "thumbnailUrl");
  e.isActive = boolean(required(o, "isActive"), "isActive");
  e.updatedAt = date(required(o, "updatedAt"), "updatedAt");
  if (const auto* v = optionalKey(o, "createdAt")) e.createdAt = date(*v, "createdAt");
  return e;
}

OJson encodeCuration(const CatalogCuration& c) {
  OJson o = OJson::object();
  o["id"] = c.id;
  o["media"] = toString(c.media);
  o["title"] = c.title;
  put(o, "description", c.description);
  o["type"] = c.type;
  o["editIds"] = c.editIds;
  // No sections and an empty list are stored differently, and decodeCuration restores that
  // difference.
  if (c.sections) {
    OJson list = OJson::array();
    for (const auto& s : *c.sections) {
      OJson so = OJson::object();
      put(so, "title", s.title);
      so["editIds"] = s.editIds;
      list.push_back(std::move(so));
    }
    o["sections"] = std::move(list);
  }
  put(o, "tagKeys", c.tagKeys);
  put(o, "sourceTag", c.sourceTag);
  put(o, "editSort", c.editSort);
  put(o, "coverImage", c.coverImage);
  put(o, "resultCoverImage", c.resultCoverImage);
  put(o, "coverVideo", c.coverVideo);
  o["sortOrder"] = c.sortOrder;
  o["isActive"] = c.isActive;
  o["updatedAt"] = c.updatedAt.timeIntervalSinceReferenceDate();
  return o;
}

CatalogCuration decodeCuration(const OJson& o) {
  CatalogCuration c;
  c.id = text(required(o, "id"), "id");
  c.media = media(required(o, "media"));
  c.title = text(required(o, "title"), "title");
  c.description = optionalText(o, "description");
  c.type = text(required(o, "type"), "type");
  c.editIds = texts(required(o, "editIds"), "editIds");
  if (const auto* v = optionalKey(o, "sections")) {
    if (!v->is_array()) fail("\"sections\" is not a list");
    std::vector<CatalogCurationSection> sections;
    for (const auto& so : *v) {
      CatalogCurationSection s;
      // Needed before the title is read, since optionalText would treat a non-object as merely
      // having no title.
      if (!so.is_object()) fail("a section is not an object");
      s.title = optionalText(so, "title");
      s.editIds = texts(required(so, "editIds"), "editIds");
      sections.push_back(std::move(s));
    }
    c.sections = std::move(sections);
  }
  if (const auto* v = optionalKey(o, "tagKeys")) c.tagKeys = texts(*v, "tagKeys");
  c.sourceTag = optionalText(o, "sourceTag");
  c.editSort = optionalText(o, "editSort");
  c.coverImage = optionalText(o, "coverImage");
  c.resultCoverImage = optionalText(o, "resultCoverImage");
  c.coverVideo = optionalText(o, "coverVideo");
  c.sortOrder = integer(required(o, "sortOrder"), "sortOrder");
  c.isActive = boolean(required(o, "isActive"), "isActive");
  c.updatedAt = date(required(o, "updatedAt"), "updatedAt");
  return c;
}

OJson encodeFacet(const EditTagFacet& f) {
  OJson o = OJson::object();
  o["key"] = f.key;
  o["label"] = f.label;
  OJson options = OJson::array();
  for (const auto& opt : f.options) {
    OJson oo = OJson::object();
    oo["key"] = opt.key;
    oo["label"] = opt.label;
    // Has three states: true, false or not stated; the last writes no key.
    put(oo, "featured", opt.featured);
    options.push_back(std::move(oo));
  }
  o["options"] = std::move(options);
  return o;
}

EditTagFacet decodeFacet(const OJson& o) {
  EditTagFacet f;
  f.key = text(required(o, "key"), "key");
  f.label = text(required(o, "label"), "label");
  const auto& options = required(o, "options");
  if (!options.is_array()) fail("\"options\" is not a list");
  for (const auto& oo : options) {
    EditTagFacet::Option opt;
    opt.key = text(required(oo, "key"), "key");
    opt.label = text(required(oo, "label"), "label");
    if (const auto* v = optionalKey(oo, "featured")) opt.featured = boolean(*v, "featured");
    f.options.push_back(std::move(opt));
  }
  return f;
}

// Stamps that are all empty still give an object, {}, so a snapshot with blank stamps differs from
// one with no stamps.
OJson encodeStamps(const MetaStamps& s) {
  OJson o = OJson::object();
  put(o, "edits", s.edits);
  put(o, "curations", s.curations);
  put(o, "tags", s.tags);
  return o;
}

}  // namespace

std::string_view toString(EditMedia media) { return media == EditMedia::photo ? "photo" : "video"; }

// Must accept exactly what toString writes, as snapshots rely on the pair. The comparison is
// case-sensitive, so "Photo" gives nothing.
std::optional<EditMedia> editMediaFromString(std::string_view raw) {
  if (raw == "photo") return EditMedia::photo;
  if (raw == "video") return EditMedia::video;
  return std::nullopt;
}

// An explicit isActive of false settles it; otherwise isDeleted decides, so isActive true with
// isDeleted true is inactive. Missing fields and values that are not Booleans leave the document
// active.
bool isActiveDocument(const DocumentData& data) {
  if (const auto* v = field(data, "isActive"))
    if (const auto* b = v->as<bool>(); b && !*b) return false;
  if (const auto* v = field(data, "isDeleted"))
    if (const auto* b = v->as<bool>()) return !*b;
  return true;
}

// Name, media and editParams are essential, and without any of them there is no edit. The id comes
// from the document's own id, not from a field. An inactive document still gives a record, with
// isActive false, so leaving it out is up to the caller.
std::optional<CatalogEdit> CatalogEdit::fromDocument(const std::string& documentID,
                                                     const DocumentData& data) {
  const auto name = stringField(data, "name");
  if (!name) return std::nullopt;
  const auto mediaText = stringField(data, "media");
  const auto media = mediaText ? editMediaFromString(*mediaText) : std::nullopt;
  if (!media) return std::nullopt;
  const auto params = stringField(data, "editParams");
  if (!params) return std::nullopt;

  CatalogEdit e;
  e.id = documentID;
  e.name = *name;
  e.media = *media;
  e.editParams = *params;
  if (const auto* tags = field(data, "tags")) {
    if (const auto* map = tags->as<FieldValue::Map>()) {
      if (auto it = map->find("style"); it != map->end())
        e.style = stringArray(&it->second).value_or(std::vector<std::string>{});
      // A tone may be a single text or a list: "warm" and ["warm"] both give one tone. A list with
      // an item that is not text gives none.
      if (auto it = map->find("tone"); it != map->end()) {
        if (const auto* one = it->second.as<std::string>())
          e.tones = {*one};
        else
          e.tones = stringArray(&it->second).value_or(std::vector<std::string>{});
      }
    }
  }
  e.creator = stringField(data, "creator");
  e.creatorInstagram = stringField(data, "creatorInstagram");
  e.description = stringField(data, "description");
  e.thumbnailUrl = stringField(data, "thumbnailUrl");
  if (const auto* v = field(data, "saveCount")) e.saveCount = integerValue(*v);
  e.isActive = isActiveDocument(data);
  e.updatedAt = dateField(data, "updatedAt").value_or(kEpoch1970);
  e.createdAt = dateField(data, "createdAt");
  return e;
}

std::optional<std::string> CatalogEdit::formattedSaveCount() const {
  // Counts below 1000 give nothing, so the caller must handle the missing label. 1250 becomes
  // "1.2K", 999999 "999.9K" and 1250000 "1.2M".
  if (!saveCount || *saveCount < 1000) return std::nullopt;
  if (*saveCount < 1000000) return formatCount(static_cast<double>(*saveCount) / 1000) + "K";
  return formatCount(static_cast<double>(*saveCount) / 1000000) + "M";
}

// Picks the handle in steps: the creator's own handle wins; without one, a named creator gets no
// link unless the name is the catalog's own; with neither handle nor name the catalog's handle is
// used.
std::optional<fnd::URL> CatalogEdit::creatorProfileURL() const {
  // White space goes first, then the "@" signs, so " @ab " gives "ab". In the other order the
  // leading space would shield the "@".
  const std::string handle = trimmed(trimmed(creatorInstagram.value_or(""), " \t\n\r\v\f"), "@");
  const std::string name = trimmed(creator.value_or(""), " \t\n\r\v\f");
  std::string chosen;
  if (!handle.empty()) {
    chosen = handle;
  } else if (!name.empty()) {
    if (lowercased(name) != "mirvok") return std::nullopt;
    chosen = catalog_config::kOwnInstagramHandle;
  } else {
    chosen = catalog_config::kOwnInstagramHandle;
  }
  // Only plain Instagram names make a link, so no handle can reach another path or site.
  if (!isInstagramHandle(chosen)) return std::nullopt;
  return fnd::URL::fromString(std::string(catalog_config::kInstagramOrigin) + "/" + chosen + "/");
}

// Only title and media are essential here. A missing type becomes "collection" and missing editIds
// an empty list, so a sparse document still gives a curation.
std::optional<CatalogCuration> CatalogCuration::fromDocument(const std::string& documentID,
                                                             const DocumentData& data) {
  const auto title = stringField(data, "title");
  if (!title) return std::nullopt;
  const auto mediaText = stringField(data, "media");
  const auto media = mediaText ? editMediaFromString(*mediaText) : std::nullopt;
  if (!media) return std::nullopt;

  CatalogCuration c;
  c.id = documentID;
  c.media = *media;
  c.title = *title;
  c.description = stringField(data, "description");
  c.type = stringField(data, "type").value_or("collection");
  c.editIds = stringArray(field(data, "editIds")).value_or(std::vector<std::string>{});
  if (const auto* v = field(data, "sections")) {
    if (const auto* array = v->as<FieldValue::Array>()) {
      std::vector<CatalogCurationSection> sections;
      // One item that is not a map discards all sections, and allEditIDs then falls back to
      // editIds. A map without a usable id list is kept as a section with no edits.
      bool allMaps = true;
      for (const auto& item : *array) {
        const auto* map = item.as<FieldValue::Map>();
        if (!map) {
          allMaps = false;
          break;
        }
        CatalogCurationSection s;
        s.title = stringField(*map, "title");
        s.editIds = stringArray(field(*map, "editIds")).value_or(std::vector<std::string>{});
        sections.push_back(std::move(s));
      }
      if (allMaps) c.sections = std::move(sections);
    }
  }
  // Stays empty when absent or malformed, unlike editIds, so a reader can tell no tag list from an
  // empty one.
  c.tagKeys = stringArray(field(data, "tagKeys"));
  c.sourceTag = nonEmptyString(data, "sourceTag");
  c.coverVideo = nonEmptyString(data, "coverVideo");
  c.editSort = stringField(data, "editSort");
  c.coverImage = stringField(data, "coverImage");
  c.resultCoverImage = stringField(data, "resultCoverImage");
  // Takes an integer or a whole double: 3.0 gives 3, while 3.5, text or NaN leaves the default of
  // the record in place.
  if (const auto* v = field(data, "sortOrder")) {
    if (const auto* i = v->as<int64_t>())
      c.sortOrder = *i;
    else if (const auto* d = v->as<double>();
             d && std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) < 9.2e18)
      c.sortOrder = static_cast<int64_t>(*d);
  }
  c.isActive = isActiveDocument(data);
  c.updatedAt = dateField(data, "updatedAt").value_or(kEpoch1970);
  return c;
}

// Sections take precedence and editIds counts only when there are none. Ids follow section order
// and repeats are kept: [a, b] and [b, c] give a, b, b, c.
std::vector<std::string> CatalogCuration::allEditIDs() const {
  if (!sections || sections->empty()) return editIds;
  std::vector<std::string> out;
  for (const auto& s : *sections) out.insert(out.end(), s.editIds.begin(), s.editIds.end());
  return out;
}

std::optional<fnd::URL> CatalogCuration::coverVideoURL() const {
  if (!coverVideo) return std::nullopt;
  auto url = fnd::URL::fromString(*coverVideo);
  if (!url || !url->scheme()) return std::nullopt;
  // Lowercased before comparing, so "HTTPS" is accepted as well. Text without a scheme, such as a
  // bare path, has already been turned away.
  const std::string scheme = lowercased(*url->scheme());
  if (scheme.rfind("http", 0) != 0 && scheme != "file") return std::nullopt;
  return url;
}

// Works item by item: a facet or option without a text key is skipped and its neighbours are kept.
// A missing label falls back to the key, so there is something to show.
std::vector<EditTagFacet> EditTagFacet::facetsFromDocument(const DocumentData& data) {
  std::vector<EditTagFacet> out;
  const auto* facets = field(data, "facets");
  const auto* array = facets ? facets->as<FieldValue::Array>() : nullptr;
  if (!array) return out;
  for (const auto& item : *array) {
    const auto* map = item.as<FieldValue::Map>();
    if (!map) continue;
    const auto key = stringField(*map, "key");
    if (!key) continue;
    EditTagFacet f;
    f.key = *key;
    f.label = stringField(*map, "label").value_or(*key);
    if (const auto* options = field(*map, "options")) {
      if (const auto* list = options->as<FieldValue::Array>()) {
        for (const auto& o : *list) {
          const auto* om = o.as<FieldValue::Map>();
          if (!om) continue;
          const auto okey = stringField(*om, "key");
          if (!okey) continue;
          Option opt{*okey, stringField(*om, "label").value_or(*okey), std::nullopt};
          if (const auto* fv = field(*om, "featured"))
            if (const auto* b = fv->as<bool>()) opt.featured = *b;
          f.options.push_back(std::move(opt));
        }
      }
    }
    out.push_back(std::move(f));
  }
  return out;
}

std::optional<EditTag> EditTag::fromText(std::string_view text) {
  // Splits at the first colon, so "style:film:35" gives "style" and "film:35". Both sides must be
  // non-empty: ":x", "x:" and "x" give nothing. The part after the colon fills both remaining
  // fields.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size())
    return std::nullopt;
  const std::string key(text.substr(colon + 1));
  return EditTag{std::string(text.substr(0, colon)), key, key};
}

std::string timestampString(const svc::Timestamp& t) {
  // The nanoseconds are not padded, so 5 s and 7 ns give "5.7". Use the result only to test
  // whether two stamps are equal, not as a decimal number or for ordering.
  return std::to_string(t.seconds) + "." + std::to_string(t.nanoseconds);
}

CatalogMeta CatalogMeta::fromDocument(const DocumentData& data) {
  CatalogMeta meta;
  // A stamp that is missing or not a timestamp stays empty rather than becoming a made-up value.
  auto stamp = [&](const char* key) -> std::optional<std::string> {
    const auto* v = field(data, key);
    if (!v) return std::nullopt;
    if (const auto* t = v->as<svc::Timestamp>()) return timestampString(*t);
    return std::nullopt;
  };
  meta.stamps.edits = stamp("editsUpdatedAt");
  meta.stamps.curations = stamp("curationsUpdatedAt");
  meta.stamps.tags = stamp("tagsUpdatedAt");
  // Entries are judged one by one: {a: 4, b: "x"} keeps a and leaves out b. Fractions are cut, so
  // 4.9 counts as 4.
  if (const auto* v = field(data, "saveCounts"))
    if (const auto* map = v->as<FieldValue::Map>())
      for (const auto& [id, count] : *map)
        if (number(count))
          if (auto i = integerValue(count)) meta.saveCounts[id] = *i;
  return meta;
}

std::string CatalogSnapshot::encode() const {
  OJson o = OJson::object();
  o["lastSync"] = lastSync.timeIntervalSinceReferenceDate();
  if (lastCurationsSync)
    o["lastCurationsSync"] = lastCurationsSync->timeIntervalSinceReferenceDate();
  OJson list = OJson::array();
  for (const auto& e : edits) list.push_back(encodeEdit(e));
  o["edits"] = std::move(list);
  // The list was moved from just above, so it gets a fresh array before it is filled again.
  list = OJson::array();
  for (const auto& c : curations) list.push_back(encodeCuration(c));
  o["curations"] = std::move(list);
  list = OJson::array();
  // Stored as a flat list that alternates media and facets, such as ["photo", [...], "video",
  // [...]]. decode reads it in the same pairs.
  for (const auto& [m, facets] : tagFacets) {
    list.push_back(toString(m));
    OJson fl = OJson::array();
    for (const auto& f : facets) fl.push_back(encodeFacet(f));
    list.push_back(std::move(fl));
  }
  o["tagFacets"] = std::move(list);
  // Left out when there are no counts, but written as {} when the map is merely empty, so decode
  // can restore either state.
  if (saveCounts) {
    OJson counts = OJson::object();
    for (const auto& [id, n] : *saveCounts) counts[id] = n;
    o["saveCounts"] = std::move(counts);
  }
  if (metaStamps) o["metaStamps"] = encodeStamps(*metaStamps);
  // Catalog texts come from documents as UTF-8; anything else is replaced, never lost silently.
  return o.dump(-1, ' ', false, OJson::error_handler_t::replace);
}

// Returns a complete snapshot or throws; a partly read one never reaches the caller.
CatalogSnapshot CatalogSnapshot::decode(std::string_view text) {
  OJson o;
  try {
    o = OJson::parse(text);
  } catch (const std::exception& e) {
    // Turns the parser's own exception into CatalogDecodingError, so bad JSON and bad records
    // reach the caller as the same type.
    fail(std::string("not JSON (") + e.what() + ")");
  }
  if (!o.is_object()) fail("not an object");
  CatalogSnapshot s;
  s.lastSync = date(required(o, "lastSync"), "lastSync");
  if (const auto* v = optionalKey(o, "lastCurationsSync"))
    s.lastCurationsSync = date(*v, "lastCurationsSync");
  const auto& edits = required(o, "edits");
  if (!edits.is_array()) fail("\"edits\" is not a list");
  for (const auto& e : edits) s.edits.push_back(decodeEdit(e));
  const auto& curations = required(o, "curations");
  if (!curations.is_array()) fail("\"curations\" is not a list");
  for (const auto& c : curations) s.curations.push_back(decodeCuration(c));
  const auto& facets = required(o, "tagFacets");
  // The even size is what keeps facets[i + 1] in range in the loop below.
  if (!facets.is_array() || facets.size() % 2 != 0) fail("\"tagFacets\" is not a key-value list");
  for (size_t i = 0; i < facets.size(); i += 2) {
    const EditMedia m = media(facets[i]);
    if (!facets[i + 1].is_array()) fail("a facet list is not a list");
    std::vector<EditTagFacet> list;
    for (const auto& f : facets[i + 1]) list.push_back(decodeFacet(f));
    // If a media appears twice, the later list replaces the earlier one.
    s.tagFacets[m] = std::move(list);
  }
  if (const auto* v = optionalKey(o, "saveCounts")) {
    if (!v->is_object()) fail("\"saveCounts\" is not an object");
    std::map<std::string, int64_t> counts;
    // Strict, unlike the counts in CatalogMeta::fromDocument: one value that is not a whole number
    // fails the snapshot.
    for (auto it = v->begin(); it != v->end(); ++it)
      counts[it.key()] = integer(it.value(), "saveCounts");
    s.saveCounts = std::move(counts);
  }
  if (const auto* v = optionalKey(o, "metaStamps")) {
    if (!v->is_object()) fail("\"metaStamps\" is not an object");
    MetaStamps stamps;
    // Each stamp may be absent by itself, but one that is present and not text throws.
    stamps.edits = optionalText(*v, "edits");
    stamps.curations = optionalText(*v, "curations");
    stamps.tags = optionalText(*v, "tags");
    s.metaStamps = stamps;
  }
  return s;
}

}  // namespace mirvok
