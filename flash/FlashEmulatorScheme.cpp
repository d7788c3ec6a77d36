#include "flash/FlashEmulatorScheme.h"

#include "flash/FlashEmulatorFiles.h"
#include "flash/MovieCallRequests.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace flash {

const char *const FlashEmulatorScheme::Name = "xysc-flash";
const char *const FlashEmulatorScheme::CallsName = "xysc-calls";

void FlashEmulatorScheme::registerScheme()
{
    QWebEngineUrlScheme scheme(Name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // A secure context, as the emulator's audio wants. Not a local scheme: the web pages that embed
    // a movie must be allowed to show it in a frame. Nothing but its own pages may read its files.
    // Its hosts are the player origins.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);

    QWebEngineUrlScheme calls(CallsName);
    calls.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    calls.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(calls);
}

void FlashEmulatorScheme::installOn(QWebEngineProfile *profile)
{
    profile->installUrlSchemeHandler(Name, new FlashEmulatorFiles(profile));
    profile->installUrlSchemeHandler(CallsName, new MovieCallRequests(profile));
}

QString FlashEmulatorScheme::playerHostFor(const QString &embeddingOrigin)
{
    const QString digits = QString::fromLatin1(embeddingOrigin.toUtf8().toHex());
    QStringList labels;
    for (qsizetype at = 0; at < digits.size(); at += PlayerHostLabelLength)
        labels.append(digits.mid(at, PlayerHostLabelLength));
    return labels.join(QLatin1Char('.'));
}

bool FlashEmulatorScheme::isPlayerHost(const QString &host)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{1,%1}(\\.[0-9a-f]{1,%1})*$").arg(PlayerHostLabelLength));
    return form.match(host).hasMatch() && (host.size() - host.count(QLatin1Char('.'))) % 2 == 0;
}

} // namespace flash
