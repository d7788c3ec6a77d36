#pragma once

#include <QJsonObject>
#include <QString>

class QWebEngineUrlRequestJob;

namespace flash {

// What the handlers of the calls scheme (MovieScriptAccess, MovieHostGate) read of a request and how
// they answer it: the scripts in pages ask with a query that a form encoding wrote, and are answered
// with JSON.
namespace CallsSchemeJob {
// A field of the request's query (a space written as "+").
QString field(const QWebEngineUrlRequestJob *job, const QString &name);
void replyJson(QWebEngineUrlRequestJob *job, const QJsonObject &message);
// The answer to a request that was refused or could not be carried out: {"failed": true}.
void replyFailed(QWebEngineUrlRequestJob *job);
} // namespace CallsSchemeJob

} // namespace flash
