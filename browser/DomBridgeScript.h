#pragma once

#include "browser/MemberWrite.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace browser {

// Scripts that carry out a late-bound read, or a batch of late-bound writes, in a page's top-level
// document, and the reading of their answer. The browser object's one member is "Document"; below it,
// every name is matched whatever its letter case, as the document object model of the original browser
// control did. Members that engine no longer honours keep their effect: "scroll" = "no" on the body
// hides the page's scroll bars.
class DomBridgeScript
{
    Q_DECLARE_TR_FUNCTIONS(browser::DomBridgeScript)

public:
    static QString read(const QStringList &path, const QString &member);
    // One script that carries out the writes in their order, up to the first that cannot be; a page
    // that gets to it only after the time given (ms since the epoch) carries out none of them.
    static QString write(const QList<MemberWrite> &writes, qint64 notAfterMsecsSinceEpoch);

    // "Document.Body.innerHTML": how errors name the member.
    static QString describe(const QStringList &path, const QString &member);

    // The value read, or throws DomError with the page's reason.
    static QString valueOf(const QVariant &answer, const QStringList &path, const QString &member);
    // Returns when every write was carried out, or throws DomError naming the one that was not, with
    // the page's reason; writes the page got to too late are reported with the reason given.
    static void checkWritten(const QVariant &answer, const QList<MemberWrite> &writes, const QString &tooLateReason);

    // Why the page could not carry out an access. The script answers with a code of a fixed set; an
    // answer that is not the script's own, or a code or a place outside that set, is Unreadable.
    enum class Failure { NoDocument, NoMember, NoObject, NotAnObject, Refused, Unreadable };
    // The reason an error gives for a failure, in the user's language: reached is the path of the
    // object the failure is about, missing the name it lacks (NoMember).
    static QString reason(Failure failure, const QStringList &reached = {}, const QString &missing = {});
};

} // namespace browser
