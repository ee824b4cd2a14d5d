#!/usr/bin/env bash
# The Wine environment of one cross build: a private prefix and a display.
#
#   wine-env.sh setup BUILD_DIR      fresh prefix (wineboot), Japanese fonts mapped, a small drive
#                                    K: where mounting is allowed; an Xvfb on the first free
#                                    display when DISPLAY is not set; recorded in BUILD_DIR/wine-env/
#   wine-env.sh cleanup BUILD_DIR    stops the prefix's wineserver and the Xvfb setup started
#   wine-env.sh run BUILD_DIR EXE .. runs a Windows program under Wine in that environment
#   wine-env.sh exec BUILD_DIR CMD . runs any command (a script calling wine) in it
#
# The build's own form picks the Wine: a 32-bit build (build/win32) runs in a win32 prefix under
# Wine's 32-bit loader, a 64-bit build (build/win64) in a win64 prefix under the 64-bit loader
# alone, with no 32-bit Linux program involved (its CMakeCache.txt names KESTRIN_WINE_ARCH).
# Where that loader cannot start (a kernel that runs no 32-bit Linux programs, for the 32-bit
# one), setup records why, and run and exec then end with 77, which the tests report as skipped.
#
# The tests of the cross build reach it through a CTest fixture (setup and cleanup) and the
# emulator (run), so that ctest in the build folder works by itself.
set -euo pipefail
verb=${1:-} build=${2:-}
[ -n "$verb" ] && [ -n "$build" ] || { echo "usage: wine-env.sh setup|cleanup|run|exec BUILD_DIR ..." >&2; exit 2; }
shift 2
build=$(cd "$build" && pwd)
state=$build/wine-env

arch=$(sed -n 's/^KESTRIN_WINE_ARCH:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)  # the demo's folder has no cache
arch=${arch:-win32}
export WINEPREFIX=$build/wineprefix WINEARCH=$arch WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ "$arch" = win64 ]; then
  # Debian's wine and wine-stable (which wineboot, winepath and regedit call) prefer the 32-bit
  # loader whenever it is installed: here every one of them is the 64-bit loader.
  loader=/usr/lib/wine/wine64
  export WINELOADER=$loader
  mkdir -p "$build/wine-bin"
  for shim in wine wine-stable; do
    printf '#!/bin/sh\nexec %s "$@"\n' "$loader" > "$build/wine-bin/$shim"
    chmod +x "$build/wine-bin/$shim"
  done
  export PATH=$build/wine-bin:$PATH
else
  loader=/usr/lib/wine/wine
fi

# A pid file is only trusted while that process is still an Xvfb (pids are reused).
our_xvfb() {
  local pid
  pid=$(cat "$state/xvfb.pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -q '^[^ ]*Xvfb ' && echo "$pid"
}

start_xvfb() {
  rm -f "$state/display.fd"
  # -displayfd: the server takes the first display number whose socket and lock file are free,
  # atomically, and writes it once it accepts connections. Its output must not hold ctest's pipes.
  setsid Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp \
      </dev/null >/dev/null 2>"$state/xvfb.log" 3>"$state/display.fd" &
  echo $! > "$state/xvfb.pid"
  local i
  for i in $(seq 100); do
    if [ -s "$state/display.fd" ]; then
      echo ":$(tr -dc 0-9 < "$state/display.fd")" > "$state/display"
      return 0
    fi
    kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "wine-env: Xvfb did not start:" >&2
  cat "$state/xvfb.log" >&2 || true
  return 1
}

load_display() {
  if [ -s "$state/display" ]; then
    DISPLAY=$(cat "$state/display")
    export DISPLAY
  fi
}

# A drive K: of 128 KB, for the tests of a full disk: a tmpfs where this machine lets us mount
# one (as root), no drive otherwise (those tests then report themselves skipped).
mount_small_drive() {
  local dir=$state/small-drive
  mkdir -p "$dir"
  if mount -t tmpfs -o size=128k,mode=0777 kestrin-small "$dir" 2>/dev/null; then
    ln -sfn "$dir" "$WINEPREFIX/dosdevices/k:"
  else
    rmdir "$dir"
  fi
}

# Wine's 32-bit loader is a 32-bit Linux program; some kernels are built without the emulation
# that runs those ("Exec format error"). Prints the reason when the build's loader cannot start.
loader_unrunnable() {
  local out rc=0
  if [ ! -x "$loader" ]; then
    echo "Wine's loader for $arch ($loader) is not installed"
    return 0
  fi
  out=$("$loader" --version 2>&1) || rc=$?
  [ "$rc" -ne 0 ] || return 1
  if [ "$arch" = win32 ] && [ "$rc" -eq 126 ]; then
    echo "this machine cannot run Wine's 32-bit loader ($loader: ${out##*: }); its kernel runs no 32-bit Linux programs"
  else
    echo "Wine's loader for $arch ($loader) does not start: ${out##*: }"
  fi
}

skip_if_unavailable() {
  [ -f "$state/unavailable" ] || return 0
  echo "wine-env: SKIPPED: $(cat "$state/unavailable")" >&2
  exit 77
}

cleanup() {
  # A server still going down would write into the prefix that setup is about to make anew.
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; fi
  local pid
  if pid=$(our_xvfb); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  if mountpoint -q "$state/small-drive" 2>/dev/null; then umount "$state/small-drive" || true; fi
  rm -rf "$state"
  rm -f "$WINEPREFIX/dosdevices/k:"
}

# The form's font and the Japanese system fonts do not exist under Wine: they are mapped to the
# IPA Gothic faces of Debian's fonts-ipafont-gothic, so that Japanese pages show as designed.
# Nor does Tahoma, the face Wine's message boxes and English pages ask for: without it Wine takes
# the first face it finds, a Japanese one, which draws a backslash as a yen sign. It is mapped to
# DejaVu Sans (fonts-dejavu-core), a Latin face as Windows has one.
map_japanese_fonts() {
  local reg=$state/fonts.reg face
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    # The form's face and the usual Japanese faces; the proportional ones to the proportional
    # IPA face, as their Latin letters are proportional too.
    printf '"%s"="IPAPGothic"\r\n' "MS UI Gothic" "MS PGothic"
    printf '"%s"="IPAGothic"\r\n' "MS Gothic"
    printf '"%s"="DejaVu Sans"\r\n' "Tahoma"
  } > "$reg"
  if ! fc-list 2>/dev/null | grep -q IPAGothic; then
    echo "wine-env: no IPAGothic font (Debian's fonts-ipafont-gothic); Japanese pages use Wine's fallback" >&2
    return 0
  fi
  wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 || true
  wineserver -w
}

case "$verb" in
  setup)
    cleanup  # whatever an interrupted run left
    mkdir -p "$state"
    if [ -n "${DISPLAY:-}" ]; then
      echo "$DISPLAY" > "$state/display"
    else
      start_xvfb
    fi
    load_display
    if reason=$(loader_unrunnable); then
      echo "$reason" > "$state/unavailable"
      echo "wine-env: $reason: the tests that need Wine are skipped"
      exit 0
    fi
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wine-env: wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
    map_japanese_fonts
    mount_small_drive
    echo "Wine prefix $WINEPREFIX, display $DISPLAY"
    ;;
  cleanup) cleanup ;;
  run)
    skip_if_unavailable
    load_display
    exec wine "$@"
    ;;
  exec)
    skip_if_unavailable
    load_display
    exec "$@"
    ;;
  *) echo "usage: wine-env.sh setup|cleanup|run|exec BUILD_DIR ..." >&2; exit 2 ;;
esac
