// The baseline: the same engine loading the same login-check answer and video page and writing the same
// player markup, in plain Qt WebEngine views and nothing else. Takes the same arguments as the timed
// viewer (--time-to-player, --idle SECONDS). The engine does not fetch a .swf embed, so the baseline
// shows the movie in a frame of the embed's size, as the viewer's browser layer does.

#include "FormMain/PlayerMarkup.h"
#include "bench/ProcessTree.h"
#include "site/LocalUnixSeconds.h"
#include "site/SiteEndpoints.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QString writePlayer(int width, int height)
{
    const QString markup = PlayerMarkup(width, height);
    const QString movieFrame = QStringLiteral("<iframe src=\"%1\" style=\"position:absolute;left:0;top:0;width:%2px;"
                                              "height:%3px;border:0\"></iframe>")
                                   .arg(site::PlayerMovieUrl())
                                   .arg(width)
                                   .arg(height);
    return QStringLiteral("document.body.bgColor='#000000';document.documentElement.style.overflow='hidden';"
                          "document.body.style.border='none';document.body.style.margin='0px';"
                          "document.body.innerHTML='';document.body.innerHTML=%1;true;")
        .arg(QStringLiteral("'") + markup + movieFrame + QStringLiteral("'"));
}

} // namespace

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "--time-to-player";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
    int qtArgc = 1;
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(qtArgc, argv);

    QWidget window;
    window.resize(1016, 693);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWebEngineView;
    bar->setFixedHeight(35);
    auto *tabs = new QTabWidget;
    auto *video = new QWebEngineView;
    auto *betting = new QWebEngineView;
    tabs->addTab(video, QStringLiteral("live"));
    tabs->addTab(betting, QStringLiteral("bet"));
    layout->addWidget(bar);
    layout->addWidget(tabs);
    window.show();

    const bool idle = std::strcmp(mode, "--idle") == 0;
    QObject::connect(video->page(), &QWebEnginePage::loadFinished, [&](bool) {
        const QString url = video->url().toString();
        if (url.startsWith(site::LoginCheckUrl())) {
            video->page()->runJavaScript(QStringLiteral("document.body.innerHTML"), [&](const QVariant &html) {
                if (html.toString().contains(QStringLiteral("result=true")))
                    video->load(QUrl(site::VideoPageUrl()));
            });
        } else if (url == site::VideoPageUrl()) {
            video->page()->runJavaScript(writePlayer(video->width(), video->height()), [&, idle, seconds](const QVariant &) {
                if (!idle) {
                    std::printf("player-ms %.0f\n", processtree::millisecondsSinceStart(getpid()));
                    QCoreApplication::quit();
                    return;
                }
                betting->load(QUrl(site::BetHomeUrl()));
                QTimer::singleShot(4000, [seconds] {
                    const pid_t self = getpid();
                    const double ownBefore = processtree::cpuSeconds(self);
                    const double allBefore = processtree::totalCpuSeconds(self);
                    QTimer::singleShot(seconds * 1000, [=] {
                        std::printf("idle-cpu-own-seconds %.3f\nidle-cpu-all-seconds %.3f\npss-kb %ld\n",
                                    processtree::cpuSeconds(self) - ownBefore,
                                    processtree::totalCpuSeconds(self) - allBefore,
                                    processtree::totalPssKilobytes(self));
                        QCoreApplication::quit();
                    });
                });
            });
        }
    });
    video->load(QUrl(site::LoginCheckAddress(site::LocalUnixSeconds())));
    if (idle)
        bar->load(QUrl(site::BroadcastAddress(site::LocalUnixSeconds())));
    const int result = application.exec();
    std::fflush(stdout);
    return result;
}
