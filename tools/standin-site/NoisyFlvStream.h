#pragma once

#include "tools/standin-site/HttpServer.h"
#include "tools/standin-site/ScreenVideoEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// A live video at the bit rate of a real one, for the benchmarks: FlvStream's picture (its steady left
// half, its right half changing colour every second) at a video's frame rate, with noise like a
// camera's, which moves from frame to frame: one pixel in NoisyPixelOneIn, at random, is lighter by
// NoiseLift in each channel. Screen Video compresses each block of each frame on its own, so the noise
// costs about 900 kbit/s where FlvStream's flat colours cost 90. Frames repeat after CycleFrames, one
// second of each changing colour; they are encoded once, when the stream is made, so that serving it
// costs the site next to nothing while a viewer is measured.
class NoisyFlvStream
{
public:
    static constexpr int Width = 200;
    static constexpr int Height = 150;
    static constexpr int FramesPerSecond = 25;
    static constexpr int MillisecondsPerFrame = 1000 / FramesPerSecond;
    static constexpr int NoisyPixelOneIn = 16;
    static constexpr std::uint8_t NoiseLift = 0x30;
    static constexpr int CycleFrames = 2 * FramesPerSecond;

    NoisyFlvStream();

    // The picture of the frame, counted from 0.
    static RgbPicture picture(int frame);
    // The frame's video tag, stamped with its time, and the size field that follows it.
    std::string frameTag(int frame) const;
    // What the stream sends a second, in bits: its tags and their size fields.
    double bitsPerSecond() const;
    // Writes the header, then each frame when its time comes, until writing fails.
    void writeEndless(const HttpAnswer::ChunkWriter &write) const;

private:
    std::vector<std::vector<std::uint8_t>> m_cycle;
};

} // namespace standin
