/*
 * Reads a catalogue of edits and curations from JSON, checks it, and turns it into cover images,
 * short clips and database documents. Loading rejects unknown presets and dangling edit references
 * up front, which is why the later steps look both up without testing the result. Media and
 * documents build their names with the same helpers, so a document's address matches the file made
 * for it under the media folder. Seeding a configured database runs in order: open it, perhaps
 * stop if it is already seeded, load, make media, then write the documents. Failures travel as
 * exceptions.
 */
#include "tools/seed-catalog/CatalogSeed.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <set>

#include "Model/PictureBitmaps.h"
#include "Model/PresetParams.h"
#include "Model/PresetsLight.h"
#include "platform/av/AssetWriter.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/DocumentPath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/services/Backend.h"
#include "render/photo/KivEditor.h"

namespace seed {
namespace {

namespace fs = std::filesystem;
using svc::DocumentData;
using svc::FieldValue;

// 48 frames at 24 a second make a clip of two seconds, in a 3:2 frame.
constexpr int kClipWidth = 360, kClipHeight = 240, kClipFrames = 48, kClipFPS = 24;

// Being noreturn, it lets a check in load() end with this call and the code after it rely on the
// check having passed.
[[noreturn]] void bad(const std::string& what) { throw CatalogError("catalog: " + what); }

// The match is exact. load() refuses an edit whose preset is not found here, so makeMedia() and
// documents() dereference the result directly.
std::optional<mirvok::PresetParams> builtInPreset(const std::string& name) {
  for (const auto& section : mirvok::PresetsLight::builtInSections())
    for (const auto& preset : section.items)
      if (preset.name == name) return preset.params;
  return std::nullopt;
}

// The preset's values under their share-link names: the link query without its media-type and
// name items.
std::string editParams(const mirvok::PresetParams& params, const std::string& name) {
  const std::string query = params.linkQuery(name);
  std::string out;
  size_t start = 0;
  // Walks the items between ampersands: "mt=x&a=1&prn=y&b=2" comes out as "a=1&b=2". The bound
  // includes query.size() because a trailing ampersand leaves start there, where substr still
  // gives a valid, empty item that is then dropped. An item without "=" counts as a key in full.
  while (start <= query.size()) {
    const size_t amp = query.find('&', start);
    const std::string item = query.substr(start, amp == std::string::npos ? query.npos : amp - start);
    const std::string key = item.substr(0, item.find('='));
    if (!item.empty() && key != "mt" && key != "prn") out += (out.empty() ? "" : "&") + item;
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

svc::Timestamp timestamp(const fnd::Json& secondsSinceReferenceDate) {
  return svc::Timestamp::fromDate(fnd::Date(secondsSinceReferenceDate.get<double>()));
}

// Anything but an array, null included, gives an empty list; an array element that is not a string
// throws.
FieldValue::Array strings(const fnd::Json& list) {
  FieldValue::Array out;
  if (list.is_array())
    for (const auto& s : list) out.emplace_back(s.get<std::string>());
  return out;
}

// The pointer leads into the list itself, so it holds only while that list is alive and unchanged.
// Null means no entry has the id.
const fnd::Json* findByID(const fnd::Json& list, const std::string& id) {
  for (const auto& e : list)
    if (e["id"] == id) return &e;
  return nullptr;
}

// The text in `where` opens the error message, so it names the entry at fault. An empty string is
// refused just like a missing key.
void requireString(const fnd::Json& entry, const char* key, const std::string& where) {
  if (!entry.contains(key) || !entry[key].is_string() || entry[key].get<std::string>().empty())
    bad(where + " has no text \"" + key + "\"");
}

// A name beside `path` that no other writer uses, for a file moved into place once whole: the
// first starts of two app instances may make the same media at once.
fs::path partialPathFor(const fs::path& path) {
  // The process id separates running processes and the counter separates files within one: x.jpg
  // written by process 812 starts as x.partial-812-0.jpg. Staying in the same folder keeps the
  // final rename within one file system, where it replaces the target in a single step.
  // isStalePartial() parses this format, so the two must change together.
  static std::atomic<unsigned> written{0};
  return path.parent_path() / (path.stem().string() + ".partial-" + std::to_string(getpid()) +
                               "-" + std::to_string(written++) + path.extension().string());
}

// A partial file whose writer, the process named in it, is gone: a first start stopped before
// it moved the file into place.
bool isStalePartial(const fs::path& file) {
  // In "x.partial-812-0.jpg" strtol reads 812 and must stop at the dash before the counter; a name
  // of another form is not treated as a partial. If the process id has since been given to another
  // running process, the file is kept until a later sweep.
  const std::string name = file.filename().string();
  const size_t at = name.find(".partial-");
  if (at == std::string::npos) return false;
  const char* digits = name.c_str() + at + std::strlen(".partial-");
  char* end = nullptr;
  const long pid = std::strtol(digits, &end, 10);
  if (end == digits || *end != '-' || pid <= 0) return false;
  return !fnd::ProcessInfo::isRunning(pid);
}

// A folder that is missing or cannot be opened gives an empty walk, hence 0. Symbolic links are
// passed over, and a file that another process removed first is not counted.
size_t removeStalePartials(const fs::path& folder) {
  size_t removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && !entry.is_symlink(ec) && isStalePartial(entry.path()) &&
        fs::remove(entry.path(), ec))
      ++removed;
  return removed;
}

// The image is encoded under a partial name and renamed once finalize() succeeds, so a file under
// the final name is complete. makeMedia() depends on this, as it takes an existing file for a
// finished one.
void writeJPEG(const cg::ImageRef& image, const fs::path& path) {
  const fs::path partial = partialPathFor(path);
  auto destination = cg::ImageDestination::createWithURL(partial.string(), "public.jpeg", 1);
  if (!destination) throw CatalogError("cannot create " + partial.string());
  destination->addImage(image, {{cg::kImageDestinationLossyCompressionQuality, 0.85}});
  if (!destination->finalize()) {
    // The error code overload keeps a failed removal from throwing in place of the write error
    // reported next.
    std::error_code ec;
    fs::remove(partial, ec);
    throw CatalogError("cannot write " + path.string() + ": " + destination->errorMessage());
  }
  fs::rename(partial, path);
}

// Decodes the photo, applies the preset and renders at full resolution. A null from an early step
// is carried along to one check, so an unreadable file and a failed decode give the same message.
// Both the JPEG covers and the clips start from this image.
cg::ImageRef renderCover(const fs::path& photo, const mirvok::PresetParams& params) {
  auto source = cg::ImageSource::createWithURL(photo.string());
  auto bitmap = source ? source->createImage(0) : nullptr;
  auto picture = bitmap ? mirvok::makePicture(*bitmap) : nullptr;
  if (!picture) throw CatalogError("cannot read the photo " + photo.string());
  auto editor = mirvok::KivEditor::make(picture, picture->size());
  editor->apply(params);
  auto result = editor->renderFullResolutionImage(false);
  auto out = result ? mirvok::cgImage(*result) : nullptr;
  if (!out) throw CatalogError("cannot render a cover from " + photo.string());
  return out;
}

// A slow push-in over the cover, as a short silent movie.
void writeClip(const cg::ImageRef& cover, const fs::path& path) {
  const fs::path partial = partialPathFor(path);
  // Removes the partial movie on every way out, exceptions included; after the rename that name is
  // gone and the removal does nothing. Declared before the writer, it is destroyed after it, so
  // this function's hold on the writer has ended by then. It keeps a reference to `partial`, which
  // must therefore be declared first.
  struct Leftover {
    const fs::path& file;
    ~Leftover() {
      std::error_code ec;
      fs::remove(file, ec);
    }
  } leftover{partial};
  auto writer = av::AssetWriter::make(fnd::URL::fileURL(partial), av::kFileTypeQuickTimeMovie);
  av::VideoSettings settings;
  settings.width = kClipWidth;
  settings.height = kClipHeight;
  settings.expectedSourceFrameRate = kClipFPS;
  auto input = av::AssetWriterInput::make(av::MediaType::video, settings);
  writer->addInput(input);
  if (!writer->startWriting()) throw CatalogError("cannot start the clip " + path.string());
  writer->startSessionAtSourceTime(av::Time::zero());
  auto context = cg::Context::makeBitmap(kClipWidth, kClipHeight, cg::PixelFormat::bgra8(),
                                         cg::ColorSpace::sRGB());
  // The cover fills the frame, cropped to its shape, then grows by 12 % over the clip.
  const double fill = std::max(double(kClipWidth) / cover->width(), double(kClipHeight) / cover->height());
  // The larger of the two ratios leaves no bare edge: a 1200x1200 cover has ratios 0.3 and 0.2, so
  // it is drawn at 360x360 and loses 60 pixels at the top and at the bottom.
  bool ok = context != nullptr;
  for (int i = 0; ok && i < kClipFrames; ++i) {
    // The product with 0.12 is taken first, so the division is in floating point. Frame 0 has the
    // factor 1 and frame 47 exactly 1.12: a drawn width of 360 ends at 403.2, with its left edge
    // at -21.6, which keeps the growth centred.
    const double scale = fill * (1.0 + 0.12 * i / (kClipFrames - 1));
    const double w = cover->width() * scale, h = cover->height() * scale;
    context->drawImage(cg::Rect((kClipWidth - w) / 2, (kClipHeight - h) / 2, w, h), *cover);
    const auto& bitmap = context->bitmap();
    // Each sample gets a pixel buffer of its own, since the context's bitmap is drawn over for the
    // next frame. Rows are copied one by one because the two strides may differ; the pixels of a
    // row take 1440 bytes.
    auto frame = cg::PixelBuffer::make(kClipWidth, kClipHeight, cg::PixelBuffer::Format::BGRA32);
    for (size_t y = 0; frame && y < size_t(kClipHeight); ++y)
      std::copy_n(bitmap.data() + y * bitmap.bytesPerRow(), size_t(kClipWidth) * 4,
                  frame->baseAddress() + y * frame->bytesPerRow());
    // Frame i is shown from i/24 s for 1/24 s, so the last one ends at 2 s. A failed append ends
    // the loop through `ok`.
    ok = frame && input->append(av::SampleBuffer::makeWithImage(frame, av::Time(i, kClipFPS),
                                                                av::Time(1, kClipFPS)));
  }
  if (!ok) {
    writer->cancelWriting();
    throw CatalogError("cannot write the clip " + path.string());
  }
  input->markAsFinished();
  // finishWriting() reports through its callback, so the thread waits here. The callback refers to
  // the local promise, and the status is read only after it has run.
  std::promise<void> done;
  writer->finishWriting([&] { done.set_value(); });
  done.get_future().wait();
  if (writer->status() != av::AssetWriter::Status::completed)
    throw CatalogError("cannot finish the clip " + path.string() +
                       (writer->error() ? std::string(": ") + writer->error()->what() : ""));
  // The final name appears only after the writer has reported completion.
  fs::rename(partial, path);
}

}  // namespace

// The path is made absolute against the current directory first, so the stored addresses do not
// depend on where a later process is started.
std::string mediaBaseFor(const fs::path& folder) {
  return fnd::URL::fileURL(fs::absolute(folder)).absoluteString();
}

// documents() appends "/" and a file name to the result, so a query or fragment is refused, as the
// name would end up inside it. Trailing slashes are dropped to avoid doubled ones: a base ending
// in "media//" ends in "media".
std::string checkedBaseURL(const std::string& base) {
  const auto url = fnd::URL::fromString(base);
  if (!url || !url->scheme() || (*url->scheme() != "https" && *url->scheme() != "http") ||
      !url->host() || url->host()->empty() || url->query() || url->fragment())
    throw CatalogError("the media base \"" + base + "\" is not an http(s) address");
  std::string out = url->absoluteString();
  while (out.ends_with("/")) out.pop_back();
  return out;
}

// All checks run before an object exists, so makeMedia() and documents() can rely on known presets
// and on cover references that resolve. The first problem found throws a CatalogError.
CatalogSeed CatalogSeed::load(const fs::path& file) {
  fnd::Json json;
  try {
    json = fnd::readJSONFile(file);
  } catch (const fnd::Error& e) {
    bad(e.what());
  }
  // The object test comes first because the key lookups after it apply to an object.
  if (!json.is_object() || !json["edits"].is_array() || !json["curations"].is_array() ||
      !json["tagFacets"].is_object() || !json["updatedAt"].is_number())
    bad(file.string() + " needs \"updatedAt\", \"edits\", \"curations\" and \"tagFacets\"");
  // Entries are stored as kind and id together, so an edit and a curation may share an id while
  // two edits may not. The kinds are passed as "n edit" and " curation" to complete the article
  // "a" in checkID's message about a missing id.
  std::set<std::string> ids;
  const auto checkID = [&](const fnd::Json& entry, const std::string& kind) {
    requireString(entry, "id", "a" + kind);
    const std::string id = entry["id"];
    try {
      svc::checkDocumentID(id);
    } catch (const fnd::Error& e) {
      bad(e.what());
    }
    if (!ids.insert(kind + "/" + id).second) bad("the id \"" + id + "\" is used twice");
    if (entry["media"] != "photo" && entry["media"] != "video")
      bad(kind + " \"" + id + "\" has a media other than \"photo\" or \"video\"");
    return id;
  };
  for (const auto& edit : json["edits"]) {
    const std::string id = checkID(edit, "n edit");
    for (const char* key : {"name", "preset", "photo"}) requireString(edit, key, "edit \"" + id + "\"");
    if (!builtInPreset(edit["preset"])) bad("edit \"" + id + "\" names no built-in preset");
    // Only whether safeJoin() accepts the path matters here, so the result is discarded;
    // makeMedia() later joins the same path to the real photos folder.
    try {
      (void)fnd::safeJoin("/", edit["photo"].get<std::string>());
    } catch (const fnd::Error& e) {
      bad("edit \"" + id + "\": " + e.what());
    }
  }
  for (const auto& curation : json["curations"]) {
    const std::string id = checkID(curation, " curation");
    requireString(curation, "title", "curation \"" + id + "\"");
    requireString(curation, "cover", "curation \"" + id + "\"");
    // Gathers every edit id the curation mentions, from its covers, its own list and its sections,
    // so one loop can check them all. makeMedia() dereferences the lookup of `cover` on the
    // strength of this.
    std::vector<std::string> refs{curation["cover"]};
    if (curation.contains("resultCover")) refs.push_back(curation["resultCover"]);
    for (const auto& e : curation["editIds"]) refs.push_back(e);
    for (const auto& s : curation.value("sections", fnd::Json::array()))
      for (const auto& e : s["editIds"]) refs.push_back(e);
    for (const auto& ref : refs)
      if (!findByID(json["edits"], ref))
        bad("curation \"" + id + "\" names the missing edit \"" + ref + "\"");
  }
  // Both media are required, as documents() writes a tag document for each.
  for (const char* media : {"photo", "video"})
    if (!json["tagFacets"].contains(media) || !json["tagFacets"][media].is_array())
      bad(std::string("no tag facets for ") + media);
  return CatalogSeed(std::move(json));
}

fs::path mediaFolder(const fnd::Bundle& bundle) { return bundle.bundlePath() / "catalog"; }

size_t removeStaleMediaPartials(const fs::path& folder) {
  return removeStalePartials(folder / "covers") + removeStalePartials(folder / "clips");
}

// Can be run again at little cost: a file that exists is kept and not counted. Existence is the
// whole test, so after a change of preset or photo the old file has to be deleted for a new one to
// be made. The return value is the number of files made by this call.
size_t CatalogSeed::makeMedia(const fs::path& photos, const fs::path& folder) const {
  fnd::FileManager::createDirectory(folder / "covers");
  fnd::FileManager::createDirectory(folder / "clips");
  // Runs after the folders are created and before new partials appear; those of processes still
  // running are left alone.
  removeStaleMediaPartials(folder);
  size_t made = 0;
  const auto coverOf = [&](const fnd::Json& edit) {
    return renderCover(fnd::safeJoin(photos, edit["photo"].get<std::string>()),
                       *builtInPreset(edit["preset"]));
  };
  for (const auto& edit : json_["edits"]) {
    const fs::path out = folder / coverName(edit["id"]);
    if (fnd::FileManager::fileExists(out)) continue;
    writeJPEG(coverOf(edit), out);
    ++made;
  }
  for (const auto& curation : json_["curations"]) {
    if (!curation.value("heroClip", false)) continue;
    const fs::path out = folder / clipName(curation["id"]);
    if (fnd::FileManager::fileExists(out)) continue;
    // The clip is rendered from the cover edit's photo again, not from the JPEG, so it does not
    // depend on that file or carry its compression.
    writeClip(coverOf(*findByID(json_["edits"], curation["cover"])), out);
    ++made;
  }
  return made;
}

// Builds path and data pairs without touching the database or the disk. The order is edits,
// curations, the two tag documents, then config/catalogMeta, which is the document isSeeded()
// looks for.
std::vector<std::pair<std::string, DocumentData>> CatalogSeed::documents(
    const std::string& mediaBase) const {
  std::vector<std::pair<std::string, DocumentData>> out;
  const auto updatedAt = timestamp(json_["updatedAt"]);
  const auto media = [&](const std::string& name) { return mediaBase + "/" + name; };
  FieldValue::Map saveCounts;
  for (const auto& e : json_["edits"]) {
    const std::string id = e["id"];
    DocumentData d{
        {"name", e["name"].get<std::string>()},
        {"media", e["media"].get<std::string>()},
        {"editParams", editParams(*builtInPreset(e["preset"]), e["name"])},
        {"tags", FieldValue::Map{{"style", strings(e.value("style", fnd::Json::array()))},
                                 {"tone", strings(e.value("tone", fnd::Json::array()))}}},
        {"thumbnailUrl", media(coverName(id))},
        {"isActive", true},
        {"updatedAt", updatedAt},
    };
    // Optional fields missing from the catalogue are left out of the document, not stored as empty
    // values.
    for (const char* key : {"creator", "creatorInstagram", "description"})
      if (e.contains(key)) d[key] = e[key].get<std::string>();
    // The count goes both into the edit and into the map written to config/catalogMeta; an edit
    // without one is absent from that map.
    if (e.contains("saveCount")) {
      d["saveCount"] = e["saveCount"].get<std::int64_t>();
      saveCounts[id] = e["saveCount"].get<std::int64_t>();
    }
    if (e.contains("createdAt")) d["createdAt"] = timestamp(e["createdAt"]);
    out.emplace_back("edits/" + id, std::move(d));
  }
  for (const auto& c : json_["curations"]) {
    const std::string id = c["id"];
    DocumentData d{
        {"title", c["title"].get<std::string>()},
        {"media", c["media"].get<std::string>()},
        {"type", c.value("type", "collection")},
        {"editIds", strings(c.value("editIds", fnd::Json::array()))},
        {"coverImage", media(coverName(c["cover"]))},
        {"sortOrder", c.value("sortOrder", std::int64_t{0})},
        {"isActive", true},
        {"updatedAt", updatedAt},
    };
    for (const char* key : {"description", "sourceTag", "editSort"})
      if (c.contains(key)) d[key] = c[key].get<std::string>();
    if (c.contains("tagKeys")) d["tagKeys"] = strings(c["tagKeys"]);
    if (c.contains("resultCover")) d["resultCoverImage"] = media(coverName(c["resultCover"]));
    // The same flag decides in makeMedia() whether the clip is made, so the two conditions must
    // stay alike.
    if (c.value("heroClip", false)) d["coverVideo"] = media(clipName(id));
    if (c.contains("sections")) {
      FieldValue::Array sections;
      for (const auto& s : c["sections"]) {
        FieldValue::Map section{{"editIds", strings(s["editIds"])}};
        if (s.contains("title")) section["title"] = s["title"].get<std::string>();
        sections.emplace_back(std::move(section));
      }
      d["sections"] = std::move(sections);
    }
    out.emplace_back("curations/" + id, std::move(d));
  }
  for (const char* mediaType : {"photo", "video"}) {
    FieldValue::Array facets;
    for (const auto& f : json_["tagFacets"][mediaType]) {
      FieldValue::Array options;
      for (const auto& o : f["options"]) {
        // A label falls back to its key: an option with just the key "warm" is also labelled
        // "warm".
        FieldValue::Map option{{"key", o["key"].get<std::string>()},
                               {"label", o.value("label", o["key"].get<std::string>())}};
        if (o.contains("featured")) option["featured"] = o["featured"].get<bool>();
        options.emplace_back(std::move(option));
      }
      facets.emplace_back(FieldValue::Map{{"key", f["key"].get<std::string>()},
                                          {"label", f.value("label", f["key"].get<std::string>())},
                                          {"options", std::move(options)}});
    }
    out.emplace_back(std::string("config/editTags-") + mediaType,
                     DocumentData{{"facets", std::move(facets)}});
  }
  // The catalogue's single updatedAt stamps all three groups here as well as each edit and
  // curation.
  out.emplace_back("config/catalogMeta", DocumentData{{"editsUpdatedAt", updatedAt},
                                                      {"curationsUpdatedAt", updatedAt},
                                                      {"tagsUpdatedAt", updatedAt},
                                                      {"saveCounts", std::move(saveCounts)}});
  return out;
}

// Starts all the writes, then runs the main run loop until idle so that their callbacks arrive.
// Those callbacks refer to locals of this function, so they have to run before it returns. A
// failed write does not stop the others; the first error is thrown at the end and the count is
// then lost.
size_t CatalogSeed::seed(svc::DocumentDatabase& owner, const std::string& mediaBase) const {
  const auto docs = documents(mediaBase);
  std::optional<svc::DocumentDatabaseError> failure;
  size_t written = 0;
  for (const auto& [path, data] : docs)
    owner.document(path).setData(data, false, [&](const svc::ErrorOrNone& e) {
      if (e && !failure) failure = e;
      if (!e) ++written;
    });
  fnd::RunLoop::main().runUntilIdle();
  if (failure) throw *failure;
  return written;
}

// An error is thrown instead of returned as false, so a database that cannot be read is not
// mistaken for an empty one. If no snapshot arrives, the answer is false.
bool CatalogSeed::isSeeded(svc::DocumentDatabase& db) {
  std::optional<bool> exists;
  std::optional<svc::DocumentDatabaseError> failure;
  db.document("config/catalogMeta").getDocument([&](const auto& snapshot, const auto& error) {
    if (error) failure = error;
    if (snapshot) exists = snapshot->exists();
  });
  fnd::RunLoop::main().runUntilIdle();
  if (failure) throw *failure;
  return exists.value_or(false);
}

// The path is fixed at build time by MIRVOK_SOURCE_DIR, so it points into the source tree and not
// into the bundle.
fs::path defaultCatalogFile() {
  return fs::path(MIRVOK_SOURCE_DIR) / "resources/catalog/catalog.json";
}

fs::path defaultPhotosFolder() { return fs::path(MIRVOK_SOURCE_DIR) / "resources/photos"; }

// Returns nullopt when ifUnseeded is set and the database is already seeded; in that case neither
// the catalogue is read nor willSeed called. willSeed runs before loading, so an exception may
// still follow it.
std::optional<SeedReport> seedConfiguredDatabase(const fnd::Bundle& bundle,
                                                 const SeedRequest& request) {
  const auto location =
      svc::Backend::documentDatabaseLocation(svc::Backend::readConfiguration(bundle));
  auto owner = svc::DocumentDatabase::open({location, nullptr, nullptr, true});
  if (request.ifUnseeded && CatalogSeed::isSeeded(*owner)) return std::nullopt;
  if (request.willSeed) request.willSeed();
  const auto source = CatalogSeed::load(request.catalog);
  const fs::path folder = mediaFolder(bundle);
  // A malformed base address throws here, before media is made or a document written. Without one,
  // the documents point at the local media folder.
  const std::string base = request.baseURL ? checkedBaseURL(*request.baseURL) : mediaBaseFor(folder);
  SeedReport report;
  report.engine = owner->engineName();
  // Media comes first, so when it is requested the files exist before documents naming them are
  // written. Without makesMedia the documents still carry the media addresses.
  if (request.makesMedia) report.mediaMade = source.makeMedia(defaultPhotosFolder(), folder);
  report.documents = source.seed(*owner, base);
  return report;
}

}  // namespace seed
