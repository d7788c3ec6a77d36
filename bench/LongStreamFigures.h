#pragma once

#include "bench/StreamPicture.h"

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <utility>

class QTimer;
class QWidget;

// What hours of a live stream cost, for scripts/bench.sh --long-stream: the view plays the stand-in
// site's stream player (a site started with --stream-movie own-host --h264-stream MBIT). Once the
// stream's picture shows, reads the proportional set size of this process and all its engine processes
// every SampleSeconds for the given seconds, then looks whether the picture still changes, and prints,
// and quits:
//   long-stream-seconds            the seconds measured
//   long-stream-peak-pss-mb        the highest sum seen
//   long-stream-last-minute-pss-mb the highest sum of the last minute
//   long-stream-playing            1 when the picture still changes at the end, else 0
// Quits printing nothing when the picture has not shown after a minute.
class LongStreamFigures : public QObject
{
public:
    LongStreamFigures(QWidget *view, int seconds);

private:
    static constexpr int PictureWaitMilliseconds = 60000;
    static constexpr int SampleSeconds = 5;
    static constexpr qint64 MinuteMilliseconds = 60000;
    // The last picture may be a renewal's pause: the change is looked for over longer than that.
    static constexpr int ChangeWaitMilliseconds = 6000;
    // H.264's colour conversion moves the stream's flat colours a little.
    static constexpr int ColourTolerance = 0x18;

    void lookForPicture();
    void sample();

    QWidget *m_view;
    int m_seconds;
    StreamPicture m_picture;
    QTimer *m_look;
    QTimer *m_sample;
    QElapsedTimer m_waited;
    QElapsedTimer m_measured;
    long m_peakKilobytes = 0;
    std::deque<std::pair<qint64, long>> m_lastMinute; // milliseconds measured, kilobytes
};
