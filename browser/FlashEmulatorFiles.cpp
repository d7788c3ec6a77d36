#include "browser/FlashEmulatorFiles.h"

#include <QFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

// The emulator's files are a resource of their own, linked from a static library.
static void initFlashEmulatorResources()
{
    Q_INIT_RESOURCE(ruffle);
}

namespace browser {

namespace {
const char *const ResourceRoot = ":/flash-emulator";
const char *const Host = "player";
} // namespace

FlashEmulatorFiles::FlashEmulatorFiles(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{
    initFlashEmulatorResources();
}

QByteArray FlashEmulatorFiles::contentTypeOf(const QString &path)
{
    if (path.endsWith(QLatin1String(".html")))
        return QByteArrayLiteral("text/html");
    if (path.endsWith(QLatin1String(".js")))
        return QByteArrayLiteral("text/javascript");
    // The engine compiles a module while it arrives only when it is given this type.
    if (path.endsWith(QLatin1String(".wasm")))
        return QByteArrayLiteral("application/wasm");
    return {};
}

void FlashEmulatorFiles::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const QString path = url.path();
    const QByteArray contentType = contentTypeOf(path);
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(Host) || contentType.isEmpty()
        || path.contains(QLatin1String("/.."))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the file after this returns, for as long as the job lasts.
    auto *file = new QFile(QLatin1String(ResourceRoot) + path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(contentType, file);
}

} // namespace browser
