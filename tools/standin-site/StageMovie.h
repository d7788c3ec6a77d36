#pragma once

#include "tools/standin-site/SwfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// What the small test movies share: a stage of one size and pace, whose background is a colour of
// the movie's own, so that a screenshot tells which movie is showing.
class StageMovie
{
public:
    static constexpr int Width = 400;
    static constexpr int Height = 300;
    static constexpr int FramesPerSecond = 12;
    // The depths of the stage's own picture and of what a movie shows over it.
    static constexpr std::uint16_t StageDepth = 1;
    static constexpr std::uint16_t OverStageDepth = 2;

    // A movie on the stage with the colour for its background (SWF 10).
    static SwfWriter start(SwfColour background);
    // The whole stage as one rectangle of the colour.
    static std::vector<SwfRectangle> wholeStage(SwfColour colour);
    // Ends the current frame and adds one that stops there, so that the frames before run once;
    // gives the whole movie.
    static std::string stopOnNextFrame(SwfWriter &swf);
};

} // namespace standin
