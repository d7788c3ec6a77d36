#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

namespace browser {

// A read or write of the page's document that could not be carried out. Its text, in the user's
// language, is what the error box shows.
class DomError : public std::runtime_error
{
    Q_DECLARE_TR_FUNCTIONS(browser::DomError)

public:
    explicit DomError(const QString &message) : std::runtime_error(message.toStdString()) {}

    // What could not be reached ("Document.Body.innerHTML") and why, as one sentence.
    static DomError cannotReach(const QString &what, const QString &reason);
    // The browser the access went through was destroyed with its window.
    static DomError browserGone();

    QString text() const { return QString::fromStdString(what()); }
};

} // namespace browser
