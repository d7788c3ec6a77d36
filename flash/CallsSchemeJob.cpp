#include "flash/CallsSchemeJob.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

namespace flash::CallsSchemeJob {

QString field(const QWebEngineUrlRequestJob *job, const QString &name)
{
    QByteArray encoded = QUrlQuery(job->requestUrl()).queryItemValue(name, QUrl::FullyEncoded).toLatin1();
    return QUrl::fromPercentEncoding(encoded.replace('+', "%20"));
}

void replyJson(QWebEngineUrlRequestJob *job, const QJsonObject &message)
{
    // The engine reads the body after this returns, for as long as the job lasts.
    auto *body = new QBuffer(job);
    body->setData(QJsonDocument(message).toJson(QJsonDocument::Compact));
    job->reply(QByteArrayLiteral("application/json"), body);
}

void replyFailed(QWebEngineUrlRequestJob *job)
{
    replyJson(job, QJsonObject{{QStringLiteral("failed"), true}});
}

} // namespace flash::CallsSchemeJob
