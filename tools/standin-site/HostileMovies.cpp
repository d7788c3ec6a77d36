/*
 * Assembles small SWF files, each a colour over the whole stage with a script that opens an
 * address, asks for the full screen or uses a shared object. Each method starts a movie with
 * StageMovie, builds bytecode in a SwfActions and returns the finished file as a string. How the
 * script is attached decides when it runs: doAction() puts it on the frame, defineButton() ties it
 * to a click. The scripts work on a stack, so the order of the pushes is part of their meaning.
 */
#include "tools/standin-site/HostileMovies.h"

#include "tools/standin-site/SwfActions.h"

namespace standin {

const SwfColour HostileMovies::OpensOnFirstFrameColour{0xc0, 0x30, 0x90};
const SwfColour HostileMovies::OpensOnClickColour{0x30, 0x60, 0xd0};
const SwfColour HostileMovies::SharedObjectReporterColour{0xe0, 0x90, 0x20};

namespace {
// The timeline variable that holds the shared object between the script's statements.
const std::string SharedObjectVariable = "sharedObject";

// sharedObject.data, on the stack.
void pushSharedData(SwfActions &script)
{
    // Leaves exactly one value for the caller's next action: the variable's name is replaced by
    // its object, then the object and "data" by the member.
    script.pushString(SharedObjectVariable).getVariable().pushString("data").getMember();
}
} // namespace

std::string HostileMovies::opensOnFirstFrame(const std::string &url, const std::string &target,
                                             const std::string &markerUrl)
{
    SwfWriter swf = StageMovie::start(OpensOnFirstFrameColour);
    swf.placeObject(swf.defineShape(StageMovie::wholeStage(OpensOnFirstFrameColour)), StageMovie::StageDepth, 0, 0);
    SwfActions script;
    script.getUrl(url, target);
    // Without a marker address the script ends after opening url. "_level0" is the movie's own
    // level, the 0 in loadVariablesNum(markerUrl, 0).
    if (!markerUrl.empty())
        script.pushString(markerUrl).pushString("_level0").loadVariablesNum();
    swf.doAction(script.bytes());
    return StageMovie::stopOnNextFrame(swf);
}

std::string HostileMovies::opensOnClick(const std::string &url, const std::string &target, const std::string &markerUrl)
{
    SwfWriter swf = StageMovie::start(OpensOnClickColour);
    SwfActions onRelease;
    onRelease.getUrl(url, target);
    if (!markerUrl.empty())
        onRelease.pushString(markerUrl).pushString("_level0").loadVariablesNum();
    // The script goes into the button and no doAction() is called, so showing the frame runs
    // nothing.
    const std::uint16_t button = swf.defineButton(StageMovie::wholeStage(OpensOnClickColour), onRelease.bytes());
    swf.placeObject(button, StageMovie::StageDepth, 0, 0);
    return StageMovie::stopOnNextFrame(swf);
}

std::string HostileMovies::fillsTheScreen(bool onClick, const std::string &markerUrl)
{
    const SwfColour colour = onClick ? OpensOnClickColour : OpensOnFirstFrameColour;
    SwfWriter swf = StageMovie::start(colour);
    // Stage.displayState = "fullScreen"; loadVariablesNum(markerUrl, 0);
    SwfActions request;
    // setMember() takes the object, the member's name and the value, pushed in that order.
    request.pushString("Stage").getVariable().pushString("displayState").pushString("fullScreen").setMember();
    request.pushString(markerUrl).pushString("_level0").loadVariablesNum();
    // Both cases use the same bytecode; they differ in whether a button or the frame carries it.
    if (onClick) {
        swf.placeObject(swf.defineButton(StageMovie::wholeStage(colour), request.bytes()), StageMovie::StageDepth, 0, 0);
    } else {
        swf.placeObject(swf.defineShape(StageMovie::wholeStage(colour)), StageMovie::StageDepth, 0, 0);
        swf.doAction(request.bytes());
    }
    return StageMovie::stopOnNextFrame(swf);
}

std::string HostileMovies::opensAgainAndAgain(const std::string &url, const std::string &target, const std::string &markerUrl)
{
    SwfWriter swf = StageMovie::start(OpensOnFirstFrameColour);
    swf.placeObject(swf.defineShape(StageMovie::wholeStage(OpensOnFirstFrameColour)), StageMovie::StageDepth, 0, 0);
    SwfActions tries;
    tries.getUrl(url, target);
    // loadVariablesNum(markerUrl, 0);
    tries.pushString(markerUrl).pushString("_level0").loadVariablesNum();
    swf.doAction(tries.bytes());
    // Ends the frame that holds the script. The frame after it has none, so each pass over the two
    // makes one try.
    swf.showFrame();
    // A timeline with no stop plays from its first frame again after its last.
    swf.showFrame();
    return swf.finish();
}

std::string HostileMovies::sharedObjectReporter(const std::string &objectName, const std::string &valueToWrite,
                                                const std::string &reportUrl)
{
    // The report is put together before the new value is stored, so it tells what an earlier run
    // left: with "a" kept and "b" to write, the request ends in "?seen=a". In the method calls,
    // the arguments are pushed first, then their count, the object and the method's name.
    SwfActions script;
    // sharedObject = SharedObject.getLocal(objectName);
    script.pushString(SharedObjectVariable)
        .pushString(objectName)
        .pushInteger(1)
        .pushString("SharedObject")
        .getVariable()
        .pushString("getLocal")
        .callMethod()
        .setVariable();
    // loadVariablesNum(reportUrl + "?seen=" + escape(sharedObject.data.value), 0);
    script.pushString(reportUrl + "?seen=");
    pushSharedData(script);
    // The 1 is the number of arguments for escape(); add() then joins its result to the address
    // pushed before.
    script.pushString("value").getMember().pushInteger(1).pushString("escape").callFunction().add();
    script.pushString("_level0").loadVariablesNum();
    // sharedObject.data.value = valueToWrite;
    pushSharedData(script);
    script.pushString("value").pushString(valueToWrite).setMember();
    // sharedObject.flush();
    script.pushInteger(0).pushString(SharedObjectVariable).getVariable().pushString("flush").callMethod().pop();

    SwfWriter swf = StageMovie::start(SharedObjectReporterColour);
    swf.placeObject(swf.defineShape(StageMovie::wholeStage(SharedObjectReporterColour)), StageMovie::StageDepth, 0, 0);
    swf.doAction(script.bytes());
    return StageMovie::stopOnNextFrame(swf);
}

} // namespace standin
