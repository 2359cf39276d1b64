/*
 * Turns one video track into timed pictures in three layers. VideoDecoder reads and decodes
 * packets and holds each frame back until the next one is known, which settles its duration and
 * whether it needs a picture. TrackFrameSource runs the track's segments in order through a
 * decoder and maps source times to target times. FrameResampler picks from it the frame for each
 * tick of a steady step. TrackFrameSource needs a seek before its first frame; FrameResampler does
 * that seek itself on its first call.
 */
#include "platform/av/internal/VideoDecoder.h"

#include <algorithm>

#include "platform/av/internal/Codec.h"
#include "platform/foundation/Thread.h"

namespace av {
namespace {

// Packets a decoder may refuse in a row before the stream counts as broken.
constexpr int kMaxBadPackets = 16;

int swsColorspace(const AVFrame* f) {
  switch (f->colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_BT470BG: return SWS_CS_ITU601;
    default: return f->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
  }
}

bool fullRange(const AVFrame* f) {
  if (f->color_range == AVCOL_RANGE_JPEG) return true;
  const int fmt = f->format;
  return fmt == AV_PIX_FMT_YUVJ420P || fmt == AV_PIX_FMT_YUVJ422P || fmt == AV_PIX_FMT_YUVJ444P;
}

}  // namespace

VideoDecoder::VideoDecoder(const std::string& path, int trackID, const char* inputFormat)
    : path_(path), trackID_(trackID), input_(ff::openInput(path, inputFormat)) {
  // Track IDs are stream indexes plus one, so ID 0 and IDs past the stream count fail here.
  const int index = trackID - 1;
  if (index < 0 || unsigned(index) >= input_->nb_streams ||
      input_->streams[index]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
    throw AVError(AVErrorCode::operationNotSupportedForAsset,
                  "decode \"" + path + "\": track " + std::to_string(trackID) + " is not video");
  stream_ = input_->streams[index];
  for (unsigned i = 0; i < input_->nb_streams; ++i) {
    if (int(i) != index) input_->streams[i]->discard = AVDISCARD_ALL;
  }
  const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
  if (decoder == nullptr)
    throw AVError(AVErrorCode::decoderNotFound, "decode \"" + path + "\": no decoder for " +
                                                     avcodec_get_name(stream_->codecpar->codec_id));
  codec_.reset(avcodec_alloc_context3(decoder));
  if (!codec_) throw AVError(AVErrorCode::unknown, "decode \"" + path + "\": out of memory");
  int r = avcodec_parameters_to_context(codec_.get(), stream_->codecpar);
  if (r < 0) throw ff::error(r, AVErrorCode::decodeFailed, "decode \"" + path + "\"");
  codec_->pkt_timebase = stream_->time_base;
  // Each frame thread holds pictures of its own: three keep ahead of an export's encoder up to
  // 1080p (with two it waited for frames now and then), four past it (eight held 100 MB more at
  // 2160p and were no faster).
  const bool large = int64_t(codec_->width) * codec_->height > kLargeFramePixels;
  codec_->thread_count = std::clamp(fnd::Thread::activeProcessorCount(), 1, large ? 4 : 3);
  codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  r = avcodec_open2(codec_.get(), decoder, nullptr);
  if (r < 0) throw ff::error(r, AVErrorCode::decodeFailed, "decode \"" + path + "\"");
  packet_ = ff::makePacket();
  frame_ = ff::makeFrame();
  heldPicture_ = ff::makeFrame();
  const AVRational fr = stream_->avg_frame_rate.num > 0 ? stream_->avg_frame_rate
                                                        : stream_->r_frame_rate;
  if (fr.num > 0 && fr.den > 0) {
    // The inverse of the frame rate in stream ticks: 30 fps with a 1/90000 time base gives 3000.
    frameDurationTicks_ = av_rescale_q(1, av_inv_q(fr), stream_->time_base);
    frameDuration_ = ff::toTime(frameDurationTicks_, stream_->time_base);
  }
  // These decoders mark the frames no other frame refers to, and drop them when asked.
  const AVCodecID id = stream_->codecpar->codec_id;
  dropsUnreferenced_ = id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC;
}

void VideoDecoder::seek(const Time& t, const Time& shownFrom, const Time& until) {
  seekTime_ = t;
  shownFrom_ = shownFrom;
  until_ = until;
  restart(true, true);
}

void VideoDecoder::restart(bool drops, bool limited) {
  const AVRational tb = stream_->time_base;
  int64_t ts = seekTime_.isNumeric() ? ff::fromTime(seekTime_, tb) : 0;
  const int64_t start = stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time;
  ts = std::max(ts, start);
  // A backward seek lands on a keyframe at or before ts, where decoding can start, so next() also
  // returns the frames between it and the wanted time. If it fails, reading starts from the
  // stream's beginning.
  if (av_seek_frame(input_.get(), stream_->index, ts, AVSEEK_FLAG_BACKWARD) < 0)
    av_seek_frame(input_.get(), stream_->index, start, AVSEEK_FLAG_BACKWARD);
  // Buffered pictures belong to the old position, and a drained decoder takes no packets until it
  // is flushed.
  avcodec_flush_buffers(codec_.get());
  held_.reset();
  av_frame_unref(heldPicture_.get());
  draining_ = ended_ = cut_ = sent_ = given_ = false;
  failures_ = 0;
  limited_ = limited;
  // A frame starting a nominal duration or more before the first time shown has a follower
  // that replaces it there; the next frame's check catches irregular times.
  dropBelow_ = INT64_MIN;
  // With shownFrom_ at 10 s, a 1/90000 time base and 3000 ticks a frame, the limit is 900000 -
  // 3000 + 1 = 897001: the frame at 897000 is droppable because the one at 900000 replaces it.
  if (drops && dropsUnreferenced_ && frameDurationTicks_ > 0 && shownFrom_.isNumeric())
    dropBelow_ = av_rescale_q_rnd(shownFrom_.value(), AVRational{1, shownFrom_.timescale()}, tb,
                                  AV_ROUND_DOWN) - frameDurationTicks_ + 1;
  stopAbove_ = limited && until_.isNumeric() ? ff::fromTime(until_, tb) : INT64_MAX;
  lastDroppable_ = Time::negativeInfinity();
  codec_->skip_frame = AVDISCARD_DEFAULT;
}

bool VideoDecoder::receive(std::optional<Frame>& out) {
  // Returning false asks the caller for another packet. True with an empty `out` means the decoder
  // is finished.
  const int r = avcodec_receive_frame(codec_.get(), frame_.get());
  if (r == AVERROR(EAGAIN)) return false;
  if (r == AVERROR_EOF) {
    ended_ = true;
    return true;
  }
  if (r < 0) throw ff::error(r, AVErrorCode::decodeFailed, "decode \"" + path_ + "\"");
  const int64_t pts = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp
                                                                      : frame_->pts;
  Frame f;
  f.time = ff::toTime(pts == AV_NOPTS_VALUE ? 0 : pts, stream_->time_base);
  f.duration = frameDuration_;
  // The picture stays in frame_ until the next frame's time says whether it is ever shown.
  out = std::move(f);
  return true;
}

void VideoDecoder::keepPicture() {
  av_frame_unref(heldPicture_.get());
  // The destination has to be empty, as moving a reference does not release what was there; frame_
  // is left blank for the next receive.
  av_frame_move_ref(heldPicture_.get(), frame_.get());
}

std::optional<VideoDecoder::Frame> VideoDecoder::next() {
  // A frame lasts until the next one starts; the last one lasts the nominal frame duration.
  if (!held_) {
    held_ = decode();
    if (!held_) {
      // The second try has no stop time, so cut_ stays false and the restart cannot repeat.
      if (!cut_ || given_) return std::nullopt;
      restart(false, false);  // nothing decodes before `until`: the first frames after it
      return next();
    }
    keepPicture();
  }
  // The held picture sits in heldPicture_ and this call puts the following one in frame_, so both
  // are alive until keepPicture() moves the second along.
  std::optional<Frame> following = decode();
  Frame out = std::move(*held_);
  // Followed by a frame at or before the time shown first, it is never shown.
  const bool shown = !following || shownFrom_ < following->time;
  if (shown && out.time < lastDroppable_) {
    // A dropped frame may be the one on screen (irregular frame times): decode them all.
    restart(false, limited_);
    // The restart cleared lastDroppable_ and turned dropping off, so the check above cannot fire
    // again. Decoding begins anew at the seek point, and times already returned may come a second
    // time.
    return next();
  }
  given_ = true;
  // Frames replaced by the time shownFrom_ is reached keep their time but get no image, which
  // saves the colour conversion.
  if (shown) out.image = convert(heldPicture_.get());
  av_frame_unref(heldPicture_.get());
  if (following) keepPicture();
  if (following && out.time < following->time) out.duration = following->time - out.time;
  else if (frameDuration_.isNumeric()) out.duration = frameDuration_;
  held_ = std::move(following);
  return out;
}

std::optional<VideoDecoder::Frame> VideoDecoder::decode() {
  std::optional<Frame> out;
  while (!ended_) {
    // Finished frames are taken out before more data goes in, so a packet is sent once the decoder
    // has asked for one.
    if (receive(out)) return out;
    if (draining_) {
      // A draining decoder that asks for more has nothing left.
      ended_ = true;
      break;
    }
    const int r = av_read_frame(input_.get(), packet_.get());
    // A packet decoding after `until` holds only later frames, and so do all after it.
    const bool past = r >= 0 && packet_->stream_index == stream_->index && sent_ &&
                      packet_->dts != AV_NOPTS_VALUE && packet_->dts > stopAbove_;
    // A read error at the end of the file counts as the end. The null packet starts draining,
    // which releases the frames the decoder still buffers; cut_ remembers whether reading stopped
    // at the limit or for lack of data.
    if (r == AVERROR_EOF || (r < 0 && avio_feof(input_->pb)) || past) {
      av_packet_unref(packet_.get());
      avcodec_send_packet(codec_.get(), nullptr);
      draining_ = true;
      cut_ = past;
      continue;
    }
    if (r < 0) throw ff::error(r, AVErrorCode::fileFailedToParse, "read \"" + path_ + "\"");
    if (packet_->stream_index == stream_->index) send();
    av_packet_unref(packet_.get());
  }
  return std::nullopt;
}

void VideoDecoder::send() {
  const bool droppable = packet_->pts != AV_NOPTS_VALUE && packet_->pts < dropBelow_;
  // Set anew for each packet, so dropping ends with the first one that is not droppable. Reference
  // frames are still decoded, since frames that are shown may depend on them.
  codec_->skip_frame = droppable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
  if (droppable)
    lastDroppable_ = maxTime(lastDroppable_, ff::toTime(packet_->pts, stream_->time_base));
  const int s = avcodec_send_packet(codec_.get(), packet_.get());
  if (s == AVERROR_INVALIDDATA) {
    // Up to 16 bad packets in a row are skipped and the 17th throws; an accepted packet restarts
    // the count.
    if (++failures_ > kMaxBadPackets)
      throw ff::error(s, AVErrorCode::decodeFailed, "decode \"" + path_ + "\"");
  } else if (s < 0 && s != AVERROR(EAGAIN)) {
    av_packet_unref(packet_.get());
    throw ff::error(s, AVErrorCode::decodeFailed, "decode \"" + path_ + "\"");
  } else {
    failures_ = 0;
  }
  sent_ = true;
}

std::shared_ptr<cg::PixelBuffer> VideoDecoder::bufferFor(const AVFrame* f,
                                                         cg::PixelBuffer::Format format) {
  if (!pool_ || pool_->width() != size_t(f->width) || pool_->height() != size_t(f->height) ||
      pool_->format() != format)
    pool_ = cg::PixelBufferPool::make(size_t(f->width), size_t(f->height), format);
  auto buffer = pool_->makePixelBuffer();
  if (!buffer)
    throw AVError(AVErrorCode::decodeFailed, "decode \"" + path_ + "\": frame of " +
                                                 std::to_string(f->width) + "x" +
                                                 std::to_string(f->height) + " is too large");
  return buffer;
}

std::shared_ptr<cg::PixelBuffer> VideoDecoder::convert(const AVFrame* f) {
  // Planes are copied unchanged only for limited-range 4:2:0 frames treated as BT.709; anything
  // else is converted to BGRA.
  if (keepsYCbCr420_ && f->format == AV_PIX_FMT_YUV420P && !fullRange(f) &&
      swsColorspace(f) == SWS_CS_ITU709) {
    auto buffer = bufferFor(f, cg::PixelBuffer::Format::YCbCr420Planar);
    for (size_t p = 0; p < 3; ++p)
      av_image_copy_plane(buffer->baseAddressOfPlane(p), int(buffer->bytesPerRowOfPlane(p)),
                          f->data[p], f->linesize[p], int(buffer->widthOfPlane(p)),
                          int(buffer->heightOfPlane(p)));
    return buffer;
  }
  auto buffer = bufferFor(f, cg::PixelBuffer::Format::BGRA32);
  if (!sws_ || swsWidth_ != f->width || swsHeight_ != f->height || swsFormat_ != f->format) {
    // The fast converter leaves the last columns of some widths that are no multiple of 8
    // unconverted (black); such frames take the exact path.
    const int flags = SWS_FAST_BILINEAR | (f->width % 8 != 0 ? SWS_ACCURATE_RND : 0);
    sws_.reset(sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                              AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr));
    if (!sws_)
      throw AVError(AVErrorCode::decodeFailed, "decode \"" + path_ + "\": cannot convert " +
                                                   std::string(av_get_pix_fmt_name(AVPixelFormat(f->format)) ?: "?"));
    // Brightness 0 with contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point,
    // leaves the picture's tones alone; the BGRA side is full range.
    sws_setColorspaceDetails(sws_.get(), sws_getCoefficients(swsColorspace(f)), fullRange(f) ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    swsWidth_ = f->width, swsHeight_ = f->height, swsFormat_ = f->format;
  }
  uint8_t* dst[4] = {buffer->baseAddress(), nullptr, nullptr, nullptr};
  int dstStride[4] = {int(buffer->bytesPerRow()), 0, 0, 0};
  if (sws_scale(sws_.get(), f->data, f->linesize, 0, f->height, dst, dstStride) < 0)
    throw AVError(AVErrorCode::decodeFailed, "decode \"" + path_ + "\": cannot convert a frame");
  return buffer;
}

TrackFrameSource::TrackFrameSource(AssetTrackRef track, bool keepsYCbCr420)
    : track_(std::move(track)), keepsYCbCr420_(keepsYCbCr420), segments_(track_->segments()) {}

void TrackFrameSource::seek(const Time& t, bool onlyAt) {
  pendingOut_.reset();
  // Finds the first segment that ends after t, or the last one when t lies past them all.
  size_t i = 0;
  while (i + 1 < segments_.size() && !(t < segments_[i].target.end())) ++i;
  segment_ = i;
  openSegment(i, maxTime(t, i < segments_.size() ? segments_[i].target.start : t), true, onlyAt);
}

bool TrackFrameSource::openSegment(size_t index, const Time& targetTime, bool afterSeek,
                                   bool onlyAt) {
  lead_.reset();
  onlyAt_ = onlyAt;
  given_ = false;
  while (index < segments_.size() && segments_[index].isEmpty()) ++index;
  segment_ = index;
  if (index >= segments_.size()) return false;
  const TrackSegment& s = segments_[index];
  // The wanted time in source terms. When it reaches the segment's source end, the seek below
  // turns dropping off: the last frame before that end is then the one shown and needs its
  // picture.
  threshold_ = toSource(s, targetTime);
  // After a seek the lead frame keeps its true, earlier time; when playback runs on into a
  // segment, it may not start before that segment.
  floor_ = afterSeek ? Time::negativeInfinity() : s.target.start;
  // Consecutive segments from the same file and track share one decoder, so moving between them
  // costs a seek and not a reopen.
  if (!decoder_ || decoder_->path() != s.sourcePath || decoder_->trackID() != s.sourceTrackID)
    decoder_ = std::make_unique<VideoDecoder>(s.sourcePath, s.sourceTrackID);
  decoder_->setKeepsYCbCr420(keepsYCbCr420_);
  // Frames that a later one before the threshold replaces are never given out.
  decoder_->seek(threshold_, threshold_ < s.source.end() ? threshold_ : Time::negativeInfinity(),
                 onlyAt ? threshold_ : Time::positiveInfinity());
  return true;
}

Time TrackFrameSource::toSource(const TrackSegment& s, const Time& t) {
  // Equal durations need just a shift, which stays in rational arithmetic. A 2 s source stretched
  // over 4 s has k = 0.5, so 3 s into the target is 1.5 s into the source; toTarget() uses the
  // inverse, 2.
  if (s.source.duration == s.target.duration) return s.source.start + (t - s.target.start);
  const double k = s.source.duration.seconds() / s.target.duration.seconds();
  const int32_t scale = std::max(s.source.start.timescale(), kCompositionTimescale);
  return s.source.start + Time::withSeconds((t - s.target.start).seconds() * k, scale);
}

Time TrackFrameSource::toTarget(const TrackSegment& s, const Time& t) {
  if (s.source.duration == s.target.duration) return s.target.start + (t - s.source.start);
  const double k = s.target.duration.seconds() / s.source.duration.seconds();
  const int32_t scale = std::max(t.timescale(), kCompositionTimescale);
  return s.target.start + Time::withSeconds((t - s.source.start).seconds() * k, scale);
}

Time TrackFrameSource::scaledDuration(const TrackSegment& s, const Time& d) {
  if (s.source.duration == s.target.duration || !d.isNumeric()) return d;
  const double k = s.target.duration.seconds() / s.source.duration.seconds();
  return Time::withSeconds(d.seconds() * k, std::max(d.timescale(), kCompositionTimescale));
}

std::optional<TrackFrameSource::Frame> TrackFrameSource::next() {
  if (pendingOut_) {
    std::optional<Frame> out = std::move(pendingOut_);
    pendingOut_.reset();
    return out;
  }
  while (segment_ < segments_.size()) {
    const TrackSegment& s = segments_[segment_];
    std::optional<VideoDecoder::Frame> f = decoder_ ? decoder_->next() : std::nullopt;
    if (!f && onlyAt_ && (lead_ || given_)) {
      // The decoder stopped after the wanted time, inside this segment.
      segment_ = segments_.size();
      return takeLead(s);
    }
    if (!f || !(f->time < s.source.end())) {
      // Taken out first because openSegment() clears lead_ and replaces floor_. A lead left here
      // means no frame started between the threshold and the segment's end, so it covers that
      // stretch.
      std::optional<Frame> lead = takeLead(s);
      if (!openSegment(segment_ + 1, segment_ + 1 < segments_.size()
                                         ? segments_[segment_ + 1].target.start
                                         : Time::zero(),
                       false) &&
          !lead)
        return std::nullopt;
      if (lead) return lead;
      continue;
    }
    Frame out{toTarget(s, f->time), scaledDuration(s, f->duration), std::move(f->image)};
    if (f->time < threshold_) {
      lead_ = std::move(out);  // the latest frame before the wanted time
      continue;
    }
    // Wanted 1.00 with frames at 0.98 and 1.02: the first is on screen at 1.00 and goes out now,
    // the second waits in pendingOut_. A frame exactly at the threshold discards the lead instead.
    if (lead_ && threshold_ < f->time) {
      Frame lead = *takeLead(s);
      pendingOut_ = std::move(out);
      given_ = true;
      return lead;
    }
    lead_.reset();
    given_ = true;
    return out;
  }
  return std::nullopt;
}

std::optional<TrackFrameSource::Frame> TrackFrameSource::takeLead(const TrackSegment&) {
  if (!lead_) return std::nullopt;
  Frame lead = std::move(*lead_);
  lead_.reset();
  // If a segment starts at 10 s and its lead maps to 9.98 s, the frame is given out at 10 s, so it
  // does not reach back into the segment before.
  lead.time = maxTime(lead.time, floor_);
  return lead;
}

FrameResampler::FrameResampler(AssetTrackRef track, TimeRange range, Time step, bool keepsYCbCr420)
    : source_(std::move(track), keepsYCbCr420), range_(range), step_(step) {}

std::optional<TrackFrameSource::Frame> FrameResampler::next() {
  if (!started_) {
    started_ = true;
    source_.seek(range_.start);
    pending_ = source_.next();
  }
  // Multiplying from the start, not adding the step each time, keeps rounding from piling up.
  const Time tick = range_.start + Time(step_.value() * tick_, step_.timescale());
  if (!(tick < range_.end())) return std::nullopt;
  // Leaves in current_ the latest frame at or before the tick. At 30 ticks a second over 24 fps
  // frames, ticks 0 and 1/30 both take the frame at 0, and tick 2/30 takes the one at 1/24.
  while (pending_ && !(tick < pending_->time)) {
    current_ = std::move(pending_);
    pending_ = source_.next();
  }
  // When the first frame starts after the first tick, it is shown early, since an empty current_
  // would end the output.
  if (!current_ && pending_) {
    current_ = std::move(pending_);
    pending_ = source_.next();
  }
  if (!current_) return std::nullopt;
  // The last frame is repeated until its duration runs out, and then the output ends even if the
  // range goes on.
  if (!pending_ && current_->duration.isNumeric() &&
      !(tick < current_->time + current_->duration))
    return std::nullopt;
  ++tick_;
  return TrackFrameSource::Frame{tick, step_, current_->image};
}

}  // namespace av
