#pragma once

#include "browser/MemberWrite.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <QCoroTask>

namespace browser {

class BrowserEngine;
class DomObject;

// Writes into one browser's document that go to the page together and are carried out there in the
// order they were set, in a single script run: nothing the page does falls between two of them. Each
// write reaches its object afresh from the browser object, as a single write does. The first write that
// cannot be carried out ends the batch with its error; the writes after it are not carried out.
class DomWriteBatch
{
    Q_DECLARE_TR_FUNCTIONS(browser::DomWriteBatch)

public:
    // Every object must belong to the same browser, which must still be there: throws DomError if not.
    void set(const DomObject &object, const QString &memberName, const QString &value);

    // Sends the writes set so far to the page, one round trip; throws DomError when one of them cannot
    // be carried out or the browser is gone. The batch must hold at least one write.
    QCoro::Task<> run() const;

private:
    QPointer<BrowserEngine> m_engine;
    QList<MemberWrite> m_writes;
};

} // namespace browser
