#!/usr/bin/env bash
# The window's layout natively on Wayland, where Qt draws the title bar and
# frame itself: weston's headless compositor at scale 1 and 2, no X server.
# Runs the window test that checks the children against the client area.
#
# Usage: wayland_layout_test.sh APP_TESTS SOURCE_DIR
set -euo pipefail

app_tests="$1"
source_dir="$2"
TIMEOUT_S=30

# shellcheck source=tests/app/test_session.sh
source "$source_dir/tests/app/test_session.sh"

fail() { echo "wayland_layout_test: $*" >&2; exit 1; }

workdir="$(mktemp -d)"
weston_pid=""
cleanup() {
  if [[ -n "$weston_pid" ]]; then kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; fi
  rm -rf "$workdir"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

for scale in 1 2; do
  echo "wayland_layout_test: weston at scale $scale"
  weston --backend=headless-backend.so --use-pixman --socket=layout --idle-time=0 --scale="$scale" \
    >"$workdir/weston.log" 2>&1 &
  weston_pid=$!
  wait_for test -S "$XDG_RUNTIME_DIR/layout" || { cat "$workdir/weston.log" >&2; fail "weston did not start"; }
  env -u DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE WAYLAND_DISPLAY=layout ZARVO_EXPECT_SCALE="$scale" \
    "$app_tests" --gtest_filter=MainWindowTest.ChildrenFollowTheClientArea ||
    fail "the layout is wrong on Wayland at scale $scale"
  kill "$weston_pid"
  wait "$weston_pid" 2>/dev/null || true
  weston_pid=""
  rm -f "$XDG_RUNTIME_DIR/layout" "$XDG_RUNTIME_DIR/layout.lock"
done
echo "wayland_layout_test: the layout holds on Wayland"
