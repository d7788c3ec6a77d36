#pragma once

#include "tools/standin-site/CarColours.h"

#include <QPointF>

#include <functional>

class QObject;
class QWidget;

// The stand-in site's stream player in a view (ConnectedMovies::streamPlayer, its stage fitted to the
// view and centred), looked at as the stream benchmarks look: a pixel is a colour when each of its
// channels is within the tolerance of the colour's.
class StreamPicture
{
public:
    // How often the picture is looked at while it is waited for.
    static constexpr int LookMilliseconds = 40;

    StreamPicture(QWidget *view, int tolerance);

    // Whether the stream's steady half shows: its picture has come.
    bool showsSteadyHalf() const;
    // Looks every LookMilliseconds, for up to the milliseconds given, whether the changing half shows
    // each of its colours; then calls done with whether it did (the picture still moves).
    void whenChangeSeen(QObject *context, int milliseconds, std::function<void(bool moving)> done) const;

private:
    bool shows(standin::RgbColour colour, QPointF atOnStage) const;

    QWidget *m_view;
    int m_tolerance;
};
