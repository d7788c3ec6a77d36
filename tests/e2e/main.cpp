#include "browser/BrowserProfile.h"
#include "FormMain/ViewerApplication.h"
#include "platform/Application.h"
#include "tests/e2e/ViewerHarness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ViewerHarness::startSiteAndPointEngineAtIt();

    platform::Application application("xysc-e2e-tests");
    setUpViewerApplication(application);

    // A throwaway profile: the tests never touch the user's cookies or cache.
    QTemporaryDir profile;
    browser::BrowserProfile::setStorageRoot(profile.path());

    const int result = RUN_ALL_TESTS();
    ViewerHarness::site().stop();
    return result;
}
