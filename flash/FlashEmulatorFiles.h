#pragma once

#include <QWebEngineUrlSchemeHandler>
#include <QtGlobal>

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

    // The bytes of a file of the given size that an address asks for: all of it, or with
    // ?part=I&of=N the I-th of N parts of as near the same size as can be (N at most MostParts).
    // A part that is not there is not valid.
    struct Part
    {
        qint64 from = 0;
        qint64 length = 0;
        bool valid = false;
    };
    static constexpr int MostParts = 64;
    static Part partOf(const QUrl &url, qint64 size);
};

} // namespace flash
