#!/usr/bin/env bash
# Generates the media of the demo project (assets/demo/media) with the ffmpeg command line: tiny
# equirectangular, stereo and cube test pictures and clips, hotspot images and icons, sounds, and a
# small 3D model. Files that already exist are kept (delete one to make it again).
#
#   tools/gen-demo-media.sh [DIR]     default DIR: assets/demo/media of this repository
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$(dirname "$here")/assets/demo/media}"
mkdir -p "$out"

die() { echo "gen-demo-media: $*" >&2; exit 1; }
command -v ffmpeg >/dev/null || die "ffmpeg is not installed (apt-get install ffmpeg)"

# run FILE ffmpeg-arguments...: writes FILE through a temporary name unless it exists.
run() {
  local file="$out/$1"
  shift
  if [[ -s "$file" ]]; then
    echo "kept    $file"
    return 0
  fi
  local tmp="$out/.partial-$$-$(basename "$file")"
  if ! ffmpeg -hide_banner -loglevel error -nostdin -y "$@" "$tmp"; then
    rm -f "$tmp"
    die "ffmpeg failed for $file"
  fi
  mv -f "$tmp" "$file"
  echo "made    $file ($(stat -c %s "$file") bytes)"
}

# clip FILE SIZE SECONDS [--audio]: an H.264 test clip through the shared clip maker.
clip() {
  local file="$1" size="$2" seconds="$3"
  shift 3
  bash "$here/gen-media.sh" clip "$out/$file" --size "$size" --duration "$seconds" --rate 24 "$@"
}

# picture FILE SIZE PATTERN: one frame of a test pattern (PNG or JPEG by the extension).
picture() {
  local file="$1" size="$2" pattern="$3"
  local -a quality=()
  [[ "$file" == *.jpg ]] && quality=(-q:v 5)
  run "$file" -f lavfi -i "${pattern}=size=${size}:duration=1" -frames:v 1 -update 1 "${quality[@]}"
}

# Scene media: a 360 video in three qualities, a 360 picture in three, a top-bottom stereo video, a
# cube picture (3 x 2 faces) and a 180-degree side-by-side stereo picture.
clip lobby_360_4k.mp4 512x256 3
clip lobby_360_fullhd.mp4 384x192 3
clip lobby_360_hd.mp4 256x128 3
picture garden_360_raw.jpg 1024x512 testsrc2
picture garden_360_2k.jpg 768x384 testsrc2
picture garden_360_fullhd.jpg 512x256 testsrc2
clip canyon_3dtb_fullhd.mp4 256x256 2
clip canyon_3dtb_hd.mp4 192x192 2
picture cuberoom_cube.jpg 768x512 smptebars
picture halfdome_1803dlr.jpg 640x320 rgbtestsrc
# Two 360 pictures of scenes that only a menu offers (downloaded from the menu).
picture meadow_360.jpg 512x256 yuvtestsrc
picture dunes_360.jpg 512x256 pal75bars

# The grand tour: a scene whose medium is larger than the limit above which the prepare screen asks
# whether to download or stream. A short clip padded with an MP4 "free" box (which players skip) to
# exactly the size that root.json states; the padding is sparse, so it costs no disk until copied.
# Not committed: made here.
tour_bytes=62914560
tour="$out/tour_360_8k.mp4"
if [[ "$(stat -c %s "$tour" 2>/dev/null || echo 0)" != "$tour_bytes" ]]; then
  rm -f "$tour"
  clip .tour-source.mp4 512x256 2
  source_bytes=$(stat -c %s "$out/.tour-source.mp4")
  (( source_bytes + 8 <= tour_bytes )) || die "the tour clip is larger than its padded size"
  cp "$out/.tour-source.mp4" "$tour.partial"
  perl -e 'print pack("N", $ARGV[0]), "free"' "$(( tour_bytes - source_bytes ))" >>"$tour.partial"
  truncate -s "$tour_bytes" "$tour.partial"
  mv -f "$tour.partial" "$tour"
  rm -f "$out/.tour-source.mp4"
  echo "made    $tour ($tour_bytes bytes)"
else
  echo "kept    $tour"
fi

# Hotspot content: an image-box picture, a video-box clip with sound, icons and menu covers.
picture poster_fullhd.jpg 480x270 smptebars
picture poster_raw.jpg 640x360 smptebars
clip trailer_hd.mp4 256x144 2 --audio
clip trailer_raw.mp4 320x180 2 --audio
picture icon_link.png 64x64 rgbtestsrc
picture icon_info.png 64x64 smptebars
picture icon_sound.png 64x64 testsrc
picture icon_hub.png 128x128 testsrc2
picture cover_garden.jpg 160x90 testsrc2
picture cover_canyon.jpg 160x90 smptebars
picture cover_cube.jpg 160x90 rgbtestsrc

# Sounds: the audio hotspot in MP3 (phones) and Ogg, the lobby's spatial sound, a quiz answer chime.
run chime.mp3 -f lavfi -i "sine=frequency=660:sample_rate=22050:duration=1" -c:a libmp3lame -b:a 48k
run chime.ogg -f lavfi -i "sine=frequency=660:sample_rate=22050:duration=1" -c:a libvorbis -q:a 1
# The lobby's spatial sound is first-order ambisonics (AmbiX W, Y, Z, X): pink noise from the left.
run ambience.ogg -f lavfi -i "anoisesrc=color=pink:sample_rate=22050:duration=4:amplitude=0.2" \
  -af "pan=4.0|c0=c0|c1=0.8*c0|c2=0*c0|c3=0*c0" -c:a libvorbis -q:a 1
run correct.mp3 -f lavfi -i "sine=frequency=880:sample_rate=22050:duration=0.5" -c:a libmp3lame -b:a 48k

# A unit cube for the 3D-model box (Wavefront OBJ).
if [[ ! -s "$out/cube.obj" ]]; then
  cat >"$out/cube.obj" <<'OBJ'
# unit cube
o cube
v -0.5 -0.5 -0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v -0.5 0.5 -0.5
v -0.5 -0.5 0.5
v 0.5 -0.5 0.5
v 0.5 0.5 0.5
v -0.5 0.5 0.5
f 1 4 3 2
f 5 6 7 8
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
OBJ
  echo "made    $out/cube.obj"
fi
echo "total   $(du -sh "$out" | cut -f1) in $out"
