#!/usr/bin/env bash
# A screen reader reads and drives the window over AT-SPI: it types the code
# into the edit box and presses "搜索", then reads the label, the edit box,
# the button, the status panels and the result list's cells after the search
# on the demo site; the Menu key on the list opens "菜单", whose items it
# reads, and pressing "复制" there copies the row's link. The edit box's own
# menu reads in Chinese, though the program runs in an English locale. Runs the real
# program on the current X display, in a D-Bus session of its own with an
# accessibility bus that is switched on, as it is when a screen reader runs.
#
# Usage: atspi_test.sh PROGRAM INDEX_HOST SOURCE_DIR
set -euo pipefail

program="$1"
index_host="$2"
source_dir="$3"
TIMEOUT_S=30
DEMO_CODE="ABP-101"

# shellcheck source=tests/app/test_session.sh
source "$source_dir/tests/app/test_session.sh"
enter_atspi_session "$@"

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

fail() { echo "atspi_test: $*" >&2; exit 1; }

# The search goes to the built-in index host; serve the demo site there when
# that host is this machine.
search=""
if [[ "$index_host" =~ ^127\.0\.0\.1:([0-9]+)$ ]]; then
  port="${BASH_REMATCH[1]}"
  if ! curl -s -o /dev/null "http://$index_host/api.html"; then
    python3 "$source_dir/tools/demo_site.py" --port "$port" --quiet >/dev/null 2>&1 &
    pids+=($!)
    wait_for curl -s -o /dev/null "http://$index_host/api.html" || fail "demo site did not start"
  fi
  search=1
fi

# In a locale that is not Chinese: Qt's own texts are Chinese all the same.
env LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE= "$program" >/dev/null 2>&1 &
pids+=($!)
wait_for xdotool search --onlyvisible --name Zarvo || fail "the window did not appear"
window="$(xdotool search --onlyvisible --name Zarvo | head -n1)"

atspi() { /usr/bin/python3 "$source_dir/tests/app/atspi_driver.py" zarvo "$@"; }
read_tree() { atspi; }
search_done() { [[ "$(read_tree)" == *$'\t状态:搜索完成.'* ]]; }
wait_for read_tree || fail "the program is not on the accessibility bus"

atspi set-text text "请输入番号：" "$DEMO_CODE" || fail "the edit box takes no text"
if [[ -n "$search" ]]; then
  atspi press "push button" "搜索" || fail "the button cannot be pressed"
  wait_for search_done || { read_tree >&2; fail "the search did not finish"; }
fi
tree="$(read_tree)"

expect() {
  grep -qF -- "$1" <<<"$tree" || { echo "$tree" >&2; fail "a screen reader does not read: $1"; }
}
expect $'frame\tZarvo种子搜索器 V1.1 群号:'
expect $'label\t请输入番号：'
expect $'push button\t搜索'
expect $'text\t请输入番号：\t'"$DEMO_CODE"
expect $'status bar\t'
expect $'column header\t磁性链接(迅雷下载&双击打开)'
if [[ -n "$search" ]]; then
  expect $'label\t数量:2'
  expect $'label\t状态:搜索完成.'
  expect $'cell\t1.37 GB'
  expect $'cell\tmagnet:?xt=urn:btih:'
else
  expect $'label\t数量：0'
  expect $'label\t状态:待搜索'
fi
expect $'label\t进度：'

# The edit box's own menu, opened with the Menu key, reads in Chinese.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
wait_for atspi focused text "请输入番号：" || fail "the edit box does not have the focus"
# An item's name carries its shortcut after a tab.
items="$(atspi press-in-menu $'全选\tCtrl+A' xdotool key --clearmodifiers Menu)" ||
  fail "the Menu key on the edit box shows no menu a screen reader can press in: $items"
xdotool key --clearmodifiers Escape
for item in 撤消 重做 剪切 复制 粘贴 删除 全选; do
  grep -q "^menu item"$'\t'".*$item" <<<"$items" || fail "the edit box's menu has no $item: $items"
done

if [[ -n "$search" ]]; then
  # The Menu key on the list, with the first row selected, opens the menu;
  # a screen reader reads its items and presses "复制".
  link="$(grep -m1 -oP '^cell\tmagnet:[^\t]*' <<<"$tree" | cut -f2)"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  atspi select-row 0 || fail "the list's rows cannot be selected"
  # The list offers no focus action: Tab to it from the edit box, as a user
  # would, through the button.
  for focus in "text 请输入番号：" "push button 搜索" "table "; do
    role="${focus% *}"
    wait_for atspi focused "$role" "${focus##* }" || fail "the focus did not reach the $role"
    [[ "$role" == table ]] || xdotool key --clearmodifiers Tab
  done
  items="$(atspi press-in-menu "复制" xdotool key --clearmodifiers Menu)" ||
    fail "the Menu key on the list shows no menu a screen reader can press in: $items"
  [[ "$items" == $'menu item\t复制\nmenu item\t下载\nmenu item\t播放' ]] ||
    fail "a screen reader reads the menu as: $items"
  copied() { [[ "$(xclip -selection clipboard -o 2>/dev/null)" == "$link" ]]; }
  wait_for copied || fail "pressing 复制 left \"$(xclip -selection clipboard -o 2>&1)\", not $link"
fi
echo "atspi_test: a screen reader reads the window"
