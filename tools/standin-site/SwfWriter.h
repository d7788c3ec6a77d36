#pragma once

#include "tools/standin-site/CarColours.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// A colour of a SWF movie.
using SwfColour = RgbColour;

// An axis-aligned rectangle in pixels, in the coordinates of the shape that holds it.
struct SwfRectangle
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SwfColour colour;
};

// Writes an uncompressed SWF movie (the "FWS" form) tag by tag: the few tags a flat animation needs.
// Shapes are lists of filled rectangles; objects are placed on depths and moved from frame to frame.
// Positions and sizes are pixels; the movie stores them in twips (twenty to a pixel). Scripts are
// AVM1 actions, as SwfActions assembles them.
class SwfWriter
{
public:
    SwfWriter(int stageWidth, int stageHeight, int framesPerSecond, std::uint8_t version = 10);

    void setBackgroundColour(SwfColour colour);
    // Defines a shape under a new character id, which it returns.
    std::uint16_t defineShape(const std::vector<SwfRectangle> &rectangles);
    // Defines a button under a new character id, which it returns: the rectangles, shown in every
    // state, are where it takes the mouse, and the actions run when a press on it is released over it.
    // The rectangles' shape takes a character id of its own.
    std::uint16_t defineButton(const std::vector<SwfRectangle> &hitArea, const std::vector<std::uint8_t> &onRelease);
    // Defines a video under a new character id, which it returns: an empty Screen Video stream, for a
    // NetStream to play into once the script attaches it. Players draw what it shows stretched to the
    // size given here, whatever the size of the stream's pictures. Needs SWF 6 or later.
    std::uint16_t defineVideoStream(int width, int height);
    // Places a shape, a button or a video.
    void placeObject(std::uint16_t characterId, std::uint16_t depth, int x, int y);
    // Places it under an instance name, by which scripts of the timeline reach it as a variable.
    void placeObject(std::uint16_t characterId, std::uint16_t depth, int x, int y, const std::string &name);
    void moveObject(std::uint16_t depth, int x, int y);
    void removeObject(std::uint16_t depth);
    // Actions the player runs once the current frame's objects are in place, each time it shows it.
    void doAction(const std::vector<std::uint8_t> &actions);
    void showFrame();

    // The whole movie, with the End tag and the header's length and frame count filled in.
    std::string finish() const;

    int frameCount() const { return m_frames; }

private:
    void writeTag(std::uint16_t code, const std::vector<std::uint8_t> &body);
    void writePlaceObject(std::uint8_t flags, std::uint16_t depth, std::uint16_t characterId, int x, int y,
                          const std::string &name = {});

    int m_stageWidth;
    int m_stageHeight;
    int m_framesPerSecond;
    std::uint8_t m_version;
    int m_frames = 0;
    std::uint16_t m_nextCharacterId = 1;
    std::vector<std::uint8_t> m_tags;
};

} // namespace standin
