#!/usr/bin/env bash
# The package's files as Debian's tools see them: lintian reports no error
# (its warnings are printed), desktop-file-validate accepts the desktop entry,
# and groff renders the man page without a warning and with every option that
# the program's --help names. The man page and the Debian changelog name the
# release's version (a version bump in CMakeLists.txt must update them too).
# Usage: lint.sh DEB VERSION PROGRAM WORKDIR
set -u
deb=$1 version=$2 program=$3 work=$4
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb cannot unpack $deb"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
grep -v "running with root privileges" "$work/lintian.txt"
grep -q "^E: " "$work/lintian.txt" && fail "lintian reports errors"

desktop-file-validate "$work/root/usr/share/applications/tessaryl.desktop" ||
  fail "desktop-file-validate rejects tessaryl.desktop"

man_page="$work/root/usr/share/man/man6/tessaryl.6.gz"
zcat "$man_page" >"$work/tessaryl.6" || fail "no man page in section 6"
warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$work/tessaryl.6" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the man page: $warnings"
grep -q "^\.TH TESSARYL 6 .* \"tessaryl $version\"" "$work/tessaryl.6" ||
  fail "the man page's .TH line does not name tessaryl $version"
zcat "$work/root/usr/share/doc/tessaryl/changelog.Debian.gz" | head -1 | grep -qF "tessaryl ($version-" ||
  fail "the Debian changelog's latest entry is not for $version"
# The rendered text, one long line per paragraph and no hyphenation, so that
# an option is never broken across lines.
LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou -rLL=400n -rHY=0 "$work/tessaryl.6" >"$work/tessaryl.txt" 2>/dev/null
"$program" --help >"$work/help.txt" || fail "$program --help failed"
options=$(grep -oE -- '--[a-z][a-z0-9-]*' "$work/help.txt" | sort -u)
[ -n "$options" ] || fail "$program --help names no option"
missing=()
for option in $options; do
  grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|\$)" "$work/tessaryl.txt" || missing+=("$option")
done
[ "${#missing[@]}" -eq 0 ] || fail "the man page lacks ${missing[*]} of --help"
echo "PASS: lintian without errors, the desktop entry, the man page with $(wc -w <<<"$options") options"
