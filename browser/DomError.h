#pragma once

#include <QString>

#include <stdexcept>

namespace browser {

// A read or write of the page's document that could not be carried out.
class DomError : public std::runtime_error
{
public:
    explicit DomError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

} // namespace browser
