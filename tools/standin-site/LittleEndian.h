#pragma once

#include <cstdint>
#include <vector>

namespace standin {

// Appends the value's lowest bytes, least significant first, as SWF stores its numbers.
inline void appendLittleEndian(std::vector<std::uint8_t> &bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace standin
