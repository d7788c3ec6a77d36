// The viewer itself, started as the program starts, with a probe that reports how it performs:
//   --time-to-player   milliseconds from process start until the live player is written
//   --time-to-movie    milliseconds from process start until the player's movie shows
//   --idle SECONDS     CPU time and memory while the player, the bar and the betting page are loaded
//   --idle-bar-hidden SECONDS
//                      the same with the reload bar over the player hidden: what painting it costs while
//                      the engine's views paint in software, as on the offscreen platform
//   --refresh TIMES    milliseconds from process start until the movie shows, then from each press of
//                      the refresh button until it shows again
//   --first-movie      milliseconds from a Flash element being written until its movie first calls into
//                      the page, in the betting tab, for the first movie of the run and a second one
//                      (the stand-in's first-movie page)
//   --soak RELOADS     memory growth over that many reloads of the broadcast bar, after a warm-up
//   --stream SECONDS [--direct-fetch]
//                      CPU time and memory while the player plays a live stream, against a stand-in
//                      site started with --stream-movie (bench/StreamFigures.h); with --direct-fetch,
//                      the Flash emulator fetches the stream itself (bench/EmulatorDirectFetch.h)
//   --long-stream SECONDS
//                      the memory of the whole program while the player plays a live stream of a
//                      high bit rate for that long (bench/LongStreamFigures.h)

#include "FormMain/TfrmMain.h"
#include "FormMain/ViewerApplication.h"
#include "bench/BenchFigures.h"
#include "bench/EmulatorDirectFetch.h"
#include "bench/LongStreamFigures.h"
#include "bench/ProcessTree.h"
#include "bench/StreamFigures.h"
#include "browser/BrowserProfile.h"
#include "flash/FlashEmulatorScheme.h"
#include "platform/Application.h"

#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Runs a function once the live player has been written: the window then shows its reload bar.
class PlayerProbe : public QObject
{
public:
    PlayerProbe(TfrmMain &window, std::function<void()> onPlayer) : m_onPlayer(std::move(onPlayer))
    {
        window.pnlBreakReload->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_onPlayer) {
            auto onPlayer = std::move(m_onPlayer);
            m_onPlayer = nullptr;
            QTimer::singleShot(0, onPlayer);
        }
        return false;
    }

private:
    std::function<void()> m_onPlayer;
};

// The user's way to the betting page; `then` once `loaded` holds, looked at every 50 ms.
void afterTheBettingPage(TfrmMain &window, std::function<bool()> loaded, std::function<void()> then)
{
    window.btnRedirecBet->click();
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [poll, loaded = std::move(loaded), then = std::move(then)] {
        if (!loaded())
            return;
        poll->stop();
        then();
    });
    poll->start(50);
}

// The user's way to the betting page and back, then the figures once both other pages have loaded.
void measureIdle(TfrmMain &window, int seconds, bool hideReloadBar)
{
    afterTheBettingPage(
        window, [&window] { return window.WbBetPage->ReadyState() == 4 && window.wbBobao->ReadyState() == 4; },
        [&window, seconds, hideReloadBar] {
            window.PgeMain->setActivePageIndex(0);
            if (hideReloadBar)
                window.pnlBreakReload->hide();
            benchfigures::reportIdleFigures(&window, seconds);
        });
}

// The user's way to the betting page, then the first-movie page in its place.
void measureFirstMovie(TfrmMain &window)
{
    afterTheBettingPage(
        window, [&window] { return window.WbBetPage->ReadyState() == 4; },
        [&window] {
            benchfigures::reportFirstMovie(window.WbBetPage);
            window.WbBetPage->Navigate(benchfigures::firstMovieAddress());
        });
}

void soak(TfrmMain &window, int reloads)
{
    auto recorder = std::make_shared<benchfigures::SoakRecorder>(reloads);
    QObject::connect(window.wbBobao, &TWebBrowser::documentComplete, &window,
                     [&window, recorder](TWebBrowser *, QObject *pDisp, const QString &) {
                         if (pDisp && recorder->reloadCompleted())
                             QTimer::singleShot(0, &window, [&window] { window.NavigateBobao(); });
                     });
    window.NavigateBobao();
}
} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "--time-to-player";
    const int amount = argc > 2 ? std::atoi(argv[2]) : 0;
    const bool directFetch = argc > 3 && std::string(argv[3]) == "--direct-fetch";

    // What to do once the player has been written.
    std::function<void(TfrmMain &)> afterPlayer;
    if (mode == "--time-to-player") {
        afterPlayer = [](TfrmMain &) {
            std::printf("player-ms %.0f\n", processtree::millisecondsSinceStart(getpid()));
            QCoreApplication::quit();
        };
    } else if (mode == "--time-to-movie") {
        afterPlayer = [](TfrmMain &window) {
            benchfigures::whenMovieShows(window.WbVideo, [] {
                std::printf("movie-ms %.0f\n", processtree::millisecondsSinceStart(getpid()));
                QCoreApplication::quit();
            });
        };
    } else if (mode == "--refresh" && amount > 0) {
        afterPlayer = [amount](TfrmMain &window) {
            benchfigures::timeRefreshes(window.WbVideo, amount, [&window] { window.btn3->click(); });
        };
    } else if (mode == "--idle" || mode == "--idle-bar-hidden") {
        afterPlayer = [amount, hideReloadBar = mode == "--idle-bar-hidden"](TfrmMain &window) {
            measureIdle(window, amount, hideReloadBar);
        };
    } else if (mode == "--first-movie") {
        afterPlayer = [](TfrmMain &window) { measureFirstMovie(window); };
    } else if (mode == "--soak") {
        afterPlayer = [amount](TfrmMain &window) { soak(window, amount); };
    } else if (mode == "--stream" && amount > 0) {
        afterPlayer = [amount](TfrmMain &window) { new StreamFigures(window.WbVideo, amount); };
    } else if (mode == "--long-stream" && amount > 0) {
        afterPlayer = [amount](TfrmMain &window) { new LongStreamFigures(window.WbVideo, amount); };
    } else {
        std::fprintf(stderr, "usage: xysc-timed-viewer --time-to-player | --time-to-movie | --refresh TIMES | --idle SECONDS\n"
                             "                         | --idle-bar-hidden SECONDS | --first-movie\n"
                             "                         | --soak RELOADS | --stream SECONDS [--direct-fetch]\n"
                             "                         | --long-stream SECONDS\n");
        return 2;
    }

    flash::FlashEmulatorScheme::registerScheme();
    platform::Application application("xysc-viewer");
    setUpViewerApplication(application);
    if (directFetch)
        EmulatorDirectFetch::installOn(browser::BrowserProfile::shared());
    TfrmMain window;
    frmMain = &window;
    application.setMainWindow(&window);
    PlayerProbe probe(window, [&window, afterPlayer] { afterPlayer(window); });

    const int result = application.run();
    std::fflush(stdout);
    return result;
}
