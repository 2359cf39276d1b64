#pragma once

// Clips for the AV tests, made at test time: by our writer, or by FFmpeg's test sources.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/av/AssetWriter.h"
#include "platform/graphics/PixelBuffer.h"

namespace av::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mirvok-av-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Frame i of a numbered clip is one flat colour: red 16 + 6 i, green 200 − 4 i, blue 96.
inline int clipRed(int i) { return 16 + 6 * i; }

inline std::shared_ptr<cg::PixelBuffer> flatFrame(int w, int h, int i) {
  auto b = cg::PixelBuffer::make(size_t(w), size_t(h), cg::PixelBuffer::Format::BGRA32);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b->baseAddress() + size_t(y) * b->bytesPerRow();
    for (int x = 0; x < w; ++x) {
      row[x * 4 + 0] = 96;
      row[x * 4 + 1] = uint8_t(200 - 4 * i);
      row[x * 4 + 2] = uint8_t(clipRed(i));
      row[x * 4 + 3] = 255;
    }
  }
  // A white top-left quarter marks the picture's orientation.
  for (int y = 0; y < h / 4; ++y) {
    uint8_t* row = b->baseAddress() + size_t(y) * b->bytesPerRow();
    for (int x = 0; x < w / 4; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
  }
  return b;
}

struct ClipOptions {
  int width = 64, height = 48, frames = 30, fps = 30;
  cg::AffineTransform transform;
  std::vector<MetadataItem> metadata;
  uint32_t codec = kVideoCodecTypeH264;
};

// Writes a numbered clip with our writer, pushing frames directly; returns the writer's status.
inline AssetWriter::Status writeClip(const std::string& path, const ClipOptions& clip = {}) {
  auto writer = AssetWriter::make(fnd::URL::fileURL(path), kFileTypeQuickTimeMovie);
  VideoSettings settings;
  settings.codec = clip.codec;
  settings.profileLevel = clip.codec == kVideoCodecTypeHEVC ? kVideoProfileLevelHEVCMainAutoLevel
                                                            : kVideoProfileLevelH264HighAutoLevel;
  settings.width = clip.width;
  settings.height = clip.height;
  settings.expectedSourceFrameRate = clip.fps;
  settings.colorPrimaries = settings.transferFunction = settings.yCbCrMatrix =
      kVideoColorITU_R_709_2;
  auto input = AssetWriterInput::make(MediaType::video, settings);
  input->setTransform(clip.transform);
  writer->addInput(input);
  writer->setMetadata(clip.metadata);
  if (!writer->startWriting()) return writer->status();
  writer->startSessionAtSourceTime(Time::zero());
  for (int i = 0; i < clip.frames; ++i) {
    if (!input->append(SampleBuffer::makeWithImage(flatFrame(clip.width, clip.height, i),
                                                   Time(i, clip.fps), Time(1, clip.fps))))
      break;
  }
  input->markAsFinished();
  std::promise<void> done;
  writer->finishWriting([&] { done.set_value(); });
  done.get_future().wait();
  return writer->status();
}

// Sets the 32-bit big-endian field `offset` bytes after the type of each `box` inside the
// movie's header ("moov"), as a damaged or forged file has it. False when there is no such box.
inline bool patchHeader(const std::string& path, const char* box, size_t offset,
                        uint32_t value) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t moov = bytes.find("moov");
  if (moov == std::string::npos) return false;
  bool found = false;
  for (size_t at = bytes.find(box, moov); at != std::string::npos && at + offset + 4 <= bytes.size();
       at = bytes.find(box, at + 4)) {
    for (int i = 0; i < 4; ++i) bytes[at + offset + size_t(i)] = char(value >> (24 - 8 * i));
    found = true;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return found;
}

// Runs the ffmpeg program with FFmpeg's test sources; true when it succeeded.
inline bool ffmpeg(const std::string& arguments) {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments;
  return std::system(command.c_str()) == 0;
}

// A clip with moving pictures and a sine tone: H.264 and AAC in a QuickTime movie. `filters`
// are further video filters after the noise, such as "setsar=4/3" for non-square pixels.
inline bool lavfiClip(const std::string& path, double seconds = 4, const std::string& size = "320x240",
                      const std::string& filters = "") {
  const std::string d = std::to_string(seconds);
  return ffmpeg("-f lavfi -i testsrc2=size=" + size + ":rate=30:duration=" + d +
                " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + d +
                " -vf noise=alls=20:allf=t" + (filters.empty() ? "" : "," + filters) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p -b:v 2M"
                " -c:a aac -b:a 96k \"" + path + "\"");
}

// The columns of a movie's frame at `time` that are black from top to bottom: a picture that
// does not fill its frame leaves some. -1 when no 32-bit frame is read.
inline int blackColumns(const AssetRef& movie, const Time& time) {
  const auto frame = AssetImageGenerator::make(movie)->copyCGImage(time);
  if (!frame || frame->bitsPerPixel() != 32) return -1;
  int black = 0;
  for (size_t x = 0; x < frame->width(); ++x) {
    bool dark = true;
    for (size_t y = 0; y < frame->height() && dark; ++y) {
      const uint8_t* p = frame->row(y) + x * 4;
      dark = p[0] < 16 && p[1] < 16 && p[2] < 16;
    }
    black += dark;
  }
  return black;
}

}  // namespace av::test
