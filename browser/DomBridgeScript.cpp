#include "browser/DomBridgeScript.h"

#include "browser/DomError.h"
#include "browser/PageScriptSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariantMap>

namespace browser {

namespace {
const QString &bridgeFunction()
{
    static const QString source = pageScriptSource("dom-bridge.js");
    return source;
}

QString quoted(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QString call(const QStringList &path, const QString &member, bool isWrite, const QString &value)
{
    return bridgeFunction() + QStringLiteral("(")
        + quoted(QJsonArray::fromStringList(path)) + QStringLiteral(", ") + quoted(member)
        + QStringLiteral(", ") + (isWrite ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(", ") + quoted(value) + QStringLiteral(")");
}
} // namespace

QString DomBridgeScript::read(const QStringList &path, const QString &member)
{
    return call(path, member, false, QString());
}

QString DomBridgeScript::write(const QStringList &path, const QString &member, const QString &value)
{
    return call(path, member, true, value);
}

QString DomBridgeScript::describe(const QStringList &path, const QString &member)
{
    return (path + QStringList{member}).join(QLatin1Char('.'));
}

QString DomBridgeScript::valueOf(const QVariant &answer, const QStringList &path, const QString &member)
{
    const QVariantMap result = answer.toMap();
    if (result.value(QStringLiteral("ok")).toBool())
        return result.value(QStringLiteral("value")).toString();
    QString reason = result.value(QStringLiteral("error")).toString();
    if (reason.isEmpty())
        reason = QStringLiteral("The page holds no document");
    throw DomError(QStringLiteral("Cannot reach %1: %2.").arg(describe(path, member), reason));
}

} // namespace browser
