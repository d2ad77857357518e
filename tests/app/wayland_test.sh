#!/usr/bin/env bash
# The program in a Wayland session with no X server: under weston's headless
# back end, a search on the demo site fills the list, read over AT-SPI as a
# screen reader reads it (a test client gets no other view of another
# client's window on Wayland). Once with the platform left to the program,
# once chosen by the user (QT_QPA_PLATFORM=wayland). Where an X server is
# offered too (the DISPLAY this runs on, as XWayland would offer it), the
# program goes to X.
#
# Usage: wayland_test.sh PROGRAM INDEX_HOST SOURCE_DIR
set -euo pipefail

program="$1"
index_host="$2"
source_dir="$3"
TIMEOUT_S=30
DEMO_CODE="ABP-101"

if [[ -z "${ZARVO_IN_ATSPI_SESSION:-}" ]]; then
  exec env ZARVO_IN_ATSPI_SESSION=1 "$source_dir/scripts/with-atspi" "$0" "$@"
fi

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

# Waits until the command succeeds, for up to TIMEOUT_S.
wait_for() {
  local deadline=$((SECONDS + TIMEOUT_S))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The session's private runtime folder, where the compositor's socket lives.
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket="zarvo-test-wayland"
weston --backend=headless-backend.so --use-pixman --socket="$socket" --idle-time=0 \
  >"$workdir/weston.log" 2>&1 &
pids+=($!)
wait_for test -S "$XDG_RUNTIME_DIR/$socket" || { cat "$workdir/weston.log" >&2; fail "weston did not start"; }


if ! curl -s -o /dev/null "http://$index_host/api.html"; then
  python3 "$source_dir/tools/demo_site.py" --port "$port" --quiet >/dev/null 2>&1 &
  pids+=($!)
  wait_for curl -s -o /dev/null "http://$index_host/api.html" || fail "demo site did not start"
fi

atspi() { /usr/bin/python3 "$source_dir/tests/app/atspi_driver.py" zarvo "$@"; }
search_done() { [[ "$(atspi)" == *$'\t状态:搜索完成.'* ]]; }
x_display="${DISPLAY:-}"

for platform in "" wayland; do
  echo "wayland_test: QT_QPA_PLATFORM=${platform:-(unset)}, no X server"
  choice=(-u QT_QPA_PLATFORM)
  [[ -z "$platform" ]] || choice=(QT_QPA_PLATFORM="$platform")
  env -u DISPLAY -u XDG_SESSION_TYPE "${choice[@]}" WAYLAND_DISPLAY="$socket" "$program" \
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
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
done

# 复制 needs a clipboard that a test can read; weston's headless back end has
# no seat, so it offers none.
if WAYLAND_DISPLAY="$socket" wl-paste --list-types >/dev/null 2>&1; then
  fail "the compositor offers a clipboard now: check 复制 here too"
fi
echo "wayland_test: no clipboard under this compositor (no seat); 复制 not checked here"

if [[ -n "$x_display" ]]; then
  echo "wayland_test: an X server offered too"
  # As a desktop's Wayland session says it is one, which alone would make
  # Qt pick Wayland.
  env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland DISPLAY="$x_display" WAYLAND_DISPLAY="$socket" "$program" \
    >/dev/null 2>&1 &
  pids+=($!)
  wait_for env DISPLAY="$x_display" xdotool search --onlyvisible --name Zarvo || fail "the window did not go to X"
fi
echo "wayland_test: the window works on Wayland"
