/*
 * Holds a window to an outer width by fixing its client width to that width less the frame. The
 * width is applied at once, and a watcher owned by the window applies it again on move or show
 * events, when the frame's size may have become known.
 */
#include "platform/WindowGeometry.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {
constexpr int FrameSettleMilliseconds = 3000;
const char *const FrameWatcherName = "outerWidthFrameWatcher";

int frameWidth(const QWidget *window)
{
    return window->frameGeometry().width() - window->geometry().width();
}

void applyClientWidth(QWidget *window, int outerWidth)
{
    // With a 16 pixel frame, an outer width of 1024 gives a client width of 1008; while the frame
    // still measures 0 the client gets all 1024.
    window->setFixedWidth(qMax(1, outerWidth - frameWidth(window)));
}

// Re-applies the outer width when the frame becomes known, for a short while after the request.
class FrameWatcher : public QObject
{
public:
    FrameWatcher(QWidget *window, int outerWidth)
        : QObject(window), m_window(window), m_outerWidth(outerWidth)
    {
        setObjectName(QLatin1String(FrameWatcherName));
        window->installEventFilter(this);
        QTimer::singleShot(FrameSettleMilliseconds, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Show)) {
            if (m_window->frameGeometry().width() != m_outerWidth)
                applyClientWidth(m_window, m_outerWidth);
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    int m_outerWidth;
};
} // namespace

void setOuterWidth(QWidget *window, int outerWidth)
{
    // A later request replaces an earlier one.
    for (QObject *watcher : window->findChildren<QObject *>(QLatin1String(FrameWatcherName), Qt::FindDirectChildrenOnly))
        delete watcher;
    applyClientWidth(window, outerWidth);
    new FrameWatcher(window, outerWidth);
}

} // namespace platform
