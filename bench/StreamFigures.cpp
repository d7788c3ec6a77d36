#include "bench/StreamFigures.h"

#include "bench/ProcessTree.h"
#include "tools/standin-site/ConnectedMovies.h"
#include "tools/standin-site/FlvStream.h"
#include "tools/standin-site/NoisyFlvStream.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
constexpr int LookMilliseconds = 40;
constexpr int PictureWaitMilliseconds = 60000;
constexpr int SettleMilliseconds = 3000;
// Two changes of the changing half, one a second, and some time over.
constexpr int ChangeWaitMilliseconds = 3000;
// A pixel of the stream's picture is within this of its colour, lighter or not; the colours looked for
// differ from each other by more.
constexpr int ColourTolerance = 0x38;
static_assert(ColourTolerance > standin::NoisyFlvStream::NoiseLift);

QColor colourOf(standin::RgbColour colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

bool near(const QColor &shown, const QColor &wanted)
{
    return std::abs(shown.red() - wanted.red()) <= ColourTolerance
        && std::abs(shown.green() - wanted.green()) <= ColourTolerance
        && std::abs(shown.blue() - wanted.blue()) <= ColourTolerance;
}
} // namespace

StreamFigures::StreamFigures(QWidget *view, int seconds)
    : QObject(view)
    , m_view(view)
    , m_seconds(seconds)
    , m_look(new QTimer(this))
{
    m_waited.start();
    connect(m_look, &QTimer::timeout, this, &StreamFigures::lookForPicture);
    m_look->start(LookMilliseconds);
}

bool StreamFigures::shows(const QColor &colour, QPointF atOnStage) const
{
    // The stage is scaled to the view's height or width, whichever it meets first, and centred.
    const QSizeF stage(standin::StageMovie::Width, standin::StageMovie::Height);
    const double scale = std::min(m_view->width() / stage.width(), m_view->height() / stage.height());
    const QSizeF shown = stage * scale;
    const QPointF corner((m_view->width() - shown.width()) / 2, (m_view->height() - shown.height()) / 2);
    const QPoint at(static_cast<int>(corner.x() + atOnStage.x() * shown.width()),
                    static_cast<int>(corner.y() + atOnStage.y() * shown.height()));
    const QImage picture = m_view->grab().toImage();
    return picture.rect().contains(at) && near(picture.pixelColor(at), colour);
}

void StreamFigures::lookForPicture()
{
    if (shows(colourOf(standin::FlvStream::SteadyColour), standin::ConnectedMovies::SteadyPoint)) {
        m_look->stop();
        QTimer::singleShot(SettleMilliseconds, this, &StreamFigures::startMeasuring);
    } else if (m_waited.elapsed() > PictureWaitMilliseconds) {
        QCoreApplication::quit();
    }
}

void StreamFigures::startMeasuring()
{
    const pid_t self = getpid();
    m_ownCpuBefore = processtree::cpuSeconds(self);
    m_allCpuBefore = processtree::totalCpuSeconds(self);
    m_ownPrivateBefore = processtree::privateKilobytes(self);
    m_allPrivateBefore = processtree::totalPrivateKilobytes(self);
    m_measured.start();
    QTimer::singleShot(m_seconds * 1000, this, &StreamFigures::stopMeasuring);
}

void StreamFigures::stopMeasuring()
{
    const pid_t self = getpid();
    const double seconds = m_measured.elapsed() / 1000.0;
    const double ownCpu = processtree::cpuSeconds(self) - m_ownCpuBefore;
    const double allCpu = processtree::totalCpuSeconds(self) - m_allCpuBefore;
    const long ownPrivate = processtree::privateKilobytes(self) - m_ownPrivateBefore;
    const long allPrivate = processtree::totalPrivateKilobytes(self) - m_allPrivateBefore;
    std::printf("stream-seconds %.1f\nstream-cpu-all-per-second %.4f\nstream-cpu-own-per-second %.4f\n"
                "stream-private-growth-kb %ld\nstream-own-private-growth-kb %ld\nstream-engine-private-growth-kb %ld\n",
                seconds, allCpu / seconds, ownCpu / seconds, allPrivate, ownPrivate, allPrivate - ownPrivate);
    m_waited.restart();
    disconnect(m_look, &QTimer::timeout, this, nullptr);
    connect(m_look, &QTimer::timeout, this, &StreamFigures::lookForChange);
    m_look->start(LookMilliseconds);
}

void StreamFigures::lookForChange()
{
    for (int i = 0; i < 2; ++i) {
        if (!m_sawChangingColour[i])
            m_sawChangingColour[i] = shows(colourOf(standin::FlvStream::ChangingColours[i]), standin::ConnectedMovies::ChangingPoint);
    }
    const bool playing = m_sawChangingColour[0] && m_sawChangingColour[1];
    if (!playing && m_waited.elapsed() < ChangeWaitMilliseconds)
        return;
    m_look->stop();
    std::printf("stream-playing %d\n", playing ? 1 : 0);
    QCoreApplication::quit();
}
