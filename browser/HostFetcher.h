#pragma once

#include <QStringList>
#include <QWebEnginePage>

class QWebEngineProfile;

namespace browser {

// A hidden page of one web origin, from which the requests a movie sends to that origin are made, in
// the profile's network like every page's: a request made there is the origin's own, so its whole
// answer can be read whatever CORS headers come with it. Its document is the origin's policy file
// (/crossdomain.xml), with the origin's scripts off; it makes requests to its own origin only, and
// nothing else loads in it. What it is asked and what it answers is JSON text, in the terms of the
// fetcher script.
class HostFetcher : public QWebEnginePage
{
    Q_OBJECT

public:
    HostFetcher(QWebEngineProfile *profile, const QString &origin, QObject *parent);

    const QString &origin() const { return m_origin; }
    // Runs a call of the fetcher script, once the page is ready.
    void run(const QString &call);

signals:
    // One answer of the fetcher script.
    void answered(const QString &json);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceId) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    QString m_origin;
    bool m_ready = false;
    QStringList m_waiting;
};

} // namespace browser
