#include "FormMain/ViewerApplication.h"
#include "browser/BrowserProfile.h"
#include "flash/FlashEmulatorScheme.h"
#include "platform/Application.h"
#include "tests/e2e/ViewerHarness.h"

#include <QTemporaryDir>

#include <iostream>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // On the platform users have: an X display, as tests/e2e/run-on-x11.sh (and CTest) give it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::cerr << "The end-to-end tests need an X display: run them through tests/e2e/run-on-x11.sh or CTest.\n";
        return 1;
    }
    ViewerHarness::startSiteAndPointEngineAtIt();

    // A throwaway profile: the tests never touch the user's cookies or cache. It outlives the
    // application object, whose end shuts the engine down, so that nothing is written into it after it
    // has been removed.
    QTemporaryDir profile;
    browser::BrowserProfile::setStorageRoot(profile.path());

    flash::FlashEmulatorScheme::registerScheme();
    platform::Application application("xysc-e2e-tests");
    setUpViewerApplication(application);

    const int result = RUN_ALL_TESTS();
    ViewerHarness::site().stop();
    return result;
}
