#!/usr/bin/env bash
# Generates small media with the ffmpeg command line. Files that already exist are kept (delete
# one to make it again); each file is written under a temporary name and renamed when complete.
#
#   tools/gen-media.sh videotest [DIR...]
#       The device video test clips (4K, 3K, 1080p, 720p; 1 s, 24 fps, H.264) into each DIR
#       (default: assets/videotest of this repository).
#
#   tools/gen-media.sh clip FILE [--size WxH] [--duration SECONDS] [--rate FPS] [--codec NAME]
#                                [--pattern testsrc2|testsrc|rgbtestsrc|smptebars] [--gop FRAMES] [--audio]
#       One test clip. Defaults: 320x160, 1 s, 24 fps, libx264 (yuv420p), testsrc2, the codec's
#       keyframe interval, no audio.
#       The container follows FILE's extension (.mp4, .mkv, .webm, .avi, .mov).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"

die() { echo "gen-media: $*" >&2; exit 1; }
command -v ffmpeg >/dev/null || die "ffmpeg is not installed (apt-get install ffmpeg)"

# make_clip FILE SIZE DURATION RATE CODEC PATTERN AUDIO(0|1) [extra encoder options...]
make_clip() {
  local out="$1" size="$2" duration="$3" rate="$4" codec="$5" pattern="$6" audio="$7"
  shift 7
  if [[ -s "$out" ]]; then
    echo "kept    $out"
    return 0
  fi
  mkdir -p "$(dirname "$out")"
  local tmp
  tmp="$(dirname "$out")/.partial-$$-$(basename "$out")"
  local -a enc
  case "$codec" in
    libx264) enc=(-c:v libx264 -preset veryfast -crf 30 -pix_fmt yuv420p) ;;
    libx265) enc=(-c:v libx265 -preset veryfast -crf 32 -pix_fmt yuv420p -x265-params log-level=error) ;;
    mpeg4) enc=(-c:v mpeg4 -q:v 6 -pix_fmt yuv420p) ;;
    libvpx-vp9 | vp9) enc=(-c:v libvpx-vp9 -b:v 0 -crf 45 -deadline realtime -cpu-used 8 -pix_fmt yuv420p) ;;
    libvpx | vp8) enc=(-c:v libvpx -b:v 200k -deadline realtime -cpu-used 8 -pix_fmt yuv420p) ;;
    mjpeg) enc=(-c:v mjpeg -q:v 6 -pix_fmt yuvj420p) ;;
    *) enc=(-c:v "$codec") ;;
  esac
  local -a inputs=(-f lavfi -i "${pattern}=size=${size}:rate=${rate}:duration=${duration}")
  local -a aud=(-an)
  if [[ "$audio" == 1 ]]; then
    inputs+=(-f lavfi -i "sine=frequency=440:sample_rate=48000:duration=${duration}")
    aud=(-ac 2)
  fi
  local -a mux=()
  case "$out" in *.mp4 | *.mov) mux=(-movflags +faststart) ;; esac
  if ! ffmpeg -hide_banner -loglevel error -nostdin -y "${inputs[@]}" "${enc[@]}" "$@" "${aud[@]}" "${mux[@]}" \
      -shortest "$tmp"; then
    rm -f "$tmp"
    die "ffmpeg failed for $out"
  fi
  mv -f "$tmp" "$out"
  echo "made    $out ($(stat -c %s "$out") bytes)"
}

videotest() {
  local -a dirs=("$@")
  [[ ${#dirs[@]} -gt 0 ]] || dirs=("$repo/assets/videotest")
  local dir
  for dir in "${dirs[@]}"; do
    # Equirectangular pictures for 4K and 3K, the usual frames for 1080p and 720p. A high
    # quantiser keeps the four files well under 1 MB together.
    local -a small=(-preset veryslow -crf 40 -profile:v high)
    make_clip "$dir/videotest_4k.mp4" 3840x1920 1 24 libx264 testsrc2 0 "${small[@]}"
    make_clip "$dir/videotest_3k.mp4" 2880x1440 1 24 libx264 testsrc2 0 "${small[@]}"
    make_clip "$dir/videotest_1080p.mp4" 1920x1080 1 24 libx264 testsrc2 0 "${small[@]}"
    make_clip "$dir/videotest_720p.mp4" 1280x720 1 24 libx264 testsrc2 0 "${small[@]}"
  done
}

clip() {
  [[ $# -ge 1 ]] || die "clip needs a file name"
  local out="$1"
  shift
  local size=320x160 duration=1 rate=24 codec=libx264 pattern=testsrc2 audio=0
  local -a extra=()
  while [[ $# -gt 0 ]]; do
    case "$1" in
      --size) size="$2"; shift 2 ;;
      --duration) duration="$2"; shift 2 ;;
      --rate) rate="$2"; shift 2 ;;
      --codec) codec="$2"; shift 2 ;;
      --pattern) pattern="$2"; shift 2 ;;
      --gop) extra=(-g "$2"); shift 2 ;;
      --audio) audio=1; shift ;;
      *) die "unknown option $1" ;;
    esac
  done
  [[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || die "size must be WxH, not $size"
  make_clip "$out" "$size" "$duration" "$rate" "$codec" "$pattern" "$audio" "${extra[@]}"
}

case "${1:-}" in
  videotest) shift; videotest "$@" ;;
  clip) shift; clip "$@" ;;
  *) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "${BASH_SOURCE[0]}" >&2; exit 2 ;;
esac
