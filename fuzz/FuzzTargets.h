#pragma once

// The fuzz targets: each takes one input as a parser of outside input would see it, and aborts
// when a property that must hold for every input breaks (a sanitizer report aborts as well).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace mirvok::fuzz {

using Target = int (*)(const uint8_t* data, size_t size);

// A share-link query: link → edit → link → edit → link gives the middle link again.
int shareLink(const uint8_t* data, size_t size);
// JSON text: parsed and written back, read as a defaults file and as a property dictionary.
int json(const uint8_t* data, size_t size);
// The hex colour readers; what they accept is written back and read again unchanged.
int colorHex(const uint8_t* data, size_t size);
// A picture file through cg::ImageSource (properties, metadata, image, thumbnail, re-encode),
// taken only when it is of the target's format.
int imageJpeg(const uint8_t* data, size_t size);
int imagePng(const uint8_t* data, size_t size);
int imageHeif(const uint8_t* data, size_t size);
// TIFF and camera RAW share the container: each input goes through both decoders.
int imageTiffRaw(const uint8_t* data, size_t size);
// A look-up picture: decoded, turned into cube data and drawn through the look-up paths.
int lookupPicture(const uint8_t* data, size_t size);
// A stored crop state and an aspect ratio's JSON: what is read is usable, reads back the same
// through its JSON or text, and never asks for a picture past the crop limits.
int cropperState(const uint8_t* data, size_t size);
// A movie file through the asset: duration, tracks and their formats, a still, the first frames.
int videoContainer(const uint8_t* data, size_t size);
// Catalog documents as the database holds them ({"edits": {id: document}, "curations": …,
// "config": …}, documents in the codec's JSON): synced into a catalog store, asked every query,
// and read back from its snapshot as the same catalog.
int catalogDocuments(const uint8_t* data, size_t size);
// A stored document's text: what decodes encodes to text that decodes and encodes the same.
int documentCodec(const uint8_t* data, size_t size);
// An incoming photo edit's link query: applied to an editor, rendered on a small picture, and
// shared again; the link it gives, shared once more, reads back as the same edit.
int incomingEdit(const uint8_t* data, size_t size);

struct NamedTarget {
  const char* name;
  Target run;
};
inline constexpr NamedTarget kTargets[] = {
    {"share_link", shareLink},
    {"json", json},
    {"color_hex", colorHex},
    {"image_jpeg", imageJpeg},
    {"image_png", imagePng},
    {"image_heif", imageHeif},
    {"image_tiff_raw", imageTiffRaw},
    {"lookup_picture", lookupPicture},
    {"cropper_state", cropperState},
    {"video_container", videoContainer},
    {"catalog_documents", catalogDocuments},
    {"document_codec", documentCodec},
    {"incoming_edit", incomingEdit},
};

// Reports the broken property and aborts, so the fuzzer keeps the input as a crash.
[[noreturn]] void fail(std::string_view what);

// A folder of this process's own under the system's temporary folder, removed at exit, for the
// targets whose parsers read files.
const std::filesystem::path& scratchFolder();

}  // namespace mirvok::fuzz
