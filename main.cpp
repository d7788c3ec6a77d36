/*
 * Starts the program and runs its event loop until the main window is closed.
 */
#include "FormMain/TfrmMain.h"
#include "FormMain/ViewerApplication.h"
#include "flash/FlashEmulatorScheme.h"
#include "platform/Application.h"

#include <memory>

int main(int, char **)
{
    // Qt WebEngine takes custom schemes only before the application object is made.
    flash::FlashEmulatorScheme::registerScheme();
    platform::Application application("xysc-viewer");
    setUpViewerApplication(application);

    // Declared after the application, so the window is destroyed before it.
    auto window = std::make_unique<TfrmMain>();
    frmMain = window.get();
    application.setMainWindow(window.get());
    return application.run();
}
