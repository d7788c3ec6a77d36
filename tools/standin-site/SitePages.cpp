#include "tools/standin-site/SitePages.h"

#include "tools/standin-site/RaceDraw.h"

#include <sstream>

namespace standin::pages {

namespace {
std::string escape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string page(const std::string &title, const std::string &style, const std::string &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escape(title) + "</title><style>"
        + style + "</style></head><body>" + body + "</body></html>";
}

std::string results(const RaceDraw &draw)
{
    std::ostringstream out;
    for (int car : draw.finishingOrder)
        out << "<span class=\"car car" << car << "\">" << car << "</span>";
    return out.str();
}

const char *const CarColours = ".car{display:inline-block;width:18px;text-align:center;margin:0 1px;"
                               "color:#fff;font-weight:bold;border-radius:3px}"
                               ".car1{background:#e6de00}.car2{background:#0092dd}.car3{background:#4b4b4b}"
                               ".car4{background:#ff7600}.car5{background:#17e2e5}.car6{background:#5234ff}"
                               ".car7{background:#bfbfbf}.car8{background:#ff2600}.car9{background:#780b00}"
                               ".car10{background:#07bf00}";
} // namespace

std::string loginCheckAnswer(bool signedIn)
{
    return page("login check", "", signedIn ? "result=true" : "result=false");
}

std::string broadcastBar(std::time_t now)
{
    const RaceDraw latest = RaceDraw::previous(now, 1);
    std::ostringstream body;
    body << "<div class=\"bar\"><b>幸运赛车 第" << latest.number << "期 开奖结果：</b>" << results(latest)
         << "　下一期 第" << latest.number + 1 << "期 即将开赛</div>";
    const std::string style = std::string("html,body{margin:0;padding:0;overflow:hidden;background:#fdf6e3}")
        + ".bar{font:14px/35px sans-serif;white-space:nowrap;padding-left:8px;color:#333}" + CarColours;
    return page("开奖播报", style, body.str());
}

std::string betHome(std::time_t now)
{
    const RaceDraw current = RaceDraw::current(now);
    const RaceDraw latest = RaceDraw::previous(now, 1);
    std::ostringstream body;
    body << "<h1>幸运赛车投注</h1>"
         << "<p class=\"draw\">当前第<b id=\"draw\">" << current.number << "</b>期</p>"
         << "<p>上期开奖：" << results(latest) << "</p>";
    const std::string style = std::string("body{font:15px sans-serif;margin:24px 24px 24px 200px}") + CarColours;
    return page("幸运赛车投注", style, body.str());
}

std::string notFound(const std::string &url)
{
    return page("404", "", "<h1>404 Not Found</h1><p>" + escape(url) + "</p>");
}

std::string unknownHost(const std::string &host)
{
    return page("403", "", "<h1>403 Forbidden</h1><p>The stand-in site does not answer for " + escape(host)
                               + ".</p>");
}

} // namespace standin::pages
