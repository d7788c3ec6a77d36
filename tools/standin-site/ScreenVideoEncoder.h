#pragma once

#include "tools/standin-site/CarColours.h"

#include <cstdint>
#include <vector>

namespace standin {

// A picture of width x height pixels, row by row from the top, each row from the left.
struct RgbPicture
{
    int width = 0;
    int height = 0;
    std::vector<RgbColour> pixels;

    RgbColour at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Encodes pictures as frames of Flash's Screen Video codec (version 1, codec id 3), the video data
// of an FLV video tag: the tag's frame type and codec byte, the picture's size and block size, then
// the picture cut into blocks, rows of blocks from the bottom up, each row from the left, blocks at
// the top and the right cut short to fit. Each block is its pixels, rows from the bottom up, as
// blue, green, red bytes, compressed with zlib. Every frame is a keyframe, with every block in it.
class ScreenVideoEncoder
{
public:
    static constexpr std::uint8_t CodecId = 3;
    static constexpr std::uint8_t Keyframe = 1;

    // Blocks are squares whose side is a multiple of 16, from 16 to 256 pixels.
    explicit ScreenVideoEncoder(int blockSide = 32);

    // Pictures may be 1 to 4095 pixels wide and high.
    std::vector<std::uint8_t> keyframe(const RgbPicture &picture) const;

private:
    int m_blockSide;
};

} // namespace standin
