#include "browser/DomBridgeScript.h"

#include "browser/DomError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariantMap>

namespace browser {

namespace {
const char *const BridgeFunction = R"JS(
(function (path, member, isWrite, value) {
    function resolve(target, name) {
        if (name in Object(target))
            return name;
        var lower = name.toLowerCase();
        for (var key in target) {
            if (key.toLowerCase() === lower)
                return key;
        }
        return null;
    }
    function describe(names) { return names.length ? names.join('.') : 'the browser'; }

    var node = { Document: document };
    for (var i = 0; i < path.length; ++i) {
        var key = resolve(node, path[i]);
        if (key === null)
            return { error: describe(path.slice(0, i)) + ' has no member "' + path[i] + '"' };
        node = node[key];
        if (node === null || node === undefined)
            return { error: 'The page has no ' + describe(path.slice(0, i + 1)) };
    }

    var lowerMember = member.toLowerCase();
    if (isWrite && lowerMember === 'scroll' && node instanceof HTMLBodyElement) {
        node.setAttribute('scroll', value);
        var overflow = value.toLowerCase() === 'no' ? 'hidden' : '';
        node.style.overflow = overflow;
        if (node.ownerDocument.documentElement)
            node.ownerDocument.documentElement.style.overflow = overflow;
        return { ok: true };
    }

    var target = resolve(node, member);
    if (isWrite) {
        node[target === null ? member : target] = value;
        return { ok: true };
    }
    if (target === null)
        return { error: describe(path) + ' has no member "' + member + '"' };
    var result = node[target];
    return { ok: true, value: (result === null || result === undefined) ? '' : String(result) };
})
)JS";

QString quoted(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QString call(const QStringList &path, const QString &member, bool isWrite, const QString &value)
{
    return QString::fromUtf8(BridgeFunction) + QStringLiteral("(")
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
