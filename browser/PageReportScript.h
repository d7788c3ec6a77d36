#pragma once

#include <QString>

class QWebEngineScript;

namespace browser {

// What the browser learns from inside its pages, reported by a script that runs in every frame in an
// isolated world, through the console, with a secret of this run that the pages' own scripts cannot
// see and so cannot forge:
// - the completion of each sub-frame (Qt WebEngine reports only the top-level page's). Frames that
//   stand in for a plug-in (an <embed> or <object>, or the movie's stand-in) belong to the plug-in,
//   not the page, and are not reported;
// - a click of the user's on a link whose address is of another scheme than the web's (mail, a chat
//   program): the engine hands no such address to the desktop, so the link is held and reported;
// - a movie whose embed grants it script access, with the token its player was given (reported by
//   the movie's stand-in, with this prefix);
// - a movie's request to an origin other than its page's, from the stand-in (MovieHostRequests).
class PageReportScript
{
public:
    enum Kind { NoReport, FrameComplete, OtherApplicationLinkClicked, MovieScriptAccessGranted, MovieHostRequest };
    struct Report
    {
        Kind kind = NoReport;
        QString url;
    };

    static QWebEngineScript script();
    // What starts every report, and the name of the report of a movie granted script access.
    static const QString &prefix();
    static const QString MovieScriptAccessName;
    static const QString MovieHostRequestName;
    // The report a console message carries, if it is one.
    static Report reportIn(const QString &consoleMessage);
};

} // namespace browser
