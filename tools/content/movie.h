// Movies for the demo: pictures drawn frame by frame on a canvas and a synthesised sound track,
// written as an AVI through the platform's movie writer.
#pragma once

#include <functional>
#include <string>

#include "tools/content/canvas.h"
#include "tools/content/synth.h"

namespace content {

struct CMovieSpec {
    int width = 640;
    int height = 480;
    int framesPerSecond = 30;
    int frames = 90;
};

// draw(frame, canvas) paints each frame on a canvas of the movie's size (kept between frames);
// sound, when given, is written along in pieces of one frame's length. False on any failure.
bool WriteMovie(const std::string& hostPath, const CMovieSpec& spec,
                const std::function<void(int frame, CCanvas& canvas)>& draw, const CPcm* sound);

}  // namespace content
