#pragma once

#include "tools/standin-site/HttpServer.h"
#include "tools/standin-site/ScreenVideoEncoder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin {

// A live video as a Flash movie plays it through NetStream: an FLV file of video only, in Screen
// Video, whose picture a screenshot can check. The left half of the picture is SteadyColour in every
// frame; the right half shows ChangingColours[0] for a second, then ChangingColours[1] for a second,
// and so on. Frames are keyframes, FramesPerSecond of them a second, their timestamps from 0 up.
class FlvStream
{
public:
    static constexpr int Width = 200;
    static constexpr int Height = 150;
    static constexpr int FramesPerSecond = 10;
    static constexpr int FramesPerColour = FramesPerSecond;
    static constexpr int MillisecondsPerFrame = 1000 / FramesPerSecond;
    static constexpr RgbColour SteadyColour{0x20, 0xb0, 0x40};
    static constexpr RgbColour ChangingColours[2] = {{0xf0, 0xc0, 0x10}, {0x20, 0x40, 0xe0}};

    // The picture of the frame, counted from 0.
    static RgbPicture picture(int frame);
    // The FLV header, for video only, and the size field of the tag before the first, which is 0.
    static std::string header();
    // The frame's video tag and the size field that follows it.
    static std::string frameTag(int frame);
    // A video tag holding the video data (a frame as ScreenVideoEncoder writes it) at the timestamp,
    // in milliseconds, and the size field that follows it.
    static std::string videoTag(std::uint32_t timestamp, const std::vector<std::uint8_t> &video);
    // The header and the first frames, as a file holds them.
    static std::string frames(int count);
    // Writes the header, then each frame when its time comes, from the moment it is called, until
    // writing fails: the endless stream of a live broadcast.
    static void writeEndless(const HttpAnswer::ChunkWriter &write);
    // The same for any stream: the header, then tagOfFrame(n) once n frames' time has passed since the
    // call, until writing fails.
    static void writeEndless(const HttpAnswer::ChunkWriter &write, int millisecondsPerFrame,
                             const std::function<std::string(int frame)> &tagOfFrame);
};

} // namespace standin
