#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

namespace flash {

// A hidden page of one player origin that compiles the Flash emulator's WebAssembly module and holds
// it. A site's pages share the site's one renderer, and the engine keeps a module compiled there for
// any page of that renderer that compiles the same bytes while it lives. So while this page lives, the
// player that the next refresh writes for this origin gets the module at once, instead of compiling
// its 14 MB again in a renderer of its own. It shows nothing, plays nothing and goes nowhere else.
class EmulatorModuleKeeper : public QWebEnginePage
{
    Q_OBJECT

public:
    EmulatorModuleKeeper(QWebEngineProfile *profile, const QString &playerHost, QObject *parent);

    const QString &playerHost() const { return m_playerHost; }
    // The page that holds the module, under the emulator's scheme.
    static QUrl addressFor(const QString &playerHost);

protected:
    // The frame script's reports from this page are nobody's, and its secret is not for the log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    QString m_playerHost;
};

} // namespace flash
