#!/usr/bin/env bash
# Makes h264-stream.flv: FlvStream's picture (200x150, 10 frames a second; the left half steady green,
# the right half yellow for a second, then blue for a second) in H.264 as live hosts sent it: ffmpeg's
# libx264, baseline profile, a keyframe each second, no sound. Two seconds; the stand-in site loops it.
# Needs Debian's ffmpeg; the file it makes is committed, so building needs no ffmpeg.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=0x20b040:s=200x150:r=10:d=2" \
    -f lavfi -i "color=c=0xf0c010:s=100x150:r=10:d=2" \
    -f lavfi -i "color=c=0x2040e0:s=100x150:r=10:d=2" \
    -filter_complex "[0][1]overlay=x=100:enable='lt(t,1)'[a];[a][2]overlay=x=100:enable='gte(t,1)'[v]" \
    -map "[v]" -c:v libx264 -profile:v baseline -pix_fmt yuv420p -g 10 -keyint_min 10 -sc_threshold 0 \
    -crf 18 -an -fflags +bitexact -flags:v +bitexact -f flv h264-stream.flv
