/*
 * Turns an FLV file linked into the program into an endless H.264 stream. The constructor walks
 * the file's tags once and sorts them: script tags and the decoder configuration go into opening_,
 * the pictures into frames_ without their timestamps. tagOfFrame() then wraps a stored picture in
 * a new tag timed by the frame number, and writeEndless() leaves the header and the pacing to
 * FlvStream. Both only read what the constructor stored.
 */
#include "tools/standin-site/H264FlvStream.h"

#include "tools/standin-site/FlvFormat.h"
#include "tools/standin-site/FlvStream.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// The bytes of media/h264-stream.flv, written into the build by CMake.
extern const unsigned char xyscH264StreamFile[];
extern const std::size_t xyscH264StreamFileSize;

namespace standin {

namespace {
constexpr std::size_t FileHeaderSize = flv::HeaderSize + 4; // and the size field before the first tag
constexpr std::uint8_t AvcCodec = 7;
constexpr std::uint8_t AvcSequenceHeader = 0;
constexpr std::uint8_t AvcPicture = 1;
constexpr std::uint8_t FillerUnit = 12; // nal_unit_type 12, filler data

std::size_t bigEndian(const unsigned char *bytes, int count)
{
    std::size_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}
} // namespace

H264FlvStream::H264FlvStream(int fillerBytesPerFrame)
    : fillerBytesPerFrame_(fillerBytesPerFrame)
{
    const unsigned char *file = xyscH264StreamFile;
    std::size_t at = FileHeaderSize;
    while (at + flv::TagHeaderSize <= xyscH264StreamFileSize) {
        const std::size_t size = bigEndian(file + at + 1, 3);
        const unsigned char *data = file + at + flv::TagHeaderSize;
        // A tag with 20 bytes of data takes 11 + 20 + 4 = 35 bytes, the last four being the size
        // field after it.
        const std::size_t next = at + flv::TagHeaderSize + size + 4;
        if (next > xyscH264StreamFileSize)
            throw std::runtime_error("h264-stream.flv ends within a tag");
        // The emulator, as Flash Player, learns a stream's size and codec from its metadata.
        if (file[at] == flv::ScriptTag)
            opening_.append(reinterpret_cast<const char *>(file + at), next - at);
        // The codec is in the low four bits of the first data byte, the frame type in the upper
        // four. The size is tested first, so that data[0] and data[1] exist.
        if (file[at] == flv::VideoTag && size >= 2 && (data[0] & 0x0f) == AvcCodec) {
            if (data[1] == AvcSequenceHeader)
                opening_ += FlvStream::videoTag(0, std::vector<std::uint8_t>(data, data + size));
            else if (data[1] == AvcPicture)
                frames_.emplace_back(data, data + size);
        }
        at = next;
    }
    // tagOfFrame() takes a remainder by frames_.size(), so an empty list must not get past here.
    if (opening_.empty() || frames_.empty())
        throw std::runtime_error("h264-stream.flv holds no H.264 video");
    if (fillerBytesPerFrame_ > 0) {
        // After the pictures' own units, each with its length in four bytes (the file's own length size).
        std::vector<std::uint8_t> filler(4 + static_cast<std::size_t>(fillerBytesPerFrame_), 0xff);
        // The length leaves out its own four bytes: 100000 is written as 00 01 86 a0, and each
        // picture grows by 100004 bytes.
        const auto size = static_cast<std::uint32_t>(fillerBytesPerFrame_);
        filler[0] = static_cast<std::uint8_t>(size >> 24);
        filler[1] = static_cast<std::uint8_t>(size >> 16);
        filler[2] = static_cast<std::uint8_t>(size >> 8);
        filler[3] = static_cast<std::uint8_t>(size);
        filler[4] = FillerUnit;
        filler.back() = 0x80; // the unit's stop bit
        for (std::vector<std::uint8_t> &frame : frames_)
            frame.insert(frame.end(), filler.begin(), filler.end());
    }
}

std::string H264FlvStream::tagOfFrame(int frame) const
{
    // The time counts on while the pictures repeat: with 20 pictures stored, frame 23 shows
    // picture 3 at 2300 ms.
    const auto timestamp = static_cast<std::uint32_t>(frame) * MillisecondsPerFrame;
    std::string tags = frame == 0 ? opening_ : std::string();
    return tags + FlvStream::videoTag(timestamp, frames_[static_cast<std::size_t>(frame) % frames_.size()]);
}

void H264FlvStream::writeEndless(const HttpAnswer::ChunkWriter &write) const
{
    FlvStream::writeEndless(write, MillisecondsPerFrame, [this](int frame) { return tagOfFrame(frame); });
}

} // namespace standin
