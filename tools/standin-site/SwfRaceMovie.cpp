/*
 * Builds a race as a frame-by-frame SWF. movie() defines each shape once, sets the cars at the
 * start, then for each frame moves them to where carX() puts them and switches the light on or
 * off. The writer appends tags as it is called, so a frame's changes must come before its
 * showFrame(). No action stops the timeline, so the player can run the race again from the first
 * frame.
 */
#include "tools/standin-site/SwfRaceMovie.h"

#include "tools/standin-site/SwfWriter.h"

#include <algorithm>

namespace standin {

const SwfColour SwfRaceMovie::TrackColour{0x1e, 0x6b, 0x1e};

namespace {
constexpr SwfColour LaneLine{0x2a, 0x7f, 0x2a};
constexpr SwfColour White{0xff, 0xff, 0xff};
constexpr SwfColour Black{0x11, 0x11, 0x11};
constexpr SwfColour Banner{0x0b, 0x3d, 0x0b};
constexpr SwfColour LiveRed{0xff, 0x20, 0x20};

constexpr int BannerHeight = 30;
constexpr int LaneHeight = SwfRaceMovie::LaneHeight;
constexpr int CarWidth = 90;
constexpr int CarHeight = 30;
constexpr int StartX = 20;
constexpr int FinishX = SwfRaceMovie::FinishX;
constexpr int WinnerFrames = 8 * SwfRaceMovie::FramesPerSecond;
// In frames: at 20 a second, each place arrives 0.2 s after the one before.
constexpr int FramesBetweenPlaces = 4;
constexpr int HoldFrames = 2 * SwfRaceMovie::FramesPerSecond;
constexpr int BlinkFrames = SwfRaceMovie::FramesPerSecond / 2;

// Depths: the track at the bottom, then the cars, the light on top.
constexpr std::uint16_t TrackDepth = 1;
// The ten cars take depths 10 to 19, one each, as moveObject() finds a car by its depth alone.
constexpr std::uint16_t FirstCarDepth = 10;
constexpr std::uint16_t LightDepth = 100;

int carTop(int lane)
{
    // Centres the 30-pixel body in its 54-pixel lane, 12 pixels down: lane 0 gives 40 + 12 = 52.
    return SwfRaceMovie::laneTop(lane) + (LaneHeight - CarHeight) / 2;
}

std::vector<SwfRectangle> track()
{
    std::vector<SwfRectangle> parts;
    parts.push_back({0, 0, SwfRaceMovie::StageWidth, BannerHeight, Banner});
    // Starts at 1 to draw only the nine borders between lanes, each line straddling its border by
    // a pixel.
    for (int lane = 1; lane < 10; ++lane)
        parts.push_back({0, SwfRaceMovie::laneTop(lane) - 1, SwfRaceMovie::StageWidth, 2, LaneLine});
    parts.push_back({FinishX, SwfRaceMovie::laneTop(0), SwfRaceMovie::FinishLineWidth, 10 * LaneHeight, White});
    return parts;
}

std::vector<SwfRectangle> carShape(SwfColour colour)
{
    // Measured from the car's own corner, so placing the shape sets its position. The wheels reach
    // 6 pixels below the body.
    return {
        {0, 0, CarWidth, CarHeight, colour},
        {10, CarHeight - 4, 18, 10, Black},
        {CarWidth - 28, CarHeight - 4, 18, 10, Black},
    };
}

// Where a car stands at a frame of the race: it speeds up, then slows to a stop on the finish line,
// later the further back it finishes.
int carX(int frame, int place)
{
    // 160 frames for the winner, 160 + 9 * 4 = 196 for the last.
    const int framesToFinish = WinnerFrames + place * FramesBetweenPlaces;
    // The cap keeps a car that has arrived on the line while the others finish.
    const double progress = std::min(1.0, static_cast<double>(frame) / framesToFinish);
    const double eased = progress * progress * (3 - 2 * progress);
    // The car's front, not its left edge, meets the line, so x runs from 20 to 790. The winner at
    // frame 80 is halfway: 20 + 385 = 405.
    return StartX + static_cast<int>(eased * (FinishX - CarWidth - StartX));
}
} // namespace

int SwfRaceMovie::laneTop(int lane)
{
    return BannerHeight + 10 + lane * LaneHeight;
}

std::string SwfRaceMovie::movie(const RaceDraw &draw)
{
    SwfWriter swf(StageWidth, StageHeight, FramesPerSecond);
    swf.setBackgroundColour(TrackColour);
    swf.placeObject(swf.defineShape(track()), TrackDepth, 0, 0);

    // Turns the order around, from car by place to place by car: if car 7 wins, placeOfCar[6] is
    // 0. The draw must name each car from 1 to 10 once, as the numbers index this array.
    int placeOfCar[10] = {};
    for (int place = 0; place < 10; ++place)
        placeOfCar[draw.finishingOrder[place] - 1] = place;
    for (int car = 0; car < 10; ++car) {
        const std::uint16_t shape = swf.defineShape(carShape(CarColours[car]));
        swf.placeObject(shape, FirstCarDepth + car, StartX, carTop(car));
    }
    const std::uint16_t light = swf.defineShape({{0, 0, 16, 16, LiveRed}});

    // 160 + 36 + 40 = 236 frames, so the finished race stands for 2 s after the last car arrives.
    const int frames = WinnerFrames + 9 * FramesBetweenPlaces + HoldFrames;
    for (int frame = 0; frame < frames; ++frame) {
        // Frame 0 already has the cars at StartX from the placements above.
        if (frame > 0) {
            for (int car = 0; car < 10; ++car)
                swf.moveObject(FirstCarDepth + car, carX(frame, placeOfCar[car]), carTop(car));
        }
        // On at frames 0, 20, 40 and off at 10, 30, 50: each removal frees the depth before the
        // light is placed there again.
        if (frame % (2 * BlinkFrames) == 0)
            swf.placeObject(light, LightDepth, StageWidth - 30, 7);
        else if (frame % (2 * BlinkFrames) == BlinkFrames)
            swf.removeObject(LightDepth);
        swf.showFrame();
    }
    return swf.finish();
}

} // namespace standin
