#!/usr/bin/env bash
# A short offline run of a build with AddressSanitizer: LeakSanitizer reports
# every block not given back at exit, ASan every invalid access, and either
# turns the exit code non-zero.
# Usage: leak_check.sh TESSARYL capture|song-wav
set -u
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
case $2 in
capture) "$exe" --capture "$dir/cap" --seconds 10 ;;
song-wav) "$exe" --song-wav "$dir/x.wav" --seconds 10 ;;
*) echo "usage: leak_check.sh TESSARYL capture|song-wav"; exit 2 ;;
esac
code=$?
[ $code -eq 0 ] || { echo "exit code $code"; exit 1; }
echo "no leak, no invalid access"
