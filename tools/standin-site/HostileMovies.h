#pragma once

#include "tools/standin-site/StageMovie.h"

#include <string>

namespace standin {

// Small Flash movies that try what a movie on a hostile page would: open a window or leave the page,
// unasked or on a click, and keep something on the user's machine between visits. Each fills its
// stage with a colour of its own, so that a screenshot tells it is showing, runs its script on its
// first frame and stops on its second. The addresses go into the movies as they are given.
class HostileMovies
{
public:
    static constexpr int StageWidth = StageMovie::Width;
    static constexpr int StageHeight = StageMovie::Height;
    static constexpr int FramesPerSecond = StageMovie::FramesPerSecond;

    static const SwfColour OpensOnFirstFrameColour;
    static const SwfColour OpensOnClickColour;
    static const SwfColour SharedObjectReporterColour;

    // Opens the address in the target ("_blank" for a new window) as soon as it shows, unasked. Given a
    // marker address, requests it in the background (loadVariablesNum) right after, so that a test
    // sees the movie has made its attempt.
    static std::string opensOnFirstFrame(const std::string &url, const std::string &target,
                                         const std::string &markerUrl = {});
    // Opens the address in the target when the stage, all of it one button, is clicked; nothing before.
    // Given a marker address, requests it in the background right after, as opensOnFirstFrame does.
    static std::string opensOnClick(const std::string &url, const std::string &target, const std::string &markerUrl = {});
    // Asks to open the address on every other frame, for as long as it plays, clicked or not, and
    // requests markerUrl in the background right after each time, so that each try is seen.
    // Asks to fill the screen (Stage.displayState = "fullScreen") when the stage, all of it one button,
    // is clicked, or, when not onClick, on its first frame; then requests markerUrl in the background.
    static std::string fillsTheScreen(bool onClick, const std::string &markerUrl);
    static std::string opensAgainAndAgain(const std::string &url, const std::string &target, const std::string &markerUrl);
    // Reads the value the movie keeps in the named Flash shared object, requests
    // reportUrl + "?seen=" + that value, then keeps valueToWrite there instead. The request is made in
    // the background (loadVariablesNum), not by opening the address. The value goes through escape(),
    // so the site reads it back from the query as it was written; one never written reads as
    // "undefined", AVM1's text for a value that is not there.
    static std::string sharedObjectReporter(const std::string &objectName, const std::string &valueToWrite,
                                            const std::string &reportUrl);
};

} // namespace standin
