/*
 * Writes a movie by letting the caller paint each picture on one shared canvas and passing its
 * pixels to the platform's writer, followed by the sound for that picture's time. Pictures and
 * sound thus alternate in the file. The first failed write ends the loop, and sound beyond the
 * last picture is dropped.
 */
#include "tools/content/movie.h"

#include <algorithm>

#include "platform/dshow/movie_writer.h"

namespace content {

bool WriteMovie(const std::string& hostPath, const CMovieSpec& spec,
                const std::function<void(int frame, CCanvas& canvas)>& draw, const CPcm* sound)
{
    platform::MovieWriterSettings settings;
    settings.width = spec.width;
    settings.height = spec.height;
    settings.framesPerSecond = spec.framesPerSecond;
    settings.quantizer = 3;
    if (sound != nullptr) {
        settings.audioRate = sound->Rate();
        settings.audioChannels = sound->Channels();
    }
    platform::CMovieWriter writer;
    if (!writer.Open(hostPath, settings)) return false;
    const std::vector<std::int16_t> samples = sound != nullptr ? sound->ToInt16() : std::vector<std::int16_t>{};
    // The 1 for a silent movie only keeps the division below valid.
    const size_t channels = sound != nullptr ? static_cast<size_t>(sound->Channels()) : 1;
    const size_t totalFrames = samples.size() / channels;
    size_t soundDone = 0;
    CCanvas canvas(spec.width, spec.height);
    bool ok = true;
    for (int frame = 0; frame < spec.frames && ok; ++frame) {
        draw(frame, canvas);
        ok = writer.WriteFrame(canvas.Pixels().data(), spec.width);
        if (sound != nullptr && ok) {
            // The sound up to the end of this picture's time.
            const size_t until = std::min(totalFrames, static_cast<size_t>(frame + 1) * static_cast<size_t>(sound->Rate()) /
                                                           static_cast<size_t>(spec.framesPerSecond));
            // Ends are computed from the start, so rounding never adds up: 22050 Hz at 24 pictures
            // gives ends 918, 1837, 2756 and 3675.
            if (until > soundDone) {
                ok = writer.WriteSound(samples.data() + soundDone * channels, static_cast<int>(until - soundDone));
                soundDone = until;
            }
        }
    }
    // Close comes first so that it runs even after a failed write.
    return writer.Close() && ok;
}

}  // namespace content
