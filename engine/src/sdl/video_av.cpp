/*
 * Gives the picture of a video that is due at a requested time, as RGBA pixels. decodeNext() moves
 * packets from the file through the decoder into frame_, and convert() scales that frame into
 * rgba_, the single buffer callers see. A frame decoded too early waits as pending until a later
 * request reaches its time. Going back in time means seeking to the start and decoding forward
 * again. open() must succeed before frameAt() is called.
 */
#include "sdl/video_av.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <vector>

namespace engine::sdl {

std::string avError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// While havePending_ is true, frame_ holds a picture not yet converted, so decodeNext() must not
// run: receiving another frame would overwrite it.
class AvVideo : public VideoSource {
 public:
  // Also cleans up after an open() that failed halfway: the libav free calls accept pointers that
  // are still null.
  ~AvVideo() override {
    if (sws_) sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&fmt_);
  }

  bool open(const std::string& file, std::string& error) {
    int rc = avformat_open_input(&fmt_, file.c_str(), nullptr, nullptr);
    if (rc < 0) return fail(error, "The video could not be opened: " + avError(rc));
    if ((rc = avformat_find_stream_info(fmt_, nullptr)) < 0) return fail(error, "The video is damaged: " + avError(rc));
    const AVCodec* dec = nullptr;
    stream_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
    if (stream_ < 0 || !dec) return fail(error, "The file holds no video that can be played");
    codec_ = avcodec_alloc_context3(dec);
    AVStream* st = fmt_->streams[stream_];
    avcodec_parameters_to_context(codec_, st->codecpar);
    codec_->thread_count = 2;
    if ((rc = avcodec_open2(codec_, dec, nullptr)) < 0) return fail(error, "The video cannot be decoded: " + avError(rc));
    w_ = codec_->width;
    h_ = codec_->height;
    // The upper bound keeps rgba_ to 8192 * 8192 * 4 bytes, which is 256 MiB.
    if (w_ <= 0 || h_ <= 0 || w_ > 8192 || h_ > 8192) return fail(error, "The video has no usable picture size");
    tb_ = av_q2d(st->time_base);
    // Stream times count in units of tb_ seconds: 900000 ticks of 1/90000 s are 10 s, or 10000000
    // microseconds. The container's own length is the fallback.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      duration_ = static_cast<Micros>(st->duration * tb_ * 1e6);
    else if (fmt_->duration > 0)
      duration_ = fmt_->duration;  // AV_TIME_BASE is microseconds
    if (duration_ <= 0) return fail(error, "The video has no length");
    // Subtracted from each timestamp, so playback time starts at 0 even when the stream's does
    // not.
    startPts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    rgba_.assign(static_cast<std::size_t>(w_) * h_ * 4, 0);
    return true;
  }

  Micros duration() const override { return duration_; }
  int width() const override { return w_; }
  int height() const override { return h_; }

  // With frames every 40000 microseconds and the first one shown, t = 50000 converts the frame at
  // 40000, then decodes the one at 80000 and leaves it pending. The returned pixels belong to this
  // object and change with the next conversion; an unchanged serial means an unchanged picture.
  // Past the end, the last picture stays.
  const unsigned char* frameAt(Micros t, std::uint64_t& serial) override {
    if (t < shownAt_) rewind();
    // Decode forward while the next frame is due at or before t.
    while (!eof_) {
      if (!havePending_ && !decodeNext()) break;
      // The very first frame is let through even if it is due after t, so that there is a picture
      // to show; the check at the foot of the loop then stops.
      if (pendingAt_ > t && serial_ > 0) break;
      convert();
      havePending_ = false;
      shownAt_ = pendingAt_;
      ++serial_;
      if (pendingAt_ > t) break;
    }
    serial = serial_;
    return serial_ > 0 ? rgba_.data() : nullptr;
  }

 private:
  bool fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
  }

  // The flush discards frames from the old position and lets a drained decoder take packets again.
  // serial_ is not reset, so a picture shown after going back still gets a new number.
  void rewind() {
    av_seek_frame(fmt_, stream_, startPts_, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_);
    eof_ = false;
    havePending_ = false;
    shownAt_ = -1;
    draining_ = false;
  }

  // Reads the next decoded frame into frame_ and its time into pendingAt_.
  bool decodeNext() {
    // The decoder is asked first and fed only when it has no frame ready, since one packet can
    // yield no frame or several.
    while (true) {
      int rc = avcodec_receive_frame(codec_, frame_);
      if (rc == 0) {
        const int64_t pts = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
        // A frame without a timestamp is placed 40 ms after the one shown: 80000 gives 120000.
        pendingAt_ = pts == AV_NOPTS_VALUE ? shownAt_ + 40000 : static_cast<Micros>((pts - startPts_) * tb_ * 1e6);
        havePending_ = true;
        return true;
      }
      if (rc == AVERROR_EOF) {
        eof_ = true;
        return false;
      }
      // Once draining has begun there is no more input to give, so a decoder without a frame is
      // finished.
      if (draining_) {
        eof_ = true;
        return false;
      }
      rc = av_read_frame(fmt_, packet_);
      if (rc < 0) {
        avcodec_send_packet(codec_, nullptr);  // drain what the decoder holds
        draining_ = true;
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
      // Packets of other streams, such as sound, are dropped here too; each one read must be
      // released before packet_ is reused.
      av_packet_unref(packet_);
    }
  }

  void convert() {
    // The scaler is reused while the frame's size and format stay the same and rebuilt when they
    // change; the output keeps the size set in open().
    sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format), w_, h_,
                                AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return;
    uint8_t* dst[4] = {rgba_.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding: 640 pixels take 2560 bytes.
    int stride[4] = {w_ * 4, 0, 0, 0};
    sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, dst, stride);
  }

  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  int stream_ = -1;
  int w_ = 0, h_ = 0;
  double tb_ = 0;
  int64_t startPts_ = 0;
  Micros duration_ = 0;
  std::vector<unsigned char> rgba_;
  std::uint64_t serial_ = 0;
  Micros shownAt_ = -1, pendingAt_ = 0;
  bool havePending_ = false, eof_ = false, draining_ = false;
};

}  // namespace engine::sdl

// The module's one entry point (see video_av.hpp): a new video the caller owns, or null.
extern "C" __attribute__((visibility("default"))) engine::VideoSource* zintaraOpenVideo(const std::string& file,
                                                                                       std::string& error) {
  auto v = std::make_unique<engine::sdl::AvVideo>();
  // On failure v destroys the half-opened video; on success release() passes ownership to the
  // caller.
  if (!v->open(file, error)) return nullptr;
  return v.release();
}
