/*
 * Builds a two-second cycle of noisy keyframes once, then serves it for as long as a viewer stays.
 * The constructor draws and encodes every picture of the cycle; frameTag wraps the stored frame in
 * a tag whose time keeps growing, and writeEndless hands those tags to the plain stream's sender.
 */
#include "tools/standin-site/NoisyFlvStream.h"

#include "tools/standin-site/FlvStream.h"

#include <algorithm>
#include <random>

namespace standin {

static_assert(NoisyFlvStream::Width == FlvStream::Width && NoisyFlvStream::Height == FlvStream::Height,
              "the stream player draws either stream pixel for pixel");
// With 25 frames a second the cycle is 50 frames, so 50 % 50 is 0 and frame 50 can reuse frame 0
// without a jump in colour.
static_assert(NoisyFlvStream::CycleFrames % (2 * NoisyFlvStream::FramesPerSecond) == 0,
              "a cycle ends where the changing colours start again");

namespace {
std::uint8_t lifted(std::uint8_t channel)
{
    // The sum is made as an int, so 0xf0 + 0x30 gives 0x120 and is capped at 0xff rather than
    // wrapping to a dark 0x20.
    return static_cast<std::uint8_t>(std::min(0xff, channel + NoisyFlvStream::NoiseLift));
}
} // namespace

NoisyFlvStream::NoisyFlvStream()
{
    const ScreenVideoEncoder encoder;
    for (int frame = 0; frame < CycleFrames; ++frame)
        m_cycle.push_back(encoder.keyframe(picture(frame)));
}

RgbPicture NoisyFlvStream::picture(int frame)
{
    // The plain stream's picture of the same second.
    RgbPicture picture = FlvStream::picture(frame / FramesPerSecond * FlvStream::FramesPerSecond);
    // The same noise for the same frame of the cycle, wherever the stream is made.
    std::mt19937 noise(static_cast<std::mt19937::result_type>(frame % CycleFrames));
    for (RgbColour &pixel : picture.pixels) {
        if (noise() % NoisyPixelOneIn == 0)
            pixel = {lifted(pixel.red), lifted(pixel.green), lifted(pixel.blue)};
    }
    return picture;
}

std::string NoisyFlvStream::frameTag(int frame) const
{
    // Only the picture wraps, not the time: frame 60 sends stored frame 10 stamped 2400 ms.
    return FlvStream::videoTag(static_cast<std::uint32_t>(frame) * MillisecondsPerFrame, m_cycle[frame % CycleFrames]);
}

double NoisyFlvStream::bitsPerSecond() const
{
    double bytes = 0;
    for (int frame = 0; frame < CycleFrames; ++frame)
        bytes += static_cast<double>(frameTag(frame).size());
    // The 50 frames last two seconds, so this comes to four times their bytes.
    return 8 * bytes * FramesPerSecond / CycleFrames;
}

void NoisyFlvStream::writeEndless(const HttpAnswer::ChunkWriter &write) const
{
    FlvStream::writeEndless(write, MillisecondsPerFrame, [this](int frame) { return frameTag(frame); });
}

} // namespace standin
