// The row conversions of BitBlt: every fast form gives the reference's bytes, touches nothing
// outside its rows, and is the one CopyPixels takes under the flags in force.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/blit/cpu_path.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_rows.h"
#include "platform/kernel/cpu.h"
#include "runtime/cpu_info.h"

namespace {

using namespace platform::gdi;

// The layer cannot include the flag word's owners; the bits must still agree.
static_assert(kCpuFlagSse2 == CPU_SSE2);
static_assert(kCpuFlagAvx2 == blit::kBlitCpuAvx2);

constexpr PixelFormat kFormats[] = {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb888, PixelFormat::Xrgb8888};

std::string Name(PixelFormat f)
{
    switch (f) {
    case PixelFormat::Rgb555: return "555";
    case PixelFormat::Rgb565: return "565";
    case PixelFormat::Rgb888: return "888";
    default: return "8888";
    }
}

int Bytes(PixelFormat f) { return StoredBits(f) / 8; }

bool ProcessorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

struct Form {
    const char* name;
    ConvertRow row;
};

// The fast forms of a conversion that this processor can run.
std::vector<Form> RunnableForms(const ConvertRowSet& set)
{
    std::vector<Form> forms;
    if (set.sse2 != nullptr) forms.push_back({"sse2", set.sse2});
    if (set.avx2 != nullptr && ProcessorHasAvx2()) forms.push_back({"avx2", set.avx2});
    return forms;
}

class PixelRowsTest : public ::testing::Test {
protected:
    void TearDown() override { platform::ClearTestCpuFlags(); }
};

TEST_F(PixelRowsTest, EveryConversionHasItsForms)
{
    for (PixelFormat from : kFormats) {
        for (PixelFormat to : kFormats) {
            const ConvertRowSet set = GetConvertRows(from, to);
            if (from == to) {
                EXPECT_EQ(set.reference, nullptr);
                continue;
            }
            EXPECT_NE(set.reference, nullptr) << Name(from) << "->" << Name(to);
#if defined(__x86_64__)
            EXPECT_NE(set.sse2, nullptr) << Name(from) << "->" << Name(to);
            EXPECT_NE(set.avx2, nullptr) << Name(from) << "->" << Name(to);
#endif
        }
    }
    EXPECT_EQ(GetConvertRows(PixelFormat::None, PixelFormat::Rgb565).reference, nullptr);
    EXPECT_EQ(ChooseConvertRow(PixelFormat::Rgb565, PixelFormat::None), nullptr);
}

// Random rows at every byte misalignment of source and destination, widths 1 to 33 and a few
// that take several steps; the source holds exactly the row (so a read past it shows under the
// address sanitizer) and the destination is framed by guard bytes that must stay as they were.
TEST_F(PixelRowsTest, FastFormsGiveTheReferenceBytes)
{
    std::mt19937 rng(20240531);
    std::vector<int> widths;
    for (int w = 1; w <= 33; ++w) widths.push_back(w);
    for (int w : {47, 48, 49, 64, 100, 801}) widths.push_back(w);
    constexpr int kGuard = 40;
    for (PixelFormat from : kFormats) {
        for (PixelFormat to : kFormats) {
            if (from == to) continue;
            const ConvertRowSet set = GetConvertRows(from, to);
            for (const Form& form : RunnableForms(set)) {
                for (int width : widths) {
                    for (int srcOffset = 0; srcOffset < 4; ++srcOffset) {
                        for (int dstOffset = 0; dstOffset < 4; ++dstOffset) {
                            std::vector<BYTE> src(static_cast<size_t>(srcOffset + width * Bytes(from)));
                            for (BYTE& b : src) b = static_cast<BYTE>(rng());
                            std::vector<BYTE> expected(static_cast<size_t>(2 * kGuard + dstOffset + width * Bytes(to)));
                            for (BYTE& b : expected) b = static_cast<BYTE>(rng());
                            std::vector<BYTE> got = expected;
                            set.reference(src.data() + srcOffset, expected.data() + kGuard + dstOffset, width);
                            form.row(src.data() + srcOffset, got.data() + kGuard + dstOffset, width);
                            ASSERT_EQ(got, expected) << Name(from) << "->" << Name(to) << " " << form.name << " width "
                                                     << width << " offsets " << srcOffset << "," << dstOffset;
                        }
                    }
                }
            }
        }
    }
}

// Every 16-bit word through every conversion from a 16-bit format, and every value of each
// colour byte through those from 24 and 32 bits.
TEST_F(PixelRowsTest, FastFormsAgreeOnEveryWordAndEveryByte)
{
    std::vector<BYTE> words(65536 * 2);
    for (int i = 0; i < 65536; ++i) words[2 * i] = static_cast<BYTE>(i), words[2 * i + 1] = static_cast<BYTE>(i >> 8);
    // Each byte value in each of the four byte places of a 32-bit pixel (3 of a 24-bit one).
    std::vector<BYTE> bytes(256 * 4 * 4);
    for (int v = 0; v < 256; ++v)
        for (int place = 0; place < 4; ++place) bytes[(v * 4 + place) * 4 + place] = static_cast<BYTE>(v);
    for (PixelFormat from : kFormats) {
        const std::vector<BYTE>& src = Bytes(from) == 2 ? words : bytes;
        const int width = static_cast<int>(src.size()) / Bytes(from);
        for (PixelFormat to : kFormats) {
            if (from == to) continue;
            const ConvertRowSet set = GetConvertRows(from, to);
            std::vector<BYTE> expected(static_cast<size_t>(width) * Bytes(to));
            set.reference(src.data(), expected.data(), width);
            for (const Form& form : RunnableForms(set)) {
                std::vector<BYTE> got(expected.size(), 0xA5);
                form.row(src.data(), got.data(), width);
                EXPECT_EQ(got, expected) << Name(from) << "->" << Name(to) << " " << form.name;
            }
        }
    }
}

// The reference is the colour rule read back through ReadPixel: widening leaves the low bits 0,
// the fourth byte of 32 bits is written 0 and read as nothing.
TEST_F(PixelRowsTest, TheReferenceFollowsTheColourRules)
{
    struct Case {
        PixelFormat from, to;
        std::vector<BYTE> in, out;
    };
    const Case cases[] = {
        {PixelFormat::Rgb565, PixelFormat::Xrgb8888, {0xFF, 0xFF, 0x1F, 0xF8}, {0xF8, 0xFC, 0xF8, 0x00, 0xF8, 0x00, 0xF8, 0x00}},
        {PixelFormat::Rgb555, PixelFormat::Xrgb8888, {0xFF, 0xFF, 0xE0, 0x03}, {0xF8, 0xF8, 0xF8, 0x00, 0x00, 0xF8, 0x00, 0x00}},
        {PixelFormat::Rgb555, PixelFormat::Rgb565, {0xFF, 0xFF, 0x00, 0x80}, {0xDF, 0xFF, 0x00, 0x00}},
        {PixelFormat::Rgb565, PixelFormat::Rgb555, {0xFF, 0xFF, 0x20, 0x00}, {0xFF, 0x7F, 0x00, 0x00}},
        {PixelFormat::Xrgb8888, PixelFormat::Rgb888, {0x01, 0x02, 0x03, 0xFF}, {0x01, 0x02, 0x03}},
        {PixelFormat::Rgb888, PixelFormat::Xrgb8888, {0x01, 0x02, 0x03}, {0x01, 0x02, 0x03, 0x00}},
        {PixelFormat::Xrgb8888, PixelFormat::Rgb565, {0x07, 0x03, 0xFF, 0xFF}, {0x00, 0xF8}},
        {PixelFormat::Rgb888, PixelFormat::Rgb555, {0x08, 0x08, 0x08}, {0x21, 0x04}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> out(c.out.size(), 0xEE);
        const int width = static_cast<int>(c.in.size()) / Bytes(c.from);
        GetConvertRows(c.from, c.to).reference(c.in.data(), out.data(), width);
        EXPECT_EQ(out, c.out) << Name(c.from) << "->" << Name(c.to);
    }
}

TEST_F(PixelRowsTest, TheFlagsInForceChooseTheForm)
{
    const ConvertRowSet set = GetConvertRows(PixelFormat::Rgb565, PixelFormat::Xrgb8888);
    platform::SetTestCpuFlags(0);
    EXPECT_EQ(GetConversionLevel(), SimdLevel::None);
    EXPECT_EQ(ChooseConvertRow(PixelFormat::Rgb565, PixelFormat::Xrgb8888), set.reference);
#if defined(__x86_64__)
    platform::SetTestCpuFlags(kCpuFlagSse2);
    EXPECT_EQ(GetConversionLevel(), SimdLevel::Sse2);
    EXPECT_EQ(ChooseConvertRow(PixelFormat::Rgb565, PixelFormat::Xrgb8888), set.sse2);
    platform::SetTestCpuFlags(kCpuFlagSse2 | kCpuFlagAvx2);
    const SimdLevel best = ProcessorHasAvx2() ? SimdLevel::Avx2 : SimdLevel::Sse2;
    EXPECT_EQ(GetConversionLevel(), best);
    platform::SetTestCpuFlags(kCpuFlagAvx2);  // AVX2 without SSE2 is no vector path at all
    EXPECT_EQ(GetConversionLevel(), SimdLevel::None);
    platform::ClearTestCpuFlags();
    EXPECT_EQ(GetConversionLevel(), best);
    EXPECT_EQ(ChooseConvertRow(PixelFormat::Rgb565, PixelFormat::Xrgb8888), ProcessorHasAvx2() ? set.avx2 : set.sse2);
#endif
}

// CopyPixels at every level gives what the reference gives, clipped, onto a bottom-up view at odd
// positions, and leaves the rest of the destination alone.
TEST_F(PixelRowsTest, CopiesAreEqualOnEveryPath)
{
    constexpr int kW = 45, kH = 7;
    std::mt19937 rng(77);
    for (PixelFormat from : kFormats) {
        for (PixelFormat to : kFormats) {
            if (from == to) continue;
            const int srcPitch = (kW * Bytes(from) + 3) & ~3, dstPitch = (kW * Bytes(to) + 3) & ~3;
            std::vector<BYTE> src(static_cast<size_t>(srcPitch) * kH), start(static_cast<size_t>(dstPitch) * kH);
            for (BYTE& b : src) b = static_cast<BYTE>(rng());
            for (BYTE& b : start) b = static_cast<BYTE>(rng());
            const PixelView sv{src.data(), srcPitch, kW, kH, from};
            std::vector<BYTE> results[3];
            const DWORD flags[3] = {0, kCpuFlagSse2, kCpuFlagSse2 | kCpuFlagAvx2};
            for (int level = 0; level < 3; ++level) {
                platform::SetTestCpuFlags(flags[level]);
                results[level] = start;
                const PixelView dv{results[level].data() + static_cast<size_t>(kH - 1) * dstPitch, -dstPitch, kW, kH, to};
                CopyPixels(dv, 3, -1, sv, 1, 0, 60, 5);  // clipped to 42 x 4 at (3, 0) from (1, 1)
            }
            EXPECT_EQ(results[1], results[0]) << Name(from) << "->" << Name(to);
            EXPECT_EQ(results[2], results[0]) << Name(from) << "->" << Name(to);
            platform::SetTestCpuFlags(0);
            const PixelView dv{results[0].data() + static_cast<size_t>(kH - 1) * dstPitch, -dstPitch, kW, kH, to};
            const PixelView before{start.data() + static_cast<size_t>(kH - 1) * dstPitch, -dstPitch, kW, kH, to};
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const bool inside = x >= 3 && y < 4;
                    const DWORD want = inside ? ReadPixel(sv, x - 2, y + 1) : ReadPixel(before, x, y);
                    const DWORD mask = (from == PixelFormat::Rgb555 || to == PixelFormat::Rgb555)   ? 0xF8F8F8
                                       : (from == PixelFormat::Rgb565 || to == PixelFormat::Rgb565) ? 0xF8FCF8
                                                                                                   : 0xFFFFFF;
                    ASSERT_EQ(ReadPixel(dv, x, y), inside ? want & mask : want) << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
