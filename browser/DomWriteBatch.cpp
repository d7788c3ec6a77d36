#include "browser/DomWriteBatch.h"

#include "browser/BrowserEngine.h"
#include "browser/DomError.h"
#include "browser/DomObject.h"

namespace browser {

void DomWriteBatch::set(const DomObject &object, const QString &memberName, const QString &value)
{
    if (!object.engine())
        throw DomError::browserGone();
    if (m_writes.isEmpty())
        m_engine = object.engine();
    // One script run carries the batch out, in one page: a write meant for another would land in this one.
    if (object.engine() != m_engine)
        throw DomError(tr("Cannot write %1 with writes to another browser.").arg(object.path().join(QLatin1Char('.'))));
    m_writes.append({object.path(), memberName, value});
}

namespace {
// The page's answer reaches the handler from an event of its own. A window destroyed in between takes
// its browsers with it, and the handler must not go on in it: it ends there, with an error no box shows.
QCoro::Task<> doneWhileTheBrowserLives(QPointer<BrowserEngine> engine, QCoro::Task<> access)
{
    co_await access;
    if (!engine)
        throw DomError::browserGone();
}
} // namespace

// Not a coroutine itself: the engine's coroutine gets a copy of the writes, so the wait does not depend
// on this object.
QCoro::Task<> DomWriteBatch::run() const
{
    Q_ASSERT_X(!m_writes.isEmpty(), "DomWriteBatch::run", "a batch with nothing to write");
    if (!m_engine)
        throw DomError::browserGone();
    return doneWhileTheBrowserLives(m_engine, m_engine->writeMembers(m_writes));
}

} // namespace browser
