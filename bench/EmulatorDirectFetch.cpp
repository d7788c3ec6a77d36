#include "bench/EmulatorDirectFetch.h"

#include "flash/FlashEmulatorScheme.h"

#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {
// %1: the emulator's scheme. The player page keeps what window.fetch was when it starts as its own
// "native" fetch and sets its own in its place: this keeps the engine's, hands the player's the
// requests of the player's own scheme (the emulator's files) and the engine's all else.
const char *const DirectFetchSource = R"js(
(function () {
    if (location.protocol !== '%1:')
        return;
    var engineFetch = window.fetch;
    var playerFetch = null;
    function fetchDirectly(input, init) {
        var address = input instanceof Request ? input.url : String(input);
        var protocol = new URL(address, document.baseURI).protocol;
        if (playerFetch && protocol === location.protocol)
            return playerFetch.call(window, input, init);
        return engineFetch.call(window, input, init);
    }
    Object.defineProperty(window, 'fetch', {
        configurable: true,
        get: function () { return fetchDirectly; },
        set: function (fetch) { playerFetch = fetch; }
    });
})();
)js";
} // namespace

void EmulatorDirectFetch::installOn(QWebEngineProfile *profile)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("xysc-bench-direct-fetch"));
    script.setSourceCode(QString::fromLatin1(DirectFetchSource).arg(QLatin1String(flash::FlashEmulatorScheme::Name)));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    profile->scripts()->insert(script);
    profile->settings()->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, true);
}
