/*
 * Makes Ogg Vorbis files for the sound tests and breaks them in controlled ways. WriteOgg encodes
 * a sample function into a file under TempPath, and ReadFile brings such a file back as bytes.
 * OggPages finds the page boundaries in those bytes, and DamagedSetups uses them to flip single
 * bits, with FixOggChecksum making each changed page pass its checksum again. Failed expectations
 * here do not stop the test, so the functions also return early by themselves.
 */
#include "tests/media/sound_fixtures.h"

#include <vorbis/vorbisenc.h>

// vorbisfile loses the list of serial numbers it was building when it refuses a damaged chain
// (8 bytes for two links); the leak checker is not to count that against the tests.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

namespace sound_test {

namespace {
void WritePage(std::FILE* f, const ogg_page& page)
{
    std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), f);
    std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), f);
}
}  // namespace

std::string WriteOgg(const std::string& name, DWORD rate, int channels, std::size_t frames, const SampleFunction& sample,
                     int serial)
{
    const std::string path = TempPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return name;
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, static_cast<long>(rate), 0.5f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, commentPacket, code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &code);
    // The three header packets must come before any audio. The flush below forces them out, so the
    // first audio packet starts on a fresh page.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &code);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) WritePage(f, page);

    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        // For 2500 frames, n runs 1024, 1024, 452 and then 0; the zero-length write tells the
        // encoder that the input has ended.
        const std::size_t n = std::min<std::size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder takes one float array per channel, and sample() works on the 16-bit
            // scale: 16384 becomes 0.5.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = static_cast<float>(sample(done + i, c)) / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        // One write can yield no block or several, so everything ready is drained before more
        // samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    WritePage(f, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // After the end of input, whatever the stream still holds is flushed; setting eos ends the
        // loop even if no page with the end mark was seen.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page) != 0) WritePage(f, page);
            eos = true;
        }
    }
    // info goes last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    std::fclose(f);
    return name;
}

std::vector<std::uint8_t> ReadFile(const std::string& name)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(TempPath(name).c_str(), "rb");
    EXPECT_NE(f, nullptr) << name;
    if (!f) return bytes;
    std::uint8_t chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

std::vector<OggPageSpan> OggPages(const std::vector<std::uint8_t>& bytes)
{
    std::vector<OggPageSpan> pages;
    // A page has 27 fixed bytes, the last being the segment count, then one length byte per
    // segment, then the body. Two segments of 255 and 10 give a header of 29 and a page of 294
    // bytes. A page cut short at the end is left out.
    for (std::size_t at = 0; at + 27 <= bytes.size();) {
        EXPECT_EQ(std::memcmp(&bytes[at], "OggS", 4), 0) << at;
        const std::size_t segments = bytes[at + 26];
        std::size_t length = 27 + segments;
        if (at + length > bytes.size()) break;
        for (std::size_t k = 0; k < segments; ++k) length += bytes[at + 27 + k];
        if (at + length > bytes.size()) break;
        pages.push_back(OggPageSpan{at, length, 27 + segments});
        at += length;
    }
    return pages;
}

// The page points into bytes, so the new checksum is written in place; call this after the change,
// as it covers header and body.
void FixOggChecksum(std::vector<std::uint8_t>& bytes, const OggPageSpan& span)
{
    ogg_page page;
    page.header = &bytes[span.offset];
    page.header_len = static_cast<long>(span.headerLength);
    page.body = &bytes[span.offset + span.headerLength];
    page.body_len = static_cast<long>(span.length - span.headerLength);
    ogg_page_checksum_set(&page);
}

std::vector<std::vector<std::uint8_t>> DamagedSetups(const std::vector<std::uint8_t>& bytes)
{
    const auto pages = OggPages(bytes);
    EXPECT_GE(pages.size(), 3u);
    std::vector<std::vector<std::uint8_t>> out;
    if (pages.size() < 3) return out;
    const OggPageSpan& setup = pages[1];  // the comment and setup headers follow the first page
    const std::size_t body = setup.length - setup.headerLength;
    // Seven copies, each with one bit flipped: a body of 4000 bytes is hit at offsets 500, 1000
    // and so on to 3500. No length changes, so the span fits every copy.
    for (int eighth = 1; eighth < 8; ++eighth) {
        auto damaged = bytes;
        damaged[setup.offset + setup.headerLength + body * eighth / 8] ^= 0x01;
        FixOggChecksum(damaged, setup);
        out.push_back(std::move(damaged));
    }
    return out;
}

}  // namespace sound_test
