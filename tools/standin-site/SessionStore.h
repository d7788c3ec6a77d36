#pragma once

#include <mutex>
#include <set>
#include <string>

namespace standin {

// A fresh password for the demo account, for a run that was given none.
std::string randomPassword();

// The stand-in website's sign-ins: a session cookie names a signed-in session.
class SessionStore
{
public:
    std::string signIn();
    bool isSignedIn(const std::string &session) const;
    void signOutEveryone();

    // A new anonymous visitor's number, counting from 1.
    int newVisitor();

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_sessions;
    int m_visitors = 0;
};

} // namespace standin
