#pragma once

#include <functional>
#include <vector>

class QObject;
class QString;
class QWidget;

// What the timed viewer and the baseline both report, in the same words, for scripts/bench.sh.
namespace benchfigures {

// Once the pages have had a few seconds to settle, measures this process and all its engine processes
// for `seconds`: prints "idle-cpu-own-seconds", "idle-cpu-all-seconds", "pss-kb" (all processes) and
// "own-pss-kb" (this one), and quits.
void reportIdleFigures(QObject *context, int seconds);

// Calls shown once the live player's movie shows in the view: most of a line across the player is the
// race track's green, where the player is black until the movie draws. Looks every 40 ms; quits the
// application, printing nothing, when the movie has not shown after 60 seconds.
void whenMovieShows(QWidget *view, std::function<void()> shown);

// The stand-in's first-movie page, loaded in the view, reports in its title how long its first movie
// and then a second took from the element being written to the movie's first call into the page: both
// are printed ("first-movie-ms", "second-movie-ms") and the application quits; after 60 seconds
// without them, it quits printing nothing.
void reportFirstMovie(QWidget *view);
// Where the stand-in serves that page, on the betting host.
QString firstMovieAddress();

// Times what a user waits for after pressing the refresh button: once the movie first shows and has
// played a moment, `refresh` is called, and the time until the movie has gone and shown again is printed
// as "refresh-movie-ms"; `refreshes` times, then the application quits.
void timeRefreshes(QWidget *view, int refreshes, std::function<void()> refresh);

// Memory over many reloads of one page. After a warm-up it samples the PSS of all processes, and of this
// process alone, at regular intervals, and reports each growth per 1,000 reloads as the least-squares
// slope of the samples, which one garbage collection cannot swing the way it swings two samples apart.
class SoakRecorder
{
public:
    explicit SoakRecorder(int reloads);

    // Call once per completed reload. Returns false once enough reloads were seen: the figures are
    // printed and the application quits.
    bool reloadCompleted();

private:
    struct Sample
    {
        int reload;
        long totalKilobytes;
        long ownKilobytes;
    };
    double growthPerThousandReloads(long Sample::*kilobytes) const;
    void report() const;

    int m_reloads;
    int m_completed = 0;
    std::vector<Sample> m_samples;
};

} // namespace benchfigures
