/*
 * Masks the lower widget down to its own rectangle less the overlay's, and works the mask out
 * afresh when either widget is shown, hidden, moved or resized.
 */
#include "platform/OverlayClip.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

namespace platform {

OverlayClip::OverlayClip(QWidget *overlay, QWidget *beneath)
    : QObject(overlay)
    , m_overlay(overlay)
    , m_beneath(beneath)
{
    overlay->installEventFilter(this);
    beneath->installEventFilter(this);
    update();
}

bool OverlayClip::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        update();
        break;
    default:
        break;
    }
    return false;
}

void OverlayClip::update()
{
    if (!m_beneath)
        return;
    if (m_overlay->isHidden()) {
        m_beneath->clearMask();
        return;
    }
    // A mask is in the lower widget's own coordinates, so the overlay's corner is converted
    // through global ones.
    const QRect covered(m_beneath->mapFromGlobal(m_overlay->mapToGlobal(QPoint())), m_overlay->size());
    m_beneath->setMask(QRegion(m_beneath->rect()).subtracted(covered));
}

} // namespace platform
