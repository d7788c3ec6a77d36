#include "platform/PageControl.h"

#include "platform/PageAreaStyle.h"

#include <QKeyEvent>
#include <QTabBar>

namespace platform {

// Marks the time during which the page control handles the user's input.
class UserInputScope
{
public:
    explicit UserInputScope(PageControl *control) : m_control(control) { ++m_control->m_userInputDepth; }
    ~UserInputScope() { --m_control->m_userInputDepth; }
    UserInputScope(const UserInputScope &) = delete;
    UserInputScope &operator=(const UserInputScope &) = delete;

private:
    PageControl *m_control;
};

namespace {
class UserTabBar : public QTabBar
{
public:
    UserTabBar(PageControl *control) : QTabBar(control), m_control(control) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        UserInputScope scope(m_control);
        QTabBar::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        UserInputScope scope(m_control);
        QTabBar::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        UserInputScope scope(m_control);
        QTabBar::keyPressEvent(event);
    }
#if QT_CONFIG(wheelevent)
    // A Windows tab control does not change tabs with the wheel.
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
#endif

private:
    PageControl *m_control;
};

// The tab row above the pages and the border around them, as a Windows tab control has them at the
// layout's font: at the designed size the pages are 1008 x 628.
constexpr QMargins WindowsPageMargins(4, 26, 4, 4);
} // namespace

PageControl::PageControl(QWidget *parent)
    : QTabWidget(parent)
{
    auto *pageAreaStyle = new PageAreaStyle(WindowsPageMargins);
    pageAreaStyle->setParent(this);
    setStyle(pageAreaStyle);
    auto *bar = new UserTabBar(this);
    // A click on a tab gives the tab row the focus, as it does on Windows; Qt's takes it by Tab only.
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setStyle(pageAreaStyle);
    setTabBar(bar);
    connect(this, &QTabWidget::currentChanged, this, &PageControl::onCurrentChanged);
}

void PageControl::setActivePageIndex(int index)
{
    setCurrentIndex(index);
}

int PageControl::activePageIndex() const
{
    return currentIndex();
}

QWidget *PageControl::activePage() const
{
    return currentWidget();
}

int PageControl::pageTag(const QWidget *page)
{
    return page ? page->property("Tag").toInt() : 0;
}

void PageControl::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and Ctrl+PageUp/PageDown switch tabs here rather than in the tab bar.
    UserInputScope scope(this);
    QTabWidget::keyPressEvent(event);
}

void PageControl::onCurrentChanged()
{
    if (m_userInputDepth > 0)
        emit changedByUser();
}

} // namespace platform
