// The movie engine on arbitrary files: the input is written as a file and opened by its content;
// pictures are decoded and converted, sound decoded and resampled, with seeks between. Nothing may
// read or write outside its buffers, or hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/dshow/movie_decoder.h"

namespace {

using platform::dshow_detail::CFrameConverter;
using platform::dshow_detail::CMovieDecoder;
using platform::dshow_detail::PixelLayout;

const std::string& Path()
{
    static const std::string* folder = nullptr;
    static const std::string* path = [] {
        char pattern[] = "/tmp/zt-movie-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder = new std::string(pattern);
        std::atexit([] { std::filesystem::remove_all(*folder); });
        return new std::string(*folder + "/input");
    }();
    return *path;
}

void Play(CMovieDecoder& decoder, CFrameConverter& converter, int pictures, int sounds)
{
    const auto& info = decoder.Info();
    const bool small = info.width * info.height <= 1024 * 1024;
    std::vector<BYTE> pixels(small ? static_cast<std::size_t>(info.width) * info.height * 4 : 0);
    for (int i = 0; i < pictures; ++i) {
        const auto frame = decoder.NextVideoFrame();
        if (!frame) break;
        if (small && frame->Width() > 0 && frame->Height() > 0) {
            // The picture's own size may differ from the first one's: the converter scales.
            const auto layout = static_cast<PixelLayout>(i % 4);
            converter.Convert(*frame, layout, pixels.data() + (info.height - 1) * info.width * 4, -info.width * 4,
                              info.width, info.height);
        }
    }
    std::vector<std::int16_t> samples;
    for (int i = 0; i < sounds && samples.size() < 1000000; ++i) {
        platform::dshow_detail::StreamTime start = 0;
        if (!decoder.NextAudio(samples, &start)) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(Path().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    auto decoder = CMovieDecoder::Open(Path());
    if (!decoder) return 0;
    CFrameConverter converter;
    if (decoder->Info().hasAudio) decoder->SetAudioEnabled(true);
    Play(*decoder, converter, 40, 40);
    decoder->SetAudioOutput(22050, 1);
    if (decoder->Seek(decoder->Info().duration / 2)) Play(*decoder, converter, 5, 5);
    if (decoder->Seek(0)) Play(*decoder, converter, 3, 3);
    return 0;
}
