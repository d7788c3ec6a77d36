#pragma once

#include <QString>
#include <QVariant>

class QWebEnginePage;

namespace browser {

// Runs a script in the page's isolated world and waits for its result. Other events are handled while
// waiting; if the page goes away or gives no answer in time, DomError is thrown.
// The errors name what was being reached.
QVariant runScriptAndWait(QWebEnginePage *page, const QString &script, const QString &what,
                          int timeoutMilliseconds = 10000);

} // namespace browser
