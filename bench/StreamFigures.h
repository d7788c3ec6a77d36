#pragma once

#include "bench/StreamPicture.h"

#include <QElapsedTimer>
#include <QObject>

#include <sys/types.h>

class QTimer;
class QWidget;

// What playing a live stream costs, for scripts/bench.sh --stream: the view plays the stand-in site's
// stream player (ConnectedMovies::streamPlayer, its stage fitted to the view and centred). Once the
// stream's picture shows (its steady half at its point) and a few seconds more, measures this process
// and all its engine processes for the given seconds, then looks whether the picture still changes
// (outside the measured time, as looking costs) and prints, and quits:
//   stream-seconds                   the seconds measured (of video, as the stream is live)
//   stream-cpu-all-per-second        CPU seconds of all the processes per second of video
//   stream-cpu-own-per-second        the same for this process alone
//   stream-private-growth-kb         growth of all the processes' private memory over the measured
//                                    time (processtree::privateKilobytes)
//   stream-own-private-growth-kb     the same for this process alone
//   stream-engine-private-growth-kb  the same for the engine's processes alone (all of them less this one)
//   stream-playing                   1 when the picture still changes afterwards, else 0
// Quits printing nothing when the picture has not shown after 60 seconds.
class StreamFigures : public QObject
{
public:
    StreamFigures(QWidget *view, int seconds);

private:
    // A pixel of the stream's picture is within this of its colour, lighter or not; the colours looked
    // for differ from each other by more.
    static constexpr int ColourTolerance = 0x38;
    static constexpr int PictureWaitMilliseconds = 60000;
    static constexpr int SettleMilliseconds = 3000;
    // Two changes of the changing half, one a second, and some time over.
    static constexpr int ChangeWaitMilliseconds = 3000;

    void lookForPicture();
    void startMeasuring();
    void stopMeasuring();

    QWidget *m_view;
    int m_seconds;
    StreamPicture m_picture;
    QTimer *m_look;
    QElapsedTimer m_waited;
    QElapsedTimer m_measured;
    double m_ownCpuBefore = 0;
    double m_allCpuBefore = 0;
    long m_ownPrivateBefore = 0;
    long m_allPrivateBefore = 0;
};
