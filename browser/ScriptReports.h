#pragma once

#include <QString>

namespace browser {

// What the viewer's own scripts in pages tell it. They run in an isolated world, and their one way out
// is the console, which the pages' own scripts write to as well: every report starts with a secret made
// once per run, which the pages never see and so cannot forge. The secret must never be put where a
// page can read it (a window name, an attribute, the page's own world).
class ScriptReports
{
public:
    enum Kind {
        NoReport,
        // A sub-frame finished loading (the engine reports only the top-level page's). Frames that stand
        // in for a plug-in (an <embed> or <object>, or a movie's stand-in) belong to the plug-in, not the
        // page, and are not reported. Its detail is the frame's address.
        FrameComplete,
        // The user clicked a link whose address is of another scheme than the web's (mail, a chat
        // program): the engine hands no such address to the desktop, so the link is held and reported.
        OtherApplicationLinkClicked,
        // A movie's line to the document that embeds it (MovieScriptAccess), as JSON text.
        MovieLineOpened,
    };
    struct Report
    {
        Kind kind = NoReport;
        QString detail;
    };

    // What a script writes to the console just before the detail of a report of the kind.
    static QString leadIn(Kind kind);
    // The report a console message carries, if it is one.
    static Report reportIn(const QString &consoleMessage);
};

} // namespace browser
