#!/usr/bin/env bash
# What the Linux show says when something it needs is missing, under Xvfb.
# Music that cannot play (a --song that is missing or not a module, a sound
# device that does not open) is one line on stderr naming the song or SDL's
# reason, and the show goes on at once without music: frames are presented and
# no message box ("Error") appears. No display at all is one line and exit 1.
# Usage: show_failures.sh TESSARYL
set -u
exe=$1
. "$(dirname "$0")/show_lib.sh"
start_show_session || exit 1
echo "this is not a tracker module" >"$dir/notes.xm"
GOES_ON="; the show goes on without music"

# silent_show NAME LINE_PREFIX [OPTIONS...]: the show runs with OPTIONS (and
# the environment set by the caller) and LINE_PREFIX...GOES_ON is the one line
# of ours on stderr besides those of --stats (a sanitized build may add its
# own lines, which do not begin with "tessaryl: ").
silent_show() {
    local name=$1 prefix=$2
    shift 2
    "$exe" --windowed --mode 320x240 --stats "$@" >"$dir/out" 2>"$dir/err" &
    app=$!
    wait_for_line "$dir/err" "$LOOP_START" 30 || fail "$name: the show did not start"
    # A second of show: frames go on being presented, and no box opened.
    sleep 1
    [ -z "$(xdotool search --name '^Error$' 2>/dev/null)" ] || fail "$name: a message box opened"
    kill -TERM "$app"
    wait_exit "$app" 10 >/dev/null
    local code=$?
    app=""
    [ "$code" -eq 143 ] || fail "$name: exit code $code after SIGTERM"
    local others line
    others=$(grep "^tessaryl: " "$dir/err" | grep -v -e "$LOOP_START" -e "^tessaryl: vsync did not pace")
    line=$(printf '%s\n' "$others" | head -1)
    [ "$(printf '%s\n' "$others" | wc -l)" -eq 1 ] || fail "$name: not one line: $others"
    ! grep -q "^Error: " "$dir/err" || fail "$name: a message box's text on stderr"
    case $line in
    "$prefix"*"$GOES_ON") ;;
    *) fail "$name: stderr line '$line' is not '$prefix...$GOES_ON'" ;;
    esac
    local presented
    presented=$(stat_field "$dir/out" presented)
    [ -n "$presented" ] && [ "$presented" -gt 10 ] || fail "$name: $presented frames presented in a second"
    echo "$name: '$line'; $presented frames presented"
}

SDL_AUDIODRIVER=dummy silent_show "missing song" "tessaryl: cannot use song $dir/missing.xm: " \
    --song "$dir/missing.xm"
SDL_AUDIODRIVER=dummy silent_show "not a module" "tessaryl: cannot use song $dir/notes.xm: " \
    --song "$dir/notes.xm"
# SDL's dummy driver always opens; a driver SDL does not have never does.
SDL_AUDIODRIVER=nonexistent silent_show "no sound device" \
    "tessaryl: cannot open the sound device: Audio target 'nonexistent' not available"
# ALSA with a configuration that has no PCM at all, as on a machine without a
# sound card: libasound's own lines ("ALSA lib pcm.c:...") stay off stderr,
# which holds our one line (and those of --stats and of a sanitizer) only.
: >"$dir/no-pcm.conf"
ALSA_CONFIG_PATH=$dir/no-pcm.conf SDL_AUDIODRIVER=alsa silent_show "no sound card" \
    "tessaryl: cannot open the sound device: "
others=$(grep -v -e "^tessaryl: " -e '^==' -e '^-*$' -e '^Suppressions used:' -e '^ ' -e '^SUMMARY' \
    "$dir/err")
[ -z "$others" ] || fail "no sound card: other lines on stderr: $others"
echo "no sound card: no other lines on stderr"

# A closed stdout or stderr is not taken by the X connection: the lines meant
# for it (the sound device's at start-up, --stats at the end) go nowhere and
# the show still ends on Escape and on SIGTERM.
closed_descriptor() {   # closed_descriptor NAME END(escape|term) CODE REDIRECTION...
    local name=$1 end=$2 want=$3 win code
    shift 3
    SDL_AUDIODRIVER=nonexistent bash -c "exec \"\$0\" --windowed --mode 320x240 --stats $*" \
        "$exe" &
    app=$!
    win=$(wait_for_window " Quorvane  /  Tessaryl " 30) || fail "$name: no show window"
    if [ "$end" = escape ]; then
        # Escape while loading is forgotten: pressed until the frame loop takes it.
        for _ in $(seq 100); do
            kill -0 "$app" 2>/dev/null || break
            xdotool key --window "$win" Escape 2>/dev/null
            sleep 0.2
        done
    else
        sleep 1
        kill -TERM "$app"
    fi
    wait_exit "$app" 10
    code=$?
    app=""
    [ "$code" -eq "$want" ] || fail "$name: exit code $code, not $want"
    echo "$name: exit code $code"
}
closed_descriptor "stdout closed, Escape" escape 0 ">&-"
closed_descriptor "stderr closed, no sound device, SIGTERM" term 143 "2>&-"
closed_descriptor "all three closed, SIGTERM" term 143 "<&- >&- 2>&-"

# No display: one line on stderr, nothing on stdout, exit code 1.
env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --windowed >"$dir/out" 2>"$dir/err"
code=$?
want="tessaryl: no display available; nothing to show (tessaryl --capture tessaryl.mp4 renders the show to a video)"
[ "$code" -eq 1 ] || fail "no display: exit code $code"
# Without the summary a sanitized build may print of its suppressed leaks.
said=$(grep -v -e '^-*$' -e '^Suppressions used:' -e '^ ' "$dir/err")
[ "$said" = "$want" ] || fail "no display: stderr is '$said'"
[ ! -s "$dir/out" ] || fail "no display: stdout is '$(cat "$dir/out")'"
echo "no display: exit code 1, '$want'"
echo "ok"
