#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QWebEnginePage>

namespace browser {

class WebEnginePage;

// When the process that renders a page dies, the page would stay blank. This loads the page's last
// address again, once; if the renderer dies again soon after, it shows a short error page instead
// and leaves the next step to the user (the window's reload buttons).
class RendererCrashRecovery : public QObject
{
    Q_OBJECT

public:
    static constexpr int RepeatedCrashMilliseconds = 60000;

    explicit RendererCrashRecovery(WebEnginePage *page);

private:
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);

    WebEnginePage *m_page;
    QElapsedTimer m_lastRecovery;
};

} // namespace browser
