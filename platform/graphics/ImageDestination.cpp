/*
 * Records one image, given as pixels, as a source to re-encode or as a strip callback, and turns
 * it into JPEG, PNG or HEIC bytes in a single finalize(). Adding checks nothing: decoding,
 * encoding and file output all happen in finalize(), so mistakes surface there. Properties are
 * layered, with those given for the image first, then the source's, then the destination's
 * options. finalize() turns library errors into false and a message, while writeFileAtomically()
 * throws when used by itself.
 */
#include "platform/graphics/ImageDestination.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/foundation/Logger.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/Metadata.h"
#include "platform/graphics/PngCodec.h"

namespace cg {

namespace {

// Empty both when the key is missing and when its value gives no number.
std::optional<double> numberFor(const PropertyDictionary& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end()) return std::nullopt;
  return it->second.number();
}

}  // namespace

// HEIC depends on whether an encoder is present at run time, so the answer can differ between
// systems.
bool ImageDestination::canWrite(const std::string& type) {
  return type == "public.jpeg" || type == "public.png" ||
         (type == "public.heic" && codecs::heicEncoderAvailable());
}

std::shared_ptr<ImageDestination> ImageDestination::createWithData(
    const std::string& type, size_t count, const PropertyDictionary& options) {
  // Every supported format holds one image here; asking for more is refused, not truncated.
  if (!canWrite(type) || count != 1) return nullptr;
  // The constructor is private, which std::make_shared could not reach.
  std::shared_ptr<ImageDestination> d(new ImageDestination());
  d->type_ = type;
  d->count_ = count;
  d->options_ = options;
  return d;
}

std::shared_ptr<ImageDestination> ImageDestination::createWithURL(
    const std::string& path, const std::string& type, size_t count,
    const PropertyDictionary& options) {
  if (path.empty()) return nullptr;
  // The path is only remembered; the file system is not touched until finalize().
  auto d = createWithData(type, count, options);
  if (d) d->path_ = path;
  return d;
}

void ImageDestination::addImage(ImageRef image, const PropertyDictionary& properties) {
  entries_.push_back({std::move(image), nullptr, 0, properties});
}

void ImageDestination::addImageInStrips(size_t width, size_t height, ColorSpaceRef colorSpace,
                                        StripSource source, const PropertyDictionary& properties) {
  // The initialisers follow the field order of Entry: image, source, index, properties, strips,
  // width, height, colorSpace. Reordering the struct means changing all three add methods.
  entries_.push_back(
      {nullptr, nullptr, 0, properties, std::move(source), width, height, std::move(colorSpace)});
}

void ImageDestination::addImageFromSource(ImageSourceRef source, size_t index,
                                          const PropertyDictionary& properties) {
  entries_.push_back({nullptr, std::move(source), index, properties});
}

bool ImageDestination::finalize() {
  if (finalized_) {
    error_ = "image destination: already finalized";
    return false;
  }
  // Set before any work, so a failed attempt cannot be repeated on the same object.
  finalized_ = true;
  // createWithData() admits only a count of 1, so passing this check also guarantees that
  // entries_.front() exists.
  if (entries_.size() != count_) {
    error_ = "image destination: " + std::to_string(entries_.size()) + " images added, " +
             std::to_string(count_) + " expected";
    return false;
  }
  try {
    Entry& e = entries_.front();
    PropertyDictionary props = e.properties;
    ImageRef image = e.image;
    if (e.source) {
      image = e.source->decodeImage(e.index);
      // Unreadable properties are tolerated and the image is written without them, whereas a
      // failed decode above throws and ends the attempt.
      if (auto sp = e.source->copyProperties(e.index)) {
        for (auto& [k, v] : *sp)
          if (!props.count(k)) props[k] = v;
      }
      // Pixel sizes describe the new pixels, never the old ones.
      props.erase(kImagePropertyPixelWidth);
      props.erase(kImagePropertyPixelHeight);
    }
    // Also catches a null image given to addImage() and a null source given to
    // addImageFromSource().
    if (!image && !e.strips) throw ImageIOError("image destination: no image to write");
    if (e.strips && type_ != "public.jpeg")
      throw ImageIOError("image destination: only a JPEG is written from strips");
    // The options fill gaps last, and the lookups below must come after this. A quality of 0.9
    // given with the image beats 0.5 in the options, but 0.5 is used when the image names none.
    for (auto& [k, v] : options_)
      if (!props.count(k)) props[k] = v;
    const auto quality = numberFor(props, kImageDestinationLossyCompressionQuality);
    const auto dpiX = numberFor(props, kImagePropertyDPIWidth);
    const auto dpiY = numberFor(props, kImagePropertyDPIHeight);
    std::vector<uint8_t> out;
    if (type_ == "public.jpeg") {
      jpeg::EncodeOptions o;
      // Without a quality the encoder's own default in EncodeOptions stands.
      if (quality) o.quality = std::clamp(*quality, 0.0, 1.0);
      if (dpiX) o.dpiX = *dpiX;
      if (dpiY) o.dpiY = *dpiY;
      if (e.strips) {
        out = jpeg::encodeFromStrips(e.width, e.height, e.colorSpace, o, e.strips);
        // Metadata is added once the JPEG bytes exist, along with the size of the pixels actually
        // encoded.
        metadata::writeFile(out, props, e.width, e.height);
      } else {
        out = jpeg::encode(*image, o);
        metadata::writeFile(out, props, image->width(), image->height());
      }
    } else if (type_ == "public.png") {
      png::EncodeOptions o;
      // PNG takes the resolution only when both axes are given; JPEG above accepts either one
      // alone.
      if (dpiX && dpiY) o.dpiX = *dpiX, o.dpiY = *dpiY;
      o.smallest = numberFor(props, kImageDestinationSmallestFile).value_or(0) != 0;
      out = png::encode(*image, o);
      metadata::writeFile(out, props, image->width(), image->height());
    } else {
      // encodeHeic() builds the EXIF itself, so no metadata::writeFile() follows as it does for
      // the other types.
      out = codecs::encodeHeic(*image, quality.value_or(0.85), props);
    }
    // The file is written before data_ is filled, so a failed write leaves data() empty as well.
    if (!path_.empty()) writeFileAtomically(path_, out);
    data_ = std::move(out);
    return true;
  } catch (const fnd::Error& err) {
    // Only fnd::Error is turned into a message; something like std::bad_alloc still reaches the
    // caller.
    error_ = err.what();
    static const fnd::Logger logger("com.mirvok", "imageio");
    logger.debug(error_);
    data_.clear();
    return false;
  }
}

void writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary file sits in the target's directory because rename() cannot cross file systems.
  // The process id keeps two processes from sharing a name.
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw ImageIOError("cannot create " + tmp + ": " + std::strerror(errno));
  size_t done = 0;
  // write() may accept fewer bytes than asked: if it takes 100 of 250, the next round starts at
  // byte 100.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the call before anything was written, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close() and unlink() may overwrite errno.
      const int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      throw ImageIOError("cannot write " + path + ": " + std::strerror(e));
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    throw ImageIOError("cannot write " + path + ": " + std::strerror(errno));
  }
  // rename() swaps the name in one step, so a reader opening the path finds either the old file or
  // the complete new one.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    throw ImageIOError("cannot write " + path + ": " + std::strerror(e));
  }
}

}  // namespace cg
