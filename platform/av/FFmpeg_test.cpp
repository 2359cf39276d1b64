/*
 * Checks that openInput gives the same streams and packets whether it probes a file or reuses what
 * an earlier opening kept, and that a rewritten file is probed anew. The helper open reads a whole
 * file into an Opened, whose parts compare field by field. The order of openings matters: the
 * first one of a path fills the store that the next one draws on.
 */
#include "platform/av/internal/FFmpeg.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/av/TestClips.h"

namespace av {
namespace {

// What a reader of an opened file sees: each stream's parameters and times, then every packet.
struct Opened {
  struct Stream {
    int type, codec, format, width, height, delay, sarNum, sarDen, profile, level, extradata;
    int sampleRate, channels;
    AVRational rate, averageRate;
    int64_t start, duration;
    // Rates are compared by numerator and denominator, so 30/1 and 60/2 count as different.
    auto tie() const {
      return std::tie(type, codec, format, width, height, delay, sarNum, sarDen, profile, level,
                      extradata, sampleRate, channels, rate.num, rate.den, averageRate.num,
                      averageRate.den, start, duration);
    }
    bool operator==(const Stream& o) const { return tie() == o.tie(); }
  };
  // Holds a packet's size but not its bytes, so equal packets here mean equal layout and timing,
  // not equal content.
  struct Packet {
    int stream, flags, size;
    int64_t pts, dts, duration;
    bool operator==(const Packet& o) const {
      return std::tie(stream, flags, size, pts, dts, duration) ==
             std::tie(o.stream, o.flags, o.size, o.pts, o.dts, o.duration);
    }
  };
  std::vector<Stream> streams;
  std::vector<Packet> packets;
  int64_t duration = 0;
};

Opened open(const std::string& path) {
  ff::Input in = ff::openInput(path);
  Opened o;
  // Taken before any packet is read, so it is the value openInput left.
  o.duration = in->duration;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* st = in->streams[i];
    const AVCodecParameters* p = st->codecpar;
    o.streams.push_back({p->codec_type, p->codec_id, p->format, p->width, p->height, p->video_delay,
                         p->sample_aspect_ratio.num, p->sample_aspect_ratio.den, p->profile,
                         p->level, p->extradata_size, p->sample_rate, p->ch_layout.nb_channels,
                         st->r_frame_rate, st->avg_frame_rate, st->start_time, st->duration});
  }
  ff::Packet packet = ff::makePacket();
  // Ends at the end of the file and at a read error alike; a file cut short shows up only as fewer
  // packets.
  while (av_read_frame(in.get(), packet.get()) >= 0) {
    o.packets.push_back({packet->stream_index, packet->flags, packet->size, packet->pts,
                         packet->dts, packet->duration});
    av_packet_unref(packet.get());
  }
  return o;
}

// A file opened again reads as the first opening read it, for clips with reordered frames,
// square or wide pixels; a file changed since reads as it is now.
TEST(OpenInput, AFileOpenedAgainReadsAsTheFirstOpeningReadIt) {
  test::TempDir dir;
  for (const std::string filters : {"", "setsar=4/3"}) {
    SCOPED_TRACE(filters);
    // Both passes write the same path, so the second also meets an entry kept for the clip before
    // it.
    const std::string path = dir.file("clip.mov");
    ASSERT_TRUE(test::lavfiClip(path, 1, "320x240", filters));
    const Opened first = open(path), again = open(path);
    // Stops the test here if streams are missing, since streams[0] is read next.
    ASSERT_EQ(first.streams.size(), 2u);
    EXPECT_GT(first.streams[0].delay, 0);  // frames reordered, found by decoding
    EXPECT_GT(first.packets.size(), 30u);
    EXPECT_EQ(again.streams, first.streams);
    EXPECT_EQ(again.packets, first.packets);
    EXPECT_EQ(again.duration, first.duration);
  }

  // Rewritten at the same size and time, in 4:4:4, which only decoding finds.
  const std::string path = dir.file("changed.mov");
  ASSERT_TRUE(test::lavfiClip(path, 1, "320x240"));
  // This opening also keeps the 4:2:0 result; without it the last opening would have nothing
  // outdated to reuse.
  ASSERT_EQ(open(path).streams[0].format, AV_PIX_FMT_YUV420P);
  const auto modified = std::filesystem::last_write_time(path);
  ASSERT_TRUE(
      test::ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=30:duration=1 -f lavfi -i "
                   "sine=duration=1 -c:v libx264 -preset veryfast -pix_fmt yuv444p "
                   "-c:a aac \"" +
                   path + "\""));
  // With the time put back, only the byte size can still tell the kept FileState from the new one;
  // after that, restoreProbed has just the header's fields to compare, such as the extradata size.
  std::filesystem::last_write_time(path, modified);
  EXPECT_EQ(open(path).streams[0].format, AV_PIX_FMT_YUV444P);
}

}  // namespace
}  // namespace av
