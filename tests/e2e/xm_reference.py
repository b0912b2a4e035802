#!/usr/bin/env python3
"""Our render of an XM module against openmpt123's (and xmp's, for comparison).

    xm_reference.py fixture TESSARYL MODULE.xm WORK_DIR [--assert] [--xmp] [-- ARGS...]
    xm_reference.py fixtures TESSARYL FIXTURE_DIR WORK_DIR [--xmp] [-- ARGS...]
    xm_reference.py real TESSARYL XM_DIR WORK_DIR [--assert NAME,...] [--seconds S] [-- ARGS...]
    xm_reference.py lengths FIXTURE_DIR
    xm_reference.py speed TESSARYL MODULE.xm WORK_DIR [--pairs N] [-- ARGS...]
    xm_reference.py compare A.wav B.wav [--fixture]

Renders: ours with `TESSARYL --song-wav OUT --song MODULE [--seconds S] ARGS...`
(ARGS after `--` are passed on, e.g. `--player full`); the reference with
`openmpt123 --render --samplerate 44100 --no-float --filter 2` (linear
interpolation, as ours); xmp with `xmp -i linear -f 44100`. The two renders
are aligned on their first sound (the first frame above -60 dBFS), then:

- env10: the Pearson correlation of the 10 ms RMS envelopes, the left
  channel's and the right's one after the other (goal for a fixture >= 0.99);
- pitch: of the 46 ms frames (2048 samples) where either render is louder
  than -40 dBFS, the share whose strongest spectral peak agrees within a
  quarter semitone (goal >= 95 %);
- env100: the correlation of the 100 ms envelopes over the whole song (goal
  for a real module >= 0.95);
- duration: the length of each render; ours against the reference's (goal
  within 0.1 %).

`fixture` prints one module's figures (with --assert: exit 1 below the
goals); `fixtures` prints a table over a folder of fixtures (to see which
pass and may join the asserted list of tests/xm_reference.cmake); `real`
prints the table for the real modules (with --assert: exit 1 when a module
named there misses a goal); `lengths` checks that every fixture lasts 2 to
10 s as openmpt123 plays it; `speed` times N pairs of whole-song renders,
ours and xmp's, and prints the median ratio of the times (a measurement,
never a test). Exit 77 (skipped) when openmpt123 or the module folder is
absent.

numpy does the spectra; when the interpreter running this has none, the
script runs itself again with /usr/bin/python3 (Debian's python3-numpy).
"""

import math
import os
import shutil
import subprocess
import sys
import wave

try:
    import numpy as np
except ImportError:
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("SKIP: numpy is not installed (Debian: python3-numpy)")
    sys.exit(77)

SKIP = 77
RATE = 44100
ONSET_LEVEL = 32768 * 10 ** (-60 / 20)    # first sound: a frame above -60 dBFS
LOUD_DB = -40.0
PITCH_FRAME = 2048                        # 46.4 ms
PITCH_PAD = 32768                         # 1.35 Hz bins before interpolation
QUARTER_SEMITONE = 0.25

GOAL_ENV10 = 0.99
GOAL_PITCH = 0.95
GOAL_ENV100 = 0.95
GOAL_DURATION = 0.001


# ---------------------------------------------------------------------------
# Rendering
# ---------------------------------------------------------------------------

def run(command, what):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"{what} failed ({result.returncode}): {' '.join(command)}\n{result.stderr}")


def render_openmpt(module, work):
    """openmpt123 writes MODULE.wav beside the module: render a copy in WORK."""
    copy = os.path.join(work, os.path.basename(module))
    if os.path.abspath(copy) != os.path.abspath(module):
        shutil.copyfile(module, copy)
    out = copy + ".wav"
    if os.path.exists(out):
        os.remove(out)
    run(["openmpt123", "--quiet", "--render", "--samplerate", "44100", "--no-float",
         "--filter", "2", copy], "openmpt123")
    return out


def openmpt_duration(module):
    """The song's length in seconds as openmpt123 --info gives it (ms)."""
    result = subprocess.run(["openmpt123", "--info", module], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    for line in result.stdout.splitlines():
        if line.startswith("Duration"):
            value = line.split(":", 1)[1].strip()
            parts = [float(p) for p in value.split(":")]
            seconds = 0.0
            for p in parts:
                seconds = seconds * 60 + p
            return seconds
    sys.exit(f"openmpt123 --info {module}: no duration")


def render_xmp(module, work):
    out = os.path.join(work, os.path.basename(module) + ".xmp.wav")
    run(["xmp", "--quiet", "-i", "linear", "-f", "44100", "-o", out, module], "xmp")
    return out


def render_ours(tessaryl, module, work, seconds, extra):
    """The WAV's path, or None (with tessaryl's line printed) when the module
    does not play."""
    out = os.path.join(work, os.path.basename(module) + ".ours.wav")
    command = [tessaryl, "--song-wav", out, "--song", module]
    if seconds is not None:
        command += ["--seconds", str(seconds)]
    result = subprocess.run(command + list(extra), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        print(result.stderr.strip() or f"tessaryl failed ({result.returncode})")
        return None
    return out


def read_wav(path):
    """Stereo 16-bit frames as an (n, 2) float array."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getframerate() != RATE:
            sys.exit(f"{path}: not 16-bit PCM at {RATE} Hz")
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
        channels = w.getnchannels()
    data = data.reshape(-1, channels)
    if channels == 1:
        data = np.repeat(data, 2, axis=1)
    return data[:, :2]


# ---------------------------------------------------------------------------
# Measures
# ---------------------------------------------------------------------------

def first_sound(pcm):
    loud = np.nonzero(np.max(np.abs(pcm), axis=1) > ONSET_LEVEL)[0]
    return int(loud[0]) if len(loud) else len(pcm)


def aligned(a, b, seconds=None):
    """Both from their first sound, as long as the shorter (or `seconds`)."""
    a, b = a[first_sound(a):], b[first_sound(b):]
    n = min(len(a), len(b))
    if seconds is not None:
        n = min(n, int(seconds * RATE))
    return a[:n], b[:n]


def envelope(pcm, window):
    """The RMS of each window, left channel's curve then right's: a sound in
    the wrong place of the stereo picture counts as a difference."""
    n = len(pcm) // window
    power = (pcm[:n * window] ** 2).reshape(n, window, 2).mean(axis=1)
    return np.sqrt(np.concatenate([power[:, 0], power[:, 1]]))


def correlation(x, y):
    if len(x) < 2 or x.std() == 0 or y.std() == 0:
        return float("nan")
    return float(np.corrcoef(x, y)[0, 1])


def envelope_correlation(a, b, ms):
    window = RATE * ms // 1000
    return correlation(envelope(a, window), envelope(b, window))


def peak_hz(frame, hann):
    spectrum = np.abs(np.fft.rfft(frame * hann, PITCH_PAD))
    low = int(20 * PITCH_PAD / RATE)    # nothing below 20 Hz counts
    k = low + int(np.argmax(spectrum[low:-1]))
    # Parabola through the log magnitudes of the peak bin and its neighbours.
    la, lb, lc = np.log(spectrum[k - 1:k + 2] + 1e-12)
    curve = la - 2 * lb + lc
    shift = min(0.5, max(-0.5, 0.5 * (la - lc) / curve)) if curve < 0 else 0.0
    return (k + shift) * RATE / PITCH_PAD


def pitch_agreement(a, b):
    """(agreeing frames, loud frames)."""
    hann = np.hanning(PITCH_FRAME)
    loud_rms = 32768 * 10 ** (LOUD_DB / 20)
    agree = total = 0
    for start in range(0, min(len(a), len(b)) - PITCH_FRAME + 1, PITCH_FRAME):
        fa = a[start:start + PITCH_FRAME].mean(axis=1)
        fb = b[start:start + PITCH_FRAME].mean(axis=1)
        if max(np.sqrt((fa ** 2).mean()), np.sqrt((fb ** 2).mean())) <= loud_rms:
            continue
        total += 1
        ha, hb = peak_hz(fa, hann), peak_hz(fb, hann)
        if abs(12 * math.log2(ha / hb)) <= QUARTER_SEMITONE:
            agree += 1
    return agree, total


def fixture_figures(ours, reference, seconds):
    """Over the song's own length: a render that loops or rings on after the
    song's end is not held against the other."""
    a, b = aligned(read_wav(ours), read_wav(reference), seconds)
    agree, total = pitch_agreement(a, b)
    return {"env10": envelope_correlation(a, b, 10),
            "pitch": agree / total if total else float("nan"),
            "loud_frames": total}


def fixture_passes(f):
    return f["env10"] >= GOAL_ENV10 and f["pitch"] >= GOAL_PITCH


def song_figures(ours, reference, seconds):
    """The whole song; `seconds` is the reference's duration (openmpt123's
    render rings on for 0.1 s after it)."""
    pa, pb = read_wav(ours), read_wav(reference)
    a, b = aligned(pa, pb, seconds)
    return {"env100": envelope_correlation(a, b, 100),
            "seconds": len(pa) / RATE,
            "reference_seconds": seconds if seconds is not None else len(pb) / RATE}


# ---------------------------------------------------------------------------
# Modes
# ---------------------------------------------------------------------------

def split_extra(argv):
    if "--" in argv:
        k = argv.index("--")
        return argv[:k], argv[k + 1:]
    return argv, []


def need_openmpt():
    if not shutil.which("openmpt123"):
        print("SKIP: openmpt123 is not installed")
        sys.exit(SKIP)


def fixture_seconds(reference):
    """Whole seconds of ours that cover the reference's render, plus one."""
    with wave.open(reference, "rb") as w:
        return int(math.ceil(w.getnframes() / RATE)) + 1


def measure_fixture(tessaryl, module, work, extra, with_xmp):
    """Figures of ours (None when it cannot render the module) and xmp."""
    os.makedirs(work, exist_ok=True)
    reference = render_openmpt(module, work)
    seconds = openmpt_duration(module)
    ours = render_ours(tessaryl, module, work, fixture_seconds(reference), extra)
    figures = {"ours": fixture_figures(ours, reference, seconds) if ours else None}
    if with_xmp and shutil.which("xmp"):
        figures["xmp"] = fixture_figures(render_xmp(module, work), reference, seconds)
    return figures


def show(f):
    return f"env10 {f['env10']:.4f}  pitch {100 * f['pitch']:5.1f} % of {f['loud_frames']}"


def mode_fixture(args, extra):
    if len(args) < 3:
        return usage()
    tessaryl, module, work = args[:3]
    need_openmpt()
    figures = measure_fixture(tessaryl, module, work, extra, "--xmp" in args)
    name = os.path.basename(module)
    for who, f in figures.items():
        print(f"{name} {who:4} vs openmpt123: {show(f) if f else 'does not play'}")
    if "--assert" in args and not (figures["ours"] and fixture_passes(figures["ours"])):
        print(f"{name}: below the goals (env10 >= {GOAL_ENV10}, pitch >= {100 * GOAL_PITCH:.0f} %)")
        return 1
    return 0


def mode_fixtures(args, extra):
    if len(args) < 3:
        return usage()
    tessaryl, folder, work = args[:3]
    need_openmpt()
    with_xmp = "--xmp" in args
    print(f"{'fixture':30} {'ours env10':>10} {'pitch':>7}" +
          (f" {'xmp env10':>10} {'pitch':>7}" if with_xmp else "") + "  goals met")
    passing = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".xm"):
            continue
        figures = measure_fixture(tessaryl, os.path.join(folder, name),
                                  os.path.join(work, name[:-3]), extra, with_xmp)
        ours = figures["ours"]
        if ours:
            line = f"{name[:-3]:30} {ours['env10']:10.4f} {100 * ours['pitch']:6.1f}%"
        else:
            line = f"{name[:-3]:30} {'no play':>10} {'':7}"
        if "xmp" in figures:
            x = figures["xmp"]
            line += f" {x['env10']:10.4f} {100 * x['pitch']:6.1f}%"
        ok = ours is not None and fixture_passes(ours)
        print(line + ("  yes" if ok else ""))
        if ok:
            passing.append(name[:-3])
    print(f"{len(passing)} meet both goals: {' '.join(passing)}")
    return 0


def mode_real(args, extra):
    if len(args) < 3:
        return usage()
    tessaryl, folder, work = args[:3]
    need_openmpt()
    if not os.path.isdir(folder):
        print(f"SKIP: {folder} is not there")
        return SKIP
    asserted = []
    if "--assert" in args:
        asserted = [n for n in args[args.index("--assert") + 1].split(",") if n]
    seconds = None
    if "--seconds" in args:
        seconds = int(args[args.index("--seconds") + 1])
    with_xmp = shutil.which("xmp") is not None
    print(f"{'module':26} {'ours env100':>11} {'xmp env100':>10} {'ours s':>8} {'xmp s':>8} "
          f"{'openmpt s':>9} {'ours dur':>8} {'xmp dur':>8}")
    failed = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".xm"):
            continue
        module = os.path.join(folder, name)
        dir_ = os.path.join(work, name[:-3])
        os.makedirs(dir_, exist_ok=True)
        reference = render_openmpt(module, dir_)
        song_seconds = openmpt_duration(module)
        ours_wav = render_ours(tessaryl, module, dir_, seconds, extra)
        if not ours_wav:
            failed.append(name[:-3])
            continue
        ours = song_figures(ours_wav, reference, song_seconds)
        line = f"{name[:-3]:26} {ours['env100']:11.4f} "
        xmp = (song_figures(render_xmp(module, dir_), reference, song_seconds)
               if with_xmp else None)
        line += f"{xmp['env100']:10.4f} " if xmp else f"{'-':>10} "
        ref_s = ours["reference_seconds"]
        line += f"{ours['seconds']:8.2f} " + (f"{xmp['seconds']:8.2f} " if xmp else f"{'-':>8} ")
        line += f"{ref_s:9.2f} {100 * (ours['seconds'] / ref_s - 1):+7.2f}%"
        line += f" {100 * (xmp['seconds'] / ref_s - 1):+7.2f}%" if xmp else ""
        print(line)
        meets = ours["env100"] >= GOAL_ENV100 and abs(ours["seconds"] / ref_s - 1) <= GOAL_DURATION
        if name[:-3] in asserted and not meets:
            failed.append(name[:-3])
    if failed:
        print(f"below the goals (env100 >= {GOAL_ENV100}, duration within "
              f"{100 * GOAL_DURATION:.1f} %): {' '.join(failed)}")
        return 1
    return 0


def mode_lengths(args, _extra):
    if len(args) < 1:
        return usage()
    need_openmpt()
    wrong = []
    names = sorted(n for n in os.listdir(args[0]) if n.endswith(".xm"))
    for name in names:
        seconds = openmpt_duration(os.path.join(args[0], name))
        if not 2.0 <= seconds <= 10.0:
            wrong.append(f"{name} {seconds:.3f} s")
    print(f"{len(names)} fixtures; outside 2..10 s: {', '.join(wrong) or 'none'}")
    return 1 if wrong or not names else 0


def mode_speed(args, extra):
    if len(args) < 3:
        return usage()
    import time
    tessaryl, module, work = args[:3]
    pairs = int(args[args.index("--pairs") + 1]) if "--pairs" in args else 11
    if not shutil.which("xmp"):
        print("SKIP: xmp is not installed")
        return SKIP
    os.makedirs(work, exist_ok=True)
    ratios = []
    for _ in range(pairs):
        start = time.perf_counter()
        render_ours(tessaryl, module, work, None, extra)
        ours = time.perf_counter() - start
        start = time.perf_counter()
        render_xmp(module, work)
        theirs = time.perf_counter() - start
        ratios.append(ours / theirs)
    ratios.sort()
    print(f"{os.path.basename(module)}: ours / xmp over {pairs} pairs: median "
          f"{ratios[len(ratios) // 2]:.3f} (range {ratios[0]:.3f} .. {ratios[-1]:.3f})")
    return 0


def mode_compare(args, _extra):
    if len(args) < 2:
        return usage()
    if "--fixture" in args:
        print(show(fixture_figures(args[0], args[1], None)))
    else:
        f = song_figures(args[0], args[1], None)
        print(f"env100 {f['env100']:.4f}  {f['seconds']:.3f} s vs {f['reference_seconds']:.3f} s")
    return 0


def usage():
    print("\n".join(__doc__.strip().splitlines()[2:8]))
    return 2


def main(argv):
    args, extra = split_extra(argv[1:])
    modes = {"fixture": mode_fixture, "fixtures": mode_fixtures, "real": mode_real,
             "lengths": mode_lengths, "speed": mode_speed, "compare": mode_compare}
    if not args or args[0] not in modes:
        return usage()
    return modes[args[0]](args[1:], extra)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
