#pragma once

#include <QWebEngineUrlSchemeHandler>

class QUrl;

namespace flash {

// Answers the Flash emulator's scheme with the files compiled into the program: the player page and
// its script under :/flash-emulator, Ruffle under :/flash-emulator/ruffle, the same at every player
// origin, and the program's settings for the player page (player-settings.js). Anything else is not found.
class FlashEmulatorFiles : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    explicit FlashEmulatorFiles(QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // The content type a file is served with, by its name; empty for a file the scheme does not serve.
    static QByteArray contentTypeOf(const QString &path);
    // The resource an address names, or an empty string for one the scheme does not serve: another
    // host, a path that is not plain (dot segments, doubled or back slashes), or a file of no known type.
    static QString resourceFor(const QUrl &url);
};

} // namespace flash
