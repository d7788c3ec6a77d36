#include "platform/PageControl.h"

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
    void wheelEvent(QWheelEvent *event) override
    {
        UserInputScope scope(m_control);
        QTabBar::wheelEvent(event);
    }
#endif

private:
    PageControl *m_control;
};
} // namespace

PageControl::PageControl(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new UserTabBar(this));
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
