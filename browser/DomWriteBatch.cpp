#include "browser/DomWriteBatch.h"

#include "browser/BrowserEngine.h"
#include "browser/DomError.h"
#include "browser/DomObject.h"

namespace browser {

void DomWriteBatch::set(const DomObject &object, const QString &memberName, const QString &value)
{
    if (m_writes.isEmpty())
        m_engine = object.engine();
    Q_ASSERT_X(object.engine() == m_engine, "DomWriteBatch::set", "the writes of a batch go to one browser");
    m_writes.append({object.path(), memberName, value});
}

namespace {
// The page's answer reaches the handler from an event of its own. A window destroyed in between takes
// its browsers with it, and the handler must not go on in it: it ends there, with an error no box shows.
QCoro::Task<> doneWhileTheBrowserLives(QPointer<BrowserEngine> engine, QCoro::Task<> access)
{
    co_await access;
    if (!engine)
        throw DomError(QStringLiteral("The browser is no longer there."));
}
} // namespace

// Not a coroutine itself: the engine's coroutine gets a copy of the writes, so the wait does not depend
// on this object.
QCoro::Task<> DomWriteBatch::run() const
{
    Q_ASSERT_X(!m_writes.isEmpty(), "DomWriteBatch::run", "a batch with nothing to write");
    if (!m_engine)
        throw DomError(QStringLiteral("The browser is no longer there."));
    return doneWhileTheBrowserLives(m_engine, m_engine->writeMembers(m_writes));
}

} // namespace browser
