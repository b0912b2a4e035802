#!/usr/bin/env bash
# The resources compiled into tessaryl.exe: dialog 104 exactly as the setup
# dialog's template (styles with the defaults the resource compiler adds),
# every asset: BIN 159 ... 182, IMAGE 150 ... 188, SONG 120; and the version
# resource 1 (its values: tests/release/windows_zip.sh).
# Usage: windows_resources.sh TESSARYL_EXE WINDRES
set -u
exe=$1
windres=$2
listing=$("$windres" -i "$exe" -O rc) || { echo "FAIL: $windres cannot read $exe"; exit 1; }

expected_dialog='104 DIALOGEX 0, 0, 119, 62
STYLE 0x8080084c
EXSTYLE 0x300
FONT 8, "MS Shell Dlg", 400, 0, 1
BEGIN
  CONTROL "Demo", 1, "BUTTON", 0x50010001, 3, 45, 34, 13
  CONTROL "Die", 2, "BUTTON", 0x50010000, 80, 45, 34, 13
  CONTROL "", 1000, "COMBOBOX", 0x50210003, 48, 17, 66, 66
  CONTROL "Windowed", 1002, "BUTTON", 0x50010003, 34, 33, 49, 10
  CONTROL "Resolution", -1, "STATIC", 0x50020000, 3, 19, 34, 8
  CONTROL "Quorvane/Tessaryl", -1, "STATIC", 0x50020001, 3, 3, 111, 12, 0x200, 0
END'
dialog=$(sed -n '/^104 DIALOGEX/,/^END/p' <<<"$listing")
if [ "$dialog" != "$expected_dialog" ]; then
  echo "FAIL: dialog 104 differs from its template:"
  diff <(echo "$expected_dialog") <(echo "$dialog")
  exit 1
fi

expected_assets="BIN 159 BIN 160 BIN 162 BIN 167 BIN 170 BIN 172 BIN 173 BIN 175 BIN 179 BIN 180
BIN 181 BIN 182 IMAGE 150 IMAGE 151 IMAGE 152 IMAGE 153 IMAGE 154 IMAGE 158 IMAGE 188 SONG 120
version 1"
assets=$(awk '/Type: /{t=$0; sub(/.*Type: /,"",t); gsub(/"/,"",t)}
              /Name: /{n=$0; sub(/.*Name: /,"",n); sub(/\..*/,"",n)
                       if (t != "dialog") print t, n}' \
         <<<"$listing" | tr '\n' ' ')
if [ "$(echo $assets)" != "$(echo $expected_assets)" ]; then
  echo "FAIL: the executable holds: $assets"
  echo "      expected:             $(echo $expected_assets)"
  exit 1
fi
echo "PASS: dialog 104, the 20 assets and the version"
