#pragma once

#include <ctime>
#include <string>

// The pages of the stand-in website and video host.
namespace standin::pages {

std::string loginCheckAnswer(bool signedIn);
std::string broadcastBar(std::time_t now);
std::string betHome(std::time_t now);
std::string notFound(const std::string &url);
std::string unknownHost(const std::string &host);

} // namespace standin::pages
