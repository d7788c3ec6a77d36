#pragma once

#include "tools/standin-site/HttpServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// FlvStream's picture in H.264, the codec live hosts used from about 2008 on: two seconds encoded by
// ffmpeg's libx264 (media/h264-stream.flv, made by media/make-h264-stream.sh) played over and over,
// their timestamps counting on, as an endless live broadcast. The same colours as FlvStream at the
// same places, within what the encoder's colour conversion changes.
class H264FlvStream
{
public:
    static constexpr int FramesPerSecond = 10;
    static constexpr int MillisecondsPerFrame = 1000 / FramesPerSecond;

    // With filler, each picture carries that many bytes more in a filler unit that decoders skip: a
    // stream of a high bit rate that costs no more to decode (100000 bytes: 8 Mbit/s).
    explicit H264FlvStream(int fillerBytesPerFrame = 0);

    // Before the first frame's tag, the stream's metadata and the decoder configuration, at timestamp
    // 0, as a live host sent them to each viewer that joined; then frame n's.
    std::string tagOfFrame(int frame) const;
    // Writes the header, then each frame when its time comes, until writing fails.
    void writeEndless(const HttpAnswer::ChunkWriter &write) const;

private:
    std::string opening_;
    std::vector<std::vector<std::uint8_t>> frames_;
    int fillerBytesPerFrame_;
};

} // namespace standin
