/*
 * Runs the unit tests inside a viewer application, on Qt's offscreen platform unless another is
 * set.
 */
#include "FormMain/ViewerApplication.h"
#include "platform/Application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Qt picks its platform when the application object is made, so this has to come before it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application("xysc-unit-tests");
    setUpViewerApplication(application);
    return RUN_ALL_TESTS();
}
