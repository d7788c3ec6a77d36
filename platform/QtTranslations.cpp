/*
 * Keeps at most one translator of Qt's texts installed, remembered in a function-local static so
 * that the next call can take it out.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

namespace {
QTranslator *&installed()
{
    static QTranslator *translator = nullptr;
    return translator;
}
} // namespace

bool QtTranslations::install(const QLocale &locale)
{
    if (QTranslator *previous = installed()) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
        installed() = nullptr;
    }
    auto *translator = new QTranslator(QCoreApplication::instance());
    // The previous translator is already gone here, so a failed load leaves none installed, and
    // the remembered pointer stays null.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}

} // namespace platform
