#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace browser {

// Answers the Flash emulator's scheme with the files compiled into the program: the player page and
// its script under :/flash-emulator, Ruffle under :/flash-emulator/ruffle. Anything else is not found.
class FlashEmulatorFiles : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    explicit FlashEmulatorFiles(QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // The content type a file is served with, by its name; empty for a file the scheme does not serve.
    static QByteArray contentTypeOf(const QString &path);
};

} // namespace browser
