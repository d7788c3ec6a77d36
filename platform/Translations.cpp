#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QTranslator>

namespace platform {

namespace {
QList<QTranslator *> &installed()
{
    static QList<QTranslator *> translators;
    return translators;
}

void installOne(const QLocale &locale, const QString &name, const QString &directory)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, name, QStringLiteral("_"), directory)) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed().append(translator);
}
} // namespace

void Translations::install(const QLocale &locale)
{
    for (QTranslator *previous : std::as_const(installed())) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }
    installed().clear();
    installOne(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Built into the program's resources from translations/ (qt_add_translations). Its Chinese texts are
    // Simplified Chinese, as are all its other texts: every Chinese locale takes them.
    const QLocale own = locale.language() == QLocale::Chinese ? QLocale(QLocale::Chinese, QLocale::China) : locale;
    installOne(own, QStringLiteral("xysc-viewer"), QStringLiteral(":/i18n"));
}

} // namespace platform
