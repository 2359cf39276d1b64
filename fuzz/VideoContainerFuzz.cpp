/*
 * Writes the fuzz input to disk as a movie and takes it through the av layer as a player would:
 * load, tracks, metadata, a still, then the first decoded frames. Being refused is a fine outcome
 * for bad bytes, so load errors and AVError end a step quietly. What gets reported through fail()
 * is a contradiction, such as an unreadable movie with tracks or a decoded sample without a
 * picture.
 */
#include <cmath>
#include <fstream>

#include "fuzz/FuzzTargets.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/av/AssetReader.h"
#include "platform/av/SampleBuffer.h"

namespace mirvok::fuzz {
namespace {

// The frames decoded per video track: enough to pass the first key frame and its followers
// while one input stays quick.
constexpr int kFramesRead = 3;

void checkTrack(const av::AssetTrack& track) {
  const cg::Size size = track.naturalSize();
  // Written as a negated test so that NaN, for which every comparison is false, fails here too.
  if (!(size.width >= 0 && size.height >= 0)) fail("a track's natural size is negative");
  const cg::Size oriented = track.orientedNaturalSize();
  if (std::isnan(oriented.width) || std::isnan(oriented.height))
    fail("a track's oriented size is not a number");
  for (const auto& format : track.formatDescriptions())
    if (format.mediaType != track.mediaType()) fail("a track's format is of another media type");
  // The results of this and the next calls are dropped; they are made to run the parsing behind
  // them.
  track.timeRange();
  track.commonMetadata();
  for (const auto& format : track.availableMetadataFormats()) track.metadataForFormat(format);
}

void readFirstFrames(const av::AssetRef& asset, const av::AssetTrackRef& track) {
  std::shared_ptr<av::AssetReader> reader;
  try {
    reader = av::AssetReader::make(asset);
  } catch (const av::AVError&) {
    // A movie the reader refuses at creation is a valid answer. Other exception types pass
    // through.
    return;
  }
  const auto output = av::AssetReaderTrackOutput::make(track, cg::PixelBuffer::Format::BGRA32);
  reader->addOutput(output);
  // A refused start is accepted too, but only if the reader can say why.
  if (!reader->startReading()) {
    if (!reader->error()) fail("a reader that did not start gives no error");
    return;
  }
  for (int i = 0; i < kFramesRead; ++i) {
    const auto sample = output->copyNextSampleBuffer();
    // No sample means that the track gave no further frame, which may happen before the first one.
    if (!sample) break;
    const auto& frame = sample->imageBuffer();
    if (!frame) fail("a decoded video sample has no picture");
    if (frame->width() == 0 || frame->height() == 0) fail("a decoded frame is empty");
  }
  // The loop can stop with frames still unread, so the reader is told to end.
  reader->cancelReading();
}

}  // namespace

int videoContainer(const uint8_t* data, size_t size) {
  const auto file = scratchFolder() / "movie.mov";
  {
    // The block closes the stream, and so flushes it, before the asset opens the file. The name is
    // the same for each input, and truncation removes the tail of a longer one before it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  const av::AssetRef asset = av::Asset::make(fnd::URL::fileURL(file.string()));
  asset->duration();
  const auto tracks = asset->tracks();
  // Asked only after the duration and tracks, so those calls also run on a movie that fails to
  // load.
  if (asset->loadError()) {
    if (!tracks.empty()) fail("an unreadable movie has tracks");
    return 0;
  }
  asset->commonMetadata();
  for (const auto& format : asset->availableMetadataFormats()) asset->metadataForFormat(format);
  for (const auto& track : tracks) {
    checkTrack(*track);
    // Only checks that some track is found, since damaged input may give two tracks the same id.
    if (asset->trackWithTrackID(track->trackID()) == nullptr)
      fail("a track is not found by its id");
  }
  const auto video = asset->tracksWithMediaType(av::MediaType::video);
  if (video.empty()) return 0;
  try {
    const auto still = av::AssetImageGenerator::make(asset)->copyCGImage(av::Time::zero());
    if (!still || still->width() == 0 || still->height() == 0) fail("a still is empty");
  } catch (const av::AVError&) {
    // no frame decodes: the generator says so
  }
  for (const auto& track : video) readFirstFrames(asset, track);
  return 0;
}

}  // namespace mirvok::fuzz
