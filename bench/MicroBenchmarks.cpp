/*
 * Measures what the main window's message filter and its bet page poll cost per call, with a fake
 * browser engine in place of the real one. The benchmarks share one window, built on first use,
 * and call its handlers directly instead of running an event loop. State left by one benchmark is
 * still there for the next, so each sets what it depends on. main prepares the platform and the
 * application before any of them runs.
 */
#include "FormMain/TfrmMain.h"
#include "flash/FlashEmulatorScheme.h"
#include "platform/Application.h"
#include "platform/ApplicationEvents.h"
#include "site/SiteEndpoints.h"
#include "tests/support/FakeBrowserEngine.h"
#include "tests/support/OperationLog.h"

#include <QMouseEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

TfrmMain &window()
{
    static std::unique_ptr<TfrmMain> instance = [] {
        // The fake engine must be in place before the window is constructed, and this scope ends
        // with the lambda.
        static platform::SeamScope seams;
        FakeBrowserEngine::installIn(seams.seams());
        auto created = std::make_unique<TfrmMain>();
        // The benchmarks call the poll themselves; a tick of the timer would add calls they do not
        // count.
        created->tmrBetPage->stop();
        created->tmrBobao->stop();
        return created;
    }();
    return *instance;
}

QWidget *insideLiveBrowser()
{
    return window().WbVideo->view()->findChild<QWidget *>(QStringLiteral("fakePageContent"));
}

void filterHandler(benchmark::State &state, QWidget *target, platform::WindowMessage message)
{
    // Built once outside the loop, so that only the handler is timed, unlike in filterPerEvent.
    platform::Message msg{target, message};
    for (auto _ : state) {
        bool handled = false;
        window().ApplicationEvents1Message(msg, handled);
        benchmark::DoNotOptimize(handled);
    }
}

// What every event the application dispatches pays: the code it is known by, the signal and the
// window's handler.
void filterPerEvent(benchmark::State &state, QWidget *target)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    for (auto _ : state) {
        // Made anew on each pass, because translating the event into a message is part of the cost
        // being measured.
        platform::Message msg{target, platform::ApplicationEvents::messageFor(&event)};
        bool handled = false;
        emit window().ApplicationEvents1->message(msg, handled);
        benchmark::DoNotOptimize(handled);
    }
}

void BM_FilterHandlerOutsideTheBrowsers(benchmark::State &state)
{
    filterHandler(state, window().btnRefresh, platform::MouseMoveMessage);
}
void BM_FilterHandlerInsideTheLiveBrowser(benchmark::State &state)
{
    filterHandler(state, insideLiveBrowser(), platform::RightButtonDownMessage);
}
void BM_FilterPerEventOutsideTheBrowsers(benchmark::State &state)
{
    filterPerEvent(state, window().btnRefresh);
}
void BM_FilterPerEventInsideTheLiveBrowser(benchmark::State &state)
{
    filterPerEvent(state, insideLiveBrowser());
}

void BM_BetPollWhileTheBoxIsHidden(benchmark::State &state)
{
    // Set here and not assumed, since the other poll benchmark shows the same panel.
    window().pnlLoadXysc->setVisible(false);
    for (auto _ : state)
        window().tmrBetPageTimer(nullptr);
}

// The scripted engine records each query, so this includes its bookkeeping.
void BM_BetPollWhileAPageLoads(benchmark::State &state)
{
    auto *engine = FakeBrowserEngine::of(window().WbBetPage);
    engine->location = site::BetHomeUrl();
    engine->ready = browser::ReadyStateLoading;
    window().pnlLoadXysc->setVisible(true);
    for (auto _ : state) {
        window().tmrBetPageTimer(nullptr);
        // The log is emptied with the clock stopped: it would otherwise grow with each iteration,
        // and clearing it would count as polling.
        state.PauseTiming();
        OperationLog::clear();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FilterHandlerOutsideTheBrowsers);
BENCHMARK(BM_FilterHandlerInsideTheLiveBrowser);
BENCHMARK(BM_FilterPerEventOutsideTheBrowsers);
BENCHMARK(BM_FilterPerEventInsideTheLiveBrowser);
BENCHMARK(BM_BetPollWhileTheBoxIsHidden);
BENCHMARK(BM_BetPollWhileAPageLoads);

} // namespace

int main(int argc, char **argv)
{
    // Lets the benchmarks run without a display, but keeps a platform the caller chose. Qt reads
    // the variable when the application is created, so it must be set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt WebEngine requires custom schemes to be registered before the application object exists.
    flash::FlashEmulatorScheme::registerScheme();
    platform::Application application("xysc-micro-benchmarks");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
