#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under an unusual prefix and
# checks the tree as a desktop sees it: every file under the prefix, the
# desktop entry and the AppStream metadata valid, each icon the size its
# folder says, Exec and Icon found inside the installed tree, the manual page
# free of formatter warnings, and the installed program started from its Exec
# line showing its window with the project's version in the caption, then
# loading its browser's module from the installed tree.
# Runs on the current X display.
#
# Usage: install_test.sh CMAKE BUILD_DIR APP_ID VERSION
set -euo pipefail

cmake_command="$1"
build_dir="$2"
app_id="$3"
version="$4"
PREFIX="/opt/zarvo-install-test"
WINDOW_TIMEOUT_S=60
CAPTION_START="Zarvo种子搜索器 V$version 群号:"

work="$(mktemp -d)"
program_pid=""
cleanup() {
  if [[ -n "$program_pid" ]]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "install_test: $*" >&2; exit 1; }

root="$work/root"
tree="$root$PREFIX"
DESTDIR="$root" "$cmake_command" --install "$build_dir" --prefix "$PREFIX" >/dev/null

# Nothing may land outside DESTDIR + prefix (a rule with an absolute path would).
stray="$(find "$root" -mindepth 1 \( -type f -o -type l \) -not -path "$tree/*")"
[[ -z "$stray" ]] || fail "installed outside the prefix: $stray"

desktop="$tree/share/applications/$app_id.desktop"
metainfo="$tree/share/metainfo/$app_id.metainfo.xml"
manual="$tree/share/man/man1/zarvo.1.gz"
module="$(find "$tree" -name libzarvo-browser.so)"
[[ -n "$module" && "$module" == "$tree"/lib/*zarvo/libzarvo-browser.so ]] ||
  fail "the browser's module is not in a private library folder: ${module:-none}"
for f in "$tree/bin/zarvo" "$desktop" "$metainfo" "$manual"; do
  [[ -f "$f" ]] || fail "not installed: ${f#"$root"}"
done

desktop-file-validate "$desktop" || fail "desktop entry is not valid"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "AppStream metadata is not valid"; }
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch the installed desktop entry"

# Each icon is the size of the folder it is in; a desktop scales the
# wrong one or shows none at all.
shopt -s nullglob
icons=("$tree"/share/icons/hicolor/*/apps/*.png)
((${#icons[@]} > 0)) || fail "no icons installed"
for icon in "${icons[@]}"; do
  folder="$(basename "$(dirname "$(dirname "$icon")")")"
  size="$(identify -format '%wx%h' "$icon")"
  [[ "$size" == "$folder" ]] || fail "${icon#"$tree"/} is $size"
done

# Exec, TryExec and Icon resolve inside the installed tree, as they would on
# a system where the prefix's bin is on PATH.
entry_value() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
exec_line="$(entry_value Exec)"
read -r -a exec_words <<<"$exec_line"
for program in "${exec_words[0]}" "$(entry_value TryExec)"; do
  [[ "$program" != /* ]] || fail "desktop entry names an absolute path: $program"
  [[ -x "$tree/bin/$program" ]] || fail "$program is not installed in bin/"
done
icon_name="$(entry_value Icon)"
for side in 32 48; do
  [[ -f "$tree/share/icons/hicolor/${side}x$side/apps/$icon_name.png" ]] ||
    fail "no ${side}x$side icon named $icon_name"
done

warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)"
[[ -z "$warnings" ]] || fail "manual page warnings: $warnings"

# The installed program starts from its Exec line and shows its window.
PATH="$tree/bin:$PATH" "${exec_words[@]}" >"$work/program.log" 2>&1 &
program_pid=$!
window="$(timeout "$WINDOW_TIMEOUT_S" xdotool search --sync --all --onlyvisible --pid "$program_pid" --name '^Zarvo' | head -n 1)" ||
  { cat "$work/program.log" >&2; fail "the installed program showed no window"; }
title="$(xdotool getwindowname "$window")"
[[ "$title" == "$CAPTION_START"* ]] || fail "caption is \"$title\", not \"$CAPTION_START…\""
wm_class="$(xprop -id "$window" WM_CLASS)"
[[ "$wm_class" == *"\"$(entry_value StartupWMClass)\""* ]] ||
  fail "window class $wm_class does not match the entry's StartupWMClass"
# The browser comes with its module, loaded right after the first paint;
# without it the page "播放" could not play.
for ((i = 0; i < WINDOW_TIMEOUT_S * 10; i++)); do
  grep -qF "$module" "/proc/$program_pid/maps" 2>/dev/null && break
  sleep 0.1
done
grep -qF "$module" "/proc/$program_pid/maps" || fail "the installed program did not load $module"
echo "install_test: installed tree valid, window \"$title\" shown, browser module loaded"
