#pragma once

#include "tools/standin-site/RaceDraw.h"
#include "tools/standin-site/SwfWriter.h"

#include <string>

namespace standin {

// The stand-in for the live player as a real Flash movie: the draw's race of ten coloured cars on a
// green track, each car reaching the finish line in the draw's finishing order, then the race again.
// A red light in the corner blinks all the while.
class SwfRaceMovie
{
public:
    static constexpr int StageWidth = 960;
    static constexpr int StageHeight = 600;
    static constexpr int FramesPerSecond = 20;
    // Where things stand on the stage, in pixels: ten lanes one under the other, and the finish line.
    static constexpr int LaneHeight = 54;
    static constexpr int FinishX = 880;
    static constexpr int FinishLineWidth = 8;
    static int laneTop(int lane);

    // The colour of the track; the cars have the site's car colours.
    static const SwfColour TrackColour;

    static std::string movie(const RaceDraw &draw);
};

} // namespace standin
