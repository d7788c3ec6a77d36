#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Reading back what the stand-in site's SWF writer wrote, tag by tag, as a player reads it.
namespace standin_test {

std::string bytesOf(std::initializer_list<int> bytes);
std::string bytesOf(const std::vector<std::uint8_t> &bytes);
std::uint32_t littleEndian(const std::string &bytes, size_t at, int size);

// Where the first tag starts, after the header and its stage rectangle.
size_t firstTagAt(const std::string &movie);

struct Tag
{
    int code;
    std::string body;
};

enum TagCode {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    SetBackgroundColor = 9,
    DoAction = 12,
    PlaceObject2 = 26,
    DefineButton2 = 34,
    DefineVideoStream = 60,
};

// Where a PlaceObject2 tag puts a character, in pixels, and under what name ("" for none).
struct Placement
{
    int depth = 0;
    int characterId = 0;
    int x = 0;
    int y = 0;
    std::string name;
};
Placement placementOf(const Tag &placeObject2);

// A rectangle in pixels, as a shape's bounds give it.
struct Bounds
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
Bounds boundsOf(const Tag &defineShape);

// Walks a movie's tags by their headers, as a player reads them, up to and with the End tag. Fails the
// test when a tag runs past the end or the movie does not end with the End tag right at its end.
std::vector<Tag> tagsIn(const std::string &movie);
// The number of tags of each code.
std::map<int, int> tagsOf(const std::string &movie);
// The tags of each frame, the ShowFrame that ends it left out.
std::vector<std::vector<Tag>> framesOf(const std::string &movie);

} // namespace standin_test
