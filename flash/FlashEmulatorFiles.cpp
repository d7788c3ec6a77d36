/*
 * Answers GET requests at player hosts from two sources: two scripts made in memory, and files
 * compiled in as resources. A request is first compared with the made scripts' paths; otherwise
 * its address is checked and turned into a resource path, and its query decides which bytes of
 * that file go out. A request that fails any of these steps ends as UrlNotFound.
 */
#include "flash/FlashEmulatorFiles.h"

#include "flash/FlashEmulatorScheme.h"
#include "flash/PlayerScript.h"
#include "flash/PlayerSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

// The emulator's files are a resource of their own, linked from a static library.
static void initFlashEmulatorResources()
{
    // The macro declares a function of the global namespace, so it has to be expanded outside
    // namespace flash.
    Q_INIT_RESOURCE(ruffle);
}

namespace flash {

namespace {
const char *const ResourceRoot = ":/flash-emulator";
const QLatin1String SettingsPath("/player-settings.js");
const QLatin1String ScriptPath("/player.js");

// Made by the program rather than read from a file: the player page's settings and its script.
QByteArray madeFile(const QString &path)
{
    if (path == SettingsPath)
        return PlayerSettings::script();
    if (path == ScriptPath)
        return PlayerScript::source();
    return {};
}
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

QString FlashEmulatorFiles::resourceFor(const QUrl &url)
{
    if (!FlashEmulatorScheme::isPlayerHost(url.host()))
        return QString();
    const QString path = url.path(QUrl::FullyDecoded);
    // A path that cleaning would change is refused, not corrected: "/a/../player.js" cleans to
    // "/player.js", differs, and gets no resource.
    if (path.contains(QLatin1Char('\\')) || path.contains(QChar(0)) || QDir::cleanPath(path) != path
        || !path.startsWith(QLatin1Char('/')) || contentTypeOf(path).isEmpty())
        return QString();
    return QLatin1String(ResourceRoot) + path;
}

FlashEmulatorFiles::Part FlashEmulatorFiles::partOf(const QUrl &url, qint64 size)
{
    const QUrlQuery query(url);
    // One of the two fields alone still counts as asking for a part; the missing one then fails to
    // convert to a number, and the result is not valid.
    if (!query.hasQueryItem(QStringLiteral("part")) && !query.hasQueryItem(QStringLiteral("of")))
        return {0, size, true};
    bool isPart = false;
    bool isCount = false;
    const int part = query.queryItemValue(QStringLiteral("part")).toInt(&isPart);
    const int parts = query.queryItemValue(QStringLiteral("of")).toInt(&isCount);
    if (!isPart || !isCount || parts < 1 || parts > MostParts || part < 0 || part >= parts)
        return {};
    // Both ends are rounded down by the same formula, so neighbouring parts meet without gap or
    // overlap: 10 bytes of 3 parts give 0-2, 3-5 and 6-9.
    const qint64 from = size * part / parts;
    return {from, size * (part + 1) / parts - from, true};
}

void FlashEmulatorFiles::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const QString path = url.path(QUrl::FullyDecoded);
    // These paths are caught before the resource lookup, and their query is ignored: they always
    // go out whole.
    if (job->requestMethod() == "GET" && FlashEmulatorScheme::isPlayerHost(url.host()) && (path == SettingsPath || path == ScriptPath)) {
        auto *made = new QBuffer(job);
        made->setData(madeFile(path));
        made->open(QIODevice::ReadOnly);
        job->reply(contentTypeOf(path), made);
        return;
    }
    const QString resource = resourceFor(url);
    if (job->requestMethod() != "GET" || resource.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the file after this returns, for as long as the job lasts.
    auto *file = new QFile(resource, job);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const Part part = partOf(url, file->size());
    if (!part.valid) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // A part as long as the file can only start at 0, so the open file serves as it is.
    if (part.length == file->size()) {
        job->reply(contentTypeOf(resource), file);
        return;
    }
    auto *slice = new QBuffer(job);
    file->seek(part.from);
    // The bytes are copied because a reply is read to the device's end, which in the file would
    // run past the part.
    slice->setData(file->read(part.length));
    delete file;
    slice->open(QIODevice::ReadOnly);
    job->reply(contentTypeOf(resource), slice);
}

} // namespace flash
