/*
 * Measures the CPU time and private memory a playing stream costs over a fixed interval. The steps
 * follow one another through timers: find the picture, let it settle, take the starting readings,
 * take them again and print the differences, then check that the picture still moves. That check
 * comes after the last readings, so its own cost stays out of the figures.
 */
#include "bench/StreamFigures.h"

#include "bench/ProcessTree.h"
#include "tools/standin-site/NoisyFlvStream.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

StreamFigures::StreamFigures(QWidget *view, int seconds)
    : QObject(view)
    , m_view(view)
    , m_seconds(seconds)
    , m_picture(view, ColourTolerance)
    , m_look(new QTimer(this))
{
    // The picture test must tolerate more than the noise the stream adds to its colours, or the
    // steady half might not be recognised.
    static_assert(ColourTolerance > standin::NoisyFlvStream::NoiseLift);
    m_waited.start();
    connect(m_look, &QTimer::timeout, this, &StreamFigures::lookForPicture);
    m_look->start(StreamPicture::LookMilliseconds);
}

void StreamFigures::lookForPicture()
{
    if (m_picture.showsSteadyHalf()) {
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
    // The time really passed, as a timer can fire late: 5.1 CPU seconds over 10.2 s give 0.5, half
    // a core.
    const double seconds = m_measured.elapsed() / 1000.0;
    const double ownCpu = processtree::cpuSeconds(self) - m_ownCpuBefore;
    const double allCpu = processtree::totalCpuSeconds(self) - m_allCpuBefore;
    // A difference, so it is negative when memory was given back.
    const long ownPrivate = processtree::privateKilobytes(self) - m_ownPrivateBefore;
    const long allPrivate = processtree::totalPrivateKilobytes(self) - m_allPrivateBefore;
    // The engine's share is what remains without this process: 5000 kB in all and 1200 of its own
    // leave 3800.
    std::printf("stream-seconds %.1f\nstream-cpu-all-per-second %.4f\nstream-cpu-own-per-second %.4f\n"
                "stream-private-growth-kb %ld\nstream-own-private-growth-kb %ld\nstream-engine-private-growth-kb %ld\n",
                seconds, allCpu / seconds, ownCpu / seconds, allPrivate, ownPrivate, allPrivate - ownPrivate);
    m_picture.whenChangeSeen(this, ChangeWaitMilliseconds, [](bool moving) {
        std::printf("stream-playing %d\n", moving ? 1 : 0);
        QCoreApplication::quit();
    });
}
