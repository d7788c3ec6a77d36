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
std::string notFound(const std::string &url);
std::string unknownHost(const std::string &host);

} // namespace standin::pages
