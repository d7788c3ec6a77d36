#pragma once

namespace platform {
class Application;
}

// What the program sets up before it makes its window: the title, the icon and the fonts.
void setUpViewerApplication(platform::Application &application);
