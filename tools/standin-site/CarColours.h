#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace standin {

// A colour as red, green and blue.
struct RgbColour
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // As CSS writes it: "#rrggbb".
    std::string css() const
    {
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
        return text;
    }
};

// The colours of the ten cars, car 1 first, as every page and movie of the stand-in site draws them.
inline constexpr RgbColour CarColours[10] = {
    {0xe6, 0xde, 0x00}, {0x00, 0x92, 0xdd}, {0x4b, 0x4b, 0x4b}, {0xff, 0x76, 0x00}, {0x17, 0xe2, 0xe5},
    {0x52, 0x34, 0xff}, {0xbf, 0xbf, 0xbf}, {0xff, 0x26, 0x00}, {0x78, 0x0b, 0x00}, {0x07, 0xbf, 0x00},
};

} // namespace standin
