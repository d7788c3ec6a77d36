#pragma once

#include <QString>

class QWebEngineScript;

namespace browser {

// Qt WebEngine reports only the top-level page's completion. This script, run in every sub-frame in
// an isolated world, reports each frame's completion through the console with a secret of this run,
// which the page's own scripts cannot see and so cannot forge. Frames that stand in for a plug-in
// (an <embed> or <object>, or the player's stand-in) belong to the plug-in, not the page, and are
// not reported.
class FrameCompletionScript
{
public:
    static QWebEngineScript script();
    // The frame's address if the console message is a completion report, otherwise an empty string.
    static QString completedFrameUrl(const QString &consoleMessage);
};

} // namespace browser
