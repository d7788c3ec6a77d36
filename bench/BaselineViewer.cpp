// The baseline: the same engine, with the same profile settings, doing the same loads as the viewer: the
// login check and the broadcast bar at start, then the video page (with the movie taken from the server,
// not the cache, as the viewer takes it) and the same player markup, in plain
// Qt WebEngine views and nothing else. Takes the same arguments as the timed viewer (--time-to-player,
// --time-to-movie, --refresh TIMES, --idle SECONDS, --soak RELOADS); its refresh starts again from the
// login check, as the viewer's refresh button does. The engine does not fetch a .swf embed, so the
// baseline shows the movie in a frame of the embed's size, as the viewer's browser layer does for a
// movie address that serves a page; with --flash-emulator it loads the bundled Flash emulator the way
// the viewer does, through the viewer's own Flash script on the video page, for a movie that is a SWF.
// Two baselines a user would recognise instead: with --emulator-page, the emulator as an ordinary page
// loads it (its own script from the web server, /emulator/ on the video host of a stand-in site started
// with --emulator-files, which takes the markup's embed itself); with --isolated-script, the bare
// engine also runs one empty script in an isolated world of every frame, as any program must that keeps
// its scripts from the pages. With --first-movie, the betting view loads the stand-in's first-movie page
// (with --emulator-page, the variant that loads the emulator's own script).

#include "FormMain/PlayerMarkup.h"
#include "bench/BenchFigures.h"
#include "bench/ProcessTree.h"
#include "browser/CacheBypassInterceptor.h"
#include "browser/PageScripts.h"
#include "flash/FlashEmulatorScheme.h"
#include "platform/Application.h"
#include "site/LocalUnixSeconds.h"
#include "site/SiteEndpoints.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <unistd.h>

namespace {

enum class MovieWay {
    Frame,         // the movie address in a frame of the embed's size
    FlashEmulator, // the viewer's Flash script and player page
    EmulatorPage,  // the emulator's own script, from the web server, as ordinary pages load it
};

QString writePlayer(int width, int height, MovieWay way)
{
    const QString markup = PlayerMarkup(width, height);
    if (way == MovieWay::EmulatorPage) {
        // A script written into the page runs only when it is made as an element.
        return QStringLiteral("document.body.bgColor='#000000';document.documentElement.style.overflow='hidden';"
                              "document.body.style.border='none';document.body.style.margin='0px';"
                              "document.body.innerHTML=%1;var emulator=document.createElement('script');"
                              "emulator.src='http://%2/emulator/ruffle.js';document.head.appendChild(emulator);true;")
            .arg(QStringLiteral("'") + markup + QStringLiteral("'"), site::VideoHost());
    }
    const bool flashEmulator = way == MovieWay::FlashEmulator;
    const QString movieFrame = flashEmulator ? QString() : QStringLiteral("<iframe src=\"%1\" style=\"position:absolute;left:0;top:0;width:%2px;"
                                              "height:%3px;border:0\"></iframe>")
                                   .arg(site::PlayerMovieUrl())
                                   .arg(width)
                                   .arg(height);
    return QStringLiteral("document.body.bgColor='#000000';document.documentElement.style.overflow='hidden';"
                          "document.body.style.border='none';document.body.style.margin='0px';"
                          "document.body.innerHTML='';document.body.innerHTML=%1;true;")
        .arg(QStringLiteral("'") + markup + movieFrame + QStringLiteral("'"));
}

// Loads an address and runs a function each time that page finishes loading.
void loadThen(QWebEngineView *view, const QString &url, std::function<void()> onLoaded)
{
    QObject::connect(view->page(), &QWebEnginePage::loadFinished, view, [onLoaded](bool) { onLoaded(); });
    view->load(QUrl(url));
}

// The kind of profile the viewer uses: named, on disk, with a disk cache and persistent cookies, plug-ins
// on, sound without a gesture, unknown schemes refused and the Flash emulator's scheme answered.
QWebEngineProfile *viewerLikeProfile()
{
    auto *profile = new QWebEngineProfile(QStringLiteral("xysc-baseline"), QCoreApplication::instance());
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    profile->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    flash::FlashEmulatorScheme::installOn(profile);
    return profile;
}

QWebEngineView *viewOn(QWebEngineProfile *profile)
{
    auto *view = new QWebEngineView;
    view->setPage(new QWebEnginePage(profile, view));
    return view;
}

void reloadBar(QWebEngineView *bar)
{
    bar->load(QUrl(site::BroadcastAddress(site::LocalUnixSeconds())));
}
} // namespace

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "--time-to-player";
    const char *last = argv[argc - 1];
    const MovieWay way = std::strcmp(last, "--flash-emulator") == 0 ? MovieWay::FlashEmulator
        : std::strcmp(last, "--emulator-page") == 0                ? MovieWay::EmulatorPage
                                                                   : MovieWay::Frame;
    const bool isolatedScript = std::strcmp(last, "--isolated-script") == 0;
    const int amount = argc > 2 ? std::atoi(argv[2]) : 0;
    if (std::strcmp(mode, "--time-to-player") != 0 && std::strcmp(mode, "--time-to-movie") != 0
        && std::strcmp(mode, "--refresh") != 0 && std::strcmp(mode, "--idle") != 0 && std::strcmp(mode, "--soak") != 0
        && std::strcmp(mode, "--first-movie") != 0) {
        std::fprintf(stderr, "usage: xysc-baseline-viewer --time-to-player | --time-to-movie | --refresh TIMES | --idle SECONDS"
                             " | --soak RELOADS | --first-movie [--flash-emulator | --emulator-page | --isolated-script]\n");
        return 2;
    }
    flash::FlashEmulatorScheme::registerScheme();
    int qtArgc = 1;
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::Application::giveEachSiteOneRenderer(); // as the viewer runs the engine
    QApplication application(qtArgc, argv);

    QWidget window;
    window.resize(1016, 693);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWebEngineProfile *profile = viewerLikeProfile();
    auto *cacheBypass = new browser::CacheBypassInterceptor(profile);
    profile->setUrlRequestInterceptor(cacheBypass);
    auto *bar = viewOn(profile);
    bar->setFixedHeight(35);
    auto *tabs = new QTabWidget;
    auto *video = viewOn(profile);
    if (way == MovieWay::FlashEmulator)
        profile->scripts()->insert(browser::PageScripts::frameScript());
    if (isolatedScript) {
        QWebEngineScript empty;
        empty.setName(QStringLiteral("empty"));
        empty.setWorldId(QWebEngineScript::ApplicationWorld);
        empty.setInjectionPoint(QWebEngineScript::DocumentCreation);
        empty.setRunsOnSubFrames(true);
        empty.setSourceCode(QStringLiteral(";"));
        profile->scripts()->insert(empty);
    }
    auto *betting = viewOn(profile);
    tabs->addTab(video, QStringLiteral("live"));
    tabs->addTab(betting, QStringLiteral("bet"));
    layout->addWidget(bar);
    layout->addWidget(tabs);
    window.show();

    auto barLoaded = std::make_shared<bool>(false);
    bool playerWritten = false;
    const auto startFromTheLoginCheck = [video] { video->load(QUrl(site::LoginCheckAddress(site::LocalUnixSeconds()))); };
    const auto afterPlayer = [&] {
        // Only the first player starts a measurement; a refresh writes it again.
        if (std::exchange(playerWritten, true))
            return;
        if (std::strcmp(mode, "--time-to-player") == 0) {
            std::printf("player-ms %.0f\n", processtree::millisecondsSinceStart(getpid()));
            QCoreApplication::quit();
        } else if (std::strcmp(mode, "--time-to-movie") == 0) {
            benchfigures::whenMovieShows(video, [] {
                std::printf("movie-ms %.0f\n", processtree::millisecondsSinceStart(getpid()));
                QCoreApplication::quit();
            });
        } else if (std::strcmp(mode, "--refresh") == 0) {
            benchfigures::timeRefreshes(video, amount, startFromTheLoginCheck);
        } else if (std::strcmp(mode, "--idle") == 0) {
            // As the viewer is measured: the betting tab is shown while its page loads, then the live tab
            // once both it and the bar have loaded.
            tabs->setCurrentIndex(1);
            loadThen(betting, site::BetHomeUrl(), [&] {
                const auto measure = [&] {
                    tabs->setCurrentIndex(0);
                    benchfigures::reportIdleFigures(&window, amount);
                };
                if (*barLoaded)
                    measure();
                else
                    QObject::connect(bar->page(), &QWebEnginePage::loadFinished, &window, measure);
            });
        } else if (std::strcmp(mode, "--first-movie") == 0) {
            tabs->setCurrentIndex(1);
            benchfigures::reportFirstMovie(betting);
            const QString page = benchfigures::firstMovieAddress();
            betting->load(QUrl(way == MovieWay::EmulatorPage ? page + QStringLiteral("?emulator") : page));
        } else {
            auto recorder = std::make_shared<benchfigures::SoakRecorder>(amount);
            QObject::connect(bar->page(), &QWebEnginePage::loadFinished, bar, [bar, recorder] {
                if (recorder->reloadCompleted())
                    QTimer::singleShot(0, bar, [bar] { reloadBar(bar); });
            });
            reloadBar(bar);
        }
    };

    QObject::connect(video->page(), &QWebEnginePage::loadFinished, &window, [&](bool) {
        const QString url = video->url().toString();
        if (url.startsWith(site::LoginCheckUrl())) {
            video->page()->runJavaScript(QStringLiteral("document.body.innerHTML"), [&](const QVariant &html) {
                if (html.toString().contains(QStringLiteral("result=true"))) {
                    cacheBypass->bypassCacheOnce(site::PlayerMovieUrl());
                    video->load(QUrl(site::VideoPageUrl()));
                }
            });
        } else if (url == site::VideoPageUrl()) {
            video->page()->runJavaScript(writePlayer(video->width(), video->height(), way),
                                         [afterPlayer](const QVariant &) { afterPlayer(); });
        }
    });
    // As the viewer's window does when it is shown: the login check, then the broadcast bar.
    startFromTheLoginCheck();
    QObject::connect(bar->page(), &QWebEnginePage::loadFinished, bar, [barLoaded](bool) { *barLoaded = true; });
    reloadBar(bar);
    const int result = application.exec();
    std::fflush(stdout);
    return result;
}
