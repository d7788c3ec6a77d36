// The player page's H.264 decoder where the engine offers none.
//
// The emulator decodes a movie's H.264 video through WebCodecs. The engine offers WebCodecs to a
// frame only when the frame and every frame above it are secure contexts, and a website's page over
// plain http is not one, so the player would show only its stage. Here the page gets the part of
// WebCodecs the emulator uses (VideoDecoder, EncodedVideoChunk, VideoFrame; "avc1" in the MP4 form
// that FLV carries, pictures in I420), decoded by tinyh264 (the baseline profile, in WebAssembly),
// which is loaded the first time a movie configures a decoder.
(function () {
    'use strict';

    if (typeof globalThis.VideoDecoder !== 'undefined')
        return;

    const LibraryAddress = 'tinyh264/tinyh264.js';
    const StartCode = new Uint8Array([0, 0, 0, 1]);
    // What the library's input buffer holds: a larger picture would be written past it.
    const MaxPictureBytes = 1024 * 1024;

    let library = null;

    // Resolves to { module, Decoder }: one WebAssembly instance for the page, each decoder a state in it.
    function loadLibrary() {
        if (!library) {
            library = new Promise(function (resolve, reject) {
                const script = document.createElement('script');
                script.src = LibraryAddress;
                script.onload = function () {
                    const tinyH264 = globalThis.xyscTinyH264;
                    tinyH264.TinyH264().then(function (module) {
                        resolve({ module: module, Decoder: tinyH264.TinyH264Decoder });
                    }, reject);
                };
                script.onerror = function () {
                    reject(new DOMException('The H.264 decoder could not be loaded', 'NotSupportedError'));
                };
                document.head.appendChild(script);
            });
        }
        return library;
    }

    function bytesOf(source) {
        if (source instanceof ArrayBuffer)
            return new Uint8Array(source.slice(0));
        if (ArrayBuffer.isView(source))
            return new Uint8Array(source.buffer.slice(source.byteOffset, source.byteOffset + source.byteLength));
        throw new TypeError('Expected an ArrayBuffer or a view of one');
    }

    function joined(parts) {
        const size = parts.reduce(function (sum, part) { return sum + part.byteLength; }, 0);
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const part of parts) {
            bytes.set(part, at);
            at += part.byteLength;
        }
        return bytes;
    }

    // The decoder configuration record (avcC): the NAL units' length size, the parameter sets.
    function parseConfiguration(record) {
        if (record.byteLength < 7 || record[0] !== 1)
            throw new DOMException('The H.264 configuration is not an avcC record', 'DataError');
        const parameterSets = [];
        let at = 5;
        for (const countMask of [0x1f, 0xff]) {
            const count = record[at++] & countMask;
            for (let i = 0; i < count; ++i) {
                const size = record[at] << 8 | record[at + 1];
                if (at + 2 + size > record.byteLength)
                    throw new DOMException('The H.264 configuration ends within a parameter set', 'DataError');
                parameterSets.push(record.subarray(at + 2, at + 2 + size));
                at += 2 + size;
            }
        }
        return { lengthSize: (record[4] & 3) + 1, parameterSets: parameterSets };
    }

    // A picture's NAL units, each after its length, as a byte stream: each after a start code.
    function byteStreamOf(nalUnits, lengthSize) {
        const parts = [];
        let at = 0;
        while (at + lengthSize <= nalUnits.byteLength) {
            let size = 0;
            for (let i = 0; i < lengthSize; ++i)
                size = size * 256 + nalUnits[at + i];
            at += lengthSize;
            if (at + size > nalUnits.byteLength)
                break;
            parts.push(StartCode, nalUnits.subarray(at, at + size));
            at += size;
        }
        return joined(parts);
    }

    // Reads a sequence parameter set's bits, its emulation prevention bytes taken out.
    class BitReader {
        constructor(nalUnit) {
            const bytes = [];
            for (let i = 1; i < nalUnit.byteLength; ++i) {
                if (i >= 3 && nalUnit[i] === 3 && nalUnit[i - 1] === 0 && nalUnit[i - 2] === 0)
                    continue;
                bytes.push(nalUnit[i]);
            }
            this.bytes = bytes;
            this.at = 0;
        }
        bit() {
            const byte = this.bytes[this.at >> 3];
            if (byte === undefined)
                throw new DOMException('The sequence parameter set ends early', 'DataError');
            return (byte >> (7 - (this.at++ & 7))) & 1;
        }
        bits(count) {
            let value = 0;
            for (let i = 0; i < count; ++i)
                value = value * 2 + this.bit();
            return value;
        }
        unsigned() {
            let zeros = 0;
            while (this.bit() === 0) {
                if (++zeros > 31)
                    throw new DOMException('The sequence parameter set is malformed', 'DataError');
            }
            return (2 ** zeros - 1) + this.bits(zeros);
        }
        signed() {
            const value = this.unsigned();
            return value & 1 ? (value + 1) / 2 : -value / 2;
        }
    }

    // The part of the coded picture that is shown, from the sequence parameter set: the decoder gives
    // whole macroblocks (a 200x150 picture comes out as 208x160).
    function visibleRectOf(sequenceParameterSet) {
        const reader = new BitReader(sequenceParameterSet);
        const profile = reader.bits(8);
        reader.bits(16); // constraint flags, level
        reader.unsigned(); // seq_parameter_set_id
        if ([100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135].includes(profile))
            throw new DOMException('Only the baseline profile of H.264 can be decoded here', 'NotSupportedError');
        reader.unsigned(); // log2_max_frame_num_minus4
        const pictureOrderCountType = reader.unsigned();
        if (pictureOrderCountType === 0) {
            reader.unsigned();
        } else if (pictureOrderCountType === 1) {
            reader.bit();
            reader.signed();
            reader.signed();
            const cycle = reader.unsigned();
            for (let i = 0; i < cycle; ++i)
                reader.signed();
        }
        reader.unsigned(); // max_num_ref_frames
        reader.bit(); // gaps_in_frame_num_value_allowed_flag
        const widthInMacroblocks = reader.unsigned() + 1;
        const heightInMapUnits = reader.unsigned() + 1;
        const frameMacroblocksOnly = reader.bit();
        if (!frameMacroblocksOnly)
            reader.bit();
        reader.bit(); // direct_8x8_inference_flag
        const width = widthInMacroblocks * 16;
        const height = (2 - frameMacroblocksOnly) * heightInMapUnits * 16;
        if (!reader.bit())
            return { x: 0, y: 0, width: width, height: height };
        // Baseline pictures are 4:2:0: the crop counts pairs of pixels (of rows, in each field).
        const cropUnitX = 2;
        const cropUnitY = 2 * (2 - frameMacroblocksOnly);
        const left = reader.unsigned() * cropUnitX, right = reader.unsigned() * cropUnitX;
        const top = reader.unsigned() * cropUnitY, bottom = reader.unsigned() * cropUnitY;
        if (left + right >= width || top + bottom >= height)
            throw new DOMException('The sequence parameter set crops the whole picture', 'DataError');
        return { x: left, y: top, width: width - left - right, height: height - top - bottom };
    }

    // The visible part of a decoded I420 picture, its planes packed one after another.
    function croppedPlanes(picture, codedWidth, codedHeight, rect) {
        if (rect.width > codedWidth || rect.height > codedHeight)
            return null;
        const planes = new Uint8Array(rect.width * rect.height + 2 * Math.ceil(rect.width / 2) * Math.ceil(rect.height / 2));
        let target = 0;
        const copyPlane = function (source, sourceWidth, x, y, width, height) {
            for (let row = 0; row < height; ++row) {
                const from = source + (y + row) * sourceWidth + x;
                planes.set(picture.subarray(from, from + width), target);
                target += width;
            }
        };
        const chromaSource = codedWidth * codedHeight;
        const chromaWidth = codedWidth / 2, chromaHeight = codedHeight / 2;
        copyPlane(0, codedWidth, rect.x, rect.y, rect.width, rect.height);
        for (const plane of [0, 1])
            copyPlane(chromaSource + plane * chromaWidth * chromaHeight, chromaWidth, rect.x / 2, rect.y / 2,
                      Math.ceil(rect.width / 2), Math.ceil(rect.height / 2));
        return planes;
    }

    class EncodedVideoChunk {
        constructor(init) {
            if (init.type !== 'key' && init.type !== 'delta')
                throw new TypeError('A chunk is "key" or "delta"');
            this.type = init.type;
            this.timestamp = Number(init.timestamp) || 0;
            this.duration = init.duration === undefined ? null : Number(init.duration);
            this._data = bytesOf(init.data);
            this.byteLength = this._data.byteLength;
        }

        copyTo(destination) {
            new Uint8Array(destination.buffer || destination, destination.byteOffset || 0).set(this._data);
        }
    }

    // A decoded picture, its three planes packed one after another with no padding.
    class VideoFrame {
        constructor(planes, width, height, timestamp) {
            this._planes = planes;
            this.format = 'I420';
            this.codedWidth = this.displayWidth = width;
            this.codedHeight = this.displayHeight = height;
            this.codedRect = this.visibleRect = new DOMRectReadOnly(0, 0, width, height);
            this.timestamp = timestamp;
            this.duration = null;
        }

        allocationSize() {
            this._checkOpen();
            return this._planes.byteLength;
        }

        // Copies at once, so that a caller that reads its buffer right after the call finds the picture
        // there, as it does with the engine's own frames; the promise is the standard's.
        copyTo(destination) {
            this._checkOpen();
            const target = new Uint8Array(destination.buffer || destination, destination.byteOffset || 0,
                                          destination.byteLength);
            if (target.byteLength < this._planes.byteLength)
                return Promise.reject(new TypeError('The destination is smaller than the frame'));
            target.set(this._planes);
            const lumaSize = this.codedWidth * this.codedHeight;
            const chromaWidth = Math.ceil(this.codedWidth / 2);
            const chromaSize = chromaWidth * Math.ceil(this.codedHeight / 2);
            return Promise.resolve([
                { offset: 0, stride: this.codedWidth },
                { offset: lumaSize, stride: chromaWidth },
                { offset: lumaSize + chromaSize, stride: chromaWidth },
            ]);
        }

        clone() {
            this._checkOpen();
            return new VideoFrame(this._planes, this.codedWidth, this.codedHeight, this.timestamp);
        }

        close() {
            this._planes = null;
        }

        _checkOpen() {
            if (!this._planes)
                throw new DOMException('The frame is closed', 'InvalidStateError');
        }
    }

    function isH264(codec) {
        return typeof codec === 'string' && /^avc[13](\.|$)/.test(codec);
    }

    // Chunks wait in order until the library has loaded; then each is decoded when it is given, and
    // its picture handed out after the call, as the engine's decoder hands pictures out.
    class VideoDecoder extends EventTarget {
        constructor(init) {
            super();
            if (!init || typeof init.output !== 'function' || typeof init.error !== 'function')
                throw new TypeError('A decoder needs an output and an error callback');
            this._output = init.output;
            this._error = init.error;
            this._pending = [];
            this._configuration = null;
            this._decoder = null;
            this._rect = null;
            this._loading = false;
            this.state = 'unconfigured';
            this.decodeQueueSize = 0;
        }

        static isConfigSupported(config) {
            return Promise.resolve({ supported: isH264(config && config.codec), config: config });
        }

        configure(config) {
            if (this.state === 'closed')
                throw new DOMException('The decoder is closed', 'InvalidStateError');
            if (!config || typeof config.codec !== 'string' || !config.codec)
                throw new TypeError('A decoder configuration names its codec');
            this._release();
            this.state = 'configured';
            try {
                if (!isH264(config.codec))
                    throw new DOMException('Only H.264 can be decoded here', 'NotSupportedError');
                if (config.description === undefined)
                    throw new DOMException('H.264 in a byte stream of its own is not decoded here', 'NotSupportedError');
                this._configuration = parseConfiguration(bytesOf(config.description));
                if (!this._configuration.parameterSets.length)
                    throw new DOMException('The H.264 configuration has no parameter sets', 'DataError');
                this._rect = visibleRectOf(this._configuration.parameterSets[0]);
            } catch (error) {
                this._failLater(error);
                return;
            }
            this._pending.push(joined(this._configuration.parameterSets.flatMap(function (set) { return [StartCode, set]; })));
            this._start();
        }

        decode(chunk) {
            if (this.state !== 'configured')
                throw new DOMException('The decoder is not configured', 'InvalidStateError');
            if (!(chunk instanceof EncodedVideoChunk))
                throw new TypeError('Expected an EncodedVideoChunk');
            if (!this._configuration)
                return;
            this._pending.push(byteStreamOf(chunk._data, this._configuration.lengthSize));
            this.decodeQueueSize = this._pending.length;
            this._start();
        }

        flush() {
            if (this.state !== 'configured')
                return Promise.reject(new DOMException('The decoder is not configured', 'InvalidStateError'));
            return loadLibrary().then(() => new Promise((resolve) => queueMicrotask(resolve)));
        }

        reset() {
            if (this.state === 'closed')
                throw new DOMException('The decoder is closed', 'InvalidStateError');
            this._release();
            this.state = 'unconfigured';
        }

        close() {
            this._release();
            this.state = 'closed';
        }

        _start() {
            if (this._decoder) {
                this._decodePending();
                return;
            }
            if (this._loading)
                return;
            this._loading = true;
            loadLibrary().then((tinyH264) => {
                this._loading = false;
                if (this.state !== 'configured')
                    return;
                this._decoder = new tinyH264.Decoder(tinyH264.module, (picture, width, height) => {
                    this._deliver(picture, width, height);
                });
                this._decodePending();
            }, (error) => {
                this._loading = false;
                this._fail(error);
            });
        }

        _decodePending() {
            while (this._pending.length && this._decoder) {
                const stream = this._pending.shift();
                this.decodeQueueSize = this._pending.length;
                if (stream.byteLength > MaxPictureBytes) {
                    this._fail(new DOMException('An H.264 picture is larger than the decoder takes', 'EncodingError'));
                    return;
                }
                if (stream.byteLength)
                    this._decoder.decode(stream);
            }
        }

        // The decoder's picture lives in its WebAssembly memory until the next call: it is copied now.
        _deliver(picture, codedWidth, codedHeight) {
            const planes = croppedPlanes(picture, codedWidth, codedHeight, this._rect);
            if (!planes)
                return;
            const frame = new VideoFrame(planes, this._rect.width, this._rect.height, 0);
            const decoder = this._decoder;
            queueMicrotask(() => {
                if (this._decoder === decoder && this.state === 'configured')
                    this._output(frame);
            });
        }

        _failLater(error) {
            queueMicrotask(() => this._fail(error));
        }

        _fail(error) {
            if (this.state === 'closed')
                return;
            this.close();
            this._error(error instanceof DOMException ? error
                                                      : new DOMException(String(error && error.message || error), 'EncodingError'));
        }

        _release() {
            if (this._decoder) {
                this._decoder.release();
                // The library's own release leaves its input buffer allocated.
                this._decoder.tinyH264Module._free(this._decoder._decBuffer);
            }
            this._decoder = null;
            this._configuration = null;
            this._pending = [];
            this.decodeQueueSize = 0;
        }
    }

    globalThis.EncodedVideoChunk = EncodedVideoChunk;
    globalThis.VideoFrame = VideoFrame;
    globalThis.VideoDecoder = VideoDecoder;
})();
