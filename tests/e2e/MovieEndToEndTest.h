#pragma once

#include "tests/e2e/ViewerHarness.h"
#include "tests/support/Waiting.h"

#include "site/SiteEndpoints.h"
#include "tools/standin-site/SwfWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <string>

enum MemoryFigure { Largest, Total };

// A memory figure of the engine's processes ("VmRSS:", "VmHWM:" of /proc/PID/status), in megabytes: the
// largest of them, or their total.
inline int engineMegabytes(const char *field, MemoryFigure figure)
{
    int result = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !stat.readAll().contains("(QtWebEngineProc") || !status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith(field))
                continue;
            const int megabytes = line.mid(int(qstrlen(field))).trimmed().split(' ').first().toInt() / 1024;
            result = figure == Total ? result + megabytes : std::max(result, megabytes);
        }
    }
    return result;
}

// A real window on the real engine, with movies the stand-in site serves at addresses of the tests'
// choosing: in the live player (the video page's markup) or on a page of the betting tab.
class MovieEndToEndTest : public EndToEndTest
{
protected:
    static std::string text(const QString &value) { return value.toStdString(); }
    static void serveAt(const QString &address, const std::string &body, const char *contentType)
    {
        standin::ServedAnswer answer;
        answer.contentType = contentType;
        answer.body = body;
        ViewerHarness::site().serve(text(address), answer);
    }
    static void serveMovie(const QString &address, const std::string &movie)
    {
        serveAt(address, movie, "application/x-shockwave-flash");
    }
    static void servePage(const QString &address, const QString &html)
    {
        serveAt(address, text(html), "text/html; charset=utf-8");
    }
    // Variables for a movie to load (ConnectedMovies::dataLoader): "value=fromdata".
    static void serveData(const QString &address)
    {
        standin::ServedAnswer data;
        data.contentType = "text/plain";
        data.body = "value=fromdata";
        ViewerHarness::site().serve(text(address), data);
    }
    static int requestsFor(const QString &url) { return ViewerHarness::site().log().countFor(text(url)); }
    // Functions of a page's own script that record what reaches them in an attribute of the document,
    // where callsIn() reads it: record(x); pageAnswer(x) records and answers x with "!" after it;
    // pageReport(x) only records.
    static QString recordingScript()
    {
        return QStringLiteral(R"(
function record(x) { var root = document.documentElement; root.dataset.calls = (root.dataset.calls ? root.dataset.calls + '|' : '') + x; }
function pageAnswer(x) { record('answer:' + x); return x + '!'; }
function pageReport(x) { record(x); }
)");
    }
    QStringList callsIn(TWebBrowser *browser)
    {
        return runScript(browser, QStringLiteral("document.documentElement.dataset.calls || ''"))
            .toString()
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }
    // The markup of a page that embeds a movie over all of its area.
    static QString pageEmbedding(const QString &movie, const QString &attributes = QString())
    {
        return QStringLiteral("<body style=\"margin:0\"><embed src=\"%1\" width=\"600\" height=\"400\" %2></body>")
            .arg(movie, attributes);
    }

    // Whether the browser shows the colour at the point, given as fractions of its width and height.
    static bool shows(TWebBrowser *browser, standin::SwfColour colour, QPointF at = {0.25, 0.25})
    {
        const QImage image = browser->grab().toImage();
        const QColor seen = image.pixelColor(int(image.width() * at.x()), int(image.height() * at.y()));
        return std::abs(seen.red() - colour.red) <= 12 && std::abs(seen.green() - colour.green) <= 12
            && std::abs(seen.blue() - colour.blue) <= 12;
    }
    // Whether the movie that fills the browser (the live player's) shows the colour at the point of its
    // stage, given as fractions of the stage's width and height: the stage is scaled to the browser's
    // height or width, whichever it meets first, and centred.
    static bool showsOnStage(TWebBrowser *browser, standin::SwfColour colour, QPointF at, QSizeF stage = {400, 300})
    {
        const double scale = std::min(browser->width() / stage.width(), browser->height() / stage.height());
        const QSizeF shown = stage * scale;
        const QPointF corner((browser->width() - shown.width()) / 2, (browser->height() - shown.height()) / 2);
        return shows(browser, colour, {(corner.x() + at.x() * shown.width()) / browser->width(),
                                       (corner.y() + at.y() * shown.height()) / browser->height()});
    }
    // Shows the betting tab: a page in a hidden tab is not drawn, and its movies do not run.
    void showBettingTab()
    {
        showForm();
        clickTab(1);
    }
    bool playerShown() const
    {
        return form->pnlLoginNotice->isHidden() && form->pnlLoading->isHidden() && !form->pnlBreakReload->isHidden();
    }
    // Signs in and has the live player fetch the movie; true once it has.
    bool startLivePlayer(const std::string &movie)
    {
        serveMovie(site::PlayerMovieUrl(), movie);
        showForm();
        if (!waitForPage(form->WbVideo, site::LoginCheckUrl()))
            return false;
        signIn(form->WbBetPage);
        QTest::mouseClick(form->btn1, Qt::LeftButton);
        return waitUntil([&] { return playerShown() && requestsFor(site::PlayerMovieUrl()) > 0; });
    }
    // Signs in and plays the movie in the live player; true once the movie shows.
    bool playInLivePlayer(const std::string &movie, standin::SwfColour colour)
    {
        return startLivePlayer(movie) && waitUntil([&] { return shows(form->WbVideo, colour); }, MovieStartMilliseconds);
    }
};
