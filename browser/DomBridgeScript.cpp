#include "browser/DomBridgeScript.h"

#include "browser/DomError.h"
#include "browser/PageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace browser {

namespace {
QJsonObject access(const QStringList &path, const QString &member, bool isWrite, const QString &value)
{
    return QJsonObject{
        {QStringLiteral("path"), QJsonArray::fromStringList(path)},
        {QStringLiteral("member"), member},
        {QStringLiteral("isWrite"), isWrite},
        {QStringLiteral("value"), value},
    };
}

QString call(const QJsonArray &accesses, const QString &moreArguments = QString())
{
    return PageScripts::domBridge() + QLatin1Char('(')
        + QString::fromUtf8(QJsonDocument(accesses).toJson(QJsonDocument::Compact)) + moreArguments + QLatin1Char(')');
}

// The page's reason an access failed; an answer that is not the bridge's own means the script found
// no document to run in.
QString reasonOf(const QVariantMap &result)
{
    const QString reason = result.value(QStringLiteral("error")).toString();
    return reason.isEmpty() ? QStringLiteral("The page holds no document") : reason;
}

DomError accessError(const QStringList &path, const QString &member, const QString &reason)
{
    return DomError(QStringLiteral("Cannot reach %1: %2.").arg(DomBridgeScript::describe(path, member), reason));
}
} // namespace

QString DomBridgeScript::read(const QStringList &path, const QString &member)
{
    return call(QJsonArray{access(path, member, false, QString())});
}

QString DomBridgeScript::write(const QList<MemberWrite> &writes, qint64 notAfterMsecsSinceEpoch)
{
    QJsonArray accesses;
    for (const MemberWrite &write : writes)
        accesses.append(access(write.path, write.member, true, write.value));
    return call(accesses, QLatin1Char(',') + QString::number(notAfterMsecsSinceEpoch));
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
    throw accessError(path, member, reasonOf(result));
}

void DomBridgeScript::checkWritten(const QVariant &answer, const QList<MemberWrite> &writes, const QString &tooLateReason)
{
    const QVariantMap result = answer.toMap();
    if (result.value(QStringLiteral("ok")).toBool() || writes.isEmpty())
        return;
    if (result.value(QStringLiteral("expired")).toBool())
        throw accessError(writes.first().path, writes.first().member, tooLateReason);
    // Without the index of the write that failed, none is known to have been carried out.
    const MemberWrite failed = writes.value(result.value(QStringLiteral("failed")).toInt(), writes.first());
    throw accessError(failed.path, failed.member, reasonOf(result));
}

} // namespace browser
