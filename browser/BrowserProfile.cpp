#include "browser/BrowserProfile.h"

#include "browser/CacheBypassInterceptor.h"
#include "browser/PageScripts.h"
#include "flash/FlashEmulatorScheme.h"
#include "platform/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace browser {

namespace {
QString &storageRoot()
{
    static QString folder;
    return folder;
}

CacheBypassInterceptor *interceptor()
{
    static auto *instance = new CacheBypassInterceptor(QCoreApplication::instance());
    return instance;
}
} // namespace

QWebEngineProfile *BrowserProfile::shared()
{
    static QWebEngineProfile *profile = [] {
        auto *created = new QWebEngineProfile(QStringLiteral("xysc-viewer"), QCoreApplication::instance());
        if (!storageRoot().isEmpty()) {
            const QDir root(storageRoot());
            created->setPersistentStoragePath(root.filePath(QStringLiteral("storage")));
            created->setCachePath(root.filePath(QStringLiteral("cache")));
        }
        created->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        created->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        created->setUrlRequestInterceptor(interceptor());
        flash::FlashEmulatorScheme::installOn(created);
        // The one script of every frame. Given to the profile, and to each page as well (WebEnginePage),
        // for this engine (Qt 6.4) loses either in some documents: a page's own scripts in the documents
        // that follow one with a movie's player in it, with every site in a renderer of its own; the
        // profile's in every document of a renderer started again after its process died.
        created->scripts()->insert(PageScripts::frameScript());
        created->scripts()->insert(PageScripts::flashPluginScript());
        // The live player is an <object>/<embed>; without plug-ins the engine would not load it at all.
        created->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
        // Flash Player played a movie's sound at once; so does the emulator that stands in for it.
        created->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        // A movie fills the screen at the user's click when its element grants it (WebEnginePage).
        created->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
        // No page may hand an address of another scheme to the desktop's handlers; the only address
        // the viewer ever gives the desktop is the payment page, and it does so itself.
        created->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        return created;
    }();
    return profile;
}

void BrowserProfile::setStorageRoot(const QString &folder)
{
    storageRoot() = folder;
}

void BrowserProfile::removeCacheEntry(const QString &url)
{
    if (const auto &remove = platform::Seams::current().cacheRemoval)
        remove(url);
    else
        interceptor()->bypassCacheOnce(url);
}

} // namespace browser
