#pragma once

#include <QPointer>
#include <QWidget>

class QWebEngineView;

namespace flash {

// A browser's view over the whole screen, for a movie that asked to fill it: the view leaves its place
// in the window for a window of its own, and goes back when this goes (the page left full screen: Esc,
// the window closed, or the movie's own request). It never keeps the program going: closing the main
// window ends the program, full screen or not.
class FullScreenView : public QWidget
{
    Q_OBJECT

public:
    // Takes the view out of home, whose layout holds it, and fills the screen with it.
    FullScreenView(QWebEngineView *view, QWidget *home);
    ~FullScreenView() override;

protected:
    // Its close button, Alt+F4 or the window manager: the page leaves full screen, as on Esc.
    void closeEvent(QCloseEvent *event) override;

private:
    void leaveFullScreen();

    QPointer<QWebEngineView> m_view;
    QPointer<QWidget> m_home;
};

} // namespace flash
