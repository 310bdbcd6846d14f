// The AVI writer over libavformat and libavcodec.
#include "platform/dshow/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

#include "platform/kernel/log.h"

namespace platform {

// Turns pictures and sound into packets of one AVI file. Open() builds an Impl completely and
// hands it to m_Impl only after the header is written, so a non-null m_Impl means a file that
// takes data. WriteFrame() converts pixels into the shared picture, WriteSound() gathers samples
// into packets, and both end in Encode(), which passes whatever the encoder gives to the muxer.
// Close() drains the encoders, then writes the trailer, and must come last.
struct CMovieWriter::Impl {
    MovieWriterSettings settings;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    // Interleaved values, not frames. Between successful WriteSound() calls fewer than 1024 frames
    // wait here.
    std::vector<std::int16_t> pendingSound;  // samples not yet in a packet
    // The number of pictures so far and also the next timestamp, in units of 1/framesPerSecond;
    // soundFrames does the same in units of 1/audioRate.
    std::int64_t frames = 0;
    std::int64_t soundFrames = 0;
    bool headerWritten = false;
    // Once set it stays set: further pictures and sound are refused, and Close() answers false
    // even if the file can still be finished.
    bool failed = false;

    // Also runs on a half-built Impl when Open() gives up early; the FFmpeg free functions used
    // here accept null. The streams belong to format and go with it.
    ~Impl()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        sws_freeContext(sws);
        av_frame_free(&picture);
        av_packet_free(&packet);
        if (format != nullptr) {
            // avformat_free_context() does not close the file, so this has to come first.
            if (format->pb != nullptr) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends one frame (null: the end) and writes every packet it gives.
    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        if (avcodec_send_frame(codec, frame) < 0) return false;
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input, EOF that it is drained; both are normal
            // ends. Emptying it each time is what lets the next avcodec_send_frame() be accepted.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // Writing the header may change a stream's time base, so the codec's times cannot be
            // passed on as they are.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This takes over the packet's data and leaves the packet blank, so the one packet
            // serves every call without an unref.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }

    bool OpenVideo()
    {
        const bool lossless = settings.codec == MovieVideoCodec::Lossless;
        const AVCodec* codec = avcodec_find_encoder(lossless ? AV_CODEC_ID_HUFFYUV : AV_CODEC_ID_MPEG4);
        if (codec == nullptr) return false;
        videoStream = avformat_new_stream(format, nullptr);
        video = avcodec_alloc_context3(codec);
        if (videoStream == nullptr || video == nullptr) return false;
        video->width = settings.width;
        video->height = settings.height;
        video->time_base = AVRational{1, settings.framesPerSecond};
        video->framerate = AVRational{settings.framesPerSecond, 1};
        video->pix_fmt = lossless ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUV420P;
        if (!lossless) {
            video->gop_size = std::max(1, settings.keyInterval);
            // Without B pictures the packets leave the encoder in display order, which suits AVI,
            // as it stores no presentation times.
            video->max_b_frames = 0;
            video->flags |= AV_CODEC_FLAG_QSCALE;
            // A fixed quantizer instead of a bit rate, given in lambda units: a quantizer of 2
            // becomes 2 * FF_QP2LAMBDA, and 40 is first cut to 31.
            video->global_quality = FF_QP2LAMBDA * std::clamp(settings.quantizer, 1, 31);
        }
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(video, codec, nullptr) < 0) return false;
        // Has to follow avcodec_open2(), which may produce the extra data copied here.
        if (avcodec_parameters_from_context(videoStream->codecpar, video) < 0) return false;
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        picture = av_frame_alloc();
        if (picture == nullptr) return false;
        picture->format = video->pix_fmt;
        picture->width = settings.width;
        picture->height = settings.height;
        if (av_frame_get_buffer(picture, 0) < 0) return false;
        // The given pixels are 0x00RRGGBB words: blue, green, red, unused bytes in memory.
        sws = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGR0, settings.width, settings.height,
                             video->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr,
                             nullptr);
        return sws != nullptr;
    }

    bool OpenAudio()
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (codec == nullptr) return false;
        audioStream = avformat_new_stream(format, nullptr);
        audio = avcodec_alloc_context3(codec);
        if (audioStream == nullptr || audio == nullptr) return false;
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        audio->sample_rate = settings.audioRate;
        av_channel_layout_default(&audio->ch_layout, settings.audioChannels);
        audio->time_base = AVRational{1, settings.audioRate};
        if (avcodec_open2(audio, codec, nullptr) < 0) return false;
        if (avcodec_parameters_from_context(audioStream->codecpar, audio) < 0) return false;
        audioStream->time_base = audio->time_base;
        return true;
    }

    // Writes the pending sound in packets of up to 1024 frames; all of it when flushing.
    bool WritePendingSound(bool all)
    {
        const int channels = settings.audioChannels;
        constexpr int kPacketFrames = 1024;
        std::size_t used = 0;
        while (true) {
            // Stereo with 5000 values pending is 2500 frames: two packets of 1024 go out and 452
            // frames stay, or follow as a short third packet when all is set.
            const int available = static_cast<int>((pendingSound.size() - used) / static_cast<std::size_t>(channels));
            if (available == 0 || (!all && available < kPacketFrames)) break;
            const int n = std::min(available, kPacketFrames);
            AVFrame* frame = av_frame_alloc();
            if (frame == nullptr) return false;
            frame->format = AV_SAMPLE_FMT_S16;
            frame->sample_rate = settings.audioRate;
            frame->nb_samples = n;
            av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout);
            // Format, sample count and channel layout decide the buffer's size, so they are set
            // before this call.
            bool ok = av_frame_get_buffer(frame, 0) >= 0;
            if (ok) {
                std::copy_n(pendingSound.data() + used, static_cast<std::size_t>(n * channels),
                            reinterpret_cast<std::int16_t*>(frame->data[0]));
                frame->pts = soundFrames;
                soundFrames += n;
                used += static_cast<std::size_t>(n * channels);
                ok = Encode(audio, audioStream, frame);
            }
            av_frame_free(&frame);
            if (!ok) return false;
        }
        // Removed once after the loop, so the remaining samples are not moved for every packet.
        pendingSound.erase(pendingSound.begin(), pendingSound.begin() + static_cast<std::ptrdiff_t>(used));
        return true;
    }
};

CMovieWriter::CMovieWriter() = default;

// The result is lost here; a caller who must know whether the file is complete calls Close()
// itself.
CMovieWriter::~CMovieWriter() { Close(); }

bool CMovieWriter::Open(const std::string& hostPath, const MovieWriterSettings& settings)
{
    // An earlier movie is finished even when the new settings are then refused.
    Close();
    if (settings.width < 1 || settings.width > 4096 || settings.height < 1 || settings.height > 4096 ||
        settings.framesPerSecond < 1 || settings.framesPerSecond > 240 || settings.audioRate < 0 ||
        settings.audioRate > 192000 || (settings.audioRate > 0 && settings.audioChannels != 1 && settings.audioChannels != 2))
        return false;
    // Every early return below destroys this local object and leaves m_Impl null.
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    if (avformat_alloc_output_context2(&impl->format, nullptr, "avi", hostPath.c_str()) < 0) return false;
    impl->packet = av_packet_alloc();
    if (impl->packet == nullptr || !impl->OpenVideo()) return false;
    if (settings.audioRate > 0 && !impl->OpenAudio()) return false;
    // The file is created only after the encoders have accepted the settings.
    if (avio_open(&impl->format->pb, hostPath.c_str(), AVIO_FLAG_WRITE) < 0) {
        LogDiagnostic("CMovieWriter::Open() %s cannot be written", hostPath.c_str());
        return false;
    }
    if (avformat_write_header(impl->format, nullptr) < 0) return false;
    impl->headerWritten = true;
    m_Impl = std::move(impl);
    return true;
}

bool CMovieWriter::WriteFrame(const DWORD* pixels, int pitchInPixels)
{
    // The pitch must cover the width, which also rules out negative, bottom-up pitches.
    if (!m_Impl || m_Impl->failed || pixels == nullptr || pitchInPixels < m_Impl->settings.width) return false;
    Impl& w = *m_Impl;
    // The encoder may still hold a reference to the last picture; this gives the frame a buffer of
    // its own before it is overwritten.
    if (av_frame_make_writable(w.picture) < 0) return w.failed = true, false;
    const auto* source = reinterpret_cast<const std::uint8_t*>(pixels);
    const std::uint8_t* planes[4] = {source, nullptr, nullptr, nullptr};
    const int strides[4] = {pitchInPixels * 4, 0, 0, 0};
    sws_scale(w.sws, planes, strides, 0, w.settings.height, w.picture->data, w.picture->linesize);
    w.picture->pts = w.frames++;
    if (!w.Encode(w.video, w.videoStream, w.picture)) return w.failed = true, false;
    return true;
}

bool CMovieWriter::WriteSound(const std::int16_t* samples, int frames)
{
    if (!m_Impl || m_Impl->failed || m_Impl->audio == nullptr || samples == nullptr || frames < 0) return false;
    Impl& w = *m_Impl;
    w.pendingSound.insert(w.pendingSound.end(), samples, samples + static_cast<std::size_t>(frames) * w.settings.audioChannels);
    if (!w.WritePendingSound(false)) return w.failed = true, false;
    return true;
}

bool CMovieWriter::Close()
{
    if (!m_Impl) return false;
    Impl& w = *m_Impl;
    bool ok = !w.failed;
    // The new result stands before "&& ok" so that the sound is flushed even after an earlier
    // failure. The null frame ends the encoder's input, so the pending samples must go in first.
    if (w.audio != nullptr) ok = w.WritePendingSound(true) && w.Encode(w.audio, w.audioStream, nullptr) && ok;
    ok = w.Encode(w.video, w.videoStream, nullptr) && ok;
    // Needs the file still open, hence before the reset, which closes it.
    ok = av_write_trailer(w.format) >= 0 && ok;
    m_Impl.reset();
    return ok;
}

}  // namespace platform
