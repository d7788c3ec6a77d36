#pragma once

#include <cstdint>
#include <string>

namespace standin::pages {

// The stand-in for the live player movie: a race of ten numbered cars drawn on a canvas that fills
// whatever size it is shown at, with the draw number in the corner.
std::string playerMovie(std::int64_t drawNumber);

} // namespace standin::pages
