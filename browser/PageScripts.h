#pragma once

#include <QString>

class QWebEngineScript;

namespace browser {

// Every script the viewer runs in pages. Each is a file of the program's resources (browser/scripts),
// filled in here with what it needs to know. All but the Flash plug-in run in the isolated world
// (QWebEngineScript::ApplicationWorld), which the pages' own scripts cannot reach.
//
//   script           file                                world     runs                                   reports back
//   Flash plug-in    flash-plugin.js + flash-callbacks.js page's   in every frame of every document,      (none; DOM events
//                                                                  from its creation                      with the stand-in)
//   frame script     page-reports.js + flash-standin.js  isolated  in every frame of every document,      ScriptReports
//                                                                  from its creation; the Flash stand-in
//                                                                  once the frame holds an embed
//   DOM bridge       dom-bridge.js                       isolated  on demand: a read or writes of a       its result
//                                                                  browser control's document (runScript)
class PageScripts
{
public:
    // The one script of every frame. It reports sub-frames' completions and clicks on other
    // applications' links. It also stands in for the Flash player, which this platform
    // lacks and whose movies (".swf") the engine will not even fetch: over every Flash <embed> it shows
    // a nested page of the same place and size, which plays a movie in the bundled emulator and shows
    // any other address as it is. The nested pages live in a closed shadow root of the body, so the
    // page's own document keeps exactly the markup it was given. Until the document holds an <embed>,
    // the stand-in only watches for one.
    static QWebEngineScript frameScript();
    // The same script, as a script of its own for one page: a page is given this one besides the
    // profile's, as each is lost in some documents (BrowserProfile).
    static QWebEngineScript frameScriptForPage();
    // Run in the page's own world of every frame, before the page's scripts: the Flash Player plug-in
    // in navigator.plugins and navigator.mimeTypes, where pages look for it before they write a movie,
    // and the methods of a movie's element (Flash's own, and the callbacks the movie offers), which
    // call the movie and give its answer.
    // Given to the profile and, as a script of its own, to each page, as the frame script is.
    static QWebEngineScript flashPluginScript();
    static QWebEngineScript flashPluginScriptForPage();
    // A function of the accesses to make, called by DomBridgeScript.
    static QString domBridge();
};

} // namespace browser
