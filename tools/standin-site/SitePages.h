#pragma once

#include <ctime>
#include <string>

#include "tools/standin-site/PlayerMovie.h"

// The pages of the stand-in website and video host.
namespace standin::pages {

inline constexpr const char *VideoBannerPath = "/ad/banner.html";

// The answer to the login check; for a visitor who is not signed in, with a link to sign in and come back.
std::string loginCheckAnswer(bool signedIn, const std::string &checkAddress);
std::string paymentPage();
std::string loginForm(const std::string &returnUrl, const std::string &demoUser, bool failed);
std::string welcome(bool signedIn, const std::string &user);
std::string broadcastBar(std::time_t now);
std::string betHome(std::time_t now, bool signedIn);
std::string betHistory(std::time_t now);
std::string betDrawFrame(std::time_t now);
std::string tradeRoot();
// The slow betting page comes in two parts, the second one late.
std::string betSlowHead();
std::string betSlowTail();
std::string videoPage();
std::string videoBanner();
// For the benchmarks: a page that looks for Flash as the pages of its day did, writes a movie once it
// has loaded and a second as soon as the first has called it, and puts in its title how long each took
// from its element being written to its first call into the page ("first-movie-ms N second-movie-ms N").
// With emulatorPage, the page loads the Flash emulator's own script from /emulator/, as an ordinary
// page would.
inline constexpr const char *FirstMovieBenchPath = "/bench/first-movie.html";
std::string firstMovieBench(bool emulatorPage);
// The movies that page writes: each calls the page's movieCalled(number) on its first frame.
inline constexpr const char *FirstMovieBenchMoviePrefix = "/bench/calls-page-";
std::string notFound(const std::string &url);
std::string unknownHost(const std::string &host);

} // namespace standin::pages
