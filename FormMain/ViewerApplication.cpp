/*
 * Applies the program-wide look through the application object and platform helpers.
 */
#include "FormMain/ViewerApplication.h"

#include "platform/Application.h"
#include "platform/Fonts.h"

#include <QIcon>

void setUpViewerApplication(platform::Application &application)
{
    // The question about another application's link uses this title as its caption.
    platform::Application::setTitle(QStringLiteral("Tessaro彩票网-幸运赛车在线直播器"));
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/xysc-viewer.png")));
    platform::installFontFallbacks();
}
