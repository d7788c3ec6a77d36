#include "platform/OverlayClip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegion>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

class PaintCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// A strip over a view, as the reload strip lies over the live player.
class OverlayClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        beneath = new PaintCounter(&window);
        beneath->setGeometry(0, 0, 400, 300);
        overlay = new PaintCounter(&window);
        overlay->setGeometry(0, 0, 400, 30);
        new platform::OverlayClip(overlay, beneath);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // What a repaint of the view beneath, as for a frame of a movie, repaints of the overlay.
    int overlayPaintsForAFrameBeneath()
    {
        QCoreApplication::processEvents();
        const int before = overlay->paints;
        beneath->repaint();
        return overlay->paints - before;
    }

    QWidget window;
    PaintCounter *beneath = nullptr;
    PaintCounter *overlay = nullptr;
};

TEST_F(OverlayClipTest, AFrameBeneathAShownOverlayDoesNotRepaintIt)
{
    EXPECT_EQ(overlayPaintsForAFrameBeneath(), 0);
    // A frame beside the overlay still shows.
    EXPECT_TRUE(beneath->mask().contains(QPoint(10, 100)));
}

TEST_F(OverlayClipTest, TheClipFollowsTheOverlay)
{
    struct Step
    {
        const char *what;
        std::function<void(QWidget *)> change;
        QPoint covered;
        QPoint uncovered;
    };
    const Step steps[] = {
        {"moved down", [](QWidget *o) { o->move(0, 100); }, {10, 110}, {10, 10}},
        {"made taller", [](QWidget *o) { o->resize(400, 80); }, {10, 170}, {10, 90}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change(overlay);
        EXPECT_FALSE(beneath->mask().contains(step.covered));
        EXPECT_TRUE(beneath->mask().contains(step.uncovered));
        EXPECT_EQ(overlayPaintsForAFrameBeneath(), 0);
    }

    // Hidden, the overlay leaves the whole view to itself again.
    overlay->hide();
    EXPECT_TRUE(beneath->mask().isEmpty());
    overlay->show();
    EXPECT_FALSE(beneath->mask().contains(QPoint(10, 110)));
}

// The view beneath may go first, as siblings are destroyed in either order.
TEST_F(OverlayClipTest, TheOverlayOutlivesTheViewBeneath)
{
    delete beneath;
    beneath = nullptr;
    overlay->move(0, 50);
    overlay->hide();
    EXPECT_TRUE(overlay->isHidden());
}

} // namespace
