#pragma once

#include <QString>

#include <functional>

namespace browser {

// The cache the browsers load from. Removing an address makes its next load come from the server;
// other addresses keep their cached copies.
class UrlCache
{
public:
    using Remover = std::function<void(const QString &url)>;

    static void removeEntry(const QString &url);
    // Tests install their own in place of the browsers' shared cache.
    static void setRemover(Remover remover);

private:
    static inline Remover s_remover;
};

} // namespace browser
