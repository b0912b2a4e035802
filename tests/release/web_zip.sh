#!/usr/bin/env bash
# The web zip holds, in one folder, the page's files exactly as the web build
# made them (the page the browser tests load) and the licences.
# Usage: web_zip.sh ZIP VERSION BUILD_WEB WORKDIR
set -u
zip=$(realpath "$1") version=$2 build_web=$3 work=$4
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
(cd "$work" && unzip -q "$zip") || fail "unzip $zip failed"
folder="$work/tessaryl-$version-web"
for f in index.html tessaryl.js tessaryl.wasm favicon.png; do
  cmp -s "$folder/$f" "$build_web/$f" || fail "tessaryl-$version-web/$f is not $build_web/$f"
done
for f in LICENSE.txt DejaVu-LICENSE.txt; do
  [ -s "$folder/$f" ] || fail "the zip lacks tessaryl-$version-web/$f"
done
echo "PASS: the page's four files and the licences"
