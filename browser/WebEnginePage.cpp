#include "browser/WebEnginePage.h"

#include "browser/NewWindowReceiver.h"
#include "browser/PageNavigations.h"
#include "browser/PageScripts.h"
#include "browser/ScriptReports.h"
#include "browser/WebEngineBrowser.h"
#include "flash/EmulatorModuleKeeper.h"
#include "flash/FlashEmulatorScheme.h"
#include "flash/MovieScriptAccess.h"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <utility>

namespace browser {

namespace {
// What the emulator's player page says once its movie shows.
const QLatin1String MoviePlayedReport("xysc-flash-player: played");
} // namespace

WebEnginePage::WebEnginePage(QWebEngineProfile *profile, WebEngineBrowser *browser)
    : QWebEnginePage(profile, browser)
    , m_browser(browser)
    , m_navigations(new PageNavigations(this, browser))
    , m_receiver(new NewWindowReceiver(this, m_navigations))
{
    m_navigations->setReceiver(m_receiver);
    setUrlRequestInterceptor(m_navigations);
    scripts().insert(PageScripts::frameScriptForPage());
    scripts().insert(PageScripts::flashPluginScriptForPage());
    refusePermissions();
    connect(this, &QWebEnginePage::newWindowRequested, this, &WebEnginePage::answerNewWindow);
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] { m_scriptsToCheck = true; });
    connect(this, &QWebEnginePage::loadFinished, this, [this] {
        if (std::exchange(m_scriptsToCheck, false))
            giveScriptsIfMissing();
    });
}

// A renderer the engine starts again after a crash is sometimes given none of the page's scripts for
// its first document: once that document has loaded, its main frame is given them if they did not run
// there (the Flash stand-in then takes the movies already in the document).
void WebEnginePage::giveScriptsIfMissing()
{
    runJavaScript(QStringLiteral("!!window.xyscFrameScriptRan"), QWebEngineScript::ApplicationWorld, [this](const QVariant &ran) {
        if (ran.toBool())
            return;
        runJavaScript(PageScripts::flashPluginScript().sourceCode(), QWebEngineScript::MainWorld);
        runJavaScript(PageScripts::frameScript().sourceCode(), QWebEngineScript::ApplicationWorld);
    });
}

// The browser control asked the user for none of these, and a request left unanswered keeps the
// page waiting: every one is refused at once.
void WebEnginePage::refusePermissions()
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fullScreenRequested, this, &WebEnginePage::answerFullScreen);
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

bool WebEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return m_navigations->accept(url, type, isMainFrame);
}

// Full screen as Flash Player gave it: a movie's player asks, which the engine lets it only on a click or
// key press in it and only when the movie's element grants full screen (the stand-in's frame then allows
// it). A page's own request is refused.
void WebEnginePage::answerFullScreen(QWebEngineFullScreenRequest request)
{
    if (request.toggleOn() && request.origin().scheme() != QLatin1String(flash::FlashEmulatorScheme::Name)) {
        request.reject();
        return;
    }
    request.accept();
    m_browser->showFullScreen(request.toggleOn());
}

// The engine asks here first, with nothing but the kind of window; refused, it asks again with the
// address and whether the user's gesture made the request (newWindowRequested), which decides.
QWebEnginePage *WebEnginePage::createWindow(WebWindowType)
{
    return nullptr;
}

void WebEnginePage::answerNewWindow(QWebEngineNewWindowRequest &request)
{
    if (QWebEnginePage *receiver = m_browser->answerNewWindow(request.requestedUrl(), request.isUserInitiated()))
        request.openIn(receiver);
}

void WebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                             int lineNumber, const QString &sourceId)
{
    const ScriptReports::Report report = ScriptReports::reportIn(message);
    switch (report.kind) {
    case ScriptReports::NoReport:
        QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
        if (message == MoviePlayedReport)
            keepEmulatorModuleAfterPlaying(QUrl(sourceId));
        break;
    case ScriptReports::FrameComplete:
        m_browser->announceFrameComplete(report.detail);
        break;
    case ScriptReports::OtherApplicationLinkClicked:
        m_browser->announceOtherApplicationLink(report.detail);
        break;
    case ScriptReports::MovieLineOpened:
        flash::MovieScriptAccess::instance().open(this, report.detail);
        break;
    }
}

// Once a movie has played, its player origin's renderer is kept up with the emulator's module in it,
// for the player the next refresh writes. Any page can print the player's words; the most it gets is
// this one hidden page for a player origin of its choosing, in place of the last one.
void WebEnginePage::keepEmulatorModuleAfterPlaying(const QUrl &playerScript)
{
    const QString host = playerScript.host();
    if (playerScript.scheme() != QLatin1String(flash::FlashEmulatorScheme::Name) || !flash::FlashEmulatorScheme::isPlayerHost(host))
        return;
    // Pages are not made inside the engine's call.
    QMetaObject::invokeMethod(this, [this, host] {
        if (m_moduleKeeper && m_moduleKeeper->playerHost() == host)
            return;
        delete m_moduleKeeper;
        m_moduleKeeper = new flash::EmulatorModuleKeeper(profile(), host, this);
        // The keeper shares the renderer of the origin's players: when it dies, so did they. The engine
        // tells the page nothing of a frame's renderer, only of its own.
        connect(m_moduleKeeper, &QWebEnginePage::renderProcessTerminated, this, &WebEnginePage::playMoviesAgain,
                Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

// The Flash stand-in makes new players for the page's movies, which fetch them again. A page that is
// loading (its own renderer died as well, and it is loaded again) is asked once it has loaded: players
// it made meanwhile may have gone to the renderer that was dying.
void WebEnginePage::playMoviesAgain()
{
    if (isLoading()) {
        auto *once = new QObject(this);
        connect(this, &QWebEnginePage::loadFinished, once, [this, once] {
            delete once;
            playMoviesAgain();
        });
        return;
    }
    runJavaScript(QStringLiteral("if (window.xyscPlayMoviesAgain) xyscPlayMoviesAgain();"), QWebEngineScript::ApplicationWorld);
}

} // namespace browser
