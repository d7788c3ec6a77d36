#pragma once

#include <QWidget>

namespace platform {

// A control's own visibility flag. Unlike QWidget::isVisible() it does not depend on whether the
// control's tab is showing or its window is on the screen.
inline bool isShown(const QWidget *control)
{
    return !control->isHidden();
}

} // namespace platform
