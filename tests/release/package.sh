#!/usr/bin/env bash
# The Debian package as a user gets it: apt-get installs it with what it
# depends on; the installed program, called by its full path (/usr/games is
# not on root's PATH), prints its version and renders the show's frame at 85 s
# exactly as the build does; apt-get purge then leaves nothing of what dpkg -L
# listed, except directories that other packages own or still use.
# Needs root (it installs into the system); skipped otherwise.
# Usage: package.sh DEB VERSION BUILD_PROGRAM WORKDIR
set -u
deb=$(realpath "$1") version=$2 built=$3 work=$4
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing the package needs root"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@" >>"$work/apt.log" 2>&1
}
if dpkg-query -W -f='${Status}' tessaryl 2>/dev/null | grep -q "install ok installed"; then
  echo "note: removing the tessaryl package installed before this test"
  apt_get purge tessaryl || fail "apt-get purge of the earlier package failed (see $work/apt.log)"
fi
apt_get install "$deb" || fail "apt-get install $deb failed (see $work/apt.log)"
dpkg -L tessaryl >"$work/listed.txt"

program=/usr/games/tessaryl
[ -x "$program" ] || fail "$program is not installed"
said=$("$program" --version) || fail "$program --version failed"
[ "$said" = "tessaryl $version" ] || fail "--version printed '$said', expected 'tessaryl $version'"
"$program" --frame 85000 --out "$work/installed.png" >/dev/null || fail "the installed --frame failed"
"$built" --frame 85000 --out "$work/built.png" >/dev/null || fail "$built --frame failed"
cmp -s "$work/installed.png" "$work/built.png" ||
  fail "the installed program's frame at 85 s differs from $built's"

apt_get purge tessaryl || fail "apt-get purge failed (see $work/apt.log)"
left=0
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  # dpkg keeps a directory that another package owns or that holds other files.
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    dpkg -S "$path" >/dev/null 2>&1 && continue
    [ -n "$(ls -A "$path")" ] && continue
  fi
  echo "left after purge: $path"
  left=1
done <"$work/listed.txt"
[ "$left" -eq 0 ] || fail "apt-get purge left paths of the package behind"
echo "PASS: installed $(wc -l <"$work/listed.txt") paths, '$said', the frame at 85 s, purged"
