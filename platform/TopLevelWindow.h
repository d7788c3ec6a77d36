#pragma once

#include <QWidget>

namespace platform {

// A top-level window that announces when it is being shown. Restoring it from the task bar is not a
// new showing and raises nothing. Its buttons answer Enter as a Windows window's do.
class TopLevelWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TopLevelWindow(QWidget *parent = nullptr);

signals:
    // Raised before the window appears on the screen.
    void showing();

protected:
    void showEvent(QShowEvent *event) override;
    // Enter presses the focused button, as Space does; Qt's buttons answer Enter only in dialogs.
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace platform
