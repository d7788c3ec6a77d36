#pragma once

#include <array>
#include <cstdint>
#include <ctime>

namespace standin {

// One draw of the ten-car race: a draw every five minutes, its finishing order derived from its number
// so every page of the stand-in site shows the same results.
struct RaceDraw
{
    std::int64_t number = 0;
    std::array<int, 10> finishingOrder{};

    static RaceDraw current(std::time_t now);
    static RaceDraw previous(std::time_t now, int drawsBack);
};

} // namespace standin
