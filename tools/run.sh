#!/usr/bin/env bash
# Installs what is missing, builds the client and the road server optimised (build/release) and starts the client.
#   tools/run.sh                                       the whole road on this machine, in a window
#   tools/run.sh <server host> <port>                  the client against that server; sign in on the login page
#   tools/run.sh -a <login> <password> [<host> <port>] the client's own command line, passed unchanged
# Without arguments it starts the road server (tools/LoginRoadServer.cpp), a stand-in that plays scripted answers:
# the client signs in to it, and the player picks a nick and a game server, goes from the main menu into the lobby,
# where a battle starts a few seconds later, and comes back to the lobby from its result. The road keeps the client's
# files (a windowed config.xml, the log) in build/release/road/kelvad/tarvex/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -eq 0 && -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "tools/run.sh plays the road in a window, and no display is set (DISPLAY or WAYLAND_DISPLAY)." >&2
  exit 1
fi
bash tools/install-deps.sh
# Optimized with the optimized test build's flags, in a folder of its own: each finds the other's compiles in the
# compiler cache.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_TESTS=OFF -DTARVEX_BENCHMARKS=OFF
cmake --build build/release -j "$(nproc)"

if [[ $# -eq 2 && $1 != -* ]]; then
  exec build/release/tarvex -a "" "" "$1" "$2"
fi
if [[ $# -gt 0 ]]; then
  exec build/release/tarvex "$@"
fi

# The account the road server takes (any login of four letters or more, this password; tests/support/RoadAccount.h).
login=player
password=right-password
home=$PWD/build/release/road
storage=$home/kelvad/tarvex
mkdir -p "$storage"
if [[ ! -f $storage/config.xml ]]; then
  printf '<config><fullscreen>0</fullscreen><windowwidth>800</windowwidth><windowheight>600</windowheight></config>\n' \
    >"$storage/config.xml"
fi

ports=$(mktemp)
server_pid=""
cleanup() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -f "$ports"
}
trap cleanup EXIT

# The server prints its authorization and game ports once it listens. It works in the road's folder, where its
# map generator finds the data tree.
ln -sfn "$PWD/data" "$home/data"
(cd "$home" && exec ../login_road_server --battle) >"$ports" 2>"$home/server-output.txt" &
server_pid=$!
deadline=$((SECONDS + 30))
while [[ ! -s $ports ]]; do
  if ! kill -0 "$server_pid" 2>/dev/null || ((SECONDS >= deadline)); then
    echo "The road server did not start; its output:" >&2
    cat "$home/server-output.txt" >&2
    exit 1
  fi
  sleep 0.1
done
read -r auth_port game_port <"$ports"
echo "The road server, a stand-in that plays scripted answers, listens on 127.0.0.1:$auth_port and :$game_port."
echo "Choose a nick (Kestrel or Wren) and a server, then Play. A battle starts 12 seconds into the lobby; walk, shoot,"
echo "chat or leave it by the menu; End turn ends it."
echo "The client's files: $storage/"

XDG_DATA_HOME=$home build/release/tarvex -a "$login" "$password" 127.0.0.1 "$auth_port"
