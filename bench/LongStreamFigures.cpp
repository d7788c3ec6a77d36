#include "bench/LongStreamFigures.h"

#include "bench/ProcessTree.h"
#include "tools/standin-site/ConnectedMovies.h"
#include "tools/standin-site/FlvStream.h"
#include "tools/standin-site/StageMovie.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {
constexpr int LookMilliseconds = 40;
constexpr int PictureWaitMilliseconds = 60000;
constexpr int SampleSeconds = 5;
constexpr qint64 MinuteMilliseconds = 60000;
// The last picture may be a renewal's pause: the change is looked for over longer than that.
constexpr int ChangeWaitMilliseconds = 6000;
// H.264's colour conversion moves the stream's flat colours a little.
constexpr int ColourTolerance = 0x18;

QColor colourOf(standin::RgbColour colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}
} // namespace

LongStreamFigures::LongStreamFigures(QWidget *view, int seconds)
    : QObject(view)
    , m_view(view)
    , m_seconds(seconds)
    , m_look(new QTimer(this))
    , m_sample(new QTimer(this))
{
    m_waited.start();
    connect(m_look, &QTimer::timeout, this, &LongStreamFigures::lookForPicture);
    connect(m_sample, &QTimer::timeout, this, &LongStreamFigures::sample);
    m_look->start(LookMilliseconds);
}

bool LongStreamFigures::shows(const QColor &colour, QPointF atOnStage) const
{
    const QSizeF stage(standin::StageMovie::Width, standin::StageMovie::Height);
    const double scale = std::min(m_view->width() / stage.width(), m_view->height() / stage.height());
    const QSizeF shown = stage * scale;
    const QPointF corner((m_view->width() - shown.width()) / 2, (m_view->height() - shown.height()) / 2);
    const QPoint at(static_cast<int>(corner.x() + atOnStage.x() * shown.width()),
                    static_cast<int>(corner.y() + atOnStage.y() * shown.height()));
    const QImage picture = m_view->grab().toImage();
    if (!picture.rect().contains(at))
        return false;
    const QColor seen = picture.pixelColor(at);
    return std::abs(seen.red() - colour.red()) <= ColourTolerance && std::abs(seen.green() - colour.green()) <= ColourTolerance
        && std::abs(seen.blue() - colour.blue()) <= ColourTolerance;
}

void LongStreamFigures::lookForPicture()
{
    if (shows(colourOf(standin::FlvStream::SteadyColour), standin::ConnectedMovies::SteadyPoint)) {
        m_look->stop();
        m_measured.start();
        sample();
        m_sample->start(SampleSeconds * 1000);
    } else if (m_waited.elapsed() > PictureWaitMilliseconds) {
        QCoreApplication::quit();
    }
}

void LongStreamFigures::sample()
{
    const long kilobytes = processtree::totalPssKilobytes(getpid());
    const qint64 now = m_measured.elapsed();
    m_peakKilobytes = std::max(m_peakKilobytes, kilobytes);
    m_lastMinute.emplace_back(now, kilobytes);
    while (now - m_lastMinute.front().first > MinuteMilliseconds)
        m_lastMinute.pop_front();
    if (now < m_seconds * 1000LL)
        return;
    m_sample->stop();
    long lastMinuteKilobytes = 0;
    for (const auto &[at, sampled] : m_lastMinute)
        lastMinuteKilobytes = std::max(lastMinuteKilobytes, sampled);
    std::printf("long-stream-seconds %.0f\nlong-stream-peak-pss-mb %.0f\nlong-stream-last-minute-pss-mb %.0f\n", now / 1000.0,
                m_peakKilobytes / 1024.0, lastMinuteKilobytes / 1024.0);
    m_waited.restart();
    disconnect(m_look, &QTimer::timeout, this, nullptr);
    connect(m_look, &QTimer::timeout, this, &LongStreamFigures::lookForChange);
    m_look->start(LookMilliseconds);
}

void LongStreamFigures::lookForChange()
{
    for (int i = 0; i < 2; ++i) {
        if (!m_sawChangingColour[i])
            m_sawChangingColour[i] = shows(colourOf(standin::FlvStream::ChangingColours[i]), standin::ConnectedMovies::ChangingPoint);
    }
    const bool playing = m_sawChangingColour[0] && m_sawChangingColour[1];
    if (!playing && m_waited.elapsed() < ChangeWaitMilliseconds)
        return;
    m_look->stop();
    std::printf("long-stream-playing %d\n", playing ? 1 : 0);
    QCoreApplication::quit();
}
