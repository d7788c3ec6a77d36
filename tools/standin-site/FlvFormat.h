#pragma once

#include <cstdint>

namespace standin::flv {

// The sizes and tag types of the FLV file format that the stand-in's streams write and read.
constexpr std::uint32_t HeaderSize = 9;
constexpr std::uint32_t TagHeaderSize = 11;
constexpr std::uint8_t VideoTag = 9;
constexpr std::uint8_t ScriptTag = 18;

} // namespace standin::flv
