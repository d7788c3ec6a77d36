#pragma once

#include <QString>
#include <QWebEngineScript>

namespace browser {

// A script the browsers inject into every document they load, in a world of its own that the page's
// scripts cannot reach, run as soon as the document is created.
inline QWebEngineScript isolatedWorldScript(const QString &name, const QString &source, bool runsOnSubFrames)
{
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(runsOnSubFrames);
    script.setSourceCode(source);
    return script;
}

} // namespace browser
