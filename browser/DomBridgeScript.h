#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace browser {

// Scripts that carry out a late-bound read or write in a page's top-level document, and the reading
// of their answer. The browser object's one member is "Document"; below it, every name is matched
// whatever its letter case, as the document object model of the original browser control did.
// Members that engine no longer honours keep their effect: "scroll" = "no" on the body hides
// the page's scroll bars.
class DomBridgeScript
{
public:
    static QString read(const QStringList &path, const QString &member);
    static QString write(const QStringList &path, const QString &member, const QString &value);

    // "Document.Body.innerHTML": how errors name the member.
    static QString describe(const QStringList &path, const QString &member);

    // The value read, or throws DomError with the page's reason.
    static QString valueOf(const QVariant &answer, const QStringList &path, const QString &member);
};

} // namespace browser
