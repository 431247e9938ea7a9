#!/usr/bin/env bash
# Installs what is missing, builds, starts the content server on loopback with the bundled demo
# project and runs the player's main road on it: splash, prepare screen, start scene.
#   tools/run-demo.sh [player options...]   (default: --seconds 20)
#   tools/run-demo.sh --library [player options...]   the multi-project road: the server registers
#       the device for the projects of assets/demo/library/registration.json and the player shows
#       the project library first
#   ORV_BUILD_DIR=DIR tools/run-demo.sh ...   builds and runs in DIR instead of build/
set -euo pipefail
cd "$(dirname "$0")/.."
server_args=()
player_mode=()
if [ "${1:-}" = "--library" ]; then
  shift
  server_args=(--registration library/registration.json)
  player_mode=(--project-library)
fi
bash tools/install-deps.sh
build=${ORV_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$build" -j "$(nproc)" --target orvanta-player content-server >"$build/build-demo.log" 2>&1; then
  tail -n 40 "$build/build-demo.log"
  exit 1
fi

# The demo's large medium is made, not committed.
bash tools/gen-demo-media.sh >"$build/gen-demo-media.log" 2>&1 || { tail -n 20 "$build/gen-demo-media.log"; exit 1; }

work=${ORV_DEMO_DIR:-$(mktemp -d /tmp/orvanta-demo.XXXXXX)}
mkdir -p "$work/state" "$work/device"
rm -f "$work/port"
"$build/tools/content-server/content-server" --root assets/demo --state "$work/state" --port 0 \
  --port-file "$work/port" "${server_args[@]}" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
if [ ! -s "$work/port" ]; then
  echo "content server did not start:"; cat "$work/server.log"; exit 1
fi
port=$(cat "$work/port")
echo "content server: http://127.0.0.1:$port (demo project), device folders under $work/device"

args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--seconds 20)
"$build/app/orvanta-player" --data-dir "$work/device/data" --external-storage "$work/device/sdcard" \
  --api-url "http://127.0.0.1:$port" "${player_mode[@]}" "${args[@]}"
