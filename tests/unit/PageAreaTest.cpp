#include "tests/unit/FormFixture.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>

namespace {

// The pages of the tab control have the size the layout was designed with, whatever Qt style draws
// the window: the player is as large as the video host's page expects.
class PageAreaTest : public FormFixture
{
protected:
    void TearDown() override
    {
        FormFixture::TearDown();
        QApplication::setStyle(m_styleBefore);
    }

private:
    QString m_styleBefore = QApplication::style()->name();
};

TEST_F(PageAreaTest, PagesAreTheDesignedSizeInEveryStyle)
{
    const QStringList styles = QStyleFactory::keys();
    ASSERT_TRUE(styles.contains(QStringLiteral("Fusion"), Qt::CaseInsensitive));
    for (const QString &style : styles) {
        SCOPED_TRACE(style.toStdString());
        form.reset();
        QApplication::setStyle(style);
        form = std::make_unique<TfrmMain>();
        frmMain = form.get();
        showForm();

        EXPECT_EQ(form->size(), QSize(1016, 693));
        EXPECT_EQ(form->TabSheet1->size(), QSize(1008, 628));
        EXPECT_EQ(form->WbVideo->size(), QSize(1008, 628));
        // The reload strip covers the player's top edge to its right end.
        const QRect strip = form->pnlBreakReload->geometry();
        EXPECT_EQ(strip.top(), form->WbVideo->geometry().top());
        EXPECT_GE(strip.right(), form->WbVideo->geometry().right());
        // The tab row lies above the pages, whole.
        const QRect row = form->PgeMain->tabBar()->geometry();
        EXPECT_GE(row.top(), 0);
        EXPECT_LE(row.bottom(), form->TabSheet1->mapTo(form->PgeMain, QPoint(0, 0)).y());

        form->PgeMain->setActivePageIndex(1);
        QApplication::processEvents();
        EXPECT_EQ(form->TabSheet2->size(), QSize(1008, 628));
        EXPECT_EQ(form->WbBetPage->size(), QSize(1008, 628));
    }
}

} // namespace
