/*
 * Builds small Flash movies that fetch a stream, another movie or data, or that talk with the page
 * through ExternalInterface. Each comes back as the bytes of a finished SWF: SwfActions collects a
 * script, doAction() puts it into a frame of an SwfWriter, and StageMovie::stopOnNextFrame() or
 * finish() completes the movie. The scripts are for Flash's stack machine, so a method call pushes
 * its arguments last first, then their count, the object and the method's name. The call leaves
 * its result on the stack, and code that has no use for it must pop it.
 */
#include "tools/standin-site/ConnectedMovies.h"

#include "tools/standin-site/FlvStream.h"
#include "tools/standin-site/SwfActions.h"

namespace standin {

const SwfColour ConnectedMovies::StreamPlayerColour{0x60, 0x20, 0x70};
const SwfColour ConnectedMovies::LevelLoaderColour{0x90, 0xc0, 0xe0};
const SwfColour ConnectedMovies::LevelMovieColour{0xd0, 0x40, 0x40};
const SwfColour ConnectedMovies::DataLoaderColour{0x40, 0x90, 0x90};
// externalCaller() and externalCalls() share this colour, as callbackOffer() and offerOnCall()
// share the next, so the colour alone does not tell those movies apart.
const SwfColour ConnectedMovies::ExternalCallerColour{0xa0, 0x70, 0x30};
const SwfColour ConnectedMovies::CallbackOfferColour{0x70, 0xa0, 0x30};

namespace {
// The name the video object is placed under and the name the script looks it up by; the two must
// agree.
const std::string VideoName = "video";

// The bottom right quarter of the stage, where the stream and the level movie show.
constexpr SwfRectangle BottomRightQuarter{StageMovie::Width / 2, StageMovie::Height / 2, StageMovie::Width / 2,
                                          StageMovie::Height / 2, {}};
static_assert(BottomRightQuarter.width == FlvStream::Width && BottomRightQuarter.height == FlvStream::Height,
              "the stream's pictures are drawn pixel for pixel");

// Shows no frame yet, so whatever the caller adds next still belongs to the first frame.
SwfWriter filledStage(SwfColour colour)
{
    SwfWriter swf = StageMovie::start(colour);
    swf.placeObject(swf.defineShape(StageMovie::wholeStage(colour)), StageMovie::StageDepth, 0, 0);
    return swf;
}

std::string runningOnFirstFrame(SwfColour colour, const SwfActions &script)
{
    SwfWriter swf = filledStage(colour);
    swf.doAction(script.bytes());
    return StageMovie::stopOnNextFrame(swf);
}

// flash.external.ExternalInterface, on the stack.
void pushExternalInterface(SwfActions &script)
{
    // Only "flash" is a variable; the rest are members reached one at a time. The steps take one
    // another's place on the stack, so a single object is left.
    script.pushString("flash").getVariable().pushString("external").getMember();
    script.pushString("ExternalInterface").getMember();
}

// ExternalInterface.call(functionName, prefix + the variable's value), its result left on the stack.
void callWithVariable(SwfActions &script, const std::string &functionName, const std::string &prefix,
                      const std::string &variable)
{
    // The prefix goes first because add() takes the upper value as the right operand: with
    // "returned:" and r holding "ok", the sum is "returned:ok". That sum is the last argument of
    // the call, so it lies below the function's name.
    script.pushString(prefix).pushString(variable).getVariable().add();
    script.pushString(functionName).pushInteger(2);
    pushExternalInterface(script);
    script.pushString("call").callMethod();
}

// r = ExternalInterface.call(name, argument) for each call; ExternalInterface.call(reportFunctionName,
// "returned:" + r).
void callInTurn(SwfActions &script, const std::vector<std::pair<std::string, std::string>> &calls,
                const std::string &reportFunctionName)
{
    for (const auto &[functionName, argument] : calls) {
        // The name "r" goes below everything the call uses. When callMethod() has replaced its
        // operands with the result, name and value lie as setVariable() needs them. Each round
        // overwrites r, so the report carries the result of the last call only.
        script.pushString("r").pushString(argument).pushString(functionName).pushInteger(2);
        pushExternalInterface(script);
        script.pushString("call").callMethod().setVariable();
    }
    callWithVariable(script, reportFunctionName, "returned:", "r");
    script.pop();
}

// ExternalInterface.addCallback(callbackName, null, f), where f(x) calls ExternalInterface.call(
// reportFunctionName, "called:" + x) and returns "back:" + x.
void offerCallback(SwfActions &script, const std::string &callbackName, const std::string &reportFunctionName)
{
    SwfActions callback;
    callWithVariable(callback, reportFunctionName, "called:", "x");
    // The report's result is dropped before the return value is built. Called with "7", the
    // function reports "called:7" and returns "back:7".
    callback.pop().pushString("back:").pushString("x").getVariable().add().returnValue();
    // defineFunction() leaves the function on the stack as the third argument, with null and then
    // the name above it.
    script.defineFunction({"x"}, callback).pushNull().pushString(callbackName).pushInteger(3);
    pushExternalInterface(script);
    script.pushString("addCallback").callMethod().pop();
}

// loadVariablesNum(markerUrl, 0), when there is a marker address.
void requestMarker(SwfActions &script, const std::string &markerUrl)
{
    // Both callers put this last. Actions run in order, so a request for the marker shows that the
    // script got through its calls.
    if (!markerUrl.empty())
        script.pushString(markerUrl).pushString("_level0").loadVariablesNum();
}
} // namespace

std::string ConnectedMovies::streamPlayer(const std::string &streamUrl)
{
    SwfActions script;
    // nc = new NetConnection(); nc.connect(null);
    script.pushString("nc").pushInteger(0).pushString("NetConnection").newObject().setVariable();
    // Connecting to null is how Flash plays a video file over plain HTTP, without a media server.
    // It has to precede the NetStream, which is made from this connection.
    script.pushNull().pushInteger(1).pushString("nc").getVariable().pushString("connect").callMethod().pop();
    // ns = new NetStream(nc);
    script.pushString("ns").pushString("nc").getVariable().pushInteger(1).pushString("NetStream").newObject();
    // Takes the new stream and the name "ns" that was pushed before it.
    script.setVariable();
    // video.attachVideo(ns); ns.play(streamUrl);
    script.pushString("ns").getVariable().pushInteger(1).pushString(VideoName).getVariable();
    script.pushString("attachVideo").callMethod().pop();
    script.pushString(streamUrl).pushInteger(1).pushString("ns").getVariable().pushString("play").callMethod().pop();

    // runningOnFirstFrame() does not serve here, because the video object has to be placed in the
    // same frame as the script that looks it up by name.
    SwfWriter swf = filledStage(StreamPlayerColour);
    const std::uint16_t video = swf.defineVideoStream(BottomRightQuarter.width, BottomRightQuarter.height);
    swf.placeObject(video, StageMovie::OverStageDepth, BottomRightQuarter.x, BottomRightQuarter.y, VideoName);
    swf.doAction(script.bytes());
    return StageMovie::stopOnNextFrame(swf);
}

// The movie goes into _level1, which Flash draws over _level0, so the loader stays in place
// beneath it.
std::string ConnectedMovies::levelLoader(const std::string &movieUrl)
{
    // How Flash compiles loadMovieNum with a constant address.
    return runningOnFirstFrame(LevelLoaderColour, SwfActions().getUrl(movieUrl, "_level1"));
}

std::string ConnectedMovies::levelMovie()
{
    // Flash takes the stage's background from the movie in _level0. Loaded into a higher level,
    // this movie therefore covers just the quarter it draws, and the loader shows around it.
    SwfWriter swf = StageMovie::start(LevelMovieColour);
    // Copied because the shared rectangle is a constant without a colour of its own.
    SwfRectangle quarter = BottomRightQuarter;
    quarter.colour = LevelMovieColour;
    swf.placeObject(swf.defineShape({quarter}), StageMovie::StageDepth, 0, 0);
    return StageMovie::stopOnNextFrame(swf);
}

std::string ConnectedMovies::dataLoader(const std::string &dataUrl, const std::string &reportUrl)
{
    SwfWriter swf = filledStage(DataLoaderColour);
    // Loading is asynchronous: the variables turn up in _level0 some frames later, which is why
    // the check gets a frame of its own and is repeated.
    swf.doAction(SwfActions().pushString(dataUrl).pushString("_level0").loadVariablesNum().bytes());
    swf.showFrame();

    // if (value != undefined) { loadVariablesNum(reportUrl + "?value=" + escape(value), 0); stop(); }
    SwfActions report;
    // escape() keeps the value whole inside the query: "a b" is sent as "?value=a%20b".
    report.pushString(reportUrl + "?value=").pushString(LoadedVariable).getVariable();
    report.pushInteger(1).pushString("escape").callFunction().add();
    // stop() holds the movie on the second frame, so the value is reported once. Until the
    // variable arrives, the movie goes round between the second and third frames.
    report.pushString("_level0").loadVariablesNum().stop();
    SwfActions check;
    check.pushString(LoadedVariable).getVariable().pushUndefined().equals().logicalNot().runIf(report);
    swf.doAction(check.bytes());
    swf.showFrame();

    // gotoAndPlay(2): the check again, a frame later. The first frame, with its request, is not replayed.
    swf.doAction(SwfActions().gotoFrame(1).play().bytes());
    swf.showFrame();
    // Finished without stopOnNextFrame(), since the movie has to keep playing until the value is
    // there.
    return swf.finish();
}

std::string ConnectedMovies::externalCaller(const std::string &functionName, const std::string &argument,
                                            const std::string &reportFunctionName, const std::string &markerUrl)
{
    SwfActions script;
    callInTurn(script, {{functionName, argument}}, reportFunctionName);
    // Comes after the report, so a request for the marker means that both the call and the report
    // of its result have been run.
    requestMarker(script, markerUrl);
    return runningOnFirstFrame(ExternalCallerColour, script);
}

std::string ConnectedMovies::externalCalls(const std::vector<std::pair<std::string, std::string>> &calls,
                                           const std::string &reportFunctionName)
{
    SwfActions script;
    callInTurn(script, calls, reportFunctionName);
    return runningOnFirstFrame(ExternalCallerColour, script);
}

std::string ConnectedMovies::callbackOffer(const std::string &callbackName, const std::string &reportFunctionName,
                                           const std::string &markerUrl)
{
    SwfActions script;
    offerCallback(script, callbackName, reportFunctionName);
    requestMarker(script, markerUrl);
    return runningOnFirstFrame(CallbackOfferColour, script);
}

std::string ConnectedMovies::offerOnCall(const std::string &callbackName, const std::string &offeredName,
                                         const std::string &reportFunctionName,
                                         const std::vector<std::pair<std::string, std::string>> &calls)
{
    // The body of the function the page calls. It offers offeredName first, so a page function
    // reached through the calls that follow can already call back into the movie while this call
    // is still running. Until the page calls callbackName, offeredName does not exist.
    SwfActions onCall;
    offerCallback(onCall, offeredName, reportFunctionName);
    callInTurn(onCall, calls, reportFunctionName);
    SwfActions script;
    // Registered as in offerCallback(), but this function ignores its argument and returns no
    // value; its effects are the new callback, the calls and their report.
    script.defineFunction({"x"}, onCall).pushNull().pushString(callbackName).pushInteger(3);
    pushExternalInterface(script);
    script.pushString("addCallback").callMethod().pop();
    return runningOnFirstFrame(CallbackOfferColour, script);
}

} // namespace standin
