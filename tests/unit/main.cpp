#include "platform/Application.h"
#include "platform/Fonts.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application("xysc-unit-tests");
    platform::Application::setTitle(QStringLiteral("Tessaro彩票网-幸运赛车在线直播器"));
    platform::installFontFallbacks();
    return RUN_ALL_TESTS();
}
