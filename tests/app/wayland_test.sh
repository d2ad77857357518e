#!/usr/bin/env bash
# The program in a Wayland session with no X server, read and driven over
# AT-SPI as a screen reader does (a test client gets no other view of
# another client's window on Wayland):
#
# - under weston's headless back end, a search on the demo site fills the
#   list: with the platform left to the program, chosen by the user
#   (QT_QPA_PLATFORM=wayland), and with an X server named that is not there
#   (the fall-back from X prints nothing of the attempt that failed);
# - that compositor has no seat, hence no clipboard. Where the test runs on
#   an X display, weston runs a second time inside it (its X11 back end gives
#   it a keyboard and a clipboard): the Menu key on the list opens the menu
#   and "复制" leaves the row's link on the Wayland clipboard (wl-paste);
# - where an X server is offered too (as XWayland offers one in a desktop's
#   Wayland session), the program goes to X.
#
# Usage: wayland_test.sh PROGRAM INDEX_HOST SOURCE_DIR
set -euo pipefail

program="$1"
index_host="$2"
source_dir="$3"
TIMEOUT_S=30
DEMO_CODE="ABP-101"

# shellcheck source=tests/app/test_session.sh
source "$source_dir/tests/app/test_session.sh"
enter_atspi_session "$@"

fail() { echo "wayland_test: $*" >&2; exit 1; }
[[ "$index_host" =~ ^127\.0\.0\.1:([0-9]+)$ ]] || { echo "wayland_test: index host is not this machine; skipped"; exit 0; }
port="${BASH_REMATCH[1]}"

workdir="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$workdir"
}
trap cleanup EXIT

# The session's private runtime folder, where the compositors' sockets live.
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
x_display="${DISPLAY:-}"

# start_weston SOCKET BACKEND [OPTIONS...]
start_weston() {
  local socket="$1" backend="$2"
  shift 2
  weston --backend="$backend" --use-pixman --socket="$socket" --idle-time=0 "$@" \
    >"$workdir/$socket.log" 2>&1 &
  pids+=($!)
  wait_for test -S "$XDG_RUNTIME_DIR/$socket" || { cat "$workdir/$socket.log" >&2; fail "weston did not start"; }
}

if ! curl -s -o /dev/null "http://$index_host/api.html"; then
  python3 "$source_dir/tools/demo_site.py" --port "$port" --quiet >/dev/null 2>&1 &
  pids+=($!)
  wait_for curl -s -o /dev/null "http://$index_host/api.html" || fail "demo site did not start"
fi

atspi() { /usr/bin/python3 "$source_dir/tests/app/atspi_driver.py" zarvo "$@"; }
search_done() { [[ "$(atspi)" == *$'\t状态:搜索完成.'* ]]; }

# search_on_wayland SOCKET [NAME=VALUE...]: starts the program on that
# compositor, with no X server and the given settings, searches and checks
# the list. The program goes on running; its pid is in program_pid.
search_on_wayland() {
  local socket="$1"
  shift
  env -u DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM "$@" WAYLAND_DISPLAY="$socket" "$program" \
    >"$workdir/program.log" 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  wait_for atspi || { cat "$workdir/program.log" >&2; fail "the window did not come up on Wayland"; }
  atspi set-text text "请输入番号：" "$DEMO_CODE" || fail "the edit box takes no text"
  atspi press "push button" "搜索" || fail "the button cannot be pressed"
  wait_for search_done || { atspi >&2; fail "the search did not finish"; }
  tree="$(atspi)"
  for line in $'label\t数量:2' $'cell\t1.37 GB' $'cell\t702.4 MB' $'cell\tmagnet:?xt=urn:btih:'; do
    grep -qF -- "$line" <<<"$tree" || { echo "$tree" >&2; fail "the list does not read: $line"; }
  done
}

stop_program() {
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
}

start_weston headless headless-backend.so
# Left to the program; chosen by the user; an X server named that is gone
# (the program tries X first, then Wayland).
for setting in "" QT_QPA_PLATFORM=wayland DISPLAY=:999; do
  echo "wayland_test: headless compositor, ${setting:-no platform chosen}, no X server"
  search_on_wayland headless ${setting:+"$setting"}
  stop_program
  # A fall-back that worked is no news: nothing of the failed attempt.
  if grep -i "could not\|platform plugin" "$workdir/program.log" >&2; then
    fail "the start on Wayland printed the lines above"
  fi
done
if WAYLAND_DISPLAY=headless wl-paste --list-types >/dev/null 2>&1; then
  fail "the headless compositor offers a clipboard now: check 复制 there too"
fi

if [[ -z "$x_display" ]]; then
  echo "wayland_test: no X display to run a compositor with a seat in; 复制 and XWayland not checked"
  exit 0
fi

echo "wayland_test: compositor with a keyboard and a clipboard, no X server for the program"
start_weston seated x11-backend.so --width=900 --height=600
search_on_wayland seated
link="$(grep -m1 -oP '^cell\tmagnet:[^\t]*' <<<"$tree" | cut -f2)"
# Keys typed on the X display reach the compositor's window, and it hands
# them to the program. Tab to the list from the edit box, through the button.
wait_for xdotool search --onlyvisible --class "Weston Compositor" || fail "the compositor's window did not appear"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --class "Weston Compositor" | head -n1)" >/dev/null
for focus in "text 请输入番号：" "push button 搜索" "table "; do
  role="${focus% *}"
  wait_for atspi focused "$role" "${focus##* }" || fail "the focus did not reach the $role"
  [[ "$role" == table ]] || xdotool key --clearmodifiers Tab
done
atspi select-row 0 || fail "the list's rows cannot be selected"
atspi press-in-menu "复制" xdotool key --clearmodifiers Menu >/dev/null ||
  fail "the Menu key on the list shows no menu to press 复制 in"
copied() { [[ "$(WAYLAND_DISPLAY=seated timeout 5 wl-paste --no-newline)" == "$link" ]]; }
wait_for copied ||
  fail "复制 left \"$(WAYLAND_DISPLAY=seated timeout 5 wl-paste --no-newline 2>&1)\" on the clipboard, not $link"
stop_program

echo "wayland_test: an X server offered too"
# As a desktop's Wayland session says it is one, which alone would make Qt
# pick Wayland.
env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland DISPLAY="$x_display" WAYLAND_DISPLAY=headless "$program" \
  >/dev/null 2>&1 &
pids+=($!)
wait_for xdotool search --onlyvisible --name Zarvo || fail "the window did not go to X"
echo "wayland_test: the window works on Wayland"
