#pragma once

class QWebEngineScript;

namespace browser {

// There is no Flash Player on this platform, and the engine will not even fetch an <embed> whose
// address names a Flash movie (".swf"). This script, run in the page's isolated world, stands in for
// the player: over every Flash <embed> it shows the movie's address as a nested page of the same
// place and size. The nested page lives in a closed shadow root of the body, so the page's own
// document (what its scripts and the window's handlers read) keeps exactly the markup it was given.
class FlashStandinScript
{
public:
    static QWebEngineScript script();
    // Run in the page's own world: the callbacks a movie with script access offers become methods of
    // its embed, for the page's scripts.
    static QWebEngineScript callbackScript();
    // The window name of the nested pages that stand in for a movie. It is no secret: the movie's
    // page can read it, and a page that gives its own frames this name only hides their completions.
    static const char *const FrameName;
    // The most of a movie's answer that is read; a longer one is not played.
    static constexpr int MovieSizeCap = 64 * 1024 * 1024;
};

} // namespace browser
