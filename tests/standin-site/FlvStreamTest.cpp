#include "tools/standin-site/FlvStream.h"
#include "tools/standin-site/ScreenVideoEncoder.h"
#include "tools/standin-site/NoisyFlvStream.h"
#include "tools/standin-site/H264FlvStream.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using standin::FlvStream;
using standin::RgbColour;
using standin::RgbPicture;
using standin::ScreenVideoEncoder;
using standin::NoisyFlvStream;

bool same(RgbColour a, RgbColour b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::uint32_t bigEndian(const std::string &bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

// Decodes a Screen Video keyframe as Ruffle's decoder does: blocks in rows from the bottom, each
// block's rows from the bottom, blue before green before red, each block inflated to exactly its
// size. Fails the test on anything it would reject.
RgbPicture decodedKeyframe(const std::string &video)
{
    EXPECT_EQ(static_cast<std::uint8_t>(video.at(0)), 0x13) << "a keyframe (1) of Screen Video (3)";
    const std::uint32_t across = bigEndian(video, 1, 2), down = bigEndian(video, 3, 2);
    const int blockWidth = static_cast<int>(across >> 12) * 16 + 16, blockHeight = static_cast<int>(down >> 12) * 16 + 16;
    RgbPicture picture{static_cast<int>(across & 0xfff), static_cast<int>(down & 0xfff), {}};
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    size_t at = 5;
    for (int rowFromBottom = 0; rowFromBottom < picture.height; rowFromBottom += blockHeight) {
        const int height = std::min(blockHeight, picture.height - rowFromBottom);
        for (int left = 0; left < picture.width; left += blockWidth) {
            const int width = std::min(blockWidth, picture.width - left);
            const std::uint32_t size = bigEndian(video, at, 2);
            EXPECT_GT(size, 0u) << "a keyframe leaves no block out";
            std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 3 + 1);
            uLongf unpacked = pixels.size();
            const int result = uncompress(pixels.data(), &unpacked,
                                          reinterpret_cast<const Bytef *>(video.data() + at + 2), size);
            at += 2 + size;
            if (result != Z_OK || unpacked != pixels.size() - 1) {
                ADD_FAILURE() << "a block that does not inflate to its " << width << " x " << height << " pixels";
                return picture;
            }
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t *bgr = &pixels[(static_cast<size_t>(y) * width + x) * 3];
                    const int top = picture.height - 1 - (rowFromBottom + y);
                    picture.pixels[static_cast<size_t>(top) * picture.width + left + x] = {bgr[2], bgr[1], bgr[0]};
                }
            }
        }
    }
    EXPECT_EQ(at, video.size()) << "bytes after the last block";
    return picture;
}

// A picture whose every pixel differs from its neighbours, so that a pixel out of place shows.
RgbPicture gradient(int width, int height)
{
    RgbPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                      static_cast<std::uint8_t>(x * 7 + y * 13)});
    }
    return picture;
}

std::string bytesOf(const std::vector<std::uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(ScreenVideoEncoderTest, KeyframeDecodesToThePictureWithItsBlocksCutShortAtTheTopAndRight)
{
    const struct
    {
        int width;
        int height;
        int blockSide;
    } cases[] = {
        {16, 16, 16},   // one whole block
        {40, 20, 16},   // a short column on the right and a short row at the top
        {FlvStream::Width, FlvStream::Height, 32}, // the live stream's frames
        {300, 7, 256},  // one row shorter than a block
        {1, 1, 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in blocks of "
                     + std::to_string(c.blockSide));
        const RgbPicture picture = gradient(c.width, c.height);
        const std::string video = bytesOf(ScreenVideoEncoder(c.blockSide).keyframe(picture));
        EXPECT_EQ(bigEndian(video, 1, 2) >> 12, static_cast<std::uint32_t>(c.blockSide / 16 - 1));
        EXPECT_EQ(bigEndian(video, 3, 2) >> 12, static_cast<std::uint32_t>(c.blockSide / 16 - 1));
        const RgbPicture decoded = decodedKeyframe(video);
        ASSERT_EQ(decoded.width, c.width);
        ASSERT_EQ(decoded.height, c.height);
        EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), picture.pixels.begin(),
                               picture.pixels.end(), same));
    }
}

TEST(ScreenVideoEncoderTest, BlockSidesAndPicturesTheCodecCannotHoldAreRefused)
{
    for (int side : {0, 8, 24, 272})
        EXPECT_THROW(ScreenVideoEncoder{side}, std::invalid_argument) << side;
    const ScreenVideoEncoder encoder;
    EXPECT_THROW(encoder.keyframe(RgbPicture{0, 0, {}}), std::invalid_argument);
    EXPECT_THROW(encoder.keyframe(gradient(4096, 1)), std::invalid_argument);
    RgbPicture short1 = gradient(4, 4);
    short1.pixels.pop_back();
    EXPECT_THROW(encoder.keyframe(short1), std::invalid_argument);
}

// An FLV's video tags, read back as a player reads them: the header, then each tag after the size
// field of the one before.
struct FlvTag
{
    std::uint32_t timestamp;
    std::string video;
};

std::vector<FlvTag> tagsOfFlv(const std::string &flv)
{
    EXPECT_EQ(flv.substr(0, 3), "FLV");
    EXPECT_EQ(flv.at(3), 1) << "version 1";
    EXPECT_EQ(flv.at(4), 0x04) << "video, no audio";
    EXPECT_EQ(bigEndian(flv, 5, 4), 9u) << "the header's own size";
    std::vector<FlvTag> tags;
    std::uint32_t previousSize = 0;
    size_t at = 9;
    while (at + 4 <= flv.size()) {
        EXPECT_EQ(bigEndian(flv, at, 4), previousSize) << "the size field before tag " << tags.size();
        at += 4;
        if (at == flv.size())
            break;
        if (at + 11 > flv.size()) {
            ADD_FAILURE() << "a tag header cut short";
            break;
        }
        EXPECT_EQ(flv.at(at), 9) << "a video tag";
        const std::uint32_t size = bigEndian(flv, at + 1, 3);
        const std::uint32_t timestamp = bigEndian(flv, at + 4, 3) | bigEndian(flv, at + 7, 1) << 24;
        EXPECT_EQ(bigEndian(flv, at + 8, 3), 0u) << "stream id 0";
        if (at + 11 + size > flv.size()) {
            ADD_FAILURE() << "a tag runs past the end";
            break;
        }
        tags.push_back({timestamp, flv.substr(at + 11, size)});
        previousSize = 11 + size;
        at += 11 + size;
    }
    EXPECT_EQ(at, flv.size()) << "the file ends with the last tag's size field";
    return tags;
}

RgbColour colourAt(const RgbPicture &picture, double x, double y)
{
    return picture.at(static_cast<int>(x * picture.width), static_cast<int>(y * picture.height));
}

TEST(FlvStreamTest, FramesAreVideoTagsAPaceApartWhoseRightHalfChangesEverySecond)
{
    const int count = 2 * FlvStream::FramesPerColour + 1;
    const std::vector<FlvTag> tags = tagsOfFlv(FlvStream::frames(count));
    ASSERT_EQ(tags.size(), static_cast<size_t>(count));
    for (int frame = 0; frame < count; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(tags[frame].timestamp, static_cast<std::uint32_t>(frame * FlvStream::MillisecondsPerFrame));
        const RgbPicture picture = decodedKeyframe(tags[frame].video);
        ASSERT_EQ(picture.width, FlvStream::Width);
        ASSERT_EQ(picture.height, FlvStream::Height);
        const RgbColour changing = FlvStream::ChangingColours[frame / FlvStream::FramesPerColour % 2];
        for (double y : {0.01, 0.5, 0.99}) {
            EXPECT_TRUE(same(colourAt(picture, 0.01, y), FlvStream::SteadyColour));
            EXPECT_TRUE(same(colourAt(picture, 0.49, y), FlvStream::SteadyColour));
            EXPECT_TRUE(same(colourAt(picture, 0.51, y), changing));
            EXPECT_TRUE(same(colourAt(picture, 0.99, y), changing));
        }
    }
    EXPECT_FALSE(same(FlvStream::ChangingColours[0], FlvStream::ChangingColours[1]));
}

TEST(FlvStreamTest, TimestampsPastTwentyFourBitsGoOnInTheExtendedByte)
{
    const struct
    {
        int frame;
        std::uint32_t timestamp;
    } cases[] = {{1, 100}, {167772, 16777200}, {167773, 16777300}};
    for (const auto &c : cases) {
        const std::vector<FlvTag> tags = tagsOfFlv(FlvStream::header() + FlvStream::frameTag(c.frame));
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].timestamp, c.timestamp) << "frame " << c.frame;
    }
}

TEST(FlvStreamTest, LiveStreamWritesTheHeaderThenAFrameWhenItsTimeComesUntilWritingFails)
{
    // The header and three frames are written; writing the fourth frame fails.
    const size_t frames = 4;
    std::vector<std::string> chunks;
    const auto start = std::chrono::steady_clock::now();
    FlvStream::writeEndless([&](std::string_view chunk) {
        chunks.emplace_back(chunk);
        return chunks.size() < 1 + frames;
    });
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ASSERT_EQ(chunks.size(), 1 + frames) << "it stops at the first write that fails";
    EXPECT_EQ(chunks[0], FlvStream::header());
    std::string flv;
    for (const std::string &chunk : chunks)
        flv += chunk;
    // Each chunk a whole tag and its size field, so that a player can show it as soon as it comes.
    for (size_t frame = 0; frame < frames; ++frame)
        EXPECT_EQ(chunks[1 + frame], FlvStream::frameTag(static_cast<int>(frame)));
    EXPECT_EQ(tagsOfFlv(flv).size(), frames);
    EXPECT_GE(elapsed, std::chrono::milliseconds((frames - 1) * FlvStream::MillisecondsPerFrame))
        << "frames at the pace of their timestamps, not all at once";
}

// The benchmarks' stream: the plain stream's picture with noise, one pixel in NoisyPixelOneIn lighter, at
// new places in every frame, so that its blocks do not compress away; frames repeat after a cycle.
TEST(NoisyFlvStreamTest, FramesAreThePlainPictureOfTheirSecondWithNoiseThatMovesFromFrameToFrame)
{
    const NoisyFlvStream stream;
    std::string flv = FlvStream::header();
    for (int frame = 0; frame <= NoisyFlvStream::CycleFrames; ++frame)
        flv += stream.frameTag(frame);
    const std::vector<FlvTag> tags = tagsOfFlv(flv);
    ASSERT_EQ(tags.size(), static_cast<size_t>(NoisyFlvStream::CycleFrames + 1));

    std::vector<bool> previousNoise;
    for (int frame = 0; frame <= NoisyFlvStream::CycleFrames; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(tags[frame].timestamp, static_cast<std::uint32_t>(frame * NoisyFlvStream::MillisecondsPerFrame));
        const RgbPicture picture = decodedKeyframe(tags[frame].video);
        ASSERT_EQ(picture.width, FlvStream::Width);
        ASSERT_EQ(picture.height, FlvStream::Height);
        const RgbPicture plain = FlvStream::picture(frame / NoisyFlvStream::FramesPerSecond * FlvStream::FramesPerColour);
        std::vector<bool> noisy;
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const RgbColour base = plain.pixels[i];
            const auto lighter = [](std::uint8_t channel) {
                return static_cast<std::uint8_t>(std::min(0xff, channel + NoisyFlvStream::NoiseLift));
            };
            const RgbColour lit{lighter(base.red), lighter(base.green), lighter(base.blue)};
            noisy.push_back(same(picture.pixels[i], lit));
            if (!noisy.back() && !same(picture.pixels[i], base)) {
                ADD_FAILURE() << "pixel " << i << " is neither the plain picture's nor a lighter one";
                break;
            }
        }
        const auto noisyCount = std::count(noisy.begin(), noisy.end(), true);
        const auto expected = static_cast<long>(picture.pixels.size() / NoisyFlvStream::NoisyPixelOneIn);
        EXPECT_GT(noisyCount, expected * 3 / 4);
        EXPECT_LT(noisyCount, expected * 5 / 4);
        if (frame > 0 && frame < NoisyFlvStream::CycleFrames)
            EXPECT_NE(noisy, previousNoise) << "the noise moved";
        previousNoise = noisy;
    }
    EXPECT_EQ(tags.back().video, tags.front().video) << "the cycle starts again";
}

// Several hundred kbit/s, as the live videos of the time, where the plain stream is under 100: the
// benchmarks' figures are for a stream of that order.
TEST(NoisyFlvStreamTest, BitRateIsOfARealVideosOrder)
{
    const double bits = NoisyFlvStream().bitsPerSecond();
    EXPECT_GT(bits, 400e3);
    EXPECT_LT(bits, 1500e3);
}

} // namespace

namespace {

// The tags a string of FLV tags holds: each one's type, timestamp and first two data bytes.
struct TagSeen
{
    int type;
    std::uint32_t timestamp;
    int first;
    int second;
};

std::vector<TagSeen> flvTagsIn(const std::string &bytes)
{
    std::vector<TagSeen> tags;
    size_t at = 0;
    while (at < bytes.size()) {
        const std::uint32_t size = bigEndian(bytes, at + 1, 3);
        const std::uint32_t timestamp = bigEndian(bytes, at + 4, 3) | bigEndian(bytes, at + 7, 1) << 24;
        tags.push_back({static_cast<std::uint8_t>(bytes.at(at)), timestamp, static_cast<std::uint8_t>(bytes.at(at + 11)),
                        static_cast<std::uint8_t>(bytes.at(at + 12))});
        EXPECT_EQ(bigEndian(bytes, at + 11 + size, 4), 11 + size) << "the size field after a tag";
        at += 11 + size + 4;
    }
    return tags;
}

} // namespace

// A player joining the stream gets its metadata and decoder configuration before the first picture
// (the emulator, as Flash Player, makes the video's decoder from the metadata), then pictures only,
// a pace apart, the file's two seconds over and over.
TEST(H264FlvStreamTest, OpeningThenPicturesAPaceApartAroundTheLoop)
{
    const standin::H264FlvStream stream;
    const std::vector<TagSeen> opening = flvTagsIn(stream.tagOfFrame(0));
    ASSERT_EQ(opening.size(), 3u);
    EXPECT_EQ(opening[0].type, 18) << "metadata";
    EXPECT_EQ(opening[1].type, 9);
    EXPECT_EQ(opening[1].first, 0x17) << "a keyframe of H.264";
    EXPECT_EQ(opening[1].second, 0) << "the decoder configuration";
    EXPECT_EQ(opening[2].second, 1) << "a picture";
    EXPECT_EQ(opening[2].first, 0x17) << "the first picture is a keyframe";
    for (const int frame : {1, 19, 20, 21, 1000}) {
        const std::vector<TagSeen> tags = flvTagsIn(stream.tagOfFrame(frame));
        ASSERT_EQ(tags.size(), 1u) << frame;
        EXPECT_EQ(tags[0].type, 9) << frame;
        EXPECT_EQ(tags[0].second, 1) << frame;
        EXPECT_EQ(tags[0].timestamp, static_cast<std::uint32_t>(frame) * standin::H264FlvStream::MillisecondsPerFrame) << frame;
        // A keyframe each second: the loop starts again on one.
        EXPECT_EQ(tags[0].first == 0x17, frame % standin::H264FlvStream::FramesPerSecond == 0) << frame;
    }
}
