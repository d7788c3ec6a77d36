/*
 * Sorts addresses by scheme into those handled inside the program and those of other applications,
 * and turns an address into text fit to show the user. The display path escapes character by
 * character first and shortens afterwards, so the length limit counts escapes at their written
 * size.
 */
#include "browser/OtherApplicationLinks.h"

#include "flash/FlashEmulatorScheme.h"

#include <QUrl>

namespace browser {

const QStringList &OtherApplicationLinks::insideSchemes()
{
    static const QStringList schemes{
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"), QStringLiteral("ws"), QStringLiteral("wss"),
        QStringLiteral("about"), QStringLiteral("blob"), QStringLiteral("data"), QStringLiteral("file"),
        QStringLiteral("filesystem"), QStringLiteral("javascript"), QStringLiteral("view-source"),
        QStringLiteral("chrome"), QStringLiteral("qrc"), QLatin1String(flash::FlashEmulatorScheme::Name)};
    return schemes;
}

bool OtherApplicationLinks::isOtherApplicationAddress(const QUrl &url)
{
    // An address without a scheme, such as a relative one, is not another application's; a valid
    // mailto address is.
    return url.isValid() && !url.scheme().isEmpty() && !insideSchemes().contains(url.scheme(), Qt::CaseInsensitive);
}

namespace {
bool isPlainlyVisible(char32_t character)
{
    if (character == U' ')
        return true;
    // Catches spaces whose category the switch below lets through, such as the no-break space
    // U+00A0.
    if (QChar::isSpace(character))
        return false;
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

QString escaped(char32_t character)
{
    const QString digits = QString::number(uint(character), 16).toUpper();
    return character > 0xFFFF ? QStringLiteral("\\U") + digits.rightJustified(8, QLatin1Char('0'))
                              : QStringLiteral("\\u") + digits.rightJustified(4, QLatin1Char('0'));
}
} // namespace

QString OtherApplicationLinks::shownAddress(const QUrl &url)
{
    QStringList pieces;
    int length = 0;
    for (char32_t character : url.toDisplayString().toUcs4()) {
        pieces.append(isPlainlyVisible(character) ? QString::fromUcs4(&character, 1) : escaped(character));
        length += pieces.last().size();
    }
    if (length <= ShownAddressLength)
        return pieces.join(QString());
    // Cut between two characters or escapes, never inside one.
    QString shown;
    for (const QString &piece : pieces) {
        // One place is kept for the ellipsis: with 197 characters taken, a six-character escape
        // would make 203, over 199, so the cut falls before it.
        if (shown.size() + piece.size() > ShownAddressLength - 1)
            break;
        shown += piece;
    }
    return shown + QStringLiteral("…");
}

} // namespace browser
