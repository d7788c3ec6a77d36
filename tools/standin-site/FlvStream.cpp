/*
 * Builds an FLV byte stream of Screen Video keyframes and gives it out either whole or at a live
 * pace. The frame number decides everything: picture() derives the pixels from it, frameTag()
 * encodes them and videoTag() wraps the result, so a frame can be made alone and nothing is kept
 * between calls. frames() joins the header and the tags into one string, while writeEndless()
 * hands the same pieces one by one to a chunk writer, the header first and once.
 */
#include "tools/standin-site/FlvStream.h"

#include "tools/standin-site/FlvFormat.h"

#include <chrono>
#include <thread>

namespace standin {

namespace {
constexpr std::uint8_t FlvVersion = 1;
constexpr std::uint8_t HasVideo = 0x04;

// FLV stores its numbers most significant byte first.
void appendBigEndian(std::string &bytes, std::uint32_t value, int size)
{
    // Keeps the lowest size bytes and drops higher ones: 300 in 3 bytes gives 00 01 2c.
    for (int i = size - 1; i >= 0; --i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}
} // namespace

RgbPicture FlvStream::picture(int frame)
{
    // Integer division groups the frames by ten: 0 to 9 give index 0, 10 to 19 give 1, and 20
    // starts again at 0.
    const RgbColour changing = ChangingColours[(frame / FramesPerColour) % 2];
    RgbPicture picture{Width, Height, {}};
    picture.pixels.reserve(static_cast<size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x)
            picture.pixels.push_back(x < Width / 2 ? SteadyColour : changing);
    }
    return picture;
}

std::string FlvStream::header()
{
    std::string bytes{'F', 'L', 'V', static_cast<char>(FlvVersion), static_cast<char>(HasVideo)};
    appendBigEndian(bytes, flv::HeaderSize, 4);
    appendBigEndian(bytes, 0, 4);
    return bytes;
}

std::string FlvStream::frameTag(int frame)
{
    return videoTag(static_cast<std::uint32_t>(frame) * MillisecondsPerFrame, ScreenVideoEncoder().keyframe(picture(frame)));
}

std::string FlvStream::videoTag(std::uint32_t timestamp, const std::vector<std::uint8_t> &video)
{
    std::string tag(1, static_cast<char>(flv::VideoTag));
    appendBigEndian(tag, static_cast<std::uint32_t>(video.size()), 3);
    // The timestamp's lower 24 bits, then its upper 8.
    appendBigEndian(tag, timestamp & 0xffffff, 3);
    appendBigEndian(tag, timestamp >> 24, 1);
    appendBigEndian(tag, 0, 3); // the stream id, always 0
    tag.append(video.begin(), video.end());
    // Counts the tag's header and data but not these four bytes: 100 bytes of video give 111.
    appendBigEndian(tag, static_cast<std::uint32_t>(flv::TagHeaderSize + video.size()), 4);
    return tag;
}

std::string FlvStream::frames(int count)
{
    std::string bytes = header();
    for (int frame = 0; frame < count; ++frame)
        bytes += frameTag(frame);
    return bytes;
}

void FlvStream::writeEndless(const HttpAnswer::ChunkWriter &write)
{
    writeEndless(write, MillisecondsPerFrame, frameTag);
}

void FlvStream::writeEndless(const HttpAnswer::ChunkWriter &write, int millisecondsPerFrame,
                             const std::function<std::string(int frame)> &tagOfFrame)
{
    if (!write(header()))
        return;
    // Each frame's time is counted from the start, so that the pace does not drift with the writing.
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0;; ++frame) {
        // A time already past returns at once, so frames held up by a slow write follow without a
        // wait until the pace is caught up.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(frame * millisecondsPerFrame));
        if (!write(tagOfFrame(frame)))
            return;
    }
}

} // namespace standin
