#!/usr/bin/env bash
# The Windows zip as a user unpacks it: one folder with tessaryl.exe, the
# README and the licences (winpthreads' notice among them); the executable's
# version resource reads back with the release's version, and the program
# runs under Wine to its setup dialog, which Escape closes with exit code 0.
# Usage: windows_zip.sh ZIP VERSION WINDRES WORKDIR [WINE_PREFIX_TO_REUSE]
set -u
zip=$(realpath "$1") version=$2 windres=$3 work=$4 reuse=${5:-}
. "$(dirname "$0")/../e2e/xvfb.sh"
. "$(dirname "$0")/../e2e/wine_session.sh"
rm -rf "$work/unpacked" && mkdir -p "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zip") || e2e_fail "unzip $zip failed"
folder="$work/unpacked/tessaryl-$version-windows"
for f in tessaryl.exe README.txt LICENSE.txt DejaVu-LICENSE.txt winpthreads-NOTICE.txt; do
  [ -s "$folder/$f" ] || e2e_fail "the zip lacks tessaryl-$version-windows/$f"
done
grep -q "winpthreads" "$folder/winpthreads-NOTICE.txt" || e2e_fail "winpthreads-NOTICE.txt names no winpthreads"

IFS=. read -r major minor patch <<<"$version"
listing=$("$windres" -i "$folder/tessaryl.exe" -O rc) || e2e_fail "$windres cannot read tessaryl.exe"
for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
            "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
            "VALUE \"OriginalFilename\", \"tessaryl.exe\""; do
  grep -qF -- "$line" <<<"$listing" || e2e_fail "the version resource lacks: $line"
done

# A Wine prefix made by an earlier test is reused when given (wineboot takes
# about 20 s); it is linked, not copied.
mkdir -p "$work/session"
if [ -n "$reuse" ] && [ -f "$reuse/.ready" ] && [ ! -e "$work/session/prefix" ]; then
  ln -s "$(realpath "$reuse")" "$work/session/prefix"
fi
wine_session_start "$work/session"
start_program "$folder/tessaryl.exe"
wait_dialog 60 || e2e_fail "no dialog within 60 s"
screenshot "$WORKDIR/dialog.png"
xdotool key Escape
watch_until_exit 30 true
[ "$EXIT_CODE" -eq 0 ] || e2e_fail "exit code $EXIT_CODE after Escape, expected 0"
echo "PASS: the zip's files, version $version in the resource, the dialog under Wine"
