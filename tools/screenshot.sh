#!/usr/bin/env bash
# Pictures of the client's screens.
# With --screen, pictures one screen of the gallery headless (tools/ScreenPicture.cpp: no display, the manual clock,
# scripted servers), and with --screens every one of them into docs/screens/; --list names them:
#   tools/screenshot.sh --screen login [output.png]       (default: docs/screens/<screen>.png)
#   tools/screenshot.sh --screens
#   tools/screenshot.sh --list
# Without them, starts the client under a virtual X display and saves a picture of its first screen.
#   tools/screenshot.sh [output.png]                      (default: docs/first-screen.png)
# With --layout, shows one screen layout of data/ in the layout viewer instead:
#   tools/screenshot.sh --layout /-gui/samples/sample.xml [output.png]   (default: build/screenshots/layout.png)
# and with --popup, a popup of that kind (1 confirmation, 2 information, 3 input) over the layout:
#   tools/screenshot.sh --layout /-gui/samples/editbox.xml --popup 1 popup.png
# With --road, plays the sign-in road with the real client against tools/LoginRoadServer.cpp, typing with xdotool,
# and saves a picture of each screen into the folder (default: build/screenshots/road):
#   tools/screenshot.sh --road [folder]
# and with --battle, goes on from the lobby into the road server's battle (tests/support/RoadBattle.h) and saves
# the battle screen as well, then selects the unit with key 1 for the walk preview, holds Control over the enemy
# for the shot zone, and lets the turn run out, which the server answers with the battle's result:
#   tools/screenshot.sh --battle [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  --screen | --screens | --list)
    cmake -S . -B build/viewer -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=ON -DTARVEX_BENCHMARKS=OFF >/dev/null
    cmake --build build/viewer --target screen_picture -j "${SCREENSHOT_JOBS:-$(nproc)}" >/dev/null
    picture=build/viewer/tests/screen_picture
    case $1 in
      --list) "$picture" --list ;;
      --screen)
        screen=${2:?"--screen needs a screen name (--list shows them)"}
        output=${3:-docs/screens/$screen.png}
        mkdir -p "$(dirname "$output")"
        "$picture" "$screen" "$output" ;;
      --screens)
        mkdir -p docs/screens
        "$picture" --list | cut -f1 | while read -r screen; do
          "$picture" "$screen" "docs/screens/$screen.png"
        done ;;
    esac
    exit 0 ;;
esac
# The window is found by the start of its name: the client's carries its build time.
layout=""
popup=()
road=0
battle=0
if [[ ${1:-} == --road || ${1:-} == --battle ]]; then
  road=1
  [[ $1 == --battle ]] && battle=1
  shift
fi
if [[ ${1:-} == --layout ]]; then
  layout=${2:?"--layout needs a layout path such as /-gui/samples/sample.xml"}
  shift 2
  if [[ ${1:-} == --popup ]]; then
    popup=("${2:?"--popup needs a popup kind, 1 to 3"}")
    shift 2
  fi
fi
if ((road)); then
  output=${1:-build/screenshots/road}
  title="Tarvex (build "
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_TESTS=OFF -DTARVEX_BENCHMARKS=OFF >/dev/null
  cmake --build build/release --target tarvex login_road_server -j "${SCREENSHOT_JOBS:-$(nproc)}"
elif [[ -n $layout ]]; then
  output=${1:-build/screenshots/layout.png}
  title="Tarvex layout viewer\""
  cmake -S . -B build/viewer -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=ON -DTARVEX_BENCHMARKS=OFF >/dev/null
  cmake --build build/viewer --target layout_viewer -j "${SCREENSHOT_JOBS:-$(nproc)}"
else
  output=${1:-docs/first-screen.png}
  title="Tarvex (build "
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_TESTS=OFF -DTARVEX_BENCHMARKS=OFF >/dev/null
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
server_pid=""
# The client ends (and writes its files) before its display, its server and its folders go.
cleanup() {
  # The road server keeps nothing; the engine that its map generation starts takes SIGTERM for a quit it never reads.
  if [[ -n $server_pid ]]; then
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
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

auth_port=7000
if ((road)); then
  server_options=()
  ((battle)) && server_options=(--battle)
  build/release/login_road_server "${server_options[@]}" >"$home/ports" 2>"$home/server-output.txt" &
  server_pid=$!
  deadline=$((SECONDS + wait_limit))
  while [[ ! -s $home/ports ]]; do
    if ! kill -0 "$server_pid" 2>/dev/null || ((SECONDS >= deadline)); then
      echo "The road server did not start." >&2
      exit 1
    fi
    sleep 0.1
  done
  read -r auth_port _ <"$home/ports"
fi

if [[ -n $layout ]]; then
  DISPLAY=$display SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null build/viewer/tests/layout_viewer "$layout" "${popup[@]}" \
    >"$home/client-output.txt" 2>&1 &
elif ((road)); then
  # The command line's password is wrong: the server refuses it and the main menu opens the login page.
  DISPLAY=$display XDG_DATA_HOME="$home/share" XDG_RUNTIME_DIR="$home/runtime" \
    SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null build/release/tarvex -a player wrong-password 127.0.0.1 "$auth_port" \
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
  window=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -F "\"$title" | awk '{print $1}' | head -n1) || true
done
if ((road)); then
  mkdir -p "$output"
  log="$home/share/kelvad/tarvex/log.txt"
  # Waits until the log holds the line (the given number of times).
  wait_log() {
    local limit=$((SECONDS + wait_limit))
    until (($(grep -cF -- "$1" "$log" 2>/dev/null || true) >= ${2:-1})); do
      if ((SECONDS >= limit)); then
        echo "The client never logged: $1; the end of its log and of the server's output:" >&2
        tail -n 15 "$log" "$home/server-output.txt" >&2 2>/dev/null || true
        exit 1
      fi
      sleep 0.1
    done
  }
  snap() {
    DISPLAY=$display import -window "$window" "$output/$1.png"
    echo "Saved $output/$1.png"
  }
  # Window points from GUI points (origin at the centre of the 800 x 600 window).
  click() {
    DISPLAY=$display xdotool mousemove --window "$window" $((400 + $1)) $((300 + $2)) mousedown 1
    sleep 0.15
    DISPLAY=$display xdotool mouseup 1
    sleep 0.3
  }
  # The password box's old text goes first, whichever box had the focus.
  type_password() {
    click 40 -20
    DISPLAY=$display xdotool key --delay 60 ctrl+a BackSpace
    DISPLAY=$display xdotool type --delay 60 "$1"
    sleep 0.3
  }
  wait_log "Preload started"
  sleep 0.3
  snap road-1-loader
  wait_log "Intro screen N 1 created"
  sleep 0.8
  snap road-2-intro
  wait_log "IntroScreen destroyed." 2
  sleep 0.3
  snap road-3-main-menu
  sleep 1.5
  snap road-4-login
  type_password "wrong-again"
  click 0 50
  sleep 2.5
  snap road-5-error
  click 0 110
  type_password "right-password"
  click 0 50
  sleep 0.5
  snap road-6-waiting
  wait_log "Authorization success. Nick count: 2, server count: 2"
  sleep 0.5
  snap road-7-nicks
  click -80 -85
  click -80 110
  sleep 0.5
  snap road-8-servers
  click 0 -20
  click -80 110
  wait_log "* Entered to GameServer"
  sleep 1.5
  snap road-9-entered
  click 0 -60
  # The road's player has fought battles, so no welcome greets him: the OK of the game list page's first-visit hint
  # (the hint takes Enter for its OK, so it goes before the chat); then a line typed into the chat and sent with
  # Enter. The list shows the player who came.
  wait_log "Loaded: /-gui/hintscreen.xml"
  sleep 0.8
  click 0 50
  sleep 0.8
  click -180 278
  DISPLAY=$display xdotool type --delay 60 "Evening, harbour!"
  # Held for a few frames: a loaded machine may run one frame over a press and release made at once.
  DISPLAY=$display xdotool keydown Return
  sleep 0.3
  DISPLAY=$display xdotool keyup Return
  sleep 3
  snap road-10-lobby
  if ((battle)); then
    wait_log "* Battle started"
    sleep 2.5
    snap road-11-battle
    # Key 1 selects the own unit at the centre; the mouse on the free cell left of it previews the walk.
    DISPLAY=$display xdotool mousemove --window "$window" 600 420
    DISPLAY=$display xdotool key 1
    sleep 0.5
    DISPLAY=$display xdotool mousemove --window "$window" 370 315
    sleep 1
    snap road-12-path
    # Control held over the enemy: the shot zone.
    DISPLAY=$display xdotool mousemove --window "$window" 460 210
    sleep 0.5
    DISPLAY=$display xdotool keydown ctrl
    sleep 1
    snap road-13-shot-zone
    DISPLAY=$display xdotool keyup ctrl
    # The turn's 90 seconds run out: the client ends the turn, and the server answers with the result.
    wait_limit=$((wait_limit + 120))
    wait_log "Loaded: /-gui/gamefinishscreen.xml"
    sleep 1.5
    snap road-14-result-counting
    # A click on the panel ends the counting and shows the OK button.
    click 0 100
    sleep 3
    snap road-15-result
  fi
  exit 0
fi

# Frames with the first screen drawn.
sleep 2

mkdir -p "$(dirname "$output")"
DISPLAY=$display import -window "$window" "$output"
echo "Saved $output"
