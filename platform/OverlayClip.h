#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

// Keeps the area of an overlay out of the widget beneath it while the overlay shows. Qt repaints every
// sibling that lies over a widget when that widget repaints; a view that paints each frame of a movie in
// software would repaint the overlay with every frame. Clipped out, the overlay is painted only when it
// changes itself.
class OverlayClip : public QObject
{
public:
    OverlayClip(QWidget *overlay, QWidget *beneath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QWidget *m_overlay;
    // The two are siblings, and either may be destroyed first.
    QPointer<QWidget> m_beneath;
};

} // namespace platform
