/*
 * Builds the player's HTML by joining start tags into one string. The movie address and the size
 * are each turned into text once, so the object and the embed inside it cannot disagree. Nothing
 * is kept between calls.
 */
#include "FormMain/PlayerMarkup.h"

#include "site/SiteEndpoints.h"

#include <initializer_list>
#include <utility>

namespace {
using Attribute = std::pair<const char *, QString>;

// Attributes come out in list order: "param" with name wmode and value opaque gives <param
// name="wmode" value="opaque">. Values go in exactly as given, so none may hold a double quote.
QString startTag(const char *element, std::initializer_list<Attribute> attributes)
{
    QString tag = QLatin1Char('<') + QLatin1String(element);
    for (const auto &[name, value] : attributes)
        tag += QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
    return tag + QLatin1Char('>');
}
} // namespace

QString PlayerMarkup(int width, int height)
{
    const QString movie = site::PlayerMovieUrl();
    const QString widthText = QString::number(width);
    const QString heightText = QString::number(height);
    // Only the object gets an end tag, because param and embed are void elements in HTML. The
    // baseline viewer puts this text between single quotes in a script, so it must stay free of
    // single quotes and line breaks.
    return startTag("object", {{"classid", QStringLiteral("clsid:D27CDB6E-AE6D-11cf-96B8-444553540000")},
                               {"width", widthText},
                               {"height", heightText},
                               {"id", QStringLiteral("player1")},
                               {"name", QStringLiteral("player1")}})
        + startTag("param", {{"name", QStringLiteral("movie")}, {"value", movie}})
        + startTag("param", {{"name", QStringLiteral("allowfullscreen")}, {"value", QStringLiteral("true")}})
        + startTag("param", {{"name", QStringLiteral("allowscriptaccess")}, {"value", QStringLiteral("always")}})
        + startTag("param", {{"name", QStringLiteral("wmode")}, {"value", QStringLiteral("opaque")}})
        + startTag("embed", {{"id", QStringLiteral("player1")},
                             {"name", QStringLiteral("player1")},
                             {"wmode", QStringLiteral("opaque")},
                             {"src", movie},
                             {"width", widthText},
                             {"height", heightText},
                             {"allowscriptaccess", QStringLiteral("always")},
                             {"allowfullscreen", QStringLiteral("true")}})
        + QStringLiteral("</object>");
}
