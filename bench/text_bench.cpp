// Text rendering: one string into a text surface in the plain, 4 x 4 supersampled and outlined
// styles, warm, with warm glyphs only, and cold; and a whole three-line message text built in the
// message window's style, of new characters, of known characters and the same text again. Goal: the
// full message of new characters in 1 ms or less.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/surface/tables/blend_tables.h"
#include "ui/message_text.h"
#include "ui/text_surface.h"

namespace {

// The GB2312 Chinese characters in the game's code page, rows 0xB0 to 0xF7.
const std::vector<std::string>& Hanzi()
{
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        for (int lead = 0xB0; lead <= 0xF7; ++lead)
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                if (lead == 0xD7 && trail >= 0xFA) continue;  // the row's unused end
                v.push_back(std::string{static_cast<char>(lead), static_cast<char>(trail)});
            }
        return v;
    }();
    return all;
}

std::string Text(size_t first, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) s += Hanzi()[(first + static_cast<size_t>(i)) % Hanzi().size()];
    return s;
}

void Prepare()
{
    static const bool built = [] {
        BuildBlendTables();
        return true;
    }();
    (void)built;
}

enum class Temperature { Cold, WarmGlyphs, Warm };

void Render(benchmark::State& state, Temperature temperature)
{
    const bool cold = temperature == Temperature::Cold;
    Prepare();
    const int style = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    CTextSurface surface;
    surface.GetFont()->SetSize(22, 0);
    surface.GetFont()->SetColor(0xFFFFFF);
    surface.SetAutoRestore(false);
    size_t next = 0;
    const std::string warm = Text(0, count);
    surface.Render(warm, style, 32, false);
    for (auto _ : state) {
        // Cold walks the whole character set, more than a font keeps, so every glyph is new.
        const std::string text = cold ? Text(next, count) : warm;
        next += static_cast<size_t>(count);
        // A new colour each time: the glyphs are known but the picture is rendered anew.
        if (temperature == Temperature::WarmGlyphs) surface.GetFont()->SetColor(static_cast<COLORREF>(next));
        benchmark::DoNotOptimize(surface.Render(text, style, 32, false));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Warm: the same string again, whose picture is kept. Warm glyphs: a picture not rendered yet of
// glyphs drawn before. Cold: characters not drawn yet at that size.
void BM_TextSurfaceRenderWarm(benchmark::State& state) { Render(state, Temperature::Warm); }
void BM_TextSurfaceRenderWarmGlyphs(benchmark::State& state) { Render(state, Temperature::WarmGlyphs); }
void BM_TextSurfaceRenderCold(benchmark::State& state) { Render(state, Temperature::Cold); }

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int style : {0, 2, 8})
        for (int count : {1, 30}) b->Args({style, count});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TextSurfaceRenderWarm)->Apply(Arguments);
BENCHMARK(BM_TextSurfaceRenderWarmGlyphs)->Apply(Arguments);
BENCHMARK(BM_TextSurfaceRenderCold)->Apply(Arguments);

// The message window's text: 48 bytes a line, four lines, style 8, three full lines of 24
// characters. Four cases apart, so that no cache hit passes for the cost of text: characters never
// drawn before (each line of the story brings some), new lines of characters drawn before, the same
// characters in a new colour (pictures made anew from known glyphs) and the same text again.
enum class MessageCase { NewCharacters, KnownCharacters, KnownGlyphs, SameText };

std::string ThreeLines(size_t first, size_t span)
{
    std::string lines;
    for (int line = 0; line < 3; ++line) {
        if (line > 0) lines += "\n";
        for (int i = 0; i < 24; ++i) lines += Hanzi()[(first + static_cast<size_t>(line * 24 + i) * 7) % span];
    }
    return lines;
}

void MessageText(benchmark::State& state, MessageCase which)
{
    Prepare();
    CMessageText message;
    message.GetFont()->SetSize(22, 0);
    message.GetFont()->SetColor(0xFFFFFF);
    message.SetLineLength(48);
    message.SetMaxLines(4);
    message.SetLineSpacing(5);
    message.SetAppearType(1);
    message.SetAppearSpeed(5);
    // Known characters: 150 of them, all drawn once before the measurement.
    constexpr size_t kKnown = 150;
    for (size_t first = 0; first < kKnown; first += 72) message.SetText(ThreeLines(first, kKnown));
    const std::string same = ThreeLines(0, kKnown);
    message.SetText(same);
    size_t next = 0;
    for (auto _ : state) {
        ++next;
        if (which == MessageCase::NewCharacters) {
            // 72 characters on from the last text: the whole set is more than the caches keep.
            state.PauseTiming();
            const std::string text = Text(kKnown + next * 72, 72).insert(48, "\n").insert(97, "\n");
            state.ResumeTiming();
            message.SetText(text);
        } else if (which == MessageCase::KnownCharacters) {
            state.PauseTiming();
            const std::string text = ThreeLines(next, kKnown);
            state.ResumeTiming();
            message.SetText(text);
        } else if (which == MessageCase::KnownGlyphs) {
            // The same characters in a new colour: every picture is made anew from glyphs already
            // rasterised, what the text costs beside the rasteriser.
            message.GetFont()->SetColor(static_cast<COLORREF>(next * 0x010203u));
            message.SetText(same);
        } else {
            message.SetText(same);
        }
    }
    state.SetItemsProcessed(state.iterations() * 72);
}
void BM_MessageTextNewCharacters(benchmark::State& state) { MessageText(state, MessageCase::NewCharacters); }
void BM_MessageTextKnownCharacters(benchmark::State& state) { MessageText(state, MessageCase::KnownCharacters); }
void BM_MessageTextKnownGlyphs(benchmark::State& state) { MessageText(state, MessageCase::KnownGlyphs); }
void BM_MessageTextSameText(benchmark::State& state) { MessageText(state, MessageCase::SameText); }
BENCHMARK(BM_MessageTextNewCharacters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MessageTextKnownCharacters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MessageTextKnownGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MessageTextSameText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
