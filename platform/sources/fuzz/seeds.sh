#!/bin/sh
# Writes the seed corpus (small well-formed files of each container) and
# empties the work corpus.
set -e
seeds=$1
work=$2
rm -rf "$work"
mkdir -p "$seeds" "$work"
pic="-f lavfi -i testsrc=size=32x24:rate=5:duration=0.4"
snd="-f lavfi -i sine=sample_rate=8000:duration=0.4"
make() { ffmpeg -nostdin -y -v error "$@"; }
make $snd "$seeds/a.wav"
make $pic $snd -c:v mjpeg -c:a pcm_s16le -f avi "$seeds/a.avi"
make $snd -c:a libvorbis -f ogg "$seeds/a.ogg"
make $pic $snd -c:v mpeg4 -c:a ac3 -f matroska "$seeds/a.mkv"
make -f lavfi -i testsrc=size=32x24:rate=25:duration=0.2 -c:v mpeg1video -f mpeg "$seeds/a.mpg"
make $snd -c:a libmp3lame -f mp3 "$seeds/a.mp3"
make $snd -c:a wmav2 -f asf "$seeds/a.asf"
