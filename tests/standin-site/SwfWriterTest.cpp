#include "tools/standin-site/SwfRaceMovie.h"
#include "tools/standin-site/SwfWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

using standin::SwfWriter;

std::uint32_t littleEndian(const std::string &bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

size_t firstTagAt(const std::string &movie)
{
    const int rectBits = static_cast<std::uint8_t>(movie[8]) >> 3;
    return 8 + (5 + 4 * rectBits + 7) / 8 + 4;
}

// Walks a movie's tags by their headers, as a player reads them, and counts them by code. Fails the
// test when a tag runs past the end or the movie does not end with the End tag right at its end.
std::map<int, int> tagsOf(const std::string &movie)
{
    size_t at = firstTagAt(movie);
    std::map<int, int> tags;
    while (at + 2 <= movie.size()) {
        const std::uint32_t header = littleEndian(movie, at, 2);
        std::uint32_t length = header & 0x3f;
        at += 2;
        if (length == 0x3f) {
            length = littleEndian(movie, at, 4);
            at += 4;
        }
        EXPECT_LE(at + length, movie.size()) << "tag " << (header >> 6) << " runs past the end";
        at += length;
        ++tags[static_cast<int>(header >> 6)];
        if (header >> 6 == 0) {
            EXPECT_EQ(at, movie.size()) << "bytes after the End tag";
            return tags;
        }
    }
    ADD_FAILURE() << "no End tag";
    return tags;
}

TEST(SwfWriterTest, HeaderGivesTheSignatureLengthStageRateAndFrames)
{
    SwfWriter swf(550, 400, 24, 8);
    swf.setBackgroundColour({0x12, 0x34, 0x56});
    swf.showFrame();
    swf.showFrame();
    const std::string movie = swf.finish();

    EXPECT_EQ(movie.substr(0, 3), "FWS");
    EXPECT_EQ(movie[3], 8);
    EXPECT_EQ(littleEndian(movie, 4, 4), movie.size());
    // The stage, 0 to 11000 by 0 to 8000 twips, packed in 15-bit fields.
    EXPECT_EQ(movie.substr(8, 9), std::string("\x78\x00\x05\x5f\x00\x00\x0f\xa0\x00", 9));
    EXPECT_EQ(littleEndian(movie, 17, 2), 24u << 8);
    EXPECT_EQ(littleEndian(movie, 19, 2), 2u);
    // A short tag header: code 9 in the upper ten bits, three bytes of body.
    EXPECT_EQ(movie.substr(21, 5), std::string("\x43\x02\x12\x34\x56", 5));
    EXPECT_EQ(tagsOf(movie), (std::map<int, int>{{0, 1}, {1, 2}, {9, 1}}));
}

TEST(SwfWriterTest, ShapeOfManyRectanglesTakesTheLongTagHeader)
{
    SwfWriter swf(100, 100, 10);
    std::vector<standin::SwfRectangle> squares;
    for (int i = 0; i < 20; ++i)
        squares.push_back({i * 5, i * 5, 5, 5, {255, 0, 0}});
    EXPECT_EQ(swf.defineShape(squares), 1);
    EXPECT_EQ(swf.defineShape({{0, 0, 1, 1, {}}}), 2);
    swf.showFrame();
    const std::string movie = swf.finish();
    const size_t firstTag = firstTagAt(movie);
    EXPECT_EQ(littleEndian(movie, firstTag, 2), 2u << 6 | 0x3f) << "DefineShape with its length after the header";
    EXPECT_GE(littleEndian(movie, firstTag + 2, 4), 63u);
    EXPECT_EQ(tagsOf(movie), (std::map<int, int>{{0, 1}, {1, 1}, {2, 2}}));
}

TEST(SwfRaceMovieTest, RaceIsOneWellFormedMovieWithTenCarsMovingInEveryFrame)
{
    standin::RaceDraw draw = standin::RaceDraw::current(0);
    const std::string movie = standin::SwfRaceMovie::movie(draw);
    const std::map<int, int> tags = tagsOf(movie);
    const int frames = static_cast<int>(littleEndian(movie, 19, 2));
    EXPECT_EQ(tags.at(1), frames);
    EXPECT_EQ(tags.at(2), 12) << "the track, ten cars and the light";
    EXPECT_GT(tags.at(26), 10 * (frames - 1)) << "every car is moved in every frame";
    EXPECT_EQ(littleEndian(movie, 17, 2), static_cast<std::uint32_t>(standin::SwfRaceMovie::FramesPerSecond) << 8);
}

} // namespace
