#include "browser/DomBridgeScript.h"

#include "browser/DomError.h"
#include "browser/PageScripts.h"

#include <QHash>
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

// The page's reason an access failed, worded here from its code and the names the viewer sent: no text
// of the page's reaches the user, and a code or a place outside the script's own is unreadable.
QString reasonOf(const QVariantMap &result, const QStringList &path, const QString &member)
{
    using Failure = DomBridgeScript::Failure;
    // An answer that is not the bridge's own means the script found no document to run in.
    if (!result.contains(QStringLiteral("error")))
        return DomBridgeScript::reason(Failure::NoDocument);
    static const QHash<QString, Failure> codes = {
        {QStringLiteral("noMember"), Failure::NoMember},
        {QStringLiteral("noObject"), Failure::NoObject},
        {QStringLiteral("notObject"), Failure::NotAnObject},
        {QStringLiteral("refused"), Failure::Refused},
    };
    const QVariant code = result.value(QStringLiteral("error"));
    const Failure failure = code.typeId() == QMetaType::QString ? codes.value(code.toString(), Failure::Unreadable)
                                                                : Failure::Unreadable;
    bool isNumber = false;
    const int reached = result.value(QStringLiteral("reached")).toInt(&isNumber);
    const bool onThePath = isNumber && reached >= 0 && reached <= path.size();
    switch (failure) {
    case Failure::NoMember:
        if (onThePath)
            return DomBridgeScript::reason(failure, path.first(reached), reached < path.size() ? path[reached] : member);
        break;
    case Failure::NoObject:
        if (onThePath && reached > 0)
            return DomBridgeScript::reason(failure, path.first(reached));
        break;
    case Failure::NotAnObject:
        return DomBridgeScript::reason(failure, path);
    case Failure::NoDocument:
    case Failure::Refused:
    case Failure::Unreadable:
        return DomBridgeScript::reason(failure);
    }
    return DomBridgeScript::reason(Failure::Unreadable);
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
    throw DomError::cannotReach(describe(path, member), reasonOf(result, path, member));
}

void DomBridgeScript::checkWritten(const QVariant &answer, const QList<MemberWrite> &writes, const QString &tooLateReason)
{
    const QVariantMap result = answer.toMap();
    if (result.value(QStringLiteral("ok")).toBool() || writes.isEmpty())
        return;
    if (result.value(QStringLiteral("expired")).toBool())
        throw DomError::cannotReach(describe(writes.first().path, writes.first().member), tooLateReason);
    // Without the index of the write that failed, none is known to have been carried out.
    const MemberWrite failed = writes.value(result.value(QStringLiteral("failed")).toInt(), writes.first());
    throw DomError::cannotReach(describe(failed.path, failed.member), reasonOf(result, failed.path, failed.member));
}

QString DomBridgeScript::reason(Failure failure, const QStringList &reached, const QString &missing)
{
    //: The browser object, above the page's document: what a path of no names reaches.
    const QString object = reached.isEmpty() ? tr("the browser") : reached.join(QLatin1Char('.'));
    switch (failure) {
    case Failure::NoDocument:
        return tr("the page holds no document");
    case Failure::NoMember:
        //: %1 is an object of the page, as "Document.Body"; %2 the name of the member it lacks.
        return tr("%1 has no member \"%2\"").arg(object, missing);
    case Failure::NoObject:
        return tr("the page has no %1").arg(object);
    case Failure::NotAnObject:
        return tr("%1 is not an object").arg(object);
    case Failure::Refused:
        return tr("the page refused the access");
    case Failure::Unreadable:
        break;
    }
    return tr("the page gave an answer that cannot be read");
}

} // namespace browser
