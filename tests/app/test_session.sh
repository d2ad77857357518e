# Shared by the window's shell tests, which source it after setting
# source_dir and TIMEOUT_S.

# Runs the calling test again inside a D-Bus session of its own with the
# accessibility bus switched on, as it is when a screen reader runs; returns
# at once when the test already runs in one.
enter_atspi_session() {
  if [[ -z "${ZARVO_IN_ATSPI_SESSION:-}" ]]; then
    exec env ZARVO_IN_ATSPI_SESSION=1 "$source_dir/scripts/with-atspi" "$0" "$@"
  fi
}

# Waits until the command succeeds, for up to TIMEOUT_S.
wait_for() {
  local deadline=$((SECONDS + TIMEOUT_S))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
