#include "flash/FullScreenView.h"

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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The page leaves full screen on Esc, as a browser's does; the engine then says so, and this goes.
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, this, [this] {
        if (m_view && m_view->page())
            m_view->page()->triggerAction(QWebEnginePage::ExitFullScreen);
    });
    showFullScreen();
    view->setFocus();
}

FullScreenView::~FullScreenView()
{
    if (m_view && m_home && m_home->layout()) {
        m_home->layout()->addWidget(m_view);
        m_view->show();
    }
}

} // namespace flash
