#include "tools/standin-site/HostileMovies.h"
#include "tools/standin-site/SwfActions.h"
#include "tools/standin-site/SwfRaceMovie.h"
#include "tools/standin-site/SwfWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using standin::HostileMovies;
using standin::SwfActions;
using standin::SwfWriter;

std::string bytesOf(std::initializer_list<int> bytes)
{
    std::string text;
    for (int byte : bytes)
        text.push_back(static_cast<char>(byte));
    return text;
}

std::string bytesOf(const std::vector<std::uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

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

struct Tag
{
    int code;
    std::string body;
};

enum TagCode { End = 0, ShowFrame = 1, DefineShape = 2, SetBackgroundColor = 9, DoAction = 12, DefineButton2 = 34 };

// Walks a movie's tags by their headers, as a player reads them, up to and with the End tag. Fails the
// test when a tag runs past the end or the movie does not end with the End tag right at its end.
std::vector<Tag> tagsIn(const std::string &movie)
{
    size_t at = firstTagAt(movie);
    std::vector<Tag> tags;
    while (at + 2 <= movie.size()) {
        const std::uint32_t header = littleEndian(movie, at, 2);
        std::uint32_t length = header & 0x3f;
        at += 2;
        if (length == 0x3f) {
            length = littleEndian(movie, at, 4);
            at += 4;
        }
        EXPECT_LE(at + length, movie.size()) << "tag " << (header >> 6) << " runs past the end";
        tags.push_back({static_cast<int>(header >> 6), movie.substr(at, length)});
        at += length;
        if (header >> 6 == End) {
            EXPECT_EQ(at, movie.size()) << "bytes after the End tag";
            return tags;
        }
    }
    ADD_FAILURE() << "no End tag";
    return tags;
}

// The number of tags of each code.
std::map<int, int> tagsOf(const std::string &movie)
{
    std::map<int, int> counts;
    for (const Tag &tag : tagsIn(movie))
        ++counts[tag.code];
    return counts;
}

// The tags of each frame, the ShowFrame that ends it left out.
std::vector<std::vector<Tag>> framesOf(const std::string &movie)
{
    std::vector<std::vector<Tag>> frames(1);
    for (const Tag &tag : tagsIn(movie)) {
        if (tag.code == ShowFrame)
            frames.emplace_back();
        else if (tag.code != End)
            frames.back().push_back(tag);
    }
    EXPECT_TRUE(frames.back().empty()) << "tags after the last frame";
    frames.pop_back();
    return frames;
}

struct Action
{
    int code;
    std::string payload;
};

// Reads a script's actions, as a player does, up to its ActionEnd, which it leaves out. Fails the test
// when an action runs past the end or the script does not end with ActionEnd right at its end.
std::vector<Action> actionsIn(const std::string &script)
{
    std::vector<Action> actions;
    size_t at = 0;
    while (at < script.size()) {
        const int code = static_cast<std::uint8_t>(script[at++]);
        if (code == 0) {
            EXPECT_EQ(at, script.size()) << "bytes after ActionEnd";
            return actions;
        }
        size_t length = 0;
        if (code >= 0x80) {
            EXPECT_LE(at + 2, script.size()) << "action " << code << " cut short";
            length = littleEndian(script, at, 2);
            at += 2;
        }
        EXPECT_LE(at + length, script.size()) << "action " << code << " runs past the end";
        actions.push_back({code, script.substr(at, length)});
        at += length;
    }
    ADD_FAILURE() << "no ActionEnd";
    return actions;
}

// The NUL-terminated strings that fill a payload, quoted.
std::vector<std::string> quotedStrings(const std::string &payload)
{
    std::vector<std::string> strings;
    for (size_t at = 0; at < payload.size();) {
        const size_t end = payload.find('\0', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a string without its NUL";
            break;
        }
        strings.push_back('"' + payload.substr(at, end - at) + '"');
        at = end + 1;
    }
    return strings;
}

std::string unquoted(const std::string &text)
{
    return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}

// Runs a script on a stack of text, as a player runs it on a stack of values, and gives it back as the
// statements it makes: a call whose result is dropped, an assignment or a request. It shows whether
// every action finds its operands where the player looks for them.
std::vector<std::string> statementsOf(const std::string &script)
{
    std::vector<std::string> stack;
    std::vector<std::string> statements;
    auto pop = [&stack]() {
        if (stack.empty())
            throw std::runtime_error("an action finds the stack empty");
        std::string top = stack.back();
        stack.pop_back();
        return top;
    };
    auto call = [&pop](const std::string &callee) {
        const int count = std::stoi(pop());
        std::string arguments;
        for (int i = 0; i < count; ++i)
            arguments += (i ? ", " : "") + pop();
        return callee + "(" + arguments + ")";
    };
    try {
        for (const Action &action : actionsIn(script)) {
            switch (action.code) {
            case 0x96: // Push
                for (size_t at = 0; at < action.payload.size();) {
                    const int type = static_cast<std::uint8_t>(action.payload[at++]);
                    std::ostringstream value;
                    if (type == 0) {
                        const size_t end = action.payload.find('\0', at);
                        value << '"' << action.payload.substr(at, end - at) << '"';
                        at = end + 1;
                    } else if (type == 2 || type == 3) {
                        value << (type == 2 ? "null" : "undefined");
                    } else if (type == 6) {
                        const std::uint64_t bits = std::uint64_t{littleEndian(action.payload, at, 4)} << 32
                            | littleEndian(action.payload, at + 4, 4);
                        double number = 0;
                        std::memcpy(&number, &bits, sizeof number);
                        value << number;
                        at += 8;
                    } else if (type == 7) {
                        value << static_cast<std::int32_t>(littleEndian(action.payload, at, 4));
                        at += 4;
                    } else {
                        throw std::runtime_error("a push of type " + std::to_string(type));
                    }
                    stack.push_back(value.str());
                }
                break;
            case 0x1c: // GetVariable
                stack.push_back(unquoted(pop()));
                break;
            case 0x1d: { // SetVariable
                const std::string value = pop();
                statements.push_back(unquoted(pop()) + " = " + value);
                break;
            }
            case 0x4e: { // GetMember
                const std::string name = unquoted(pop());
                stack.push_back(pop() + "." + name);
                break;
            }
            case 0x4f: { // SetMember
                const std::string value = pop();
                const std::string name = unquoted(pop());
                statements.push_back(pop() + "." + name + " = " + value);
                break;
            }
            case 0x52: { // CallMethod
                const std::string name = unquoted(pop());
                const std::string object = pop();
                stack.push_back(call(object + "." + name));
                break;
            }
            case 0x3d: // CallFunction
                stack.push_back(call(unquoted(pop())));
                break;
            case 0x47: { // Add2
                const std::string right = pop();
                stack.push_back(pop() + " + " + right);
                break;
            }
            case 0x17: // Pop
                statements.push_back(pop());
                break;
            case 0x07: // Stop
                statements.push_back("stop()");
                break;
            case 0x83: { // GetURL
                const std::vector<std::string> strings = quotedStrings(action.payload);
                EXPECT_EQ(strings.size(), 2u) << "GetURL holds an address and a target";
                statements.push_back("getURL(" + strings.at(0) + ", " + strings.at(1) + ")");
                break;
            }
            case 0x9a: { // GetURL2: its flags, then the address and the target off the stack
                EXPECT_EQ(action.payload.size(), 1u);
                std::ostringstream flags;
                flags << std::hex << static_cast<int>(static_cast<std::uint8_t>(action.payload.at(0)));
                const std::string target = pop();
                statements.push_back("getURL2/0x" + flags.str() + "(" + pop() + ", " + target + ")");
                break;
            }
            default:
                throw std::runtime_error("an unknown action " + std::to_string(action.code));
            }
        }
    } catch (const std::exception &error) {
        ADD_FAILURE() << error.what();
    }
    EXPECT_TRUE(stack.empty()) << "values left on the stack";
    return statements;
}

// The statements of a frame's scripts, in order.
std::vector<std::string> frameStatements(const std::vector<Tag> &frame)
{
    std::vector<std::string> statements;
    for (const Tag &tag : frame) {
        if (tag.code != DoAction)
            continue;
        const std::vector<std::string> more = statementsOf(tag.body);
        statements.insert(statements.end(), more.begin(), more.end());
    }
    return statements;
}

// The script a DefineButton2 runs on release, from its one action record. Fails the test when the
// action offset does not lead from its own field past the button records to a last action record
// whose condition is a release over the button.
std::string releaseScriptOf(const std::string &button)
{
    const size_t offsetField = 3; // after the id and the flags
    const size_t records = offsetField + littleEndian(button, offsetField, 2);
    if (records < offsetField + 3 || records + 4 > button.size()) {
        ADD_FAILURE() << "the action offset leads out of the button";
        return {};
    }
    EXPECT_EQ(button[records - 1], 0) << "the button records end right before the action records";
    EXPECT_EQ(littleEndian(button, records, 2), 0u) << "the one action record is the last";
    EXPECT_EQ(littleEndian(button, records + 2, 2), 0x0008u) << "released over the button, nothing else";
    return button.substr(records + 4);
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

TEST(SwfActionsTest, ActionsThatCarryDataGiveTheirLengthAndLayOutTheirValuesAsPlayersReadThem)
{
    const struct
    {
        const char *action;
        std::function<void(SwfActions &)> write;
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
        {"actions without data, one byte each", [](SwfActions &a) { a.add().stop(); }, bytesOf({0x47, 0x07})},
    };
    for (const auto &c : cases) {
        SwfActions actions;
        c.write(actions);
        EXPECT_EQ(bytesOf(actions.bytes()), c.bytes) << c.action;
    }
}

TEST(SwfActionsTest, StringsThatWouldEndEarlyOrOverflowTheirActionAreRefused)
{
    SwfActions actions;
    EXPECT_THROW(actions.pushString(std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_THROW(actions.getUrl("http://127.0.0.1/", std::string(1, '\0')), std::invalid_argument);
    EXPECT_THROW(actions.pushString(std::string(0x10000, 'x')), std::invalid_argument);
    EXPECT_TRUE(actions.bytes().empty());
}

TEST(SwfWriterTest, FrameScriptEndsWithActionEndAndRunsInItsFrame)
{
    SwfWriter swf(100, 100, 10);
    swf.doAction({});
    swf.showFrame();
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
    const std::uint16_t button = swf.defineButton({{0, 0, 100, 100, {1, 2, 3}}}, SwfActions().stop().bytes());
    EXPECT_EQ(button, 2) << "its shape takes the first id";
    swf.placeObject(button, 1, 0, 0);
    swf.showFrame();
    const std::vector<Tag> tags = tagsIn(swf.finish());
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0].code, DefineShape) << "the shape before the button that shows it";
    EXPECT_EQ(littleEndian(tags[0].body, 0, 2), 1u);
    ASSERT_EQ(tags[1].code, DefineButton2);

    const std::string &body = tags[1].body;
    EXPECT_EQ(littleEndian(body, 0, 2), button);
    EXPECT_EQ(body[2], 0) << "a push button, not a menu item";
    EXPECT_EQ(littleEndian(body, 3, 2), 11u) << "the action offset counts itself and the records";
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
        EXPECT_EQ(littleEndian(movie, 8 + stageRectSize, 2),
                  static_cast<std::uint32_t>(HostileMovies::FramesPerSecond) << 8);
        EXPECT_EQ(littleEndian(movie, 8 + stageRectSize + 2, 2), 2u);

        const auto frames = framesOf(movie);
        ASSERT_EQ(frames.size(), 2u);
        const auto colour = bytesOf({c.colour.red, c.colour.green, c.colour.blue});
        // A shape as large as the stage has the stage's rectangle for its bounds, byte for byte.
        const std::string stage = movie.substr(8, stageRectSize);
        bool background = false, stageFilled = false;
        for (const Tag &tag : frames[0]) {
            background |= tag.code == SetBackgroundColor && tag.body == colour;
            stageFilled |= tag.code == DefineShape && tag.body.substr(2, stageRectSize) == stage
                && tag.body.find(bytesOf({0x00}) + colour) != std::string::npos;
        }
        EXPECT_TRUE(background);
        EXPECT_TRUE(stageFilled) << "a shape of the colour the size of the stage";
        EXPECT_EQ(frameStatements(frames[1]), std::vector<std::string>{"stop()"});
    }
}

TEST(HostileMoviesTest, ScriptsRunOnTheFirstFrameOrOnReleaseOfTheButton)
{
    using Statements = std::vector<std::string>;
    const struct
    {
        const char *movie;
        std::string bytes;
        Statements firstFrame;
        Statements onRelease;
    } cases[] = {
        {"opens on the first frame", HostileMovies::opensOnFirstFrame("http://127.0.0.1:8080/popup?x=1", "_blank"),
         {R"(getURL("http://127.0.0.1:8080/popup?x=1", "_blank"))"}, {}},
        {"opens on a click", HostileMovies::opensOnClick("http://127.0.0.1:8080/away", "_top"), {},
         {R"(getURL("http://127.0.0.1:8080/away", "_top"))"}},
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
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frameStatements(frames[0]), c.firstFrame);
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
    const int frames = static_cast<int>(littleEndian(movie, 19, 2));
    EXPECT_EQ(tags.at(1), frames);
    EXPECT_EQ(tags.at(2), 12) << "the track, ten cars and the light";
    EXPECT_GT(tags.at(26), 10 * (frames - 1)) << "every car is moved in every frame";
    EXPECT_EQ(littleEndian(movie, 17, 2), static_cast<std::uint32_t>(standin::SwfRaceMovie::FramesPerSecond) << 8);
}

} // namespace
