/*
 * Encodes a picture as one Screen Video keyframe. keyframe checks the picture, writes the header
 * bytes, then cuts the picture into blocks, and for each one gathers the pixels, compresses them
 * and appends the result behind its length. Nothing is kept between calls but the block side.
 */
#include "tools/standin-site/ScreenVideoEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace standin {

namespace {
// The header leaves 12 bits for each side, under the 4 bits of the block size.
constexpr int MaxSide = 0xfff;

void appendBigEndian16(std::vector<std::uint8_t> &bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t> &bytes)
{
    // On entry size is the room in the buffer, on return the bytes used. compressBound gives the
    // worst case, so the buffer is large enough even for data that does not shrink.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("ScreenVideoEncoder: zlib could not compress a block");
    packed.resize(size);
    return packed;
}

// The block's pixels as the codec stores them: rows from the bottom up, blue, green, red.
std::vector<std::uint8_t> blockPixels(const RgbPicture &picture, int left, int bottom, int width, int height)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = bottom; y > bottom - height; --y) {
        for (int x = left; x < left + width; ++x) {
            const RgbColour pixel = picture.at(x, y);
            bytes.insert(bytes.end(), {pixel.blue, pixel.green, pixel.red});
        }
    }
    return bytes;
}
} // namespace

ScreenVideoEncoder::ScreenVideoEncoder(int blockSide)
    : m_blockSide(blockSide)
{
    // These limits make the side's code 0 to 15, which just fits its four bits.
    if (blockSide < 16 || blockSide > 256 || blockSide % 16 != 0)
        throw std::invalid_argument("ScreenVideoEncoder: a block's side is a multiple of 16 from 16 to 256");
}

std::vector<std::uint8_t> ScreenVideoEncoder::keyframe(const RgbPicture &picture) const
{
    if (picture.width < 1 || picture.width > MaxSide || picture.height < 1 || picture.height > MaxSide)
        throw std::invalid_argument("ScreenVideoEncoder: a picture is 1 to 4095 pixels wide and high");
    // RgbPicture::at does not check its index, so a short pixel vector has to be refused here.
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        throw std::invalid_argument("ScreenVideoEncoder: the picture's pixels do not fill its size");

    std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(Keyframe << 4 | CodecId)};
    // The block side in sixteens less one, in the top four bits above the picture's side.
    const auto sideCode = static_cast<std::uint32_t>(m_blockSide / 16 - 1) << 12;
    // A picture 200 wide in blocks of 32 has side code 1, giving 0x1000 | 0xc8 = 0x10c8.
    appendBigEndian16(frame, sideCode | static_cast<std::uint32_t>(picture.width));
    appendBigEndian16(frame, sideCode | static_cast<std::uint32_t>(picture.height));

    for (int rowBottom = picture.height - 1; rowBottom >= 0; rowBottom -= m_blockSide) {
        // A height of 150 gives row bottoms 149, 117, 85, 53 and 21; the last row has only 22
        // lines left, so its blocks are 22 high.
        const int height = std::min(m_blockSide, rowBottom + 1);
        for (int left = 0; left < picture.width; left += m_blockSide) {
            const int width = std::min(m_blockSide, picture.width - left);
            const std::vector<std::uint8_t> block = compressed(blockPixels(picture, left, rowBottom, width, height));
            // The length field has 16 bits. A 256-pixel block holds 196608 raw bytes and can
            // exceed that when it compresses badly; a 32-pixel block holds only 3072.
            if (block.size() > 0xffff)
                throw std::invalid_argument("ScreenVideoEncoder: a block compresses to more than 65535 bytes");
            appendBigEndian16(frame, static_cast<std::uint32_t>(block.size()));
            frame.insert(frame.end(), block.begin(), block.end());
        }
    }
    return frame;
}

} // namespace standin
