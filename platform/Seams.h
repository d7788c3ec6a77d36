#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace browser {
class BrowserEngine;
}

namespace platform {

struct MessageBoxRequest;

// The points where the program meets what lies outside it, each of which a test may replace: the
// browser engine, the web cache, the clock, the screen, message boxes and the system's browser. An
// empty one is the real thing.
struct Seams
{
    std::function<std::unique_ptr<browser::BrowserEngine>()> browserEngine;
    std::function<void(const QString &url)> cacheRemoval;
    std::function<QDateTime()> clock;
    std::function<int(const QWidget *window)> screenWidth;
    // Answers with a QMessageBox::StandardButton.
    std::function<int(const MessageBoxRequest &request)> messageBox;
    std::function<bool(const QUrl &url)> systemBrowser;

    static Seams &installed()
    {
        static Seams seams;
        return seams;
    }
    static const Seams &current() { return installed(); }
};

// Replacements of the seams for as long as it lives: every seam is as it was before once it ends.
class SeamScope
{
public:
    SeamScope() : m_saved(Seams::installed()) {}
    ~SeamScope() { Seams::installed() = m_saved; }
    SeamScope(const SeamScope &) = delete;
    SeamScope &operator=(const SeamScope &) = delete;

    Seams &seams() { return Seams::installed(); }

private:
    Seams m_saved;
};

} // namespace platform
