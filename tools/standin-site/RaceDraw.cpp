/*
 * Turns a time into a draw number and the number into a finishing order, keeping no state.
 */
#include "tools/standin-site/RaceDraw.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace standin {

namespace {
constexpr std::time_t DrawSeconds = 300;
constexpr std::int64_t FirstDrawNumber = 700000;

RaceDraw drawNumbered(std::int64_t number)
{
    RaceDraw draw;
    draw.number = number;
    std::iota(draw.finishingOrder.begin(), draw.finishingOrder.end(), 1);
    std::mt19937 shuffle(static_cast<std::uint32_t>(number));
    // Seeding with the number alone makes the order repeatable, though std::shuffle may order
    // differently in another standard library.
    std::shuffle(draw.finishingOrder.begin(), draw.finishingOrder.end(), shuffle);
    return draw;
}
} // namespace

RaceDraw RaceDraw::current(std::time_t now)
{
    // Second 600 gives 600 / 300 = 2, so draw 700002.
    return drawNumbered(FirstDrawNumber + now / DrawSeconds % 1000000);
}

RaceDraw RaceDraw::previous(std::time_t now, int drawsBack)
{
    return drawNumbered(current(now).number - drawsBack);
}

} // namespace standin
