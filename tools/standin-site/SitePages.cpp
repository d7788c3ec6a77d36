/*
 * Builds the site's HTML pages as strings from the arguments and the site addresses. Most are put
 * together by page(), which adds the title, the style and the shared script; the slow page and the
 * movie bench write their own document. Pages with race results take the time from the caller and
 * ask RaceDraw for the draws of that moment. Status codes, cookies and content types are left to
 * the caller.
 */
#include "tools/standin-site/SitePages.h"

#include "tools/standin-site/CarColours.h"
#include "tools/standin-site/RaceDraw.h"

#include "site/SiteEndpoints.h"

#include <sstream>

namespace standin::pages {

namespace {
// Works byte by byte, so UTF-8 text passes through the default branch unchanged. Single quotes are
// not replaced, so an attribute that takes the result must be in double quotes. Text must go
// through here once only: a second pass would replace the ampersands of the first.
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

// Every page counts the context-menu events it receives, so tests can tell whether a right click
// reached it.
const char *const ContextMenuCounter =
    "<script>document.addEventListener('contextmenu',function(){var d=document.documentElement.dataset;"
    "d.contextmenus=String(Number(d.contextmenus||0)+1);});</script>";

// Only the title is escaped here; style and body go in as they are, so callers escape any outside
// text in them first. The script stands in the head so that it listens before the body is read.
std::string page(const std::string &title, const std::string &style, const std::string &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escape(title) + "</title><style>"
        + style + "</style>" + ContextMenuCounter + "</head><body>" + body + "</body></html>";
}

std::string tradeAddress(const char *pathAndQuery)
{
    return (QStringLiteral("http://") + site::TradeHost()).toStdString() + pathAndQuery;
}

// Car 7 gets the classes "car" and "car7", whose rules come from carStyles(), so a page that shows
// results must add that style too.
std::string results(const RaceDraw &draw)
{
    std::ostringstream out;
    for (int car : draw.finishingOrder)
        out << "<span class=\"car car" << car << "\">" << car << "</span>";
    return out.str();
}

// The address is appended raw, since returnUrlIn() takes everything after "ReturnUrl=" without
// decoding it. The caller escapes the result for its attribute.
std::string loginAddressReturningTo(const QString &url)
{
    return (site::LoginPageUrl() + QStringLiteral("?ReturnUrl=") + url).toStdString();
}

// The numbered car badges of the results, in the cars' colours.
const std::string &carStyles()
{
    // Built on the first call and shared by later ones; the language makes other threads wait
    // while one builds it.
    static const std::string styles = [] {
        std::string css = ".car{display:inline-block;width:18px;text-align:center;margin:0 1px;"
                          "color:#fff;font-weight:bold;border-radius:3px}";
        // Cars count from 1 and CarColours from 0, so car 10 takes CarColours[9].
        for (int car = 1; car <= 10; ++car)
            css += ".car" + std::to_string(car) + "{background:" + CarColours[car - 1].css() + "}";
        return css;
    }();
    return styles;
}
} // namespace

std::string loginCheckAnswer(bool signedIn, const std::string &checkAddress)
{
    if (signedIn)
        return page("login check", "", "result=true");
    // The address is joined first and escaped as a whole, so that ampersands inside it survive in
    // the attribute.
    return page("login check", "body{font:15px sans-serif;margin:140px 24px 24px 24px}",
                "result=false <a id=\"login\" href=\"" + escape(site::LoginPageUrl().toStdString() + "?ReturnUrl=" + checkAddress)
                    + "\">登录后观看直播</a>");
}

std::string paymentPage()
{
    return page("在线充值", "body{font:15px sans-serif;margin:24px 24px 24px 330px}",
                "<h1>Tessaro彩票网 在线充值</h1><p>请选择充值金额与支付方式。</p>");
}

// The hidden ReturnUrl field carries the address through the post, and a failed attempt gets it
// back in the new form. The field names must stay those that StandinSite::answerLogin() reads:
// ReturnUrl, user and password.
std::string loginForm(const std::string &returnUrl, const std::string &demoUser, bool failed)
{
    std::ostringstream body;
    body << "<h1>Tessaro彩票网 会员登录</h1>";
    if (failed)
        body << "<p class=\"error\">用户名或密码错误。</p>";
    body << "<form method=\"post\" action=\"/login.aspx\">"
         << "<input type=\"hidden\" name=\"ReturnUrl\" value=\"" << escape(returnUrl) << "\">"
         << "<p><label>用户名 <input name=\"user\" value=\"" << escape(demoUser) << "\"></label></p>"
         << "<p><label>密码 <input name=\"password\" type=\"password\"></label></p>"
         << "<p><button id=\"signin\" type=\"submit\">登录</button></p></form>"
         << "<p class=\"hint\">演示账户：" << escape(demoUser) << "（密码见站点启动时的提示）</p>";
    return page("会员登录", "body{font:15px sans-serif;margin:24px 24px 24px 330px}.error{color:#c00}.hint{color:#777}",
                body.str());
}

std::string welcome(bool signedIn, const std::string &user)
{
    return page("会员中心", "body{font:15px sans-serif;margin:24px 24px 24px 330px}",
                signedIn ? "<h1>欢迎回来，" + escape(user) + "</h1><p>您已登录，可以观看直播和投注。</p>"
                         : "<h1>您尚未登录</h1><p><a href=\"/login.aspx\">登录</a></p>");
}

std::string broadcastBar(std::time_t now)
{
    const RaceDraw latest = RaceDraw::previous(now, 1);
    std::ostringstream body;
    body << "<div class=\"bar\"><b>幸运赛车 第" << latest.number << "期 开奖结果：</b>" << results(latest)
         << "　下一期 第" << latest.number + 1 << "期 即将开赛　<a id=\"bar-link\" target=\"_blank\" href=\""
         << escape(tradeAddress("/xysc/history.aspx?from=bar")) << "\">历史开奖</a></div>";
    const std::string style = std::string("html,body{margin:0;padding:0;overflow:hidden;background:#fdf6e3}")
        + ".bar{font:14px/35px sans-serif;white-space:nowrap;padding-left:8px;color:#333}" + carStyles();
    return page("开奖播报", style, body.str());
}

std::string betHome(std::time_t now, bool signedIn)
{
    const RaceDraw current = RaceDraw::current(now);
    const RaceDraw latest = RaceDraw::previous(now, 1);
    std::ostringstream body;
    // The links open pages in different ways: in place, in a new window, by script and by a posted
    // form. The "from" value does not change the page, which is chosen by path, but shows in the
    // request log which way was used.
    body << "<h1>幸运赛车投注</h1>"
         << "<p class=\"draw\">当前第<b id=\"draw\">" << current.number << "</b>期</p>"
         << "<p>上期开奖：" << results(latest) << "</p>"
         << "<iframe id=\"draw-frame\" src=\"/xysc/drawframe.aspx\" width=\"420\" height=\"40\"></iframe>"
         << "<ul class=\"links\">"
         << "<li><a id=\"history\" href=\"/xysc/history.aspx\">历史开奖</a></li>"
         << "<li><a id=\"trade-root\" href=\"/\">交易中心首页</a></li>"
         << "<li><a id=\"home-tab\" href=\"/xysc/?_p=117627&amp;tab=2\">两面盘投注</a></li>"
         << "<li><a id=\"slow\" href=\"/xysc/slow.aspx?seconds=30\">冠亚和值投注</a></li>"
         << "<li><a id=\"popup-link\" target=\"_blank\" href=\"/xysc/history.aspx?from=link\">历史开奖（新窗口）</a></li>"
         << "<li><button id=\"popup-script\" type=\"button\" "
            "onclick=\"window.open('/xysc/history.aspx?from=script')\">开奖走势</button></li>"
         << "<li><form id=\"popup-form\" method=\"post\" action=\"/xysc/history.aspx?from=form\" target=\"_blank\">"
            "<input type=\"hidden\" name=\"stake\" value=\"10\"><button type=\"submit\">投注记录</button></form></li>"
         << "<li><a id=\"pay\" href=\"" << escape(site::PaymentPageUrl().toStdString()) << "\">账户充值</a></li>"
         << "<li><a id=\"pay-return\" href=\"" << escape(site::PaymentPageUrl().toStdString())
         << "?ReturnUrl=" << escape(tradeAddress("/xysc/?_p=117627")) << "\">充值后返回投注</a></li>"
         << "</ul>"
         << (signedIn ? "<form id=\"bet\"><label>冠军号码 <input name=\"champion\" size=\"2\"></label> "
                        "<label>金额 <input name=\"amount\" size=\"5\"></label> <button type=\"button\">投注</button></form>"
                      : "<p>请先<a id=\"login\" href=\"" + escape(loginAddressReturningTo(site::BetHomeUrl())) + "\">登录</a>后投注。</p>");
    const std::string style = std::string("body{font:15px sans-serif;margin:24px 24px 24px 200px}") + carStyles();
    return page("幸运赛车投注", style, body.str());
}

std::string betHistory(std::time_t now)
{
    std::ostringstream body;
    body << "<h1>幸运赛车 历史开奖</h1><table>";
    // Newest first. The rows are worked out from the same time, so they stay consecutive even if a
    // draw ends meanwhile.
    for (int back = 1; back <= 10; ++back) {
        const RaceDraw draw = RaceDraw::previous(now, back);
        body << "<tr><td>第" << draw.number << "期</td><td>" << results(draw) << "</td></tr>";
    }
    body << "</table>";
    return page("历史开奖", std::string("body{font:15px sans-serif;margin:24px 24px 24px 200px}") + carStyles(), body.str());
}

std::string betDrawFrame(std::time_t now)
{
    const RaceDraw current = RaceDraw::current(now);
    // Counts down to the next multiple of 300 seconds, from 300 to 1 and never 0: for a time of
    // 1000, 1000 % 300 is 100 and 200 seconds remain. The text is fixed when the page is made;
    // only a reload brings a new number.
    return page("draw", "body{margin:0;font:14px/40px sans-serif;background:#fff8e1}",
                "距第" + std::to_string(current.number) + "期开奖还有 " + std::to_string(300 - now % 300) + " 秒");
}

std::string tradeRoot()
{
    return page("Tessaro 交易中心", "body{font:15px sans-serif;margin:24px 24px 24px 200px}",
                "<h1>Tessaro 交易中心</h1><p><a id=\"xysc\" href=\"/xysc/?_p=117627\">幸运赛车</a></p>");
}

std::string betSlowHead()
{
    // Leaves the body and the document open, so that a browser can show this part while it waits;
    // betSlowTail() closes both.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>冠亚和值</title>"
           "<style>body{font:15px sans-serif;margin:24px 24px 24px 200px}</style></head><body>"
           "<h1>冠亚和值投注</h1><p>正在读取赔率……</p>";
}

std::string betSlowTail()
{
    return "<p id=\"done\">赔率已更新。</p></body></html>";
}

std::string videoPage()
{
    return page("Pacecam 幸运赛车直播", "body{font:15px sans-serif;background:#eef;margin:20px}",
                "<h1 id=\"own-content\">Pacecam 赛事直播</h1><p>直播画面载入中……</p>"
                "<p><a id=\"schedule\" target=\"_blank\" href=\"" + std::string(VideoBannerPath) + "\">赛程（新窗口）</a> "
                "<button id=\"schedule-script\" type=\"button\" onclick=\"window.open('" + std::string(VideoBannerPath)
                    + "')\">赛程</button></p>"
                "<iframe id=\"banner\" src=\"" + std::string(VideoBannerPath)
                    + "\" width=\"468\" height=\"60\"></iframe>");
}

std::string videoBanner()
{
    return page("banner", "body{margin:0;background:#ffd54f;font:14px/60px sans-serif;text-align:center}",
                "Pacecam 高清赛事直播");
}

std::string firstMovieBench(bool emulatorPage)
{
    // The settings come before the emulator's script so that they are in place when it starts.
    const std::string emulator = emulatorPage
        ? "<script>window.RufflePlayer={config:{autoplay:'on',unmuteOverlay:'hidden',splashScreen:false}};</script>"
          "<script src=\"/emulator/ruffle.js\"></script>"
        : "";
    // With the number and ".swf" this must give the paths that answerFirstMovieBench() serves.
    const std::string prefix = FirstMovieBenchMoviePrefix;
    // The load event writes movie 1, whose call to movieCalled starts movie 2, whose call sets the
    // title. The timeout of 0 lets the first call return to its movie before the second element is
    // written. A repeated call returns early, so the first time stands. Written at 120 and called
    // at 400 gives "first-movie-ms 280". movieReported does nothing and is there because the
    // movies are given its name.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>first movie</title>" + emulator
        + "<script>"
          "var plugin=navigator.plugins['Shockwave Flash'];"
          "var mimeType=navigator.mimeTypes['application/x-shockwave-flash'];"
          "var hasFlash=!!(plugin&&plugin.description&&mimeType&&mimeType.enabledPlugin);"
          "var written={},called={};"
          "function write(n){written[n]=performance.now();var box=document.createElement('div');"
          "var movie='" + prefix + "'+n+'.swf';"
          "box.innerHTML='<object type=\"application/x-shockwave-flash\" data=\"'+movie+'\" width=\"320\" height=\"240\">'"
          "+'<param name=\"movie\" value=\"'+movie+'\"><param name=\"allowscriptaccess\" value=\"always\"></object>';"
          "document.body.appendChild(box);}"
          "function movieCalled(n){if(called[n])return true;called[n]=performance.now();"
          "if(n==='1')setTimeout(function(){write('2');},0);"
          "else document.title='first-movie-ms '+(called['1']-written['1']).toFixed(0)"
          "+' second-movie-ms '+(called['2']-written['2']).toFixed(0);return true;}"
          "function movieReported(){}"
          "window.addEventListener('load',function(){write('1');});"
          "</script></head><body style=\"margin:0;background:#fff\"></body></html>";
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
