/*
 * Runs in three stages on the event loop: one timer looks for the stream's picture, a second
 * samples memory until the time is up, and a last look checks for movement before quitting. Two
 * clocks keep the wait for the picture apart from the measured time. Memory is reduced to a
 * running peak and a sliding window of recent samples, so a long run does not pile up readings.
 */
#include "bench/LongStreamFigures.h"

#include "bench/ProcessTree.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

LongStreamFigures::LongStreamFigures(QWidget *view, int seconds)
    : QObject(view)
    , m_view(view)
    , m_seconds(seconds)
    , m_picture(view, ColourTolerance)
    , m_look(new QTimer(this))
    , m_sample(new QTimer(this))
{
    m_waited.start();
    connect(m_look, &QTimer::timeout, this, &LongStreamFigures::lookForPicture);
    connect(m_sample, &QTimer::timeout, this, &LongStreamFigures::sample);
    m_look->start(StreamPicture::LookMilliseconds);
}

void LongStreamFigures::lookForPicture()
{
    if (m_picture.showsSteadyHalf()) {
        m_look->stop();
        m_measured.start();
        // The first reading is taken at once, at time zero, as the timer fires only after a full
        // interval.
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
    // At 65000 ms the reading from 5000 stays and the one from 0 goes. The reading just added has
    // age 0, so the queue never runs empty here.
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
    m_picture.whenChangeSeen(this, ChangeWaitMilliseconds, [](bool moving) {
        std::printf("long-stream-playing %d\n", moving ? 1 : 0);
        QCoreApplication::quit();
    });
}
