/*
 * Builds sounds by adding into one interleaved float buffer, then turns that buffer into an Ogg
 * Vorbis or wave file. A tone is a waveform scaled by an envelope and added to what is already
 * there; chords go through the same tone code. Sums may pass 1 on the way, so Normalize belongs
 * after the last tone, mix or echo and before encoding. Noise starts from a fixed seed, so
 * repeated runs draw the same values.
 */
#include "tools/content/synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace content {

namespace {

// The release overrides whichever stage it cuts into. With the default envelope and a length of
// 0.1, it starts at 0.05, still in the decay, from 1 - 0.4 * 0.045 / 0.05 = 0.64; at 0.075 half of
// it has passed and the level is 0.32.
double EnvelopeAt(const CEnvelope& e, double t, double length)
{
    if (t < 0 || t >= length) return 0;
    const double releaseAt = std::max(length - e.release, 0.0);
    double level;
    if (t < e.attack) {
        level = t / e.attack;
    } else if (t < e.attack + e.decay) {
        level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
    } else {
        level = e.sustain;
    }
    if (t >= releaseAt && e.release > 0) {
        // The release starts from wherever the envelope stands at its start.
        const double from = releaseAt < e.attack ? releaseAt / e.attack
                            : releaseAt < e.attack + e.decay
                                ? 1 - (1 - e.sustain) * (releaseAt - e.attack) / e.decay
                                : e.sustain;
        level = from * (1 - (t - releaseAt) / e.release);
    }
    return std::clamp(level, 0.0, 1.0);
}

// A seeded noise source, the same in every build.
struct CNoise {
    // Must not be 0: shifts and xors of 0 stay 0, and Next would return -1 for ever.
    std::uint32_t state = 0x2545F491u;
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// The phase counts cycles and its whole part is dropped. The triangle starts at its low point: p
// of 0, 0.25 and 0.5 gives -1, 0 and 1. Noise ignores the phase.
double WaveAt(Wave wave, double phase, CNoise& noise)
{
    const double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return std::sin(2 * std::numbers::pi * p);
    case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Square: return p < 0.5 ? 0.7 : -0.7;
    case Wave::Saw: return 2 * p - 1;
    case Wave::Noise: return noise.Next();
    }
    return 0;
}

// ok latches: after one short write nothing more reaches the file, while the encoder runs on to
// its normal end and clean-up.
void WritePage(std::FILE* f, const ogg_page& page, bool& ok)
{
    ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) == static_cast<size_t>(page.header_len);
    ok = ok && std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) == static_cast<size_t>(page.body_len);
}

}  // namespace

// m_Rate and m_Channels are declared before m_Samples, so they are already clamped when its size
// is worked out.
CPcm::CPcm(int rate, int channels, double seconds)
    : m_Rate(std::max(rate, 1)), m_Channels(std::clamp(channels, 1, 2)),
      m_Samples(static_cast<size_t>(std::max(seconds, 0.0) * m_Rate) * static_cast<size_t>(m_Channels), 0.0f)
{
}

float CPcm::Sample(size_t frame, int channel) const
{
    const size_t i = frame * static_cast<size_t>(m_Channels) + static_cast<size_t>(channel);
    return i < m_Samples.size() ? m_Samples[i] : 0.0f;
}

void CPcm::AddTone(const CTone& tone)
{
    CNoise noise;
    const long first = std::lround(tone.start * m_Rate);
    const long count = std::lround(tone.length * m_Rate);
    const double end = tone.frequencyEnd > 0 ? tone.frequencyEnd : tone.frequency;
    // Equal-power pan: the squares of the two gains add up to 2. A pan of 0 gives 1 and 1; a pan
    // of 1 gives 0 and about 1.414, so a hard-panned tone can pass its amplitude.
    const double left = m_Channels == 2 ? std::sqrt((1 - tone.pan) / 2) * std::numbers::sqrt2 : 1.0;
    const double right = m_Channels == 2 ? std::sqrt((1 + tone.pan) / 2) * std::numbers::sqrt2 : 1.0;
    double phase = 0;
    for (long n = 0; n < count; ++n) {
        const long frame = first + n;
        if (frame < 0) continue;
        if (static_cast<size_t>(frame) >= Frames()) break;
        const double t = static_cast<double>(n) / m_Rate;
        // A glide in equal ratios sounds even over its whole length.
        double frequency = tone.frequency * std::pow(end / tone.frequency, t / tone.length);
        if (tone.vibrato > 0) frequency *= std::pow(2.0, tone.vibrato / 12 * std::sin(2 * std::numbers::pi * 5.5 * t));
        const double v = WaveAt(tone.wave, phase, noise) * EnvelopeAt(tone.envelope, t, tone.length) * tone.amplitude;
        // Adding up the phase keeps the wave unbroken while the frequency moves; frequency times t
        // would bend the pitch under a glide or vibrato.
        phase += frequency / m_Rate;
        float* s = &m_Samples[static_cast<size_t>(frame) * static_cast<size_t>(m_Channels)];
        s[0] += static_cast<float>(v * left);
        if (m_Channels == 2) s[1] += static_cast<float>(v * right);
    }
}

void CPcm::AddChord(CTone tone, const std::vector<double>& frequencies)
{
    if (frequencies.empty()) return;
    // Dividing by the root of the count keeps a chord's power about level: four notes at 0.5
    // become 0.25 each. tone is a copy, so the caller's amplitude stays.
    tone.amplitude /= std::sqrt(static_cast<double>(frequencies.size()));
    for (double f : frequencies) {
        tone.frequency = f;
        AddTone(tone);
    }
}

void CPcm::Mix(const CPcm& other, double start, double gain)
{
    const long first = std::lround(start * m_Rate);
    for (size_t n = 0; n < other.Frames(); ++n) {
        const long frame = first + static_cast<long>(n * static_cast<size_t>(m_Rate) / static_cast<size_t>(other.m_Rate));
        if (frame < 0 || static_cast<size_t>(frame) >= Frames()) continue;
        for (int c = 0; c < m_Channels; ++c)
            m_Samples[static_cast<size_t>(frame) * m_Channels + c] +=
                static_cast<float>(other.Sample(n, std::min(c, other.m_Channels - 1)) * gain);
    }
}

void CPcm::Echo(double delay, double feedback, int repeats)
{
    // Whole frames times channels, so an echo stays on its own side. A delay under one frame gives
    // 0 and adds nothing.
    const size_t step = static_cast<size_t>(delay * m_Rate) * static_cast<size_t>(m_Channels);
    if (step == 0) return;
    // Each pass walks from the end down, so m_Samples[i - step] is still unchanged by that pass;
    // upwards, it would feed on its own echoes.
    for (int r = 0; r < repeats; ++r)
        for (size_t i = m_Samples.size(); i-- > step;) m_Samples[i] += static_cast<float>(m_Samples[i - step] * feedback);
}

void CPcm::Normalize(double peak)
{
    const double loudest = Peak();
    if (loudest <= 0) return;
    const float k = static_cast<float>(peak / loudest);
    for (float& s : m_Samples) s *= k;
}

double CPcm::Peak() const
{
    double loudest = 0;
    for (float s : m_Samples) loudest = std::max(loudest, static_cast<double>(std::abs(s)));
    return loudest;
}

// Measures both channels together; to is excluded and cut at the sound's end, and an empty span
// gives 0.
double CPcm::Rms(double from, double to) const
{
    const size_t a = static_cast<size_t>(std::max(from, 0.0) * m_Rate) * m_Channels;
    const size_t b = std::min(static_cast<size_t>(std::max(to, 0.0) * m_Rate) * m_Channels, m_Samples.size());
    if (b <= a) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(m_Samples[i]) * m_Samples[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

std::vector<std::int16_t> CPcm::ToInt16() const
{
    std::vector<std::int16_t> out(m_Samples.size());
    // The clamp keeps loud sums from wrapping round. 1 becomes 32767, -1 becomes -32767 and 0.5
    // becomes 16384.
    for (size_t i = 0; i < m_Samples.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(m_Samples[i], -1.0f, 1.0f) * 32767));
    return out;
}

double NoteFrequency(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

bool EncodeOgg(const CPcm& pcm, const std::string& hostPath, float quality)
{
    std::FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = true;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, pcm.Channels(), pcm.Rate(), quality) != 0) {
        vorbis_info_clear(&info);
        std::fclose(f);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "zt-make-content");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5A7);  // a fixed serial number: the same bytes in every build
    ogg_packet header, commentPacket, code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &code);
    // Flushing forces out a part-filled page, so the headers end their page and the sound starts
    // on a fresh one, as Ogg Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) WritePage(f, page, ok);

    const size_t frames = pcm.Frames();
    size_t done = 0;
    bool ended = false;
    bool wroteEnd = false;
    while (!ended) {
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            // A count of 0 tells libvorbis that the input is over, so that it marks the last
            // packet as the stream's end. A sound without frames comes straight here.
            if (!wroteEnd) vorbis_analysis_wrote(&dsp, 0);
            wroteEnd = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < pcm.Channels(); ++c) buffer[c][i] = pcm.Sample(done + i, c);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    WritePage(f, page, ok);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Guarantees that the loop ends even if no page carried the end mark.
        if (wroteEnd && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0) WritePage(f, page, ok);
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // fclose comes first so that the file is closed after a failed write too; it also reports data
    // that could not be flushed.
    return std::fclose(f) == 0 && ok;
}

bool EncodeWave(const CPcm& pcm, const std::string& hostPath)
{
    const std::vector<std::int16_t> samples = pcm.ToInt16();
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const std::uint32_t channels = static_cast<std::uint32_t>(pcm.Channels());
    const std::uint32_t rate = static_cast<std::uint32_t>(pcm.Rate());
    std::string bytes;
    auto put = [&bytes](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    bytes += "RIFF";
    // The bytes after this field: 4 for WAVE, 24 for the format chunk and 8 for the data chunk's
    // head. 100 stereo frames give 400 data bytes and 436 here.
    put(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    bytes += "data";
    put(dataBytes, 4);
    for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
    std::FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace content
