/*
 * Checks the generated SWF movies byte by byte, without a player. The first test walks a table of
 * movies, each with the colour and the statements expected of it, comparing the header, the first
 * frame's drawing and every frame's script as frameStatements reads it back. The other two take
 * the shapes and the video out of the first frame's tags and check that the sampling points, given
 * as fractions of the stage, fall in the areas meant for them. The tests share no state, so they
 * can run in any order.
 */
#include "tests/standin-site/AvmScripts.h"
#include "tests/standin-site/SwfTags.h"
#include "tools/standin-site/ConnectedMovies.h"
#include "tools/standin-site/FlvStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace standin_test;
using standin::ConnectedMovies;
using standin::StageMovie;
// Whether the point, in fractions of the stage, falls inside the area, in pixels, clear of its edges.
bool inside(QPointF point, const Bounds &area)
{
    // Points are fractions while tag bounds are pixels, so the point is scaled by the stage's size
    // first: 0.5 across becomes half of StageMovie::Width. The comparisons are strict, so a point
    // right on an edge counts as outside.
    const double x = point.x() * StageMovie::Width, y = point.y() * StageMovie::Height;
    return x > area.left && x < area.right && y > area.top && y < area.bottom;
}

// Red, green, blue, one byte each, the order in which SWF stores a colour without alpha, so the
// result can be compared with a tag's bytes directly.
std::string colourBytes(standin::SwfColour colour)
{
    return bytesOf({colour.red, colour.green, colour.blue});
}

TEST(ConnectedMoviesTest, EachShowsItsColourAndRunsItsScriptOnItsFirstFrame)
{
    using Statements = std::vector<std::string>;
    // Spliced into the expected statements, since the scripts reach the object by its full path at
    // each call.
    const std::string ei = "flash.external.ExternalInterface";
    const struct
    {
        const char *movie;
        std::string bytes;
        standin::SwfColour colour;
        // One list of statements for each frame, so the outer size is also the expected frame
        // count. An empty list is a frame that runs nothing, as the level movie's first. The
        // stop() matters: a player loops a movie by default, and going back to the first frame
        // would run its calls again.
        std::vector<Statements> frames;
    } cases[] = {
        {"stream player", ConnectedMovies::streamPlayer("http://127.0.0.1:1/live.flv"),
         ConnectedMovies::StreamPlayerColour,
         {{
              "nc = new NetConnection()",
              "nc.connect(null)",
              "ns = new NetStream(nc)",
              "video.attachVideo(ns)",
              R"(ns.play("http://127.0.0.1:1/live.flv"))",
          },
          {"stop()"}}},
        {"level loader", ConnectedMovies::levelLoader("http://127.0.0.1:1/level.swf"),
         ConnectedMovies::LevelLoaderColour,
         {{R"(getURL("http://127.0.0.1:1/level.swf", "_level1"))"}, {"stop()"}}},
        {"level movie", ConnectedMovies::levelMovie(), ConnectedMovies::LevelMovieColour, {{}, {"stop()"}}},
        // Loads once; then looks for the value every other frame, until it reports it and stops.
        {"data loader", ConnectedMovies::dataLoader("http://127.0.0.1:1/data.txt", "http://127.0.0.1:1/report"),
         ConnectedMovies::DataLoaderColour,
         {{R"(getURL2/0x80("http://127.0.0.1:1/data.txt", "_level0"))"},
          {
              "if (!(value == undefined)) {",
              R"(getURL2/0x80("http://127.0.0.1:1/report?value=" + escape(value), "_level0"))",
              "stop()",
              "}",
          },
          {"gotoFrame(1)", "play()"}}},
        {"external caller", ConnectedMovies::externalCaller("askPage", "question", "tellTest"),
         ConnectedMovies::ExternalCallerColour,
         {{
              "r = " + ei + R"(.call("askPage", "question"))",
              ei + R"(.call("tellTest", "returned:" + r))",
          },
          {"stop()"}}},
        {"callback offer", ConnectedMovies::callbackOffer("fromPage", "tellTest"), ConnectedMovies::CallbackOfferColour,
         {{ei + R"(.addCallback("fromPage", null, function (x) { )" + ei
           + R"(.call("tellTest", "called:" + x); return "back:" + x; }))"},
          {"stop()"}}},
        {"external calls", ConnectedMovies::externalCalls({{"first", "a"}, {"second", "b"}}, "tellTest"),
         ConnectedMovies::ExternalCallerColour,
         {{
              "r = " + ei + R"(.call("first", "a"))",
              "r = " + ei + R"(.call("second", "b"))",
              ei + R"(.call("tellTest", "returned:" + r))",
          },
          {"stop()"}}},
        {"offer on call", ConnectedMovies::offerOnCall("init", "fromPage", "tellTest", {{"askPage", "x"}}),
         ConnectedMovies::CallbackOfferColour,
         {{ei + R"(.addCallback("init", null, function (x) { )" + ei + R"(.addCallback("fromPage", null, function (x) { )" + ei
           + R"(.call("tellTest", "called:" + x); return "back:" + x; }); r = )" + ei + R"(.call("askPage", "x"); )" + ei
           + R"(.call("tellTest", "returned:" + r); }))"},
          {"stop()"}}},
        // The marker is requested last, once the movie has made its calls or its offer.
        {"external caller with a marker",
         ConnectedMovies::externalCaller("askPage", "question", "tellTest", "http://127.0.0.1:1/marker"),
         ConnectedMovies::ExternalCallerColour,
         {{
              "r = " + ei + R"(.call("askPage", "question"))",
              ei + R"(.call("tellTest", "returned:" + r))",
              R"(getURL2/0x80("http://127.0.0.1:1/marker", "_level0"))",
          },
          {"stop()"}}},
        {"callback offer with a marker", ConnectedMovies::callbackOffer("fromPage", "tellTest", "http://127.0.0.1:1/marker"),
         ConnectedMovies::CallbackOfferColour,
         {{ei + R"(.addCallback("fromPage", null, function (x) { )" + ei
               + R"(.call("tellTest", "called:" + x); return "back:" + x; }))",
           R"(getURL2/0x80("http://127.0.0.1:1/marker", "_level0"))"},
          {"stop()"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.movie);
        const std::string &movie = c.bytes;
        // The signature of an uncompressed movie. The checks below read at byte offsets, which
        // would mean nothing in a compressed body.
        ASSERT_EQ(movie.substr(0, 3), "FWS");
        EXPECT_GE(movie[3], 8) << "flash.external is there from SWF 8 on";
        // The stage rectangle is packed in bits and varies in length, so its size is worked out
        // from where the first tag starts: 8 bytes come before it (signature, version, file
        // length) and 4 after it (frame rate, frame count).
        const size_t stageRectSize = firstTagAt(movie) - 4 - 8;
        // The rate is 8.8 fixed point, low byte first, so a whole number sits in the high byte: 12
        // frames a second would read as 12 << 8 = 3072.
        EXPECT_EQ(littleEndian(movie, 8 + stageRectSize, 2),
                  static_cast<std::uint32_t>(StageMovie::FramesPerSecond) << 8);
        EXPECT_EQ(littleEndian(movie, 8 + stageRectSize + 2, 2), c.frames.size()) << "the header's frame count";

        const auto frames = framesOf(movie);
        // Must stop the test on a mismatch, as the loops below index both lists by the same frame
        // number.
        ASSERT_EQ(frames.size(), c.frames.size());
        bool background = false, shape = false;
        for (const Tag &tag : frames[0]) {
            background |= tag.code == SetBackgroundColor && tag.body == colourBytes(c.colour);
            // In a fill style the byte 0x00 means a solid fill and its colour follows at once, so
            // the four bytes are searched for together.
            shape |= tag.code == DefineShape && tag.body.find(bytesOf({0x00}) + colourBytes(c.colour)) != std::string::npos;
        }
        EXPECT_TRUE(background);
        EXPECT_TRUE(shape) << "a shape of the colour, for a player that leaves the background out";
        // Messages count frames from one, but gotoFrame counts from zero: the data loader's
        // gotoFrame(1) goes to its second frame, so the loop never repeats the load in the first.
        for (size_t frame = 0; frame < frames.size(); ++frame)
            EXPECT_EQ(frameStatements(frames[frame]), c.frames[frame]) << "frame " << frame + 1;
    }
}

// The points the end-to-end tests look at must fall where the movies draw what they say.
TEST(ConnectedMoviesTest, StreamPlayerShowsTheStreamsHalvesAtTheirPointsAndItsOwnColourAtItsOwn)
{
    const auto frames = framesOf(ConnectedMovies::streamPlayer("live.flv"));
    ASSERT_FALSE(frames.empty());
    const Tag *video = nullptr;
    const Tag *stage = nullptr;
    Placement videoPlacement, stagePlacement;
    for (const Tag &tag : frames[0]) {
        if (tag.code == DefineVideoStream)
            video = &tag;
        if (tag.code == DefineShape)
            stage = &tag;
    }
    ASSERT_TRUE(video && stage);
    // A second pass, because a placement names what it shows only by character id, and both
    // definitions must be known to tell whose it is. A definition's id is its body's first two
    // bytes.
    for (const Tag &tag : frames[0]) {
        if (tag.code != PlaceObject2)
            continue;
        const Placement placement = placementOf(tag);
        if (placement.characterId == static_cast<int>(littleEndian(video->body, 0, 2)))
            videoPlacement = placement;
        else if (placement.characterId == static_cast<int>(littleEndian(stage->body, 0, 2)))
            stagePlacement = placement;
    }
    // The script calls attachVideo on this instance name, so the two must change together.
    EXPECT_EQ(videoPlacement.name, "video") << "the name the script reaches it by";
    EXPECT_GT(videoPlacement.depth, stagePlacement.depth) << "the video over the stage's colour";
    EXPECT_EQ(video->body.back(), 3) << "Screen Video, the stream's codec";

    // Drawn at the video's size, whatever the stream's pictures' size.
    const int width = static_cast<int>(littleEndian(video->body, 4, 2));
    const int height = static_cast<int>(littleEndian(video->body, 6, 2));
    EXPECT_EQ(width, standin::FlvStream::Width) << "the stream's pixels drawn as they are, their colours pure";
    EXPECT_EQ(height, standin::FlvStream::Height);
    // The halves share the line at width / 2, rounded down; a point on that line is in neither, as
    // inside() leaves edges out.
    const Bounds left{videoPlacement.x, videoPlacement.x + width / 2, videoPlacement.y, videoPlacement.y + height};
    const Bounds right{left.right, videoPlacement.x + width, left.top, left.bottom};
    const Bounds whole{left.left, right.right, left.top, left.bottom};
    EXPECT_TRUE(inside(ConnectedMovies::SteadyPoint, left));
    EXPECT_TRUE(inside(ConnectedMovies::ChangingPoint, right));
    EXPECT_LE(whole.right, StageMovie::Width);
    EXPECT_LE(whole.bottom, StageMovie::Height);
    // Outside the video yet on the shape, so that the movie's own colour is seen there whatever
    // the stream shows.
    EXPECT_FALSE(inside(ConnectedMovies::OwnColourPoint, whole));
    EXPECT_TRUE(inside(ConnectedMovies::OwnColourPoint, boundsOf(*stage)));
}

TEST(ConnectedMoviesTest, LevelMovieCoversItsPointAndLeavesTheLoadersColourAtItsOwn)
{
    const auto frames = framesOf(ConnectedMovies::levelMovie());
    ASSERT_FALSE(frames.empty());
    std::vector<Bounds> shapes;
    for (const Tag &tag : frames[0]) {
        if (tag.code == DefineShape)
            shapes.push_back(boundsOf(tag));
    }
    // With exactly one shape, its bounds are all that the movie draws, and shapes[0] exists.
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(inside(ConnectedMovies::LevelMoviePoint, shapes[0]));
    // The level loader puts this movie on _level1, above itself, so its own colour shows only
    // where this shape does not reach.
    EXPECT_FALSE(inside(ConnectedMovies::OwnColourPoint, shapes[0]));
}

} // namespace
