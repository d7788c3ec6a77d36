/*
 * Checks the SWF writer from single action bytes up to whole movies. The lower tests compare
 * output with bytes written out by hand, so that the writer and the reading helpers cannot agree
 * on the same mistake. The higher ones read a movie back into tags, frames and script statements
 * and compare those. Refused input is tested as well, along with the rule that a refusal leaves
 * the script as it was.
 */
#include "tests/standin-site/AvmScripts.h"
#include "tests/standin-site/SwfTags.h"
#include "tools/standin-site/HostileMovies.h"
#include "tools/standin-site/SwfActions.h"
#include "tools/standin-site/SwfRaceMovie.h"
#include "tools/standin-site/SwfWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace standin_test;
using standin::HostileMovies;
using standin::SwfActions;
using standin::SwfWriter;

// The script a DefineButton2 runs on release, from its one action record. Fails the test when the
// action offset does not lead from its own field past the button records to a last action record
// whose condition is a release over the button.
std::string releaseScriptOf(const std::string &button)
{
    // The offset counts from its own field, not from the start of the body: an offset of 11 puts
    // the action record at 14.
    const size_t offsetField = 3; // after the id and the flags
    const size_t records = offsetField + littleEndian(button, offsetField, 2);
    // Before the action record there must be room for the two-byte offset and the byte that ends
    // the button records, and after it for its size and condition. Without this check the reads
    // below could leave the body.
    if (records < offsetField + 3 || records + 4 > button.size()) {
        ADD_FAILURE() << "the action offset leads out of the button";
        return {};
    }
    EXPECT_EQ(button[records - 1], 0) << "the button records end right before the action records";
    EXPECT_EQ(littleEndian(button, records, 2), 0u) << "the one action record is the last";
    EXPECT_EQ(littleEndian(button, records + 2, 2), 0x0008u) << "released over the button, nothing else";
    // The script starts after the record's two-byte size and two-byte condition and runs to the
    // end of the tag.
    return button.substr(records + 4);
}

TEST(SwfWriterTest, HeaderGivesTheSignatureLengthStageRateAndFrames)
{
    // This stage packs into nine bytes, which is where the fixed offsets below come from: rate at
    // 17, frame count at 19, first tag at 21.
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
    // The rate is a fixed-point number with its whole part in the upper byte, so 24 is stored as
    // 0x1800.
    EXPECT_EQ(littleEndian(movie, 17, 2), 24u << 8);
    EXPECT_EQ(littleEndian(movie, 19, 2), 2u);
    // A short tag header: code 9 in the upper ten bits, three bytes of body.
    EXPECT_EQ(movie.substr(21, 5), std::string("\x43\x02\x12\x34\x56", 5));
    // The End tag, code 0, is counted although the test never asked for it: finish() adds it.
    EXPECT_EQ(tagsOf(movie), (std::map<int, int>{{0, 1}, {1, 2}, {9, 1}}));
}

TEST(SwfWriterTest, ShapeOfManyRectanglesTakesTheLongTagHeader)
{
    SwfWriter swf(100, 100, 10);
    std::vector<standin::SwfRectangle> squares;
    // Twenty rectangles make the shape's body too long for the six-bit length of a short tag
    // header.
    for (int i = 0; i < 20; ++i)
        squares.push_back({i * 5, i * 5, 5, 5, {255, 0, 0}});
    // Ids are given out from 1 upwards, in the order of definition.
    EXPECT_EQ(swf.defineShape(squares), 1);
    // A small shape after the long one: the walk finds it only if the long tag's length is exact.
    EXPECT_EQ(swf.defineShape({{0, 0, 1, 1, {}}}), 2);
    swf.showFrame();
    const std::string movie = swf.finish();
    const size_t firstTag = firstTagAt(movie);
    EXPECT_EQ(littleEndian(movie, firstTag, 2), 2u << 6 | 0x3f) << "DefineShape with its length after the header";
    // 63 is the smallest length that needs the long form, as the short header's 0x3f is taken as
    // the mark for it.
    EXPECT_GE(littleEndian(movie, firstTag + 2, 4), 63u);
    EXPECT_EQ(tagsOf(movie), (std::map<int, int>{{0, 1}, {1, 1}, {2, 2}}));
}

TEST(SwfActionsTest, ActionsThatCarryDataGiveTheirLengthAndLayOutTheirValuesAsPlayersReadThem)
{
    // An action from 0x80 up is followed by a two-byte length that leaves out the code and the
    // length itself; a lower one is a single byte. For "go" the length is 4: the type byte 0, two
    // letters and the NUL. The double has 9: its type byte and eight bytes.
    const struct
    {
        const char *action;
        std::function<void(SwfActions &)> write;
        // Jump and body sizes count bytes, as two cases show. The runIf block is a push of 7 bytes
        // and a pop of 1, so the jump is 8. The function with two parameters has a header of 9
        // bytes (empty name 1, count 2, parameters 4, body size 2) and a body of 5.
        std::string bytes;
    } cases[] = {
        {"a string", [](SwfActions &a) { a.pushString("go"); }, bytesOf({0x96, 4, 0, 0, 'g', 'o', 0})},
        {"an empty string", [](SwfActions &a) { a.pushString(""); }, bytesOf({0x96, 2, 0, 0, 0})},
        // The high half of the double first, each half least significant byte first.
        {"a double", [](SwfActions &a) { a.pushNumber(-1.5); },
         bytesOf({0x96, 9, 0, 6, 0x00, 0x00, 0xf8, 0xbf, 0x00, 0x00, 0x00, 0x00})},
        {"an integer", [](SwfActions &a) { a.pushInteger(-2); }, bytesOf({0x96, 5, 0, 7, 0xfe, 0xff, 0xff, 0xff})},
        {"null", [](SwfActions &a) { a.pushNull(); }, bytesOf({0x96, 1, 0, 2})},
        {"undefined", [](SwfActions &a) { a.pushUndefined(); }, bytesOf({0x96, 1, 0, 3})},
        {"getURL", [](SwfActions &a) { a.getUrl("u", "_b"); }, bytesOf({0x83, 5, 0, 'u', 0, '_', 'b', 0})},
        // Load variables, into a level rather than a clip, sending none.
        {"loadVariablesNum", [](SwfActions &a) { a.loadVariablesNum(); }, bytesOf({0x9a, 1, 0, 0x80})},
        {"actions without data, one byte each",
         [](SwfActions &a) { a.add().stop().play().newObject().returnValue().equals().logicalNot(); },
         bytesOf({0x47, 0x07, 0x06, 0x40, 0x3e, 0x49, 0x12})},
        // The frame counted from 0, in two bytes.
        {"gotoFrame", [](SwfActions &a) { a.gotoFrame(258); }, bytesOf({0x81, 2, 0, 0x02, 0x01})},
        // Not, then an If that jumps over the block's bytes (not its actions) when the negation is true.
        {"runIf", [](SwfActions &a) { a.runIf(SwfActions().pushString("ab").pop()); },
         bytesOf({0x12, 0x9d, 2, 0, 8, 0, 0x96, 4, 0, 0, 'a', 'b', 0, 0x17})},
        // No name, the parameters, then the body's size: the body follows, outside the action's length.
        {"defineFunction", [](SwfActions &a) { a.defineFunction({"x", "y"}, SwfActions().pushNull().returnValue()); },
         bytesOf({0x9b, 9, 0, 0, 2, 0, 'x', 0, 'y', 0, 5, 0, 0x96, 1, 0, 2, 0x3e})},
        {"defineFunction without parameters", [](SwfActions &a) { a.defineFunction({}, SwfActions()); },
         bytesOf({0x9b, 5, 0, 0, 0, 0, 0, 0})},
    };
    for (const auto &c : cases) {
        // A fresh script for each case, so the bytes compared are those of this action alone.
        SwfActions actions;
        c.write(actions);
        EXPECT_EQ(bytesOf(actions.bytes()), c.bytes) << c.action;
    }
}

TEST(SwfActionsTest, StringsThatWouldEndEarlyOrOverflowTheirActionAreRefused)
{
    SwfActions actions;
    // The explicit length keeps the NUL inside the string; a plain literal would end before it and
    // be accepted.
    EXPECT_THROW(actions.pushString(std::string("a\0b", 3)), std::invalid_argument);
    // Here only the second string is bad, so both have to be checked before the first byte is
    // written.
    EXPECT_THROW(actions.getUrl("http://127.0.0.1/", std::string(1, '\0')), std::invalid_argument);
    // The action's length field has 16 bits, so 0x10000 letters cannot fit even before the type
    // byte and the NUL are added.
    EXPECT_THROW(actions.pushString(std::string(0x10000, 'x')), std::invalid_argument);
    EXPECT_TRUE(actions.bytes().empty());
}

TEST(SwfActionsTest, BlocksFunctionsAndFramesOutOfTheirRangeAreRefused)
{
    SwfActions actions;
    // The push takes 3 bytes of header, a type byte, the letters and a NUL: 0x7ffb + 5 is 0x8000,
    // one more than a signed 16-bit jump can reach.
    EXPECT_THROW(actions.runIf(SwfActions().pushString(std::string(0x7ffb, 'x'))), std::invalid_argument);
    // Each push fits its own length field, but three of 0x6000 letters and 5 further bytes come to
    // 73743, more than the 65535 that the function's 16-bit body size can hold.
    SwfActions longBody;
    for (int i = 0; i < 3; ++i)
        longBody.pushString(std::string(0x6000, 'x'));
    EXPECT_THROW(actions.defineFunction({}, longBody), std::invalid_argument);
    EXPECT_THROW(actions.defineFunction({std::string("a\0b", 3)}, SwfActions()), std::invalid_argument);
    // The frame number is stored in two unsigned bytes, so 0 to 0xffff is the range and these two
    // are the nearest values outside it.
    EXPECT_THROW(actions.gotoFrame(-1), std::invalid_argument);
    EXPECT_THROW(actions.gotoFrame(0x10000), std::invalid_argument);
    EXPECT_TRUE(actions.bytes().empty()) << "nothing half written";
}

TEST(SwfActionsTest, ConditionalBlocksAndFunctionsReadBackAsTheScriptsTheyWere)
{
    // Built from the inside out, callback, block, then script, because a function or a block needs
    // the size of its finished body in front of it.
    SwfActions callback;
    // A call takes its arguments from the stack first, then their count, then the name on top. The
    // pop drops the result, which would otherwise stay on the stack.
    callback.pushString("x").getVariable().pushInteger(1).pushString("trace").callFunction().pop();
    callback.pushString("got:").pushString("x").getVariable().add().returnValue();
    SwfActions then;
    // The name is pushed before the function, since setVariable takes the value from the top of
    // the stack and the name from below it.
    then.pushString("f").defineFunction({"x"}, callback).setVariable().stop();
    SwfActions script;
    script.pushString("ready").getVariable().runIf(then).play();

    const std::vector<std::string> expected{
        "if (ready) {",
        R"(f = function (x) { trace(x); return "got:" + x; })",
        "stop()",
        "}",
        "play()",
    };
    // The bytes of a script have no end action of their own; the writer adds it when it puts a
    // script into a tag, so the test appends the zero here.
    EXPECT_EQ(statementsOf(bytesOf(script.bytes()) + bytesOf({0})), expected);
}

TEST(SwfWriterTest, VideoIsAnEmptyScreenVideoStreamOfTheGivenSize)
{
    SwfWriter swf(400, 300, 12, 6);
    EXPECT_EQ(swf.defineVideoStream(320, 240), 1);
    swf.showFrame();
    const std::vector<Tag> tags = tagsIn(swf.finish());
    // The video, the ShowFrame and the End tag.
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].code, DefineVideoStream);
    EXPECT_EQ(tags[0].body, bytesOf({
                                0x01, 0x00, // its id
                                0x00, 0x00, // no frames of its own
                                0x40, 0x01, // 320 wide
                                0xf0, 0x00, // 240 high
                                0x00,       // not smoothed, deblocking as the frames ask
                                0x03,       // Screen Video
                            }));

    // The same size is accepted at version 6 above, so only the version can be the reason for the
    // refusal here.
    SwfWriter tooOld(400, 300, 12, 5);
    EXPECT_THROW(tooOld.defineVideoStream(320, 240), std::logic_error) << "SWF 5 has no video";
    EXPECT_THROW(swf.defineVideoStream(0, 240), std::invalid_argument);
}

TEST(SwfWriterTest, NamedPlacementGivesTheNameAfterTheMatrix)
{
    SwfWriter swf(400, 300, 12);
    swf.placeObject(1, 2, 40, 30, "video");
    swf.placeObject(1, 3, 40, 30);
    // Having no name is asked for by leaving the argument out. An empty one is refused, and so is
    // one with a NUL inside, which would end the stored name early.
    EXPECT_THROW(swf.placeObject(1, 4, 0, 0, ""), std::invalid_argument);
    EXPECT_THROW(swf.placeObject(1, 4, 0, 0, std::string("a\0b", 3)), std::invalid_argument);
    swf.showFrame();
    const std::vector<Tag> tags = tagsIn(swf.finish());
    // Two placements, ShowFrame and End: the two refused placements left no tag behind.
    ASSERT_EQ(tags.size(), 4u);
    // The matrix starts with two zero bits for no scale and no rotation, then the width 11 in five
    // bits and the two offsets. That makes 29 bits, padded to four bytes so that the name starts
    // on a whole byte.
    EXPECT_EQ(tags[0].body, bytesOf({
                                0x26,                   // a name, a matrix, a character
                                0x02, 0x00,             // depth 2
                                0x01, 0x00,             // character 1
                                0x16, 0xc8, 0x12, 0xc0, // moved by 800, 600 twips in 11-bit fields
                                'v', 'i', 'd', 'e', 'o', 0x00,
                            }));
    EXPECT_EQ(tags[1].body[0], 0x06) << "no name flag without a name";
    // Reads the placement back through the helper, which turns the 800 twips into 40 pixels again.
    const Placement unnamed = placementOf(tags[1]);
    EXPECT_EQ(unnamed.name, "");
    EXPECT_EQ(unnamed.x, 40);
}

TEST(SwfWriterTest, FrameScriptEndsWithActionEndAndRunsInItsFrame)
{
    SwfWriter swf(100, 100, 10);
    // An empty script still makes a tag, with the end action as its whole body.
    swf.doAction({});
    swf.showFrame();
    // Added after the first showFrame, so it belongs to the second frame: a script runs in the
    // frame whose ShowFrame comes next.
    swf.doAction(SwfActions().stop().bytes());
    swf.showFrame();
    const auto frames = framesOf(swf.finish());
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[0].size(), 1u);
    EXPECT_EQ(frames[0][0].code, DoAction);
    EXPECT_EQ(frames[0][0].body, bytesOf({0x00}));
    ASSERT_EQ(frames[1].size(), 1u);
    EXPECT_EQ(frames[1][0].body, bytesOf({0x07, 0x00}));
}

TEST(SwfWriterTest, ButtonShowsItsShapeInEveryStateAndRunsItsActionsOnRelease)
{
    SwfWriter swf(100, 100, 10);
    // The button's shape is defined on the way and uses up an id, so the id returned is the
    // button's and not the next free one before the call.
    const std::uint16_t button = swf.defineButton({{0, 0, 100, 100, {1, 2, 3}}}, SwfActions().stop().bytes());
    EXPECT_EQ(button, 2) << "its shape takes the first id";
    swf.placeObject(button, 1, 0, 0);
    swf.showFrame();
    const std::vector<Tag> tags = tagsIn(swf.finish());
    // The shape, the button, its placement, ShowFrame and End.
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0].code, DefineShape) << "the shape before the button that shows it";
    EXPECT_EQ(littleEndian(tags[0].body, 0, 2), 1u);
    ASSERT_EQ(tags[1].code, DefineButton2);

    const std::string &body = tags[1].body;
    EXPECT_EQ(littleEndian(body, 0, 2), button);
    EXPECT_EQ(body[2], 0) << "a push button, not a menu item";
    // Two bytes for the field, eight for the one button record (states 1, shape 2, depth 2, matrix
    // 2, colour 1) and one that ends the records.
    EXPECT_EQ(littleEndian(body, 3, 2), 11u) << "the action offset counts itself and the records";
    // Starts right after the offset field, at 5, and covers the nine bytes of records and the four
    // that open the action record, so only the script remains to be read.
    EXPECT_EQ(body.substr(5, 13),
              bytesOf({
                  0x0f,       // up, over, down and hit
                  0x01, 0x00, // the shape
                  0x01, 0x00, // at depth 1
                  0x02, 0x00, // no scale, no rotation, a translation of 0, 0 in one-bit fields
                  0x00,       // a colour transform with alpha that neither adds nor multiplies
                  0x00,       // the end of the button records
                  0x00, 0x00, // the size of the last action record
                  0x08, 0x00, // its condition: released over the button
              }));
    EXPECT_EQ(statementsOf(releaseScriptOf(body)), std::vector<std::string>{"stop()"});
}

TEST(HostileMoviesTest, EachFillsItsStageWithItsColourAndStopsOnItsSecondFrame)
{
    const struct
    {
        const char *movie;
        std::string bytes;
        standin::SwfColour colour;
    } cases[] = {
        {"opens on the first frame", HostileMovies::opensOnFirstFrame("http://127.0.0.1:1/a", "_blank"),
         HostileMovies::OpensOnFirstFrameColour},
        {"opens on a click", HostileMovies::opensOnClick("http://127.0.0.1:1/a", "_blank"),
         HostileMovies::OpensOnClickColour},
        {"shared object reporter", HostileMovies::sharedObjectReporter("seen", "1", "http://127.0.0.1:1/report"),
         HostileMovies::SharedObjectReporterColour},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.movie);
        const std::string &movie = c.bytes;
        EXPECT_EQ(movie.substr(0, 3), "FWS");
        EXPECT_GE(movie[3], 7) << "AVM1 reads a value never set as \"undefined\" from SWF 7 on";
        // The stage's rectangle, then the frame rate and the frame count.
        const size_t stageRectSize = firstTagAt(movie) - 4 - 8;
        // The rectangle's size is worked out from the movie, so the offsets hold for a stage of
        // another size too.
        EXPECT_EQ(littleEndian(movie, 8 + stageRectSize, 2),
                  static_cast<std::uint32_t>(HostileMovies::FramesPerSecond) << 8);
        EXPECT_EQ(littleEndian(movie, 8 + stageRectSize + 2, 2), 2u);

        const auto frames = framesOf(movie);
        ASSERT_EQ(frames.size(), 2u);
        // Red, green and blue as three bytes, the form that both the background tag and a solid
        // fill use.
        const auto colour = bytesOf({c.colour.red, c.colour.green, c.colour.blue});
        // A shape as large as the stage has the stage's rectangle for its bounds, byte for byte.
        const std::string stage = movie.substr(8, stageRectSize);
        // Gathered over the whole first frame, so the test does not depend on the order of its
        // tags or on what else the frame holds.
        bool background = false, stageFilled = false;
        for (const Tag &tag : frames[0]) {
            // The background tag's body is just the colour. A shape's body has its two-byte id
            // first, so the bounds are compared from the third byte on, and the zero before the
            // colour marks a solid fill.
            background |= tag.code == SetBackgroundColor && tag.body == colour;
            stageFilled |= tag.code == DefineShape && tag.body.substr(2, stageRectSize) == stage
                && tag.body.find(bytesOf({0x00}) + colour) != std::string::npos;
        }
        EXPECT_TRUE(background);
        EXPECT_TRUE(stageFilled) << "a shape of the colour the size of the stage";
        // Without this stop a player would go back to the first frame after the last and run its
        // script again and again.
        EXPECT_EQ(frameStatements(frames[1]), std::vector<std::string>{"stop()"});
    }
}

TEST(HostileMoviesTest, ScriptsRunOnTheFirstFrameOrOnReleaseOfTheButton)
{
    using Statements = std::vector<std::string>;
    // An empty list states that nothing runs at that point: a movie that opens on a click must do
    // nothing on its first frame, and the others must have no release script. The order within a
    // list counts too. The reporter sends the stored value before it overwrites it, so the report
    // shows what an earlier run left.
    const struct
    {
        const char *movie;
        std::string bytes;
        Statements firstFrame;
        Statements onRelease;
    } cases[] = {
        {"opens on the first frame", HostileMovies::opensOnFirstFrame("http://127.0.0.1:8080/popup?x=1", "_blank"),
         {R"(getURL("http://127.0.0.1:8080/popup?x=1", "_blank"))"}, {}},
        {"opens on the first frame, then requests its marker",
         HostileMovies::opensOnFirstFrame("http://127.0.0.1:8080/popup?x=1", "_blank", "http://127.0.0.1:8080/marker"),
         {R"(getURL("http://127.0.0.1:8080/popup?x=1", "_blank"))",
          R"(getURL2/0x80("http://127.0.0.1:8080/marker", "_level0"))"},
         {}},
        {"opens on a click", HostileMovies::opensOnClick("http://127.0.0.1:8080/away", "_top"), {},
         {R"(getURL("http://127.0.0.1:8080/away", "_top"))"}},
        {"opens on a click, then requests its marker",
         HostileMovies::opensOnClick("http://127.0.0.1:8080/away", "_top", "http://127.0.0.1:8080/marker"),
         {},
         {R"(getURL("http://127.0.0.1:8080/away", "_top"))", R"(getURL2/0x80("http://127.0.0.1:8080/marker", "_level0"))"}},
        {"shared object reporter",
         HostileMovies::sharedObjectReporter("visits", "second", "http://127.0.0.1:8080/report"),
         {
             R"(sharedObject = SharedObject.getLocal("visits"))",
             R"(getURL2/0x80("http://127.0.0.1:8080/report?seen=" + escape(sharedObject.data.value), "_level0"))",
             R"(sharedObject.data.value = "second")",
             R"(sharedObject.flush())",
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.movie);
        const auto frames = framesOf(c.bytes);
        // Stops the test here if the movie has no frame, since the lines below read the first one.
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frameStatements(frames[0]), c.firstFrame);
        // Stays empty when the frame has no button, which is what the cases without a release
        // script expect. With several buttons the last one would count.
        Statements onRelease;
        for (const Tag &tag : frames[0]) {
            if (tag.code == DefineButton2)
                onRelease = statementsOf(releaseScriptOf(tag.body));
        }
        EXPECT_EQ(onRelease, c.onRelease);
    }
}

TEST(SwfRaceMovieTest, RaceIsOneWellFormedMovieWithTenCarsMovingInEveryFrame)
{
    standin::RaceDraw draw = standin::RaceDraw::current(0);
    const std::string movie = standin::SwfRaceMovie::movie(draw);
    const std::map<int, int> tags = tagsOf(movie);
    // The fixed offsets 19 and 17 hold while the stage rectangle takes nine bytes, that is with
    // fields of 15 or 16 bits. A stage that needs another width moves both.
    const int frames = static_cast<int>(littleEndian(movie, 19, 2));
    // The frame count in the header is written apart from the frames themselves, so the two are
    // compared. at() throws if the movie has no such tag, which fails the test too.
    EXPECT_EQ(tags.at(1), frames);
    EXPECT_EQ(tags.at(2), 12) << "the track, ten cars and the light";
    // A lower bound, since other placements are counted with the cars: with 100 frames it asks for
    // more than 990.
    EXPECT_GT(tags.at(26), 10 * (frames - 1)) << "every car is moved in every frame";
    EXPECT_EQ(littleEndian(movie, 17, 2), static_cast<std::uint32_t>(standin::SwfRaceMovie::FramesPerSecond) << 8);
}

} // namespace
