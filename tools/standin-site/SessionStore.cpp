/*
 * Makes demo passwords and keeps session names and the visitor count in memory, with one mutex
 * around each access, so that requests answered on different threads can share a store.
 */
#include "tools/standin-site/SessionStore.h"

#include <random>
#include <sstream>

namespace standin {

std::string randomPassword()
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::random_device source;
    std::string password;
    // sizeof counts the terminating zero, so one is taken off and the index runs from 0 to 30.
    for (int i = 0; i < 10; ++i)
        password += alphabet[source() % (sizeof alphabet - 1)];
    return password;
}

std::string SessionStore::signIn()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::ostringstream id;
    id << std::hex << generator() << generator();
    std::lock_guard lock(m_mutex);
    m_sessions.insert(id.str());
    return id.str();
}

bool SessionStore::isSignedIn(const std::string &session) const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.count(session) > 0;
}

void SessionStore::signOutEveryone()
{
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

int SessionStore::newVisitor()
{
    std::lock_guard lock(m_mutex);
    return ++m_visitors;
}

} // namespace standin
