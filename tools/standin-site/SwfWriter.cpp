#include "tools/standin-site/SwfWriter.h"

#include "tools/standin-site/LittleEndian.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace standin {

namespace {
constexpr int TwipsPerPixel = 20;

enum TagCode : std::uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    SetBackgroundColor = 9,
    DoAction = 12,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineButton2 = 34,
    DefineVideoStream = 60,
};

constexpr std::uint8_t ActionEnd = 0;

enum ButtonState : std::uint8_t {
    Up = 0x01,
    Over = 0x02,
    Down = 0x04,
    HitTest = 0x08,
};

// The button's change of state that runs an action record: pressed, then released over it.
constexpr std::uint16_t OverDownToOverUp = 0x0008;

enum PlaceFlag : std::uint8_t {
    Move = 0x01,
    HasCharacter = 0x02,
    HasMatrix = 0x04,
    HasName = 0x20,
};

constexpr std::uint8_t ScreenVideoCodec = 3;
constexpr std::uint8_t FirstVersionWithVideo = 6;

// SWF packs many fields as runs of bits, most significant first, each record starting on a byte.
class BitWriter
{
public:
    void writeUnsigned(std::uint32_t value, int bits)
    {
        for (int bit = bits - 1; bit >= 0; --bit)
            writeBit((value >> bit) & 1U);
    }
    void writeSigned(std::int32_t value, int bits) { writeUnsigned(static_cast<std::uint32_t>(value), bits); }
    void align()
    {
        if (m_used != 0) {
            m_bytes.push_back(m_current);
            m_current = 0;
            m_used = 0;
        }
    }
    std::vector<std::uint8_t> bytes()
    {
        align();
        return m_bytes;
    }

private:
    void writeBit(std::uint32_t bit)
    {
        m_current = static_cast<std::uint8_t>(m_current | (bit << (7 - m_used)));
        if (++m_used == 8)
            align();
    }

    std::vector<std::uint8_t> m_bytes;
    std::uint8_t m_current = 0;
    int m_used = 0;
};

// The number of bits a signed field needs to hold every value given.
int signedBits(std::initializer_list<std::int32_t> values)
{
    int bits = 1;
    for (std::int32_t value : values) {
        int needed = 1;
        while (value < -(1 << (needed - 1)) || value >= (1 << (needed - 1)))
            ++needed;
        bits = std::max(bits, needed);
    }
    return bits;
}

int unsignedBits(std::uint32_t value)
{
    int bits = 0;
    while (value >> bits)
        ++bits;
    return bits;
}

void writeRect(BitWriter &bits, std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax)
{
    const int n = signedBits({xMin, xMax, yMin, yMax});
    bits.writeUnsigned(static_cast<std::uint32_t>(n), 5);
    for (std::int32_t value : {xMin, xMax, yMin, yMax})
        bits.writeSigned(value, n);
    bits.align();
}

void writeTranslation(BitWriter &bits, std::int32_t x, std::int32_t y)
{
    bits.writeUnsigned(0, 1); // no scale
    bits.writeUnsigned(0, 1); // no rotation
    const int n = signedBits({x, y});
    bits.writeUnsigned(static_cast<std::uint32_t>(n), 5);
    bits.writeSigned(x, n);
    bits.writeSigned(y, n);
    bits.align();
}

// One straight edge along an axis.
void writeAxisEdge(BitWriter &bits, bool vertical, std::int32_t delta)
{
    const int n = std::max(2, signedBits({delta}));
    bits.writeUnsigned(1, 1); // edge record
    bits.writeUnsigned(1, 1); // straight
    bits.writeUnsigned(static_cast<std::uint32_t>(n - 2), 4);
    bits.writeUnsigned(0, 1); // not a general line: along one axis
    bits.writeUnsigned(vertical ? 1 : 0, 1);
    bits.writeSigned(delta, n);
}

std::int32_t twips(int pixels)
{
    return pixels * TwipsPerPixel;
}
} // namespace

SwfWriter::SwfWriter(int stageWidth, int stageHeight, int framesPerSecond, std::uint8_t version)
    : m_stageWidth(stageWidth), m_stageHeight(stageHeight), m_framesPerSecond(framesPerSecond), m_version(version)
{
    if (stageWidth <= 0 || stageHeight <= 0 || framesPerSecond <= 0 || framesPerSecond > 255)
        throw std::invalid_argument("SwfWriter: the stage needs a size and 1 to 255 frames a second");
}

void SwfWriter::writeTag(std::uint16_t code, const std::vector<std::uint8_t> &body)
{
    // Bodies shorter than 63 bytes fit the short header; longer ones give their length after it.
    if (body.size() < 0x3f) {
        appendLittleEndian(m_tags, static_cast<std::uint32_t>(code << 6 | body.size()), 2);
    } else {
        appendLittleEndian(m_tags, static_cast<std::uint32_t>(code << 6 | 0x3f), 2);
        appendLittleEndian(m_tags, static_cast<std::uint32_t>(body.size()), 4);
    }
    m_tags.insert(m_tags.end(), body.begin(), body.end());
}

void SwfWriter::setBackgroundColour(SwfColour colour)
{
    writeTag(SetBackgroundColor, {colour.red, colour.green, colour.blue});
}

std::uint16_t SwfWriter::defineShape(const std::vector<SwfRectangle> &rectangles)
{
    if (rectangles.empty() || rectangles.size() > 254)
        throw std::invalid_argument("SwfWriter: a shape holds 1 to 254 rectangles");
    const std::uint16_t id = m_nextCharacterId++;
    std::vector<std::uint8_t> body;
    appendLittleEndian(body, id, 2);

    int left = rectangles.front().x, top = rectangles.front().y;
    int right = left + rectangles.front().width, bottom = top + rectangles.front().height;
    for (const SwfRectangle &r : rectangles) {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    BitWriter bounds;
    writeRect(bounds, twips(left), twips(right), twips(top), twips(bottom));
    const auto boundsBytes = bounds.bytes();
    body.insert(body.end(), boundsBytes.begin(), boundsBytes.end());

    // One solid fill style for each rectangle, numbered from 1; no line styles.
    body.push_back(static_cast<std::uint8_t>(rectangles.size()));
    for (const SwfRectangle &r : rectangles)
        body.insert(body.end(), {0x00, r.colour.red, r.colour.green, r.colour.blue});
    body.push_back(0);

    const int fillBits = unsignedBits(static_cast<std::uint32_t>(rectangles.size()));
    BitWriter records;
    records.writeUnsigned(static_cast<std::uint32_t>(fillBits), 4);
    records.writeUnsigned(0, 4);
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        const SwfRectangle &r = rectangles[i];
        // A style change: move the pen to the rectangle's corner and fill on its right-hand side.
        records.writeUnsigned(0, 1); // non-edge record
        records.writeUnsigned(0, 1); // no new styles
        records.writeUnsigned(0, 1); // no line style
        records.writeUnsigned(1, 1); // fill style 1
        records.writeUnsigned(0, 1); // no fill style 0
        records.writeUnsigned(1, 1); // move to
        const int moveBits = signedBits({twips(r.x), twips(r.y)});
        records.writeUnsigned(static_cast<std::uint32_t>(moveBits), 5);
        records.writeSigned(twips(r.x), moveBits);
        records.writeSigned(twips(r.y), moveBits);
        records.writeUnsigned(static_cast<std::uint32_t>(i + 1), fillBits);
        // Clockwise on the screen, whose y axis points down.
        writeAxisEdge(records, false, twips(r.width));
        writeAxisEdge(records, true, twips(r.height));
        writeAxisEdge(records, false, -twips(r.width));
        writeAxisEdge(records, true, -twips(r.height));
    }
    records.writeUnsigned(0, 6); // end of shape
    const auto recordBytes = records.bytes();
    body.insert(body.end(), recordBytes.begin(), recordBytes.end());
    writeTag(DefineShape, body);
    return id;
}

void SwfWriter::doAction(const std::vector<std::uint8_t> &actions)
{
    std::vector<std::uint8_t> body(actions);
    body.push_back(ActionEnd);
    writeTag(DoAction, body);
}

std::uint16_t SwfWriter::defineButton(const std::vector<SwfRectangle> &hitArea, const std::vector<std::uint8_t> &onRelease)
{
    const std::uint16_t shapeId = defineShape(hitArea);
    const std::uint16_t id = m_nextCharacterId++;

    // One record: the shape at the button's origin in every state, the hit area included.
    std::vector<std::uint8_t> record{Up | Over | Down | HitTest};
    appendLittleEndian(record, shapeId, 2);
    appendLittleEndian(record, 1, 2); // its depth within the button
    BitWriter placement;
    writeTranslation(placement, 0, 0);
    placement.writeUnsigned(0, 2); // a colour transform that neither adds nor multiplies
    placement.writeUnsigned(0, 4);
    const auto placementBytes = placement.bytes();
    record.insert(record.end(), placementBytes.begin(), placementBytes.end());
    record.push_back(0); // end of the records

    std::vector<std::uint8_t> body;
    appendLittleEndian(body, id, 2);
    body.push_back(0); // a push button, not a menu item
    // How far the action records start from this field, which counts itself.
    appendLittleEndian(body, static_cast<std::uint32_t>(2 + record.size()), 2);
    body.insert(body.end(), record.begin(), record.end());
    appendLittleEndian(body, 0, 2); // the last action record: its size is left 0
    appendLittleEndian(body, OverDownToOverUp, 2);
    body.insert(body.end(), onRelease.begin(), onRelease.end());
    body.push_back(ActionEnd);
    writeTag(DefineButton2, body);
    return id;
}

std::uint16_t SwfWriter::defineVideoStream(int width, int height)
{
    if (m_version < FirstVersionWithVideo)
        throw std::logic_error("SwfWriter: videos need SWF 6 or later");
    if (width <= 0 || width > 0xffff || height <= 0 || height > 0xffff)
        throw std::invalid_argument("SwfWriter: a video is 1 to 65535 pixels wide and high");
    const std::uint16_t id = m_nextCharacterId++;
    std::vector<std::uint8_t> body;
    appendLittleEndian(body, id, 2);
    appendLittleEndian(body, 0, 2); // no frames of its own
    appendLittleEndian(body, static_cast<std::uint32_t>(width), 2);
    appendLittleEndian(body, static_cast<std::uint32_t>(height), 2);
    body.push_back(0); // not smoothed; deblocking as each frame asks
    body.push_back(ScreenVideoCodec);
    writeTag(DefineVideoStream, body);
    return id;
}

void SwfWriter::writePlaceObject(std::uint8_t flags, std::uint16_t depth, std::uint16_t characterId, int x, int y,
                                 const std::string &name)
{
    std::vector<std::uint8_t> body{flags};
    appendLittleEndian(body, depth, 2);
    if (flags & HasCharacter)
        appendLittleEndian(body, characterId, 2);
    BitWriter matrix;
    writeTranslation(matrix, twips(x), twips(y));
    const auto matrixBytes = matrix.bytes();
    body.insert(body.end(), matrixBytes.begin(), matrixBytes.end());
    if (flags & HasName) {
        body.insert(body.end(), name.begin(), name.end());
        body.push_back(0);
    }
    writeTag(PlaceObject2, body);
}

void SwfWriter::placeObject(std::uint16_t characterId, std::uint16_t depth, int x, int y)
{
    writePlaceObject(HasCharacter | HasMatrix, depth, characterId, x, y);
}

void SwfWriter::placeObject(std::uint16_t characterId, std::uint16_t depth, int x, int y, const std::string &name)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        throw std::invalid_argument("SwfWriter: an instance name is text without a NUL");
    writePlaceObject(HasCharacter | HasName | HasMatrix, depth, characterId, x, y, name);
}

void SwfWriter::moveObject(std::uint16_t depth, int x, int y)
{
    writePlaceObject(Move | HasMatrix, depth, 0, x, y);
}

void SwfWriter::removeObject(std::uint16_t depth)
{
    std::vector<std::uint8_t> body;
    appendLittleEndian(body, depth, 2);
    writeTag(RemoveObject2, body);
}

void SwfWriter::showFrame()
{
    writeTag(ShowFrame, {});
    ++m_frames;
}

std::string SwfWriter::finish() const
{
    std::vector<std::uint8_t> header{'F', 'W', 'S', m_version, 0, 0, 0, 0};
    BitWriter frameSize;
    writeRect(frameSize, 0, twips(m_stageWidth), 0, twips(m_stageHeight));
    const auto frameSizeBytes = frameSize.bytes();
    header.insert(header.end(), frameSizeBytes.begin(), frameSizeBytes.end());
    // The frame rate is a fixed-point 8.8 number, fraction first.
    header.push_back(0);
    header.push_back(static_cast<std::uint8_t>(m_framesPerSecond));
    appendLittleEndian(header, static_cast<std::uint32_t>(m_frames), 2);

    std::string movie(header.begin(), header.end());
    movie.append(m_tags.begin(), m_tags.end());
    movie.append(2, static_cast<char>(End)); // the End tag: code 0, no body
    const auto length = static_cast<std::uint32_t>(movie.size());
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = static_cast<char>(length >> (8 * i));
    return movie;
}

} // namespace standin
