# Sourced by the windows step and by scripts/soak (not a step itself: the
# runner only runs *.sh). A Wine prefix of the caller's own, made fresh, with
# one wineserver kept for it, so that a program starts in a moment. Wine
# runs here as in scripts/wine-run, without address randomisation (see there).
#
#   start_wine FOLDER   makes the prefix in FOLDER/prefix, starts its server
#   stop_wine           ends that server

start_wine() {
  export WINEPREFIX=$1/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  setarch -R wineboot -i >/dev/null 2>&1
  wineserver -w
  # The first program starts Wine's own background processes, which would
  # keep a pipe of the first test open: they start here, on no pipe.
  wineserver -p
  setarch -R wine build-windows/huevox2.exe --version </dev/null >/dev/null 2>&1
}

stop_wine() {
  wineserver -k 2>/dev/null || true
}
