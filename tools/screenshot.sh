#!/usr/bin/env bash
# Starts the client under a virtual X display and saves a picture of its first screen.
#   tools/screenshot.sh [output.png]                      (default: docs/first-screen.png)
# With --layout, shows one screen layout of data/ in the layout viewer instead:
#   tools/screenshot.sh --layout /-gui/samples/sample.xml [output.png]   (default: docs/sample-screen.png)
# and with --popup, a popup of that kind (1 confirmation, 2 information, 3 input) over the layout:
#   tools/screenshot.sh --layout /-gui/samples/editbox.xml --popup 1 docs/popup.png
set -euo pipefail
cd "$(dirname "$0")/.."
layout=""
popup=()
if [[ ${1:-} == --layout ]]; then
  layout=${2:?"--layout needs a layout path such as /-gui/samples/sample.xml"}
  shift 2
  if [[ ${1:-} == --popup ]]; then
    popup=("${2:?"--popup needs a popup kind, 1 to 3"}")
    shift 2
  fi
fi
if [[ -n $layout ]]; then
  output=${1:-docs/sample-screen.png}
  title="Tarvex layout viewer"
  cmake -S . -B build/viewer -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=ON -DTARVEX_BENCHMARKS=OFF >/dev/null
  cmake --build build/viewer --target layout_viewer -j "${SCREENSHOT_JOBS:-$(nproc)}"
else
  output=${1:-docs/first-screen.png}
  title="Tarvex (build Jun 18 2012 10:42:29)"
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF -DTARVEX_BENCHMARKS=OFF >/dev/null
  cmake --build build/release --target tarvex -j "${SCREENSHOT_JOBS:-$(nproc)}"
fi

# The client's storage and lock folders are private to this run; the window is not full screen.
home=$(mktemp -d)
mkdir -p "$home/share/kelvad/tarvex" "$home/runtime"
chmod 700 "$home/runtime"
printf '<config><fullscreen>0</fullscreen><windowwidth>800</windowwidth><windowheight>600</windowheight></config>\n' \
  >"$home/share/kelvad/tarvex/config.xml"

xvfb_pid=""
client_pid=""
# The client ends (and writes its files) before its display and its folders go.
cleanup() {
  if [[ -n $client_pid ]]; then
    kill "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$home/display" &
xvfb_pid=$!
# Seconds to wait for the display and for the window; a loaded machine can be slow.
wait_limit=${SCREENSHOT_WAIT:-60}
deadline=$((SECONDS + wait_limit))
while [[ ! -s $home/display ]]; do
  if ! kill -0 "$xvfb_pid" 2>/dev/null || ((SECONDS >= deadline)); then
    echo "The virtual display did not start." >&2
    exit 1
  fi
  sleep 0.1
done
display=:$(head -n1 "$home/display")

if [[ -n $layout ]]; then
  DISPLAY=$display SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null build/viewer/tests/layout_viewer "$layout" "${popup[@]}" \
    >"$home/client-output.txt" 2>&1 &
else
  DISPLAY=$display XDG_DATA_HOME="$home/share" XDG_RUNTIME_DIR="$home/runtime" \
    SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null build/release/tarvex -a guest guest 127.0.0.1 7000 \
    >"$home/client-output.txt" 2>&1 &
fi
client_pid=$!

window=""
deadline=$((SECONDS + wait_limit))
while [[ -z $window ]]; do
  if ! kill -0 "$client_pid" 2>/dev/null || ((SECONDS >= deadline)); then
    echo "The client's window did not appear; its output:" >&2
    cat "$home/client-output.txt" >&2
    exit 1
  fi
  sleep 0.2
  window=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -n1) || true
done
# Frames with the first screen drawn.
sleep 2

mkdir -p "$(dirname "$output")"
DISPLAY=$display import -window "$window" "$output"
echo "Saved $output"
