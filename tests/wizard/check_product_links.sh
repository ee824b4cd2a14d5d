#!/usr/bin/env bash
# The shipped programs within their size limits, and the installer, which only reads its form and
# writes no compressed value, without zlib's compressor: checked in the linker maps the build made.
# The limits are those of the shipped, 32-bit programs: a 64-bit build passes "-" for each and has
# only its link checked.
#   check_product_links.sh INSTALLER.exe UNINSTALLER.exe [INSTALLER_LIMIT UNINSTALLER_LIMIT]
set -uo pipefail
# The installer's limit: its size before it scaled with the display (491,008 bytes) and 8 KB for that.
installer=$1 uninstaller=$2 installer_limit=${3:-$((491008 + 8 * 1024))} uninstaller_limit=${4:-$((160 * 1024))}
failed=0
fail() { echo "FAILED: $*"; failed=1; }

within() {  # file, limit in bytes or "-"
  local size
  size=$(stat -c %s "$1") || { fail "$1 is missing"; return; }
  [ "$2" = - ] && return
  [ "$size" -le "$2" ] || fail "$(basename "$1") is $size bytes, more than its limit of $2"
}
within "$installer" "$installer_limit"
within "$uninstaller" "$uninstaller_limit"

map=${installer%.exe}.map
members=$(grep -o 'libz\.a([a-z0-9_]*\.o)' "$map" | sort -u) || { fail "no zlib member in $map"; }
# The decompressor must be there: otherwise the map is not the one this check can read.
grep -qx 'libz\.a(inflate\.o)' <<<"$members" || fail "$map names no inflate.o: not a map of the installer's link"
for member in deflate.o trees.o; do
  if grep -qx "libz\.a($member)" <<<"$members"; then
    fail "the installer links zlib's $member: $(grep -A1 "libz\.a($member)\$" "$map" | sed -n 2p | xargs)"
  fi
done

[ "$failed" -eq 0 ] && echo "ok: $([ "$installer_limit" = - ] && echo "sizes not limited in this build" || echo "within their limits"), no compressor in the installer"
exit "$failed"
