/*
 * Prints benchmark results as "name value" lines on standard output and then ends the application.
 * The waiting is done with timers on the view or context object, so each timed function returns at
 * once and its figures come later from the event loop. A movie is recognised from the pixels of a
 * grab of the widget, not from the page. timeRefreshes first waits through whenMovieShows and then
 * hands over to RefreshTimer, which repeats the refresh and the wait. SoakRecorder has no timer:
 * its owner drives it, one call per reload.
 */
#include "bench/BenchFigures.h"

#include "bench/ProcessTree.h"
#include "site/SiteEndpoints.h"
#include "tools/standin-site/SitePages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace benchfigures {

namespace {
constexpr int SettleMilliseconds = 3000;
// These reloads are counted but not sampled, so what memory does during them stays out of the
// slope.
constexpr int WarmUpReloads = 100;
constexpr int ReloadsPerSample = 20;
constexpr int MovieLookMilliseconds = 40;
constexpr int MovieWaitMilliseconds = 60000;
constexpr int WatchBeforeRefreshMilliseconds = 2000;

// The engine's view of a browser: the view itself, or the one it holds.
QWebEngineView *webViewOf(QWidget *view)
{
    auto *web = qobject_cast<QWebEngineView *>(view);
    // Null when the view holds no engine view yet. The callers connect to the result at once, so
    // the view must be fully built before it is passed in.
    return web ? web : view->findChild<QWebEngineView *>();
}

// Reads one row, three fifths of the way down, at every twentieth of the width. At 640 by 360 that
// is y = 216 and x = 32, 64 up to 608: 19 points, of which at least 10 must be green. An empty
// image gives no points and counts as no track.
bool showsTrack(const QImage &player)
{
    const int y = player.height() * 3 / 5;
    int green = 0;
    int samples = 0;
    for (int x = player.width() / 20; x < player.width(); x += player.width() / 20, ++samples) {
        const QColor colour = player.pixelColor(x, y);
        // Green must lead both other channels by more than 40: (60, 120, 50) counts, the
        // near-white (200, 210, 200) does not.
        green += colour.green() > colour.red() + 40 && colour.green() > colour.blue() + 40;
    }
    return samples > 0 && green * 2 > samples;
}
} // namespace

void whenMovieShows(QWidget *view, std::function<void()> shown)
{
    auto *look = new QTimer(view);
    // Shared, because the clock must outlive this function and stay the same one however often the
    // lambda is copied.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(look, &QTimer::timeout, view, [view, look, waited, shown] {
        if (showsTrack(view->grab().toImage())) {
            // Stopped before the callback, so that shown runs once even if it takes long or enters
            // an event loop.
            look->stop();
            shown();
        } else if (waited->elapsed() > MovieWaitMilliseconds) {
            QCoreApplication::quit();
        }
    });
    look->start(MovieLookMilliseconds);
}

void reportFirstMovie(QWidget *view)
{
    // Only a title of four words starting with "first-movie-ms" is taken, such as "first-movie-ms
    // 812 second-movie-ms 430", which prints 812 and 430. Other titles the page sets on its way
    // are passed over.
    QObject::connect(webViewOf(view), &QWebEngineView::titleChanged, view, [](const QString &title) {
        const QStringList words = title.split(QLatin1Char(' '));
        if (words.size() != 4 || words.first() != QLatin1String("first-movie-ms"))
            return;
        std::printf("first-movie-ms %s\nsecond-movie-ms %s\n", qPrintable(words.at(1)), qPrintable(words.at(3)));
        QCoreApplication::quit();
    });
    QTimer::singleShot(MovieWaitMilliseconds, view, &QCoreApplication::quit);
}

QString firstMovieAddress()
{
    return QStringLiteral("http://") + site::TradeHost() + QLatin1String(standin::pages::FirstMovieBenchPath);
}

namespace {
// One refresh after another: the movie must first go (the page reloads), then show again.
class RefreshTimer : public QObject
{
public:
    RefreshTimer(QWidget *view, int refreshes, std::function<void()> refresh)
        : QObject(view), m_view(view), m_left(refreshes), m_refresh(std::move(refresh))
    {
        m_web = webViewOf(view);
        connect(&m_look, &QTimer::timeout, this, &RefreshTimer::look);
        // Coming back counts only after leaving: for a page A, the changes to B and then to A set
        // m_leftPage and then m_backOnPage, while a change reported with A's own address alone
        // sets neither.
        connect(m_web, &QWebEngineView::urlChanged, this, [this](const QUrl &url) {
            if (url != m_pageBefore)
                m_leftPage = true;
            else if (m_leftPage)
                m_backOnPage = true;
        });
        QTimer::singleShot(WatchBeforeRefreshMilliseconds, this, &RefreshTimer::refreshNow);
    }

private:
    void refreshNow()
    {
        // The address and flags are set before m_refresh runs, since it may change the address
        // during the call. The clock starts before it too, so the time spent in the call is part
        // of the figure.
        m_pageBefore = m_web->url();
        m_leftPage = false;
        m_backOnPage = false;
        m_gone = false;
        m_waited.start();
        m_refresh();
        m_look.start(MovieLookMilliseconds);
    }
    // The movie has gone once the view has left the page that held it, come back to that page's
    // address, and a look has missed it: a view may paint its old page for a while after it has left
    // it. The next movie seen is the new one.
    void look()
    {
        const bool shows = showsTrack(m_view->grab().toImage());
        if (!m_gone) {
            // The look that finds the movie gone never ends the run; a later one must see it
            // again. The figure is therefore as coarse as the interval between looks.
            m_gone = m_backOnPage && !shows;
        } else if (shows) {
            m_look.stop();
            std::printf("refresh-movie-ms %lld\n", static_cast<long long>(m_waited.elapsed()));
            // Output to a pipe is buffered; flushing hands over each figure as it comes, even if a
            // later refresh runs out of time.
            std::fflush(stdout);
            // With 3 refreshes the count goes 2, 1, 0: two more are scheduled and the third quits.
            if (--m_left > 0)
                QTimer::singleShot(WatchBeforeRefreshMilliseconds, this, &RefreshTimer::refreshNow);
            else
                QCoreApplication::quit();
            // Leaves before the time limit below, so a movie that showed on a late look still
            // counts.
            return;
        }
        if (m_waited.elapsed() > MovieWaitMilliseconds)
            QCoreApplication::quit();
    }

    QWidget *m_view;
    QWebEngineView *m_web;
    int m_left;
    std::function<void()> m_refresh;
    QTimer m_look;
    QElapsedTimer m_waited;
    QUrl m_pageBefore;
    bool m_leftPage = false;
    bool m_backOnPage = false;
    bool m_gone = false;
};
} // namespace

void timeRefreshes(QWidget *view, int refreshes, std::function<void()> refresh)
{
    whenMovieShows(view, [view, refreshes, refresh = std::move(refresh)] {
        // Counted from the start of the process, so it includes launching the application and not
        // just the wait here.
        std::printf("movie-ms %.0f\n", processtree::millisecondsSinceStart(getpid()));
        std::fflush(stdout);
        new RefreshTimer(view, refreshes, refresh);
    });
}

void reportIdleFigures(QObject *context, int seconds)
{
    QTimer::singleShot(SettleMilliseconds, context, [context, seconds] {
        const pid_t self = getpid();
        const double ownBefore = processtree::cpuSeconds(self);
        const double allBefore = processtree::totalCpuSeconds(self);
        // The CPU readings are copied into the inner timer and subtracted at the end, which leaves
        // out the start-up and settling time. Memory is read once, when the interval is over.
        QTimer::singleShot(seconds * 1000, context, [=] {
            std::printf("idle-cpu-own-seconds %.3f\nidle-cpu-all-seconds %.3f\npss-kb %ld\nown-pss-kb %ld\n",
                        processtree::cpuSeconds(self) - ownBefore, processtree::totalCpuSeconds(self) - allBefore,
                        processtree::totalPssKilobytes(self), processtree::pssKilobytes(self));
            QCoreApplication::quit();
        });
    });
}

SoakRecorder::SoakRecorder(int reloads) : m_reloads(reloads) { }

bool SoakRecorder::reloadCompleted()
{
    ++m_completed;
    // Negative during the warm-up. With 100 reloads asked for, sampling starts at the 100th call
    // and the samples lie at 0, 20, 40, 60, 80 and 100; the 200th call reports.
    const int sinceWarmUp = m_completed - WarmUpReloads;
    if (sinceWarmUp >= 0 && sinceWarmUp % ReloadsPerSample == 0) {
        const pid_t self = getpid();
        m_samples.push_back({sinceWarmUp, processtree::totalPssKilobytes(self), processtree::pssKilobytes(self)});
    }
    if (sinceWarmUp < m_reloads)
        return true;
    report();
    QCoreApplication::quit();
    return false;
}

// The member pointer selects which memory column is fitted, so both figures use the same
// arithmetic.
double SoakRecorder::growthPerThousandReloads(long Sample::*kilobytes) const
{
    double meanX = 0;
    double meanY = 0;
    for (const Sample &sample : m_samples) {
        meanX += sample.reload;
        meanY += sample.*kilobytes;
    }
    meanX /= m_samples.size();
    meanY /= m_samples.size();
    double covariance = 0;
    double variance = 0;
    for (const Sample &sample : m_samples) {
        covariance += (sample.reload - meanX) * (sample.*kilobytes - meanY);
        variance += (sample.reload - meanX) * (sample.reload - meanX);
    }
    // Samples of 1000, 1010 and 1020 kB at reloads 0, 20 and 40 give 400 / 800 = 0.5 kB a reload,
    // printed as 500. A single sample has no variance and yields 0 instead of a division by zero.
    return variance > 0 ? 1000 * covariance / variance : 0;
}

void SoakRecorder::report() const
{
    std::printf("soak-reloads %d\nsoak-pss-growth-kb %.0f\nsoak-own-pss-growth-kb %.0f\n", m_reloads,
                growthPerThousandReloads(&Sample::totalKilobytes), growthPerThousandReloads(&Sample::ownKilobytes));
}

} // namespace benchfigures
