#!/usr/bin/env python3
"""Command lines of every mode as a user types them, mistakes included: for each
the exit code (0 done, 1 failed while running, 2 a mistake in the command
line), the one line on stderr (exact, or a pattern where another part of the
program words the cause) and the files left behind in the folder it ran in.
Each row runs in a fresh empty folder; nothing here renders more than a second
of the show but the few runs on a terminal that show the progress line.

Usage: command_lines.py TESSARYL SONG.xm"""
import os
import pty
import re
import subprocess
import sys
import tempfile

SONG = "@song"          # the module given on the command line
FULL = "/dev/full"      # stdout into a full device
CLOSED = "closed"       # stdout closed (">&-")
LONG = "n" * 251 + ".png"   # a name of 255 bytes, the most a Linux file system takes


def exact(line):
    return re.escape(line)


def like(pattern):
    return pattern


def unknown(option):
    return exact(f"tessaryl: unknown option '{option}' (try --help)")


def twice(option):
    return exact(f"tessaryl: {option} is given twice")


def needs(option, what):
    return exact(f"tessaryl: {option} needs a value ({what})")


def dash(option, name):
    return exact(f"tessaryl: {option}: the output name '{name}' starts with '-' "
                 f"(write ./{name} for a file of that name)")


def NOT_RENDER_SIZE(size):
    return exact(f"tessaryl: --render: {size} is not 4:3 with a width a multiple of 160 "
                 "from 320 to 3840")


NO_STDOUT = exact("tessaryl: cannot write to standard output: No space left on device")


def stranger(folder, name):
    return exact(f"tessaryl: {folder} holds {name}, which tessaryl did not write: "
                 "give a new or empty directory")


MARK = "tessaryl output: an earlier capture\n"
TEXTURES = [f"{i}-{n}.ctx.png" for i, n in enumerate(
    "bluewaves4 bluewaves2 new_hojas piedras pared fire2 final bluewaves1 sky azul03 azul02 "
    "ondas1".split())]

# (command line, exit code, stderr line or None for nothing, files left, and
#  optionally: files made first, where stdout goes). A command line is split
#  at spaces, or is a list of arguments; a file made first is empty, or
#  (name, text).
CASES = [
    # Unknown options, in every mode; a typo of a real one among them.
    ("--capture cap --second 1", 2, unknown("--second"), []),
    ("--frame 0 --out f.png --bogus 3", 2, unknown("--bogus"), []),
    ("--scene 0 --time 0 --out s.png --seconds 1", 2, unknown("--seconds"), []),
    ("--textures tex --fps 5", 2, unknown("--fps"), []),
    ("--song-info @song --seconds 1", 2, unknown("--seconds"), []),
    ("--song-wav m.wav --second 1", 2, unknown("--second"), []),
    ("--windowed --bogus", 2, unknown("--bogus"), []),
    ("--capture cap stray", 2, exact("tessaryl: unexpected argument 'stray' (try --help)"), []),
    ("--out f.png --frame 0", 2,
     exact("tessaryl: --frame must be the first argument (try --help)"), []),
    # One mode at a time; --version alone.
    ("--capture cap --frame 0 --out f.png", 2,
     exact("tessaryl: --capture and --frame: one mode at a time (try --help)"), []),
    ("--song-wav m.wav --textures=tex", 2,
     exact("tessaryl: --song-wav and --textures: one mode at a time (try --help)"), []),
    ("--version extra", 2, exact("tessaryl: --version takes no other argument (try --help)"), []),
    ("--windowed --version", 2,
     exact("tessaryl: --version takes no other argument (try --help)"), []),
    ("--version", 0, None, []),
    # "--option=value", as GNU tools take it.
    ("--frame=40 --fps=5 --out=f.png", 0, None, ["f.png"]),
    ("--capture=cap --seconds=1 --fps=2 --size=16x12", 0,
     exact("tessaryl: wrote 2 frames to cap"),
     ["cap/", "cap/.tessaryl-output", "cap/frames/", "cap/frames/000000.png",
      "cap/frames/000001.png", "cap/show.wav"]),
    ("--frame 0 --out f.png --fps=", 2, needs("--fps", "frames per second"), []),
    ("--frame 0 --out f.png --bogus=3", 2, unknown("--bogus"), []),
    ("--loop=yes", 2, exact("tessaryl: --loop takes no value"), []),
    # Output names that cannot be written are command-line mistakes.
    (["--frame", "0", "--out", ""], 2, exact("tessaryl: --out: the output name is empty"), []),
    (["--capture", ""], 2, exact("tessaryl: --capture: the output name is empty"), []),
    ("--frame 0 --out f.png/", 2,
     exact("tessaryl: --out: 'f.png/' names a directory; give a file name"), []),
    ("--song-wav m.wav/ --seconds 1", 2,
     exact("tessaryl: --song-wav: 'm.wav/' names a directory; give a file name"), []),
    # Seconds are whole.
    ("--capture cap --seconds 0.5", 2,
     exact("tessaryl: --seconds: '0.5' is not a number of whole seconds from 1 to 175"), []),
    # An option given twice, the mode's own flag included.
    ("--capture cap --seconds 1 --seconds 2", 2, twice("--seconds"), []),
    ("--frame 0 --out a.png --out b.png", 2, twice("--out"), []),
    ("--frame 0 --frame 5 --out f.png", 2, twice("--frame"), []),
    ("--song-wav m.wav --song @song --song @song", 2, twice("--song"), []),
    ("--loop --loop", 2, twice("--loop"), []),
    # A missing value, named: at the end, or where the next option stands.
    ("--capture cap --seconds", 2, needs("--seconds", "a number of whole seconds"), []),
    ("--song-wav m.wav --seconds --song @song", 2, needs("--seconds", "a number of whole seconds"), []),
    ("--song-wav --seconds 5", 2, needs("--song-wav", "a WAV file"), []),
    ("--frame 0 --out", 2, needs("--out", "a PNG file"), []),
    ("--frame", 2, needs("--frame", "a show time in milliseconds"), []),
    ("--scene 1 --time 0 --out s.png --frames", 2, needs("--frames", "a number of renders"), []),
    ("--textures", 2, needs("--textures", "a directory"), []),
    ("--song-info", 2, needs("--song-info", "a module file"), []),
    ("--capture", 2, needs("--capture", "a video file or a directory"), []),
    ("--start", 2, needs("--start", "a show time in milliseconds"), []),
    # Required options.
    ("--frame 0", 2, exact("tessaryl: --frame needs --out FILE.png"), []),
    ("--scene 1 --out s.png", 2, exact("tessaryl: --scene needs --time MS"), []),
    ("--scene 1 --time 0", 2, exact("tessaryl: --scene needs --out FILE.png"), []),
    # An output name that starts with '-' is a mistyped option, not a file.
    ("--song-wav -m.wav --seconds 1", 2, dash("--song-wav", "-m.wav"), []),
    ("--capture -cap --seconds 1", 2, dash("--capture", "-cap"), []),
    ("--frame 0 --out -f.png", 2, dash("--out", "-f.png"), []),
    ("--scene 0 --time 0 --out -s.png", 2, dash("--out", "-s.png"), []),
    ("--textures -t", 2, dash("--textures", "-t"), []),
    # Values out of range.
    ("--frame 175001 --out f.png", 2,
     exact("tessaryl: --frame: '175001' is not a show time from 0 to 175000"), []),
    ("--frame 4294967295 --out f.png", 2,
     exact("tessaryl: --frame: '4294967295' is not a show time from 0 to 175000"), []),
    ("--frame -1 --out f.png", 2,
     exact("tessaryl: --frame: '-1' is not a show time from 0 to 175000"), []),
    ("--frame 0 --out f.png --fps 0", 2,
     exact("tessaryl: --fps: '0' is not a rate from 1 to 1000"), []),
    ("--frame 0 --out f.png --size 10", 2,
     exact("tessaryl: --size: '10' is not a size such as 640x480"), []),
    ("--capture cap --seconds 176", 2,
     exact("tessaryl: --seconds: '176' is not a number of whole seconds from 1 to 175"), []),
    ("--song-wav m.wav --seconds 24001", 2,
     exact("tessaryl: --seconds: '24001' is not a number of whole seconds from 0 to 24000"), []),
    ("--scene 9 --time 0 --out s.png", 2,
     exact("tessaryl: --scene: '9' is not a scene slot from 0 to 8"), []),
    ("--scene 0 --time 0 --frames 0 --out s.png", 2,
     exact("tessaryl: --frames: '0' is not a number from 1 to 2147483647"), []),
    ("--scene 0 --time 2147483647 --frames 2 --step 1 --out s.png", 2,
     exact("tessaryl: --scene: --time, --frames and --step reach past 2147483647 ms"), []),
    ("--mode 1024", 2, exact("tessaryl: --mode: '1024' is not a size such as 1024x768"), []),
    # Render sizes: 4:3, the width a multiple of 160 from 320 to 3840, in every
    # mode that draws the show; "native" for the show alone.
    ("--frame 0 --out f.png --render 1000x750", 2, NOT_RENDER_SIZE("1000x750"), []),
    ("--capture cap --seconds 1 --render 640x360", 2, NOT_RENDER_SIZE("640x360"), []),
    ("--frame 0 --out f.png --render 4000x3000", 2, NOT_RENDER_SIZE("4000x3000"), []),
    ("--render 1000x750", 2, NOT_RENDER_SIZE("1000x750"), []),
    ("--windowed --render big", 2,
     exact("tessaryl: --render: 'big' is not a size such as 640x480"), []),
    ("--frame 0 --out f.png --render native", 2,
     exact("tessaryl: --render: 'native' is not a size such as 640x480"), []),
    ("--frame 0 --out f.png --render", 2, needs("--render", "a size such as 1440x1080"), []),
    ("--render", 2, needs("--render", "a size such as 1440x1080, or native"), []),
    ("--frame 0 --out f.png --render 640x480 --render 960x720", 2, twice("--render"), []),
    ("--frame 0 --out f.png --threads 0", 2,
     exact("tessaryl: --threads: '0' is not a number of workers from 1 to 64"), []),
    ("--capture cap --seconds 1 --threads 65", 2,
     exact("tessaryl: --threads: '65' is not a number of workers from 1 to 64"), []),
    ("--windowed --threads many", 2,
     exact("tessaryl: --threads: 'many' is not a number of workers from 1 to 64"), []),
    ("--frame 40 --fps 5 --render 640x480 --threads 2 --out f.png", 0, None, ["f.png"]),
    # Options in another order than the usage text's; the show's last frame.
    ("--frame 40 --fps 5 --out f.png", 0, None, ["f.png"]),
    ("--frame 175000 --fps 1 --out last.png", 0, None, ["last.png"]),
    ("--scene 2 --out s.png --time 0", 0, None, ["s.png"]),
    ("--song-wav m.wav --song @song --seconds 1", 0, None, ["m.wav"]),
    # A second at 60 frames per second is 60 frames.
    ("--capture cap --size 16x12 --seconds 1", 0, exact("tessaryl: wrote 60 frames to cap"),
     ["cap/", "cap/.tessaryl-output", "cap/frames/", "cap/show.wav"] +
     [f"cap/frames/{i:06}.png" for i in range(60)]),
    # --player: either player for either song; a full-player song without
    # --seconds is written to its end.
    ("--song-wav m.wav --player full --seconds 1", 0, None, ["m.wav"]),
    ("--song-wav m.wav --song @song --player show --seconds 1", 0, None, ["m.wav"]),
    ("--song-wav m.wav --player loud", 2,
     exact("tessaryl: --player: 'loud' is not show or full"), []),
    ("--song-info @song --player", 2, needs("--player", "show or full"), []),
    ("--capture cap --size 64x48 --fps 5 --seconds 1", 0, like(r"tessaryl: wrote .*"),
     ["cap/", "cap/.tessaryl-output", "cap/frames/", "cap/show.wav"] +
     [f"cap/frames/00000{i}.png" for i in range(5)]),
    # A folder that is there is replaced only when it is empty or carries the
    # mark of an earlier output holding only what the tools write; any other
    # is refused, naming its first file by name, and left as it was.
    ("--capture mymusic --seconds 1 --fps 2 --size 16x12", 1,
     stranger("mymusic", "cover-art.png"),
     ["mymusic/", "mymusic/cover-art.png", "mymusic/holiday-recording.wav"],
     ["mymusic/holiday-recording.wav", "mymusic/cover-art.png"]),
    ("--textures photos", 1, stranger("photos", "IMG_0001.png"),
     ["photos/", "photos/IMG_0001.png"], ["photos/IMG_0001.png"]),
    ("--capture cap --seconds 1 --fps 2 --size 16x12", 1, stranger("cap", "notes.txt"),
     ["cap/", "cap/.tessaryl-output", "cap/frames/", "cap/notes.txt"],
     [("cap/.tessaryl-output", MARK), "cap/frames/", "cap/notes.txt"]),
    ("--capture cap --seconds 1 --fps 2 --size 16x12", 0, exact("tessaryl: wrote 2 frames to cap"),
     ["cap/", "cap/.tessaryl-output", "cap/frames/", "cap/frames/000000.png",
      "cap/frames/000001.png", "cap/show.wav"],
     [("cap/.tessaryl-output", MARK), "cap/frames/", "cap/frames/000007.png", "cap/old.wav"]),
    ("--capture empty --seconds 1 --fps 1 --size 16x12", 0, exact("tessaryl: wrote 1 frames to empty"),
     ["empty/", "empty/.tessaryl-output", "empty/frames/", "empty/frames/000000.png",
      "empty/show.wav"], ["empty/"]),
    # The current folder, when empty or an earlier output; not otherwise.
    ("--capture . --seconds 1 --fps 2 --size 16x12", 0, exact("tessaryl: wrote 2 frames to ."),
     [".tessaryl-output", "frames/", "frames/000000.png", "frames/000001.png", "show.wav"]),
    ("--textures .", 0, None, [".tessaryl-output"] + TEXTURES),
    ("--textures .", 0, None, [".tessaryl-output"] + TEXTURES,
     [(".tessaryl-output", MARK), "frames/", "frames/000000.png", "show.wav"]),
    ("--capture . --seconds 1 --fps 2 --size 16x12", 1, stranger(".", "notes.txt"),
     ["notes.txt"], ["notes.txt"]),
    # Names as long as the system takes.
    (f"--frame 0 --out {LONG}", 0, None, [LONG]),
    (f"--song-wav {LONG[:-4]}.wav --seconds 1", 0, None, [LONG[:-4] + ".wav"]),
    # Video by the extension in any case, folders otherwise.
    ("--capture x.MP4 --seconds 1 --fps 2 --size 16x12", 0,
     exact("tessaryl: wrote 2 frames to x.MP4"), ["x.MP4"]),
    # Failures while running exit 1.
    ("--song-info missing.xm", 1, like(r"tessaryl: .*missing\.xm.*"), []),
    ("--song-wav m.wav --song missing.xm --seconds 1", 1, like(r"tessaryl: .*missing\.xm.*"), []),
    ("--frame 0 --out gone/deeper/f.png", 1,
     exact("tessaryl: cannot make directory gone/deeper: No such file or directory"), []),
    ("--textures file", 1, exact("tessaryl: file: not a directory"), ["file"], ["file"]),
    ("--song-wav file/m.wav --seconds 1", 1, exact("tessaryl: file: not a directory"),
     ["file"], ["file"]),
    # What goes to stdout must arrive.
    ("--help", 1, NO_STDOUT, [], [], FULL),
    ("--song-info @song", 1, NO_STDOUT, [], [], FULL),
    ("--help", 0, None, []),
    # With stdout closed, what would go there goes nowhere, and the files the
    # run opens are not taken for stdout.
    ("--help", 0, None, [], [], CLOSED),
    ("--song-info @song", 0, None, [], [], CLOSED),
    ("--frame 0 --out f.png", 0, None, ["f.png"], [], CLOSED),
]


# The size of the image written: --render draws the show at its size, which
# is the image's unless --size says otherwise (the picture then letterboxed).
SIZE_CASES = [
    ("--frame 40 --fps 5 --out f.png", "f.png", 320, 240),
    ("--frame 40 --fps 5 --render 480x360 --out f.png", "f.png", 480, 360),
    ("--frame 40 --fps 5 --render 480x360 --size 800x360 --out f.png", "f.png", 800, 360),
    ("--capture cap --seconds 1 --fps 1 --render 480x360", "cap/frames/000000.png", 480, 360),
    ("--capture cap --seconds 1 --fps 1 --render 480x360 --size 640x360",
     "cap/frames/000000.png", 640, 360),
    ("--capture cap --seconds 1 --fps 1", "cap/frames/000000.png", 640, 480),
]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def check_size(exe, line, name, width, height):
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([exe] + line.split(), cwd=tmp, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             timeout=120)
        if run.returncode != 0:
            return [f"exit code {run.returncode}: {run.stderr!r}"]
        size = png_size(os.path.join(tmp, name))
        return [] if size == (width, height) else [f"{name} is {size[0]}x{size[1]}, not {width}x{height}"]


# On a terminal, a run that takes more than a second shows one progress line
# (redrawn in place, closed by a newline at the end); a short one shows nothing.
# The long runs take about three seconds here, three times the quiet second.
TERMINAL_CASES = [
    ("--frame 50000 --out f.png", r"\[#{30}\] 3001/3001 frames .*"),
    ("--scene 7 --time 0 --frames 4000 --step 40 --out s.png", r"\[#{30}\] 4000/4000 frames .*"),
    ("--frame 40 --out f.png", None),
]


def run_on_terminal(exe, line):
    """The run's stderr as a terminal shows it: the text after the last
    carriage return of each line."""
    master, slave = pty.openpty()
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.Popen([exe] + line.split(), cwd=tmp, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=slave)
        os.close(slave)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:   # EIO: the run closed its end
                break
            if not chunk:
                break
            shown += chunk
        os.close(master)
        code = run.wait(timeout=120)
    # The terminal ends a line with "\r\n".
    lines = [part.rstrip("\r").split("\r")[-1].rstrip() for part in shown.decode().split("\n")]
    return code, [l for l in lines if l]


def check_terminal(exe, line, pattern):
    code, lines = run_on_terminal(exe, line)
    if code != 0:
        return [f"exit code {code}"]
    if pattern is None:
        return [f"a short run showed {lines}"] if lines else []
    if len(lines) != 1 or not re.fullmatch(pattern, lines[0]):
        return [f"showed {lines}, not one line matching {pattern!r}"]
    return []


def files_in(root):
    found = []
    for path, dirs, files in os.walk(root):
        rel = os.path.relpath(path, root)
        prefix = "" if rel == "." else rel + "/"
        found += [prefix + d + "/" for d in dirs] + [prefix + f for f in files]
    return sorted(found)


def run_case(exe, song, case):
    line, code, err, left = case[:4]
    made = case[4] if len(case) > 4 else []
    stdout = case[5] if len(case) > 5 else None
    words = line.split() if isinstance(line, str) else line
    args = [song if a == SONG else a for a in words]
    with tempfile.TemporaryDirectory() as tmp:
        for entry in made:
            name, text = entry if isinstance(entry, tuple) else (entry, "")
            path = os.path.join(tmp, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if not name.endswith("/"):
                with open(path, "w") as f:
                    f.write(text)
        closed = stdout == CLOSED
        with open(os.devnull if closed or not stdout else stdout, "w") as out:
            try:
                run = subprocess.run([exe] + args, cwd=tmp, stdin=subprocess.DEVNULL,
                                     stdout=None if closed else out, stderr=subprocess.PIPE,
                                     text=True, timeout=120,
                                     preexec_fn=(lambda: os.close(1)) if closed else None)
            except subprocess.TimeoutExpired:
                return ["still running after 120 s"]
        problems = []
        if run.returncode != code:
            problems.append(f"exit code {run.returncode}, not {code}")
        lines = run.stderr.splitlines()
        if err is None and lines:
            problems.append(f"stderr not empty: {run.stderr!r}")
        if err is not None and (len(lines) != 1 or not re.fullmatch(err, lines[0])):
            problems.append(f"stderr {run.stderr!r} is not one line matching {err!r}")
        if files_in(tmp) != sorted(left):
            problems.append(f"left {files_in(tmp)}, not {sorted(left)}")
        return problems


def main():
    exe, song = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = 0
    for case in CASES:
        problems = run_case(exe, song, case)
        stdout = f" > {case[5]}" if len(case) > 5 else ""
        line = case[0] if isinstance(case[0], str) else " ".join(repr(a) for a in case[0])
        if problems:
            failures += 1
            print(f"FAIL tessaryl {line}{stdout}: " + "; ".join(problems))
    for line, pattern in TERMINAL_CASES:
        problems = check_terminal(exe, line, pattern)
        if problems:
            failures += 1
            print(f"FAIL tessaryl {line} on a terminal: " + "; ".join(problems))
    for line, name, width, height in SIZE_CASES:
        problems = check_size(exe, line, name, width, height)
        if problems:
            failures += 1
            print(f"FAIL tessaryl {line}: " + "; ".join(problems))
    total = len(CASES) + len(TERMINAL_CASES) + len(SIZE_CASES)
    print(f"{total - failures} passed, {failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
