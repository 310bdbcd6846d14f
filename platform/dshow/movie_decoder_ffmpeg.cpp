// The movie engine over libavformat, libavcodec, libswscale and libswresample.
#include "platform/dshow/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/kernel/log.h"

namespace platform::dshow_detail {

namespace {

// Reads a movie file through its own descriptor callbacks, decodes its packets into timed pictures
// and 16-bit sound, and converts pictures into memory of a requested layout. The consumer drives
// the reading: asking for a picture or for sound runs that stream's decode loop, which is fed
// through Feed and NextPacket, while packets met for the other stream wait in its queue. Both
// loops share the demultiplexer, the scratch frame and the error count, so calls must not overlap.
// Open decodes the first picture ahead of time; Seek discards everything buffered and sets the
// time before which output is dropped.
constexpr AVRational kStreamTimeBase{1, static_cast<int>(kStreamTimePerSecond)};
constexpr int kIoBufferBytes = 64 * 1024;
// Pictures beyond these are refused: no surface of the system could show them, and a small file
// claiming such a size (8192 x 8192 took 1.4 GB) would only cost gigabytes.
constexpr int kLargestSide = 16384;
constexpr std::int64_t kPictureBytesLimit = std::int64_t{256} << 20;  // at 4 bytes a pixel: this or more is refused
// One pixel less than 256 MiB holds, because the limit itself is already refused: 8192 x 8192 is
// 67108864 pixels and fails, 8192 x 8191 passes. The same number is given to the codecs as
// max_pixels.
constexpr std::int64_t kLargestPicturePixels = kPictureBytesLimit / 4 - 1;
constexpr int kMostReceiveErrors = 1000;  // a decoder that keeps failing has ended
// Packets of one stream read while looking for the other's wait in a queue. One that nobody reads
// (pictures not taken while the sound plays, or the reverse) keeps only this much, its oldest
// packets going first: well beyond how far apart the streams of a file that is read are.
constexpr StreamTime kLongestQueue = 10 * kStreamTimePerSecond;
// The limits on bytes and packets also hold for a queue whose packets carry no times, where the
// ten-second limit cannot be measured.
constexpr std::size_t kMostQueuedBytes = std::size_t{64} << 20;
constexpr std::size_t kMostQueuedPackets = 100000;
// Reading a file whose length is not stated to find where its content ends stops after this.
constexpr long kMostScannedPackets = 10000000;

bool PictureFits(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide && width * height <= kLargestPicturePixels;
}

// Shared by all decoders in the process, hence atomic: a sequence number is not repeated when
// another movie is opened. The first picture gets 1.
std::atomic<std::uint64_t> s_Sequence{0};

// FFmpeg's own messages follow the layer's diagnostics switch.
void QuietenLibraries()
{
    // The switch is read at the first Open; changing it later does not alter FFmpeg's log level,
    // which is global to the process.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(IsDiagnosticLogEnabled() ? AV_LOG_WARNING : AV_LOG_QUIET); });
}

int BytesPerPixel(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Bgr24: return 3;
    case PixelLayout::Rgb555:
    case PixelLayout::Rgb565: return 2;
    case PixelLayout::Bgrx32: return 4;
    }
    return 4;
}

AVPixelFormat FormatOf(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Bgr24: return AV_PIX_FMT_BGR24;
    case PixelLayout::Rgb555: return AV_PIX_FMT_RGB555LE;
    case PixelLayout::Rgb565: return AV_PIX_FMT_RGB565LE;
    case PixelLayout::Bgrx32: return AV_PIX_FMT_BGR0;
    }
    return AV_PIX_FMT_NONE;
}

}  // namespace

bool LayoutOfMasks(int bitCount, DWORD red, DWORD green, DWORD blue, PixelLayout* layout)
{
    // The masks decide between the two 16-bit layouts: green 0x07E0 has six bits (565), 0x03E0
    // five (555). A 555 format is accepted whether it states 15 or 16 bits. On failure *layout
    // stays untouched, and a null layout merely asks whether the format is known.
    PixelLayout found;
    if (bitCount == 16 && red == 0xF800 && green == 0x07E0 && blue == 0x001F) {
        found = PixelLayout::Rgb565;
    } else if ((bitCount == 15 || bitCount == 16) && red == 0x7C00 && green == 0x03E0 && blue == 0x001F) {
        found = PixelLayout::Rgb555;
    } else if (bitCount == 24 && red == 0xFF0000 && green == 0x00FF00 && blue == 0x0000FF) {
        found = PixelLayout::Bgr24;
    } else if (bitCount == 32 && red == 0xFF0000 && green == 0x00FF00 && blue == 0x0000FF) {
        found = PixelLayout::Bgrx32;
    } else {
        return false;
    }
    if (layout != nullptr) *layout = found;
    return true;
}

// ---- pictures ----

CVideoFrame::CVideoFrame(void* frame, StreamTime startTime, StreamTime endTime, std::uint64_t number)
    : start(startTime), end(endTime), sequence(number), m_Frame(frame)
{
}

CVideoFrame::~CVideoFrame()
{
    // The picture owns its AVFrame; freeing it also drops its reference to the pixel data. Through
    // VideoFramePtr this happens when the last holder lets go, which may be after the decoder is
    // gone.
    auto* frame = static_cast<AVFrame*>(m_Frame);
    av_frame_free(&frame);
}

int CVideoFrame::Width() const { return static_cast<const AVFrame*>(m_Frame)->width; }
int CVideoFrame::Height() const { return static_cast<const AVFrame*>(m_Frame)->height; }

struct CFrameConverter::Impl {
    SwsContext* sws = nullptr;
    int sourceWidth = 0, sourceHeight = 0, destWidth = 0, destHeight = 0;
    int sourceFormat = AV_PIX_FMT_NONE, destFormat = AV_PIX_FMT_NONE;
    // The scaler writes whole vectors: a row of a width that is no multiple of its step runs past
    // the row's end. It writes here, into rows with room to spare, and the rows are copied out.
    std::uint8_t* scratch = nullptr;
    std::size_t scratchBytes = 0;

    ~Impl()
    {
        sws_freeContext(sws);
        av_free(scratch);
    }

    std::uint8_t* Scratch(std::size_t bytes)
    {
        // The buffer grows and does not shrink, and its old contents are not carried over. After a
        // failed allocation the size is 0, so the next call tries again instead of using a null
        // buffer.
        if (bytes > scratchBytes) {
            av_free(scratch);
            scratch = static_cast<std::uint8_t*>(av_malloc(bytes));
            scratchBytes = scratch != nullptr ? bytes : 0;
        }
        return scratch;
    }

    bool Prepare(int sw, int sh, int sf, int dw, int dh, int df)
    {
        // Building a scaler is costly, so it is kept while the size and format of both sides stay
        // the same. A failed build leaves sws null, which makes the next call build again whatever
        // the remembered sizes say.
        if (sws != nullptr && sw == sourceWidth && sh == sourceHeight && sf == sourceFormat && dw == destWidth &&
            dh == destHeight && df == destFormat)
            return true;
        sws_freeContext(sws);
        sws = sws_alloc_context();
        if (sws == nullptr) return false;
        av_opt_set_int(sws, "srcw", sw, 0);
        av_opt_set_int(sws, "srch", sh, 0);
        av_opt_set_int(sws, "src_format", sf, 0);
        av_opt_set_int(sws, "dstw", dw, 0);
        av_opt_set_int(sws, "dsth", dh, 0);
        av_opt_set_int(sws, "dst_format", df, 0);
        // At the same size, point sampling lets RGB pictures take the direct packers, which cut the
        // low bits as every other conversion of the system does, instead of a dithering detour.
        av_opt_set_int(sws, "sws_flags", sw == dw && sh == dh ? SWS_POINT : SWS_BILINEAR, 0);
        av_opt_set(sws, "sws_dither", "none", 0);
        if (sws_init_context(sws, nullptr, nullptr) < 0) {
            sws_freeContext(sws);
            sws = nullptr;
            return false;
        }
        // Remembered after a successful init, so these values describe the scaler that sws points
        // to.
        sourceWidth = sw, sourceHeight = sh, sourceFormat = sf, destWidth = dw, destHeight = dh, destFormat = df;
        return true;
    }
};

CFrameConverter::CFrameConverter() : m_Impl(std::make_unique<Impl>()) {}
CFrameConverter::~CFrameConverter() = default;

bool CFrameConverter::Convert(const CVideoFrame& frame, PixelLayout layout, BYTE* firstRow, std::ptrdiff_t pitch,
                              int width, int height)
{
    const auto* source = static_cast<const AVFrame*>(frame.Native());
    if (firstRow == nullptr || width <= 0 || height <= 0 || source == nullptr) return false;
    // Also rules out the one value whose negation below would overflow.
    if (pitch > INT32_MAX || pitch < -INT32_MAX) return false;
    if (!PictureFits(width, height)) return false;
    if (!m_Impl->Prepare(source->width, source->height, source->format, width, height, FormatOf(layout))) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(BytesPerPixel(layout));
    // Rows may be padded but must not overlap: a 100-pixel Bgr24 row needs a pitch of at least 300
    // bytes in either direction.
    if (static_cast<std::size_t>(pitch < 0 ? -pitch : pitch) < rowBytes) return false;
    // Rows rounded up to 64 pixels and 64 bytes, and one row more, cover every vector step.
    const std::size_t stride =
        (static_cast<std::size_t>((width + 63) & ~63) * static_cast<std::size_t>(BytesPerPixel(layout)) + 63) & ~std::size_t{63};
    // For a width of 100 in Bgr24 the stride is 128 * 3 = 384 bytes, against the 300 that are
    // copied out of each row.
    std::uint8_t* scratch = m_Impl->Scratch(stride * (static_cast<std::size_t>(height) + 1));
    if (scratch == nullptr) return false;
    std::uint8_t* planes[4] = {scratch, nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
    // The scaler answers the number of rows it wrote; anything but the full height counts as
    // failure, and the caller's memory has not been touched by then.
    if (sws_scale(m_Impl->sws, source->data, source->linesize, 0, source->height, planes, strides) != height) return false;
    // firstRow is the picture's top row. With a negative pitch each further row lies lower in
    // memory, so a bottom-up surface passes the address of its last row.
    for (int y = 0; y < height; ++y)
        std::memcpy(firstRow + static_cast<std::ptrdiff_t>(y) * pitch, scratch + static_cast<std::size_t>(y) * stride, rowBytes);
    return true;
}

// ---- the decoder ----

struct CMovieDecoder::Impl {
    int fd = -1;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVFrame* scratch = nullptr;
    // Packets of one stream in file order, owned by the queue until NextPacket hands them out. The
    // byte total has to follow each push and pop, since OverBound relies on it.
    struct PacketQueue {
        std::deque<AVPacket*> packets;
        std::size_t bytes = 0;
        bool awaitKey = false;  // packets were dropped: the next kept one must be a key picture
        std::uint64_t dropped = 0;
    };
    PacketQueue videoQueue, audioQueue;
    // Set once for both streams: after it, NextPacket still empties the queues but reads no more
    // from the file until a Seek.
    bool demuxEnded = false;
    // Draining means the decoder has been sent its flush and may still give out held pictures;
    // ended means that nothing more comes until a Seek.
    bool videoDraining = false, videoEnded = false;
    bool audioDraining = false, audioEnded = false;
    bool audioEnabled = true;
    // Counted over pictures and sound together, and set back by Seek.
    int receiveErrors = 0;
    // The file's own start time, subtracted from timestamps so that the movie begins at 0.
    StreamTime startOffset = 0;
    StreamTime videoSkip = 0, audioSkip = 0;  // pictures ending and sound before these are dropped
    // Start of the last picture given out, from which a picture without a timestamp is placed; -1
    // when there is none yet.
    StreamTime lastVideoStart = -1;
    // Where the sound decoded so far ends; it dates a frame without a timestamp and the
    // resampler's remainder at the end.
    StreamTime nextAudioTime = 0;
    VideoFramePtr firstFrame;  // decoded by Open, answered first
    MovieInfo info;

    SwrContext* swr = nullptr;
    int outRate = 0, outChannels = 0;
    // The input the resampler was built for. The output side is not remembered, which is why
    // SetAudioOutput has to free the resampler.
    int swrInRate = 0, swrInFormat = -1;
    AVChannelLayout swrInLayout{};

    static bool OpenDemuxer(Impl& impl, const std::string& hostPath);
    static StreamTime ScanContentEnd(const std::string& hostPath, const Impl& opened);

    ~Impl()
    {
        // Runs on half-opened objects too, since Open and OpenDemuxer return early and leave the
        // clean-up to it. The format context goes before the I/O context it reads through, and the
        // descriptor goes last.
        ClearQueues();
        swr_free(&swr);
        av_channel_layout_uninit(&swrInLayout);
        av_frame_free(&scratch);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        if (io != nullptr) {
            // libavformat may have replaced the buffer given to avio_alloc_context, so the one to
            // free is the one the context holds now.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) ::close(fd);
    }

    void ClearQueue(PacketQueue& queue)
    {
        for (AVPacket* p : queue.packets) av_packet_free(&p);
        queue.packets.clear();
        queue.bytes = 0;
        queue.awaitKey = false;
    }

    void ClearQueues()
    {
        ClearQueue(videoQueue);
        ClearQueue(audioQueue);
    }

    // The packet's time in the stream's base (its presentation time, else its decoding time).
    static std::int64_t PacketTime(const AVPacket* p) { return p->pts != AV_NOPTS_VALUE ? p->pts : p->dts; }

    bool OverBound(const PacketQueue& queue) const
    {
        // Packets without times are bounded by bytes and count alone. Otherwise the span from the
        // oldest to the newest packet counts: in a 1/90000 time base more than 900000 ticks is
        // over ten seconds.
        if (queue.packets.empty()) return false;
        if (queue.bytes > kMostQueuedBytes || queue.packets.size() > kMostQueuedPackets) return true;
        const std::int64_t first = PacketTime(queue.packets.front()), last = PacketTime(queue.packets.back());
        if (first == AV_NOPTS_VALUE || last == AV_NOPTS_VALUE) return false;
        const AVStream* stream = format->streams[queue.packets.front()->stream_index];
        return av_rescale_q(last - first, stream->time_base, kStreamTimeBase) > kLongestQueue;
    }

    void DropFront(PacketQueue& queue)
    {
        AVPacket* p = queue.packets.front();
        queue.packets.pop_front();
        queue.bytes -= static_cast<std::size_t>(std::max(p->size, 0));
        ++queue.dropped;
        av_packet_free(&p);
    }

    // Queues a packet of the stream not being read, keeping the queue within its bound: the oldest
    // packets go, pictures up to the next key picture so that what is left decodes.
    void Enqueue(PacketQueue& queue, AVPacket* p, bool pictures)
    {
        // After a gap, pictures are thrown away until a key picture arrives, because those between
        // refer to pictures that were dropped. The queue takes ownership of p in either case, so
        // the caller must not use it afterwards.
        if (queue.awaitKey && !(pictures && (p->flags & AV_PKT_FLAG_KEY))) {
            ++queue.dropped;
            av_packet_free(&p);
            return;
        }
        queue.awaitKey = false;
        queue.packets.push_back(p);
        queue.bytes += static_cast<std::size_t>(std::max(p->size, 0));
        if (!OverBound(queue)) return;
        while (OverBound(queue)) DropFront(queue);
        // The queue must begin with a key picture after a cut. If none is left in it, awaitKey
        // carries the search on to the packets still to be read, here or in NextPacket.
        if (pictures) {
            while (!queue.packets.empty() && !(queue.packets.front()->flags & AV_PKT_FLAG_KEY)) DropFront(queue);
            queue.awaitKey = queue.packets.empty();
        }
        // What the decoder still holds of the time before the gap is of no use after it.
        AVCodecContext* codec = pictures ? video : audio;
        // This is the decoder of the stream being queued, not of the one whose packet is being
        // sought.
        if (codec != nullptr) avcodec_flush_buffers(codec);
    }

    static int Read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* self = static_cast<Impl*>(opaque);
        ssize_t n;
        do {
            // A signal can interrupt the read before any byte arrives; that is no error, so it is
            // tried again.
            n = ::read(self->fd, buffer, static_cast<size_t>(size));
        } while (n < 0 && errno == EINTR);
        if (n < 0) return AVERROR(EIO);
        // libavformat expects an explicit end-of-file code here, not a count of 0.
        if (n == 0) return AVERROR_EOF;
        return static_cast<int>(n);
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* self = static_cast<Impl*>(opaque);
        // With AVSEEK_SIZE libavformat asks for the file's size and the position must stay where
        // it is. AVSEEK_FORCE is a hint that lseek does not know, so it is masked out below.
        if (whence & AVSEEK_SIZE) {
            struct stat st;
            return ::fstat(self->fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : AVERROR(EIO);
        }
        const off_t at = ::lseek(self->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(EIO) : static_cast<std::int64_t>(at);
    }

    bool OpenCodec(int index, AVCodecContext** context)
    {
        const AVStream* stream = format->streams[index];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (codec == nullptr) return false;
        *context = avcodec_alloc_context3(codec);
        // On failure the context may be left allocated in *context; Impl's destructor frees it, or
        // Open does when the movie goes on without sound.
        if (*context == nullptr || avcodec_parameters_to_context(*context, stream->codecpar) < 0) return false;
        (*context)->pkt_timebase = stream->time_base;
        (*context)->thread_count = 1;  // pictures come out in order at once; a movie frame is small
        (*context)->max_pixels = kLargestPicturePixels;  // a larger picture later in the file is not decoded
        return avcodec_open2(*context, codec, nullptr) >= 0;
    }

    StreamTime ToStreamTime(std::int64_t ts, AVRational base) const
    {
        // For example 180000 in a 1/90000 time base is 20000000; with a startOffset of 10000000
        // the answer is 10000000, one second into the movie. Times before the file's start come
        // out negative.
        return av_rescale_q(ts, base, kStreamTimeBase) - startOffset;
    }

    // The stream's next packet, from its queue or read on (others are queued); null at the end.
    AVPacket* NextPacket(int wanted)
    {
        // wanted is the index of the chosen video or audio stream. Queued packets come first, as
        // they lie earlier in the file than anything still to be read. The caller owns the packet
        // it gets.
        PacketQueue& queue = wanted == videoIndex ? videoQueue : audioQueue;
        if (!queue.packets.empty()) {
            AVPacket* p = queue.packets.front();
            queue.packets.pop_front();
            queue.bytes -= static_cast<std::size_t>(std::max(p->size, 0));
            return p;
        }
        while (!demuxEnded) {
            AVPacket* p = av_packet_alloc();
            if (p == nullptr || av_read_frame(format, p) < 0) {
                av_packet_free(&p);
                demuxEnded = true;  // the end, or a file that cannot be read on
                break;
            }
            if (p->stream_index == wanted) {
                // The queue is empty here but its last cut found no key picture, so the search for
                // one goes on with packets read directly.
                if (queue.awaitKey && !(wanted == videoIndex && (p->flags & AV_PKT_FLAG_KEY))) {
                    av_packet_free(&p);  // pictures after a gap decode from a key picture on
                    continue;
                }
                queue.awaitKey = false;
                return p;
            }
            if (p->stream_index == videoIndex) {
                Enqueue(videoQueue, p, true);
            } else if (p->stream_index == audioIndex && audioEnabled) {
                // With the sound switched off its packets are freed below instead of queued, so
                // nothing piles up for a reader that does not come.
                Enqueue(audioQueue, p, false);
            } else {
                av_packet_free(&p);
            }
        }
        return nullptr;
    }

    // Feeds the decoder its next packet (the flush at the end); false when nothing is left to feed.
    bool Feed(int index, AVCodecContext* codec, bool& draining)
    {
        // The flush is sent once; a second request means the decoder has nothing more to give, and
        // the decode loops end their stream on it.
        if (draining) return false;
        AVPacket* p = NextPacket(index);
        if (p == nullptr) {
            // A null packet tells the decoder that no more input follows, so it releases the
            // pictures or sound it still holds.
            avcodec_send_packet(codec, nullptr);
            draining = true;
            return true;
        }
        // The decode loops call this after the decoder has given out what it had ready, so it can
        // take the packet. The decoder keeps its own reference, and the packet can be freed at
        // once.
        avcodec_send_packet(codec, p);  // a damaged packet is skipped
        av_packet_free(&p);
        return true;
    }

    VideoFramePtr DecodeVideo()
    {
        // Takes pictures from the decoder until it asks for input, feeds it one packet and tries
        // again, as one packet need not yield exactly one picture. Null means the end, or that no
        // frame could be allocated.
        if (videoIndex < 0 || videoEnded) return nullptr;
        const AVStream* stream = format->streams[videoIndex];
        for (;;) {
            const int r = avcodec_receive_frame(video, scratch);
            if (r == 0) {
                const std::int64_t ts = scratch->best_effort_timestamp;
                StreamTime start, end;
                if (ts != AV_NOPTS_VALUE) {
                    // The end comes from the picture's own duration where it has one, else from
                    // the frame rate. Without a timestamp the picture follows the previous one by
                    // one frame: after a start of 400000 at 25 pictures a second it gets 800000.
                    start = ToStreamTime(ts, stream->time_base);
                    end = scratch->pkt_duration > 0 ? ToStreamTime(ts + scratch->pkt_duration, stream->time_base)
                                                    : start + info.frameDuration;
                } else {
                    start = lastVideoStart >= 0 ? lastVideoStart + info.frameDuration : 0;
                    end = start + info.frameDuration;
                }
                // Keeps the span non-empty, so that each picture covers at least one unit of time.
                if (end <= start) end = start + 1;
                // A seek lands at an earlier key picture, and the pictures from there on are
                // decoded but not shown. After Seek(1000000) at 25 pictures a second, the one from
                // 400000 to 800000 is dropped and the one from 800000 to 1200000, which covers the
                // time, is the first given out.
                if (end <= videoSkip) {
                    av_frame_unref(scratch);
                    continue;
                }
                AVFrame* kept = av_frame_alloc();
                if (kept == nullptr) {
                    av_frame_unref(scratch);
                    return nullptr;
                }
                // Moves the pixel references without copying and leaves scratch empty for the next
                // receive, including one for sound.
                av_frame_move_ref(kept, scratch);
                lastVideoStart = start;
                return std::make_shared<const CVideoFrame>(kept, start, end, ++s_Sequence);
            }
            if (r == AVERROR_EOF) {
                videoEnded = true;
                return nullptr;
            }
            // EAGAIN is the normal request for input and does not count. Other errors are passed
            // over by feeding the next packet, until there have been too many.
            if (r != AVERROR(EAGAIN) && ++receiveErrors > kMostReceiveErrors) {
                videoEnded = true;
                return nullptr;
            }
            if (!Feed(videoIndex, video, videoDraining)) {
                videoEnded = true;
                return nullptr;
            }
        }
    }

    bool ConfigureResampler(const AVFrame* frame)
    {
        AVChannelLayout in{};
        // Some files give a channel count without saying which channels they are; the usual layout
        // for that count is assumed, for example left and right for 2.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0) {
            if (frame->ch_layout.nb_channels <= 0) return false;
            av_channel_layout_default(&in, frame->ch_layout.nb_channels);
        } else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
            return false;
        }
        // The format can change in the middle of a stream, so each frame is compared with the
        // input the resampler was built for. On a match the local layout has to be released, as
        // nothing takes it over.
        if (swr != nullptr && swrInRate == frame->sample_rate && swrInFormat == frame->format &&
            av_channel_layout_compare(&swrInLayout, &in) == 0) {
            av_channel_layout_uninit(&in);
            return true;
        }
        swr_free(&swr);
        AVChannelLayout out{};
        av_channel_layout_default(&out, outChannels);
        const bool ok = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, outRate, &in,
                                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                            nullptr) >= 0 &&
                        swr_init(swr) >= 0;
        av_channel_layout_uninit(&out);
        av_channel_layout_uninit(&swrInLayout);
        // The layout passes to swrInLayout, including any memory it holds, so it is not released
        // here.
        swrInLayout = in;
        swrInRate = frame->sample_rate;
        swrInFormat = frame->format;
        // Without a resampler the next frame tries the set-up again instead of matching the
        // remembered input.
        if (!ok) swr_free(&swr);
        return ok;
    }

    // Drops the sound before audioSkip from the samples appended after `from`; answers the start.
    StreamTime TrimStart(std::vector<std::int16_t>& samples, std::size_t from, StreamTime start)
    {
        // For a skip to 1000000 and a chunk starting at 0, 4410 frames are dropped at 44100 Hz and
        // the answer is 1000000. A chunk that lies wholly before the skip loses all its frames.
        if (audioSkip <= start) return start;
        const std::size_t frames = (samples.size() - from) / static_cast<std::size_t>(outChannels);
        const auto drop = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(frames), av_rescale(audioSkip - start, outRate, kStreamTimePerSecond)));
        // Samples before `from` belong to the caller and stay; whole frames are removed, so the
        // channels remain in step.
        samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(from),
                      samples.begin() + static_cast<std::ptrdiff_t>(from + drop * static_cast<std::size_t>(outChannels)));
        return start + av_rescale(static_cast<std::int64_t>(drop), kStreamTimePerSecond, outRate);
    }

    bool DecodeAudio(std::vector<std::int16_t>& samples, StreamTime* start)
    {
        if (audioIndex < 0 || !audioEnabled || audioEnded || outRate <= 0) return false;
        const AVStream* stream = format->streams[audioIndex];
        for (;;) {
            const int r = avcodec_receive_frame(audio, scratch);
            if (r == 0) {
                const std::int64_t ts = scratch->best_effort_timestamp;
                // A frame without a timestamp is taken to continue where the previous sound ended.
                StreamTime at = ts != AV_NOPTS_VALUE ? ToStreamTime(ts, stream->time_base) : nextAudioTime;
                if (scratch->nb_samples <= 0 || !ConfigureResampler(scratch)) {
                    av_frame_unref(scratch);
                    continue;
                }
                // This is an upper bound for what the resampler may give, so the vector is grown
                // to it first and cut back to the count really converted.
                const int room = swr_get_out_samples(swr, scratch->nb_samples);
                const std::size_t from = samples.size();
                samples.resize(from + static_cast<std::size_t>(std::max(room, 0) * outChannels));
                auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + from);
                const int got = swr_convert(swr, &out, room, const_cast<const std::uint8_t**>(scratch->extended_data),
                                            scratch->nb_samples);
                av_frame_unref(scratch);
                samples.resize(from + static_cast<std::size_t>(std::max(got, 0) * outChannels));
                // Set before the trim and from the full converted length, so that it stays right
                // even when the chunk is dropped.
                nextAudioTime = at + av_rescale(std::max(got, 0), kStreamTimePerSecond, outRate);
                at = TrimStart(samples, from, at);
                // Nothing was left after the trim, so the wanted time lies further on.
                if (samples.size() == from) continue;
                // The wanted time has been reached; later chunks pass untrimmed.
                audioSkip = 0;
                *start = at;
                return true;
            }
            if (r == AVERROR_EOF) {
                audioEnded = true;
                if (swr == nullptr) return false;
                // A resampler holds back some samples for its filter. They are fetched once, at
                // the end of the stream; audioEnded is already set, so the next call answers
                // false.
                const int room = swr_get_out_samples(swr, 0);  // what the resampler still holds
                if (room <= 0) return false;
                const std::size_t from = samples.size();
                samples.resize(from + static_cast<std::size_t>(room * outChannels));
                auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + from);
                const int got = swr_convert(swr, &out, room, nullptr, 0);
                samples.resize(from + static_cast<std::size_t>(std::max(got, 0) * outChannels));
                *start = nextAudioTime;
                return samples.size() > from;
            }
            if (r != AVERROR(EAGAIN) && ++receiveErrors > kMostReceiveErrors) {
                audioEnded = true;
                return false;
            }
            if (!Feed(audioIndex, audio, audioDraining)) {
                audioEnded = true;
                return false;
            }
        }
    }
};

CMovieDecoder::CMovieDecoder(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}
CMovieDecoder::~CMovieDecoder() = default;

// Opens the file's demultiplexer: the format is found from the content alone (no name is given).
bool CMovieDecoder::Impl::OpenDemuxer(Impl& impl, const std::string& hostPath)
{
    impl.fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (impl.fd < 0) return false;
    struct stat st;
    // Size and seeking are needed later, so folders, pipes and devices are turned away.
    if (::fstat(impl.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) return false;
    // The callbacks get the address of impl, so it must not move while the context lives; Open
    // keeps it on the heap for that reason. From here on the context holds the buffer.
    impl.io = avio_alloc_context(buffer, kIoBufferBytes, 0, &impl, &Impl::Read, nullptr, &Impl::Seek);
    if (impl.io == nullptr) {
        av_free(buffer);
        return false;
    }
    impl.format = avformat_alloc_context();
    if (impl.format == nullptr) return false;
    impl.format->pb = impl.io;
    // Tells libavformat that the I/O context is ours, so closing the input leaves it for the
    // destructor to free.
    impl.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return avformat_open_input(&impl.format, "", nullptr, nullptr) >= 0;  // frees the context on failure
}

// Where the content of the chosen streams ends, read from a second pass over the file's packets;
// 0 when no packet says its time.
StreamTime CMovieDecoder::Impl::ScanContentEnd(const std::string& hostPath, const Impl& opened)
{
    // A separate demultiplexer with its own descriptor, so the pass does not disturb the read
    // position or the queues of the decoder being opened.
    Impl scan;
    if (!OpenDemuxer(scan, hostPath)) return 0;
    // Both passes have to measure from the same start for the result to fit the pictures' times.
    scan.startOffset = opened.startOffset;
    const int streams = static_cast<int>(scan.format->nb_streams);
    // Some formats reveal their streams while packets are read, so this fresh demultiplexer may
    // know fewer than the probed one.
    if (opened.videoIndex >= streams || opened.audioIndex >= streams) return 0;
    for (int i = 0; i < streams; ++i)
        if (i != opened.videoIndex && i != opened.audioIndex) scan.format->streams[i]->discard = AVDISCARD_ALL;
    AVPacket* p = av_packet_alloc();
    if (p == nullptr) return 0;
    StreamTime end = 0;
    std::int64_t pictures = 0;
    for (long n = 0; n < kMostScannedPackets && av_read_frame(scan.format, p) >= 0; ++n) {
        const bool picture = p->stream_index == opened.videoIndex;
        if (picture || p->stream_index == opened.audioIndex) {
            pictures += picture;
            const std::int64_t t = PacketTime(p);
            const AVStream* s = scan.format->streams[p->stream_index];
            if (t != AV_NOPTS_VALUE) {
                StreamTime until = scan.ToStreamTime(t + std::max<std::int64_t>(p->duration, 0), s->time_base);
                // A picture packet without a duration lasts one frame; without this the end would
                // be the start of the last picture.
                if (p->duration <= 0 && picture) until += opened.info.frameDuration;
                // The largest end counts, not the last one: packets of two streams interleave, and
                // pictures may be stored out of display order.
                end = std::max(end, until);
            }
        }
        av_packet_unref(p);
    }
    av_packet_free(&p);
    // A raw stream may carry no times at all, so its pictures are counted: 50 at 400000 each make
    // 20000000, two seconds.
    if (end <= 0 && pictures > 0) end = pictures * opened.info.frameDuration;
    return end;
}

std::unique_ptr<CMovieDecoder> CMovieDecoder::Open(const std::string& hostPath)
{
    QuietenLibraries();
    auto impl = std::make_unique<Impl>();
    if (!Impl::OpenDemuxer(*impl, hostPath)) return nullptr;
    // The probe decodes pictures too: none larger than a surface can be, whatever the file claims.
    const unsigned streams = impl->format->nb_streams;
    // One dictionary for each stream known before the probe. The count is kept because probing can
    // add streams, and just these entries need freeing afterwards.
    std::vector<AVDictionary*> options(streams, nullptr);
    for (AVDictionary*& o : options) av_dict_set_int(&o, "max_pixels", kLargestPicturePixels, 0);
    const int found = avformat_find_stream_info(impl->format, streams > 0 ? options.data() : nullptr);
    for (AVDictionary*& o : options) av_dict_free(&o);
    if (found < 0) return nullptr;

    const int video = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Given the video stream as a relation, FFmpeg prefers sound that belongs to the same
    // programme.
    const int audio = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, video >= 0 ? video : -1, nullptr, 0);
    if (video >= 0) {
        const AVCodecParameters* claimed = impl->format->streams[video]->codecpar;
        // A file that states no size passes here; its first decoded picture is measured further
        // down instead.
        if ((claimed->width != 0 || claimed->height != 0) && !PictureFits(claimed->width, claimed->height)) {
            LogDiagnostic("CMovieDecoder::Open() %s: pictures of %dx%d are larger than a movie can be (at most %d on a "
                          "side and under %lld MiB at 32 bits)",
                          hostPath.c_str(), claimed->width, claimed->height, kLargestSide,
                          static_cast<long long>(kPictureBytesLimit >> 20));
            return nullptr;
        }
        if (!impl->OpenCodec(video, &impl->video)) return nullptr;  // pictures nobody can decode
        impl->videoIndex = video;
    }
    if (audio >= 0) {
        if (impl->OpenCodec(audio, &impl->audio) && impl->audio->sample_rate > 0 &&
            impl->audio->ch_layout.nb_channels > 0) {
            // The index is set after the codec has opened, so an index of 0 or more means that its
            // decoder is usable.
            impl->audioIndex = audio;
        } else {
            avcodec_free_context(&impl->audio);  // the movie plays without its sound
        }
    }
    if (impl->videoIndex < 0 && impl->audioIndex < 0) return nullptr;
    impl->scratch = av_frame_alloc();
    if (impl->scratch == nullptr) return nullptr;

    AVFormatContext* f = impl->format;
    // Must be known before any time is converted below, as ToStreamTime subtracts it.
    if (f->start_time != AV_NOPTS_VALUE && f->start_time > 0)
        impl->startOffset = av_rescale_q(f->start_time, AV_TIME_BASE_Q, kStreamTimeBase);
    MovieInfo& info = impl->info;
    // The streams' own lengths are exact in their time bases; the file's is in microseconds.
    for (int index : {impl->videoIndex, impl->audioIndex}) {
        if (index < 0) continue;
        const AVStream* s = f->streams[index];
        if (s->duration == AV_NOPTS_VALUE || s->duration <= 0) continue;
        // A stream's length counts from its own first timestamp, which may lie later than the
        // file's start.
        const std::int64_t first = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        // The longer of the two streams decides, so neither is cut short.
        info.duration = std::max(info.duration, impl->ToStreamTime(first + s->duration, s->time_base));
    }
    if (info.duration <= 0 && f->duration != AV_NOPTS_VALUE && f->duration > 0)
        info.duration = av_rescale_q(f->duration, AV_TIME_BASE_Q, kStreamTimeBase);
    if (impl->audioIndex >= 0) {
        info.hasAudio = true;
        info.audioRate = impl->audio->sample_rate;
        info.audioChannels = impl->audio->ch_layout.nb_channels;
        // The file's own rate, in at most two channels, holds until SetAudioOutput asks for
        // something else.
        impl->outRate = info.audioRate;
        impl->outChannels = std::min(info.audioChannels, 2);
    }
    if (impl->videoIndex >= 0) {
        const AVRational rate = av_guess_frame_rate(f, f->streams[impl->videoIndex], nullptr);
        // A rate of 30000/1001 gives 333667 units; without a known rate 25 pictures a second are
        // assumed, or 400000. DecodeVideo and ScanContentEnd both use the value, so it is set
        // before they run.
        info.frameDuration = rate.num > 0 && rate.den > 0 ? av_rescale(kStreamTimePerSecond, rate.den, rate.num)
                                                          : kStreamTimePerSecond / 25;
        // Sound packets read on the way to the first picture wait in the audio queue and are not
        // lost.
        VideoFramePtr first = impl->DecodeVideo();
        if (!first) return nullptr;
        // The decoded size is what counts, since the file may have stated none or another.
        if (!PictureFits(first->Width(), first->Height())) {
            LogDiagnostic("CMovieDecoder::Open() %s: pictures of %dx%d are larger than a movie can be", hostPath.c_str(),
                          first->Width(), first->Height());
            return nullptr;
        }
        info.hasVideo = true;
        info.width = first->Width();
        info.height = first->Height();
        impl->firstFrame = std::move(first);
    }
    // A file that does not say how long it is (a picture, a raw stream) lasts as long as its content.
    if (info.duration <= 0) info.duration = Impl::ScanContentEnd(hostPath, *impl);
    return std::unique_ptr<CMovieDecoder>(new CMovieDecoder(std::move(impl)));
}

const MovieInfo& CMovieDecoder::Info() const { return m_Impl->info; }

void CMovieDecoder::SetAudioEnabled(bool enabled)
{
    m_Impl->audioEnabled = enabled;
    // Packets already waiting would be out of date if the sound were switched on again later.
    if (!enabled) m_Impl->ClearQueue(m_Impl->audioQueue);
}

CMovieDecoder::QueueState CMovieDecoder::GetQueueState() const
{
    QueueState state;
    state.videoPackets = m_Impl->videoQueue.packets.size();
    state.videoBytes = m_Impl->videoQueue.bytes;
    state.videoDropped = m_Impl->videoQueue.dropped;
    state.audioPackets = m_Impl->audioQueue.packets.size();
    state.audioBytes = m_Impl->audioQueue.bytes;
    state.audioDropped = m_Impl->audioQueue.dropped;
    return state;
}

bool CMovieDecoder::SetAudioOutput(int rate, int channels)
{
    if (rate <= 0 || (channels != 1 && channels != 2)) return false;
    m_Impl->outRate = rate;
    m_Impl->outChannels = channels;
    // The next decoded frame builds a new resampler for this output. The old one's held-back
    // samples go with it, so the call belongs before the reading of sound starts.
    swr_free(&m_Impl->swr);
    return true;
}

VideoFramePtr CMovieDecoder::NextVideoFrame()
{
    // Moving leaves firstFrame null, so the picture decoded by Open is given out once and decoding
    // goes on behind it.
    if (m_Impl->firstFrame) return std::move(m_Impl->firstFrame);
    return m_Impl->DecodeVideo();
}

bool CMovieDecoder::NextAudio(std::vector<std::int16_t>& samples, StreamTime* start)
{
    StreamTime at = 0;
    const bool got = m_Impl->DecodeAudio(samples, &at);
    if (got && start != nullptr) *start = at;
    return got;
}

bool CMovieDecoder::Seek(StreamTime time)
{
    Impl& d = *m_Impl;
    if (time < 0) time = 0;
    // The pictures lead when there are any, because they can be entered at key pictures alone; the
    // sound is cut to the time afterwards.
    const int index = d.videoIndex >= 0 ? d.videoIndex : d.audioIndex;
    const AVStream* stream = d.format->streams[index];
    // Rounded down, so that the seek lands at or before the picture that covers the time.
    const std::int64_t ts = av_rescale_q_rnd(time + d.startOffset, kStreamTimeBase, stream->time_base, AV_ROUND_DOWN);
    // The later attempts serve formats that refuse the first: one still asks for a place at or
    // before the time, the last accepts a place after it. When all fail, queues, decoders and
    // times are as they were.
    if (av_seek_frame(d.format, index, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(d.format, index, INT64_MIN, ts, ts, 0) < 0 &&
        avformat_seek_file(d.format, index, INT64_MIN, ts, INT64_MAX, 0) < 0)
        return false;
    d.firstFrame.reset();
    // From here on everything buffered belongs to the old position: the picture kept by Open,
    // queued packets, and what the decoders and the resampler hold.
    d.ClearQueues();
    if (d.video != nullptr) avcodec_flush_buffers(d.video);
    if (d.audio != nullptr) avcodec_flush_buffers(d.audio);
    swr_free(&d.swr);
    // A decoder that has been drained takes packets again after its flush, so a movie that had
    // reached its end can be played on from here.
    d.demuxEnded = d.videoDraining = d.videoEnded = d.audioDraining = d.audioEnded = false;
    d.receiveErrors = 0;
    // The demultiplexer stands at or before the time as a rule; the decode loops drop what lies
    // between.
    d.videoSkip = d.audioSkip = time;
    d.lastVideoStart = -1;
    d.nextAudioTime = time;
    return true;
}

}  // namespace platform::dshow_detail
