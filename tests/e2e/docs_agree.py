#!/usr/bin/env python3
"""--help, the README and the man page say the same: the same keys while the
show plays, the same video extensions of --capture, and the mark that lets
an output folder be replaced.

Usage: docs_agree.py TESSARYL README.md tessaryl.6"""
import re
import subprocess
import sys

EXTENSIONS = [".mp4", ".mov", ".mkv", ".webm", ".avi", ".ogv", ".gif"]
MARK = ".tessaryl-output"


def names(text):
    """"Left, Right" -> {"Left", "Right"}."""
    return {n.strip() for n in text.split(",") if n.strip()}


def help_keys(usage):
    keys, inside = set(), False
    for line in usage.splitlines():
        if line.startswith("Keys while the show plays"):
            inside = True
        elif inside and line.startswith("  "):
            keys |= names(re.split(r"\s{2,}", line.strip())[0])
        elif inside and line.strip():
            break
    return keys


def readme_keys(readme):
    rows = re.search(r"^\| Key \| Action \|\n\|[-|]+\|\n((?:\|.*\|\n)+)", readme, re.M)
    return set().union(*(names(r.split("|")[1]) for r in rows.group(1).splitlines()))


def man_keys(man):
    section = man.split(".SH KEYS", 1)[1].split("\n.SH", 1)[0].splitlines()
    keys = set()
    for before, line in zip(section, section[1:]):
        if before == ".TP" and line.startswith(".B"):
            keys |= names(line.split(" ", 1)[1].replace('", "', ",").replace('"', ""))
    return keys


def main():
    exe, readme_path, man_path = sys.argv[1:4]
    usage = subprocess.run([exe, "--help"], capture_output=True, text=True, check=True).stdout
    readme = open(readme_path, encoding="utf-8").read()
    # The man page's "\-" is a plain '-' to a reader.
    man = open(man_path, encoding="utf-8").read().replace("\\-", "-")
    texts = {"--help": usage, "README": readme, "man page": man}
    keys = {"--help": help_keys(usage), "README": readme_keys(readme), "man page": man_keys(man)}
    problems = []
    for where, found in keys.items():
        if not found:
            problems.append(f"{where}: no key list found")
        elif found != keys["man page"]:
            problems.append(f"{where} lists keys {sorted(found)}, the man page {sorted(keys['man page'])}")
    for where, text in texts.items():
        missing = [e for e in EXTENSIONS if e not in text]
        if missing:
            problems.append(f"{where} does not name the video extensions {missing}")
        if MARK not in text:
            problems.append(f"{where} does not name the output folders' mark {MARK}")
    for p in problems:
        print("FAIL " + p)
    print(f"keys: {sorted(keys['man page'])}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
