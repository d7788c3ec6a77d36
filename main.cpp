#include "FormMain/TfrmMain.h"
#include "platform/Application.h"
#include "platform/Fonts.h"

#include <QIcon>

#include <memory>

int main(int, char **)
{
    platform::Application application("xysc-viewer");
    platform::Application::setTitle(QStringLiteral("Tessaro彩票网-幸运赛车在线直播器"));
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/xysc-viewer.png")));
    platform::installFontFallbacks();

    auto window = std::make_unique<TfrmMain>();
    frmMain = window.get();
    application.setMainWindow(window.get());
    return application.run();
}
