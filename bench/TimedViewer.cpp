// The viewer itself, started as the program starts, with a probe that reports how it performs:
//   --time-to-player   milliseconds from process start until the live player is written
//   --idle SECONDS     CPU time and memory while the player, the bar and the betting page are loaded
//   --soak RELOADS     memory growth over that many reloads of the broadcast bar, after 100 to warm up

#include "FormMain/TfrmMain.h"
#include "bench/ProcessTree.h"
#include "platform/Application.h"
#include "platform/Fonts.h"

#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
constexpr int WarmUpReloads = 100;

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

void measureIdle(TfrmMain &window, int seconds)
{
    window.btnRedirecBet->click();
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, seconds] {
        if (window.WbBetPage->ReadyState() != 4 || window.wbBobao->ReadyState() != 4)
            return;
        poll->stop();
        window.PgeMain->setActivePageIndex(0);
        QTimer::singleShot(2000, &window, [seconds] {
            const pid_t self = getpid();
            const double ownBefore = processtree::cpuSeconds(self);
            const double allBefore = processtree::totalCpuSeconds(self);
            QTimer::singleShot(seconds * 1000, [=] {
                std::printf("idle-cpu-own-seconds %.3f\nidle-cpu-all-seconds %.3f\npss-kb %ld\n",
                            processtree::cpuSeconds(self) - ownBefore, processtree::totalCpuSeconds(self) - allBefore,
                            processtree::totalPssKilobytes(self));
                QCoreApplication::quit();
            });
        });
    });
    poll->start(50);
}

void soak(TfrmMain &window, int reloads)
{
    auto *count = new int(0);
    auto *warmPss = new long(0);
    QObject::connect(window.wbBobao, &TWebBrowser::documentComplete, &window,
                     [&window, count, warmPss, reloads](TWebBrowser *, QObject *pDisp, const QString &) {
                         if (!pDisp)
                             return; // a frame of the bar
                         ++*count;
                         if (*count == WarmUpReloads)
                             *warmPss = processtree::totalPssKilobytes(getpid());
                         if (*count == WarmUpReloads + reloads) {
                             std::printf("soak-reloads %d\nsoak-pss-growth-kb %ld\n", reloads,
                                         processtree::totalPssKilobytes(getpid()) - *warmPss);
                             QCoreApplication::quit();
                             return;
                         }
                         QTimer::singleShot(0, &window, [&window] { window.NavigateBobao(); });
                     });
}
} // namespace

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "--time-to-player";
    const int amount = argc > 2 ? std::atoi(argv[2]) : 0;

    platform::Application application("xysc-viewer");
    platform::Application::setTitle(QStringLiteral("Tessaro彩票网-幸运赛车在线直播器"));
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/xysc-viewer.png")));
    platform::installFontFallbacks();
    TfrmMain window;
    frmMain = &window;
    application.setMainWindow(&window);

    std::unique_ptr<PlayerProbe> probe;
    if (std::strcmp(mode, "--time-to-player") == 0) {
        probe = std::make_unique<PlayerProbe>(window, [] {
            std::printf("player-ms %.0f\n", processtree::millisecondsSinceStart(getpid()));
            QCoreApplication::quit();
        });
    } else if (std::strcmp(mode, "--idle") == 0) {
        probe = std::make_unique<PlayerProbe>(window, [&window, amount] { measureIdle(window, amount); });
    } else if (std::strcmp(mode, "--soak") == 0) {
        soak(window, amount);
    } else {
        std::fprintf(stderr, "usage: xysc-timed-viewer --time-to-player | --idle SECONDS | --soak RELOADS\n");
        return 2;
    }
    const int result = application.run();
    std::fflush(stdout);
    return result;
}
