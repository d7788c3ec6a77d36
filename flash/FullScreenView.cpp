#include "flash/FullScreenView.h"

#include <QCloseEvent>
#include <QLayout>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace flash {

FullScreenView::FullScreenView(QWebEngineView *view, QWidget *home)
    : QWidget(nullptr, Qt::Window)
    , m_view(view)
    , m_home(home)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The page leaves full screen on Esc, as a browser's does; the engine then says so, and this goes.
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, this, &FullScreenView::leaveFullScreen);
    showFullScreen();
    view->setFocus();
}

void FullScreenView::leaveFullScreen()
{
    if (m_view && m_view->page())
        m_view->page()->triggerAction(QWebEnginePage::ExitFullScreen);
}

// The window stays until the engine says the page has left full screen, and this goes.
void FullScreenView::closeEvent(QCloseEvent *event)
{
    event->ignore();
    leaveFullScreen();
}

FullScreenView::~FullScreenView()
{
    if (m_view && m_home && m_home->layout()) {
        m_home->layout()->addWidget(m_view);
        m_view->show();
    }
}

} // namespace flash
