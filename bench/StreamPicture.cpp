/*
 * Grabs the view as an image and compares one pixel with an expected colour, once for the steady
 * half and repeatedly on a timer for the changing half. Both go through shows(), which maps a
 * point given as fractions of the stage to a pixel of the view.
 */
#include "bench/StreamPicture.h"

#include "tools/standin-site/ConnectedMovies.h"
#include "tools/standin-site/FlvStream.h"
#include "tools/standin-site/StageMovie.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

StreamPicture::StreamPicture(QWidget *view, int tolerance)
    : m_view(view)
    , m_tolerance(tolerance)
{
}

bool StreamPicture::showsSteadyHalf() const
{
    return shows(standin::FlvStream::SteadyColour, standin::ConnectedMovies::SteadyPoint);
}

void StreamPicture::whenChangeSeen(QObject *context, int milliseconds, std::function<void(bool moving)> done) const
{
    struct Look
    {
        QElapsedTimer waited;
        bool saw[2] = {false, false};
    };
    auto look = std::make_shared<Look>();
    look->waited.start();
    auto *timer = new QTimer(context);
    // The lambda keeps this pointer, so the StreamPicture must outlive the wait. If context is
    // destroyed first, the timer goes with it and done is not called.
    QObject::connect(timer, &QTimer::timeout, context, [this, timer, look, milliseconds, done] {
        for (int i = 0; i < 2; ++i) {
            // A colour once seen stays seen, so the two may turn up in different looks and in
            // either order.
            if (!look->saw[i])
                look->saw[i] = shows(standin::FlvStream::ChangingColours[i], standin::ConnectedMovies::ChangingPoint);
        }
        // Time is checked after looking, so even a wait of 0 ms gets one look.
        const bool moving = look->saw[0] && look->saw[1];
        if (!moving && look->waited.elapsed() < milliseconds)
            return;
        timer->stop();
        timer->deleteLater();
        done(moving);
    });
    timer->start(LookMilliseconds);
}

bool StreamPicture::shows(standin::RgbColour colour, QPointF atOnStage) const
{
    // The stage is scaled to the view's height or width, whichever it meets first, and centred.
    const QSizeF stage(standin::StageMovie::Width, standin::StageMovie::Height);
    // Were the stage 400 by 300 in a 1000 by 600 view, the scale would be min(2.5, 2) = 2, the
    // corner (100, 0), and the point (0.5, 0.5) would fall on pixel (500, 300).
    const double scale = std::min(m_view->width() / stage.width(), m_view->height() / stage.height());
    const QSizeF shown = stage * scale;
    const QPointF corner((m_view->width() - shown.width()) / 2, (m_view->height() - shown.height()) / 2);
    const QPoint at(static_cast<int>(corner.x() + atOnStage.x() * shown.width()),
                    static_cast<int>(corner.y() + atOnStage.y() * shown.height()));
    const QImage picture = m_view->grab().toImage();
    if (!picture.rect().contains(at))
        return false;
    const QColor seen = picture.pixelColor(at);
    return std::abs(seen.red() - colour.red) <= m_tolerance && std::abs(seen.green() - colour.green) <= m_tolerance
        && std::abs(seen.blue() - colour.blue) <= m_tolerance;
}
