/*
 * Takes finished SWF bytes apart so that tests can compare them with what was meant. One walk over
 * the tag headers gives the list of tags, from which the counts and the frames are built;
 * placements and shape bounds are then decoded from a single tag's body, with a bit reader for the
 * packed fields. Malformed input is mostly reported as a test failure while decoding goes on, so a
 * caller may still receive a partial result.
 */
#include "tests/standin-site/SwfTags.h"

#include <gtest/gtest.h>

namespace standin_test {

// Takes ints so that values such as 0x96 can be written without casts. Zero bytes are kept, which
// a C string would end at.
std::string bytesOf(std::initializer_list<int> bytes)
{
    std::string text;
    for (int byte : bytes)
        text.push_back(static_cast<char>(byte));
    return text;
}

std::string bytesOf(const std::vector<std::uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Goes from the last byte to the first: 0x58, 0x02 gives 0x02 << 8 | 0x58, which is 600. The cast
// keeps bytes from 0x80 up from being sign-extended. The range is not checked, so at + size must
// lie within the text.
std::uint32_t littleEndian(const std::string &bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

namespace {
constexpr int TwipsPerPixel = 20;

// SWF's runs of bits, most significant first.
class BitReader
{
public:
    BitReader(const std::string &bytes, size_t at)
        : m_bytes(bytes), m_bit(at * 8)
    {
    }

    std::uint32_t readUnsigned(int bits)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_bit) {
            // Reports the failure and returns the bits read so far, so a field that is cut short
            // does not read outside the text.
            if (m_bit / 8 >= m_bytes.size()) {
                ADD_FAILURE() << "bits past the end";
                return value;
            }
            value = value << 1 | ((static_cast<std::uint8_t>(m_bytes[m_bit / 8]) >> (7 - m_bit % 8)) & 1U);
        }
        return value;
    }
    std::int32_t readSigned(int bits)
    {
        const std::uint32_t value = readUnsigned(bits);
        // When the top bit is set, the bits above it are filled with ones: 11000 in five bits is
        // 24 and becomes -8. A width of 0 is a valid field worth 0 and must not reach the shift by
        // bits - 1. Widths must stay below 32, which a five-bit width field ensures.
        return bits > 0 && (value >> (bits - 1)) ? static_cast<std::int32_t>(value | ~((1U << bits) - 1))
                                                 : static_cast<std::int32_t>(value);
    }
    // The byte after the bits read, where the next record starts.
    size_t nextByte() const { return (m_bit + 7) / 8; }

private:
    // A reference, so the text must outlive the reader.
    const std::string &m_bytes;
    size_t m_bit;
};
} // namespace

Placement placementOf(const Tag &placeObject2)
{
    const std::string &body = placeObject2.body;
    Placement placement;
    const auto flags = static_cast<std::uint8_t>(body.at(0));
    EXPECT_EQ(flags & ~0x27, 0) << "only a character, a matrix and a name";
    placement.depth = static_cast<int>(littleEndian(body, 1, 2));
    // The optional fields follow in a fixed order without gaps, so each one present moves this on
    // to where the next begins.
    size_t at = 3;
    if (flags & 0x02) {
        placement.characterId = static_cast<int>(littleEndian(body, at, 2));
        at += 2;
    }
    if (flags & 0x04) {
        BitReader bits(body, at);
        EXPECT_EQ(bits.readUnsigned(2), 0u) << "neither scaled nor rotated";
        // The width that both offsets share. The bytes 16 c8 12 c0 give width 11, then 800 and 600
        // twips: 40 and 30 pixels.
        const int n = static_cast<int>(bits.readUnsigned(5));
        placement.x = bits.readSigned(n) / TwipsPerPixel;
        placement.y = bits.readSigned(n) / TwipsPerPixel;
        at = bits.nextByte();
    }
    if (flags & 0x20) {
        const size_t end = body.find('\0', at);
        EXPECT_EQ(end, body.size() - 1) << "the name, ended by its NUL, ends the tag";
        placement.name = body.substr(at, end - at);
    } else {
        EXPECT_EQ(at, body.size()) << "bytes after the matrix";
    }
    return placement;
}

Bounds boundsOf(const Tag &defineShape)
{
    // The order is left, right, top, bottom, not corner by corner.
    BitReader bits(defineShape.body, 2); // after the character id
    const int n = static_cast<int>(bits.readUnsigned(5));
    Bounds bounds;
    bounds.left = bits.readSigned(n) / TwipsPerPixel;
    bounds.right = bits.readSigned(n) / TwipsPerPixel;
    bounds.top = bits.readSigned(n) / TwipsPerPixel;
    bounds.bottom = bits.readSigned(n) / TwipsPerPixel;
    return bounds;
}

size_t firstTagAt(const std::string &movie)
{
    const int rectBits = static_cast<std::uint8_t>(movie[8]) >> 3;
    // Eight bytes of signature, version and length, the rectangle rounded up to whole bytes, then
    // four of frame rate and count. With 15-bit fields the rectangle takes 65 bits, so 9 bytes,
    // and the first tag is at 21.
    return 8 + (5 + 4 * rectBits + 7) / 8 + 4;
}

std::vector<Tag> tagsIn(const std::string &movie)
{
    size_t at = firstTagAt(movie);
    std::vector<Tag> tags;
    while (at + 2 <= movie.size()) {
        const std::uint32_t header = littleEndian(movie, at, 2);
        // The upper ten bits are the code, the lower six the length. A length of 0x3f only marks
        // that the real one follows in four bytes.
        std::uint32_t length = header & 0x3f;
        at += 2;
        if (length == 0x3f) {
            length = littleEndian(movie, at, 4);
            at += 4;
        }
        EXPECT_LE(at + length, movie.size()) << "tag " << (header >> 6) << " runs past the end";
        tags.push_back({static_cast<int>(header >> 6), movie.substr(at, length)});
        at += length;
        if (header >> 6 == End) {
            EXPECT_EQ(at, movie.size()) << "bytes after the End tag";
            return tags;
        }
    }
    ADD_FAILURE() << "no End tag";
    return tags;
}

// A code that does not occur has no entry, so at() on the result throws for it and comparing whole
// maps also shows unexpected tags.
std::map<int, int> tagsOf(const std::string &movie)
{
    std::map<int, int> counts;
    for (const Tag &tag : tagsIn(movie))
        ++counts[tag.code];
    return counts;
}

std::vector<std::vector<Tag>> framesOf(const std::string &movie)
{
    // Starts with one open frame, and each ShowFrame opens another, so two of them leave three
    // lists. The last must be empty and is dropped.
    std::vector<std::vector<Tag>> frames(1);
    for (const Tag &tag : tagsIn(movie)) {
        if (tag.code == ShowFrame)
            frames.emplace_back();
        else if (tag.code != End)
            frames.back().push_back(tag);
    }
    EXPECT_TRUE(frames.back().empty()) << "tags after the last frame";
    frames.pop_back();
    return frames;
}

} // namespace standin_test
