#!/usr/bin/env python3
"""Writes the XM fixture modules: one or more small modules per playback
behaviour of the full player, and a few malformed-but-playable ones for the
lenient loader.

    tools/xm_fixtures/make_fixtures.py OUT_DIR          write every fixture
    tools/xm_fixtures/make_fixtures.py --check DIR      exit 1 unless DIR holds
                                                        exactly these bytes
    tools/xm_fixtures/make_fixtures.py --list           name and what it shows

The committed copies are in tests/xm_fixtures/. Each module lasts 2 to 10 s
and plays synthesised samples only (a sine cycle of 32 samples, so C-4 sounds
at 8363 / 32 = 261.3 Hz, and a decaying sine for plucked notes), so that the
loudness and the pitch of a render can be measured against a reference
player's. Notes mostly sound on one channel at a time: the strongest spectral
peak of a frame is then the note's.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from xm_writer import (Envelope, Instrument, Module, Pattern, Sample, effect,  # noqa: E402
                       module_bytes, note)

CYCLE = 32   # samples per cycle of every tone


# ---------------------------------------------------------------------------
# Samples and instruments
# ---------------------------------------------------------------------------

def sine(cycles, amplitude, bits=8, decay=None, phase=0.0):
    top = 127 if bits == 8 else 32767
    out = []
    for k in range(cycles * CYCLE):
        level = amplitude if decay is None else amplitude * math.exp(-k / decay)
        out.append(int(round(top * level * math.sin(2 * math.pi * k / CYCLE + phase))))
    return out


def tone(bits=8, volume=64, finetune=0, relative_note=0, panning=128):
    """A looped sine of 64 cycles: a steady tone."""
    return Sample(sine(64, 0.6, bits), bits=bits, loop="forward", loop_start=0,
                  loop_length=64 * CYCLE, volume=volume, finetune=finetune,
                  relative_note=relative_note, panning=panning, name="sine")


def pluck(bits=8):
    """A sine that dies away in about half a second at C-4, no loop."""
    return Sample(sine(200, 0.7, bits, decay=1200.0), bits=bits, volume=64, name="pluck")


def instrument(sample, **options):
    return Instrument([sample], name=sample.name, **options)


def default_instruments():
    return [instrument(tone()), instrument(pluck())]


# ---------------------------------------------------------------------------
# Patterns
# ---------------------------------------------------------------------------

def cell(name=None, ins=0, vol=0, fx=None):
    n = note(name) if name else 0
    e, p = effect(fx) if fx else (0, 0)
    return (n, ins, vol, e, p)


def pattern(rows, events, stored_rows=None):
    """events: (row, channel, note, instrument, volume byte, effect text)."""
    cells = {}
    for row, ch, name, ins, vol, fx in events:
        cells[(row, ch)] = cell(name, ins, vol, fx)
    return Pattern(rows, cells, stored_rows)


def V(v):
    """Volume column: set volume v (0..64)."""
    return 0x10 + v


def simple(name, events, rows=32, channels=2, instruments=None, **options):
    return Module(name, channels, patterns=[pattern(rows, events)],
                  instruments=instruments or default_instruments(), **options)


def scale(start_row, every, notes, ins=2, ch=0, fx=None):
    return [(start_row + k * every, ch, n, ins, 0, fx) for k, n in enumerate(notes)]


def offs(*rows, ch=0):
    """Key offs: a tone without volume envelope stops there, so that the
    loudness has a shape to compare and not only the steady level of a tone."""
    return [(r, ch, "off", 0, 0, None) for r in rows]


MELODY = ["C-4", "E-4", "G-4", "C-5", "G-4", "E-4", "D-4", "F-4", "A-4", "C-5", "A-4", "F-4"]


# ---------------------------------------------------------------------------
# The fixtures: name -> (what it shows, builder)
# ---------------------------------------------------------------------------

def speed_tempo():
    events = scale(0, 2, MELODY * 2)
    events[0] = (0, 0, "C-4", 2, 0, "F03")
    events[8] = (16, 0, MELODY[8], 2, 0, "F08")
    events[12] = (24, 0, MELODY[0], 2, 0, "F7B")
    events[16] = (32, 0, MELODY[4], 2, 0, "F50")
    return simple("speed and tempo", events, rows=48)


def tempo_123():
    # 2.5 / 123 s is 896.34 frames at 44.1 kHz: a player that carries the
    # fraction and one that drops it are 163 frames (3.7 ms) apart by the end
    # of these 10 s. The notes are pulses of one tick (20 ms), so that a few
    # ms show. openmpt123 0.6.9 (and xmp 4.1.0) play ticks of 896 frames
    # here: no fraction carried, as the tracker's own mixer counted them.
    def pulses(first):
        notes = (MELODY * 4)[first:first + 60]
        return pattern(240, scale(0, 4, notes, ins=1) + offs(*range(1, 240, 4)))
    pats = [pulses(0), pulses(4)]
    return Module("123 bpm", 2, speed=1, bpm=123, orders=[0, 1], patterns=pats,
                  instruments=default_instruments())


def break_jump():
    # Every order is played once, so the song's end is the row that comes
    # round again (order 2 row 0), whatever a player does with orders it
    # never reached: order 0 jumps over order 1 to order 2 (B02), which
    # breaks to row 8 of order 3 (D08), whose last row jumps back to order 1
    # (B01); order 1 then runs into order 2 again.
    p0 = pattern(16, scale(0, 2, ["C-4"] * 6) + [(12, 1, None, 0, 0, "B02")])
    p1 = pattern(16, scale(0, 2, ["F#5"] * 8))
    p2 = pattern(16, scale(0, 2, ["G-4"] * 8) + [(8, 1, None, 0, 0, "D08")])
    p3 = pattern(16, scale(0, 2, ["E-4", "A-4"] * 4) + [(15, 1, None, 0, 0, "B01")])
    return Module("jump and break", 2, orders=[0, 1, 2, 3], patterns=[p0, p1, p2, p3],
                  instruments=default_instruments())


def pattern_loop():
    events = scale(0, 1, (MELODY * 2)[:16])
    events.append((4, 1, None, 0, 0, "E60"))
    events.append((7, 1, None, 0, 0, "E62"))
    events.append((12, 1, None, 0, 0, "E60"))
    events.append((15, 1, None, 0, 0, "E61"))
    return simple("pattern loop", events, rows=20)


def pattern_delay():
    events = scale(0, 2, MELODY * 2)
    events.append((4, 1, None, 0, 0, "EE2"))
    events.append((10, 1, None, 0, 0, "EE5"))
    events.append((11, 1, None, 0, 0, "EE1"))
    return simple("pattern delay", events, rows=32)


def note_delay():
    events = [(2 * k, 0, MELODY[k % 12], 2, 0, "ED%X" % (k % 7)) for k in range(16)]
    return simple("note delay", events, rows=32)


def note_cut():
    events = [(2 * k, 0, MELODY[k % 12], 1, 0, "EC%X" % (1 + k % 5)) for k in range(16)]
    return simple("note cut", events, rows=32)


def retrig():
    events = [(4 * k, 0, MELODY[k % 12], 2, 0, "E9%X" % (2 + k % 3)) for k in range(8)]
    events += [(4 * k + 1, 0, None, 0, 0, "E9%X" % (2 + k % 3)) for k in range(8)]
    return simple("retrig", events, rows=32)


def fine_slides():
    events = [(0, 0, "C-4", 1, 0, "E14")]
    events += [(r, 0, None, 0, 0, "E14") for r in range(1, 5)]
    events += [(5, 0, None, 0, 0, "E10")] + offs(6)                    # memory
    events += [(8, 0, "C-5", 1, 0, "E28")]
    events += [(r, 0, None, 0, 0, "E28") for r in range(9, 13)]
    events += [(13, 0, None, 0, 0, "E20")] + offs(14)
    events += [(r, 0, None, 0, 0, "EA2") for r in range(16, 20)]
    events += [(r, 0, None, 0, 0, "EB4") for r in range(20, 30)]
    events += [(30, 0, None, 0, 0, "EB0"), (31, 0, None, 0, 0, "EA0")]
    return simple("fine slides", events, rows=32)


def glissando():
    events = [(0, 0, "C-4", 1, 0, "E31"), (1, 0, "C-5", 0, 0, "308")]
    events += [(r, 0, None, 0, 0, "300") for r in range(2, 10)] + offs(10)
    events += [(12, 0, "C-4", 1, 0, "E30"), (13, 0, "C-5", 0, 0, "308")]
    events += [(r, 0, None, 0, 0, "300") for r in range(14, 22)] + offs(22)
    return simple("glissando", events, rows=24)


def vibrato_waveforms():
    """Each waveform is chosen on the note's own row and channel; the vibrato
    runs from the next row (E44: sine, its position carried over from the
    square before it)."""
    events = []
    for k, wave in enumerate(["E40", "E41", "E42", "E44"]):
        events.append((8 * k, 0, "A-4", 1, 0, wave))
        events.append((8 * k + 1, 0, None, 0, 0, "46C"))
        events += [(r, 0, None, 0, 0, "400") for r in range(8 * k + 2, 8 * k + 7)]
        events += offs(8 * k + 7)
    return simple("vibrato waveforms", events, rows=32)


def tremolo_waveforms():
    """As vibrato_waveforms, for the tremolo (E74 carries the position)."""
    events = []
    for k, wave in enumerate(["E70", "E71", "E72", "E74"]):
        events.append((8 * k, 0, "A-4", 1, 0, wave))
        events.append((8 * k + 1, 0, None, 0, 0, "74F"))
        events += [(r, 0, None, 0, 0, "700") for r in range(8 * k + 2, 8 * k + 7)]
        events += offs(8 * k + 7)
    return simple("tremolo waveforms", events, rows=32)


def finetune():
    events = [(4 * k, 0, "C-5", 1, 0, "E5" + "08F4C37B"[k]) for k in range(8)]
    events += offs(*range(3, 32, 4))
    return simple("finetune", events, rows=32)


def arpeggio():
    events = [(0, 0, "C-4", 1, 0, "037")]
    events += [(r, 0, None, 0, 0, "037") for r in range(1, 8)]
    events += [(r, 0, None, 0, 0, "047") for r in range(8, 16)]
    events += [(r, 0, None, 0, 0, "0C0") for r in range(16, 24)]
    events += [(24, 0, "G-4", 1, 0, "00C")]
    events += offs(7, 15, 23, 30)
    return simple("arpeggio", events, rows=32)


def porta_up_down():
    events = [(0, 0, "C-4", 1, 0, "104")]
    events += [(r, 0, None, 0, 0, "100") for r in range(1, 8)]
    events += [(8, 0, "C-5", 1, 0, "208")]
    events += [(r, 0, None, 0, 0, "200") for r in range(9, 16)]
    events += [(16, 0, "C-4", 1, 0, "120")]
    events += [(r, 0, None, 0, 0, "100") for r in range(17, 20)]
    events += offs(7, 15, 21)
    return simple("portamento up and down", events, rows=24)


def tone_portamento():
    events = [(0, 0, "C-4", 1, 0, None), (2, 0, "G-4", 0, 0, "306")]
    events += [(r, 0, None, 0, 0, "300") for r in range(3, 10)]
    events += [(10, 0, "D-4", 0, 0, "310"), (11, 0, None, 0, 0, "300")] + offs(14)
    # After the key off: the instrument number resets the volume, the note
    # does not restart the sample.
    events += [(16, 0, "C-5", 1, 0, "304")]
    events += [(r, 0, None, 0, 0, "300") for r in range(17, 28)] + offs(28)
    return simple("tone portamento", events, rows=32)


def vibrato():
    events = [(0, 0, "A-4", 1, 0, "448")]
    events += [(r, 0, None, 0, 0, "400") for r in range(1, 8)]
    events += [(8, 0, None, 0, 0, "48F"), (9, 0, None, 0, 0, "400")]
    events += [(10, 0, None, 0, 0, "4C0"), (11, 0, None, 0, 0, "400")]
    events += [(12, 0, None, 0, 0, "402"), (13, 0, None, 0, 0, "400")]
    events += [(16, 0, "E-4", 1, 0, "428")]
    events += [(r, 0, None, 0, 0, "400") for r in range(17, 24)]
    events += offs(14, 26)
    return simple("vibrato", events, rows=28)


def porta_volume_slide():
    events = [(0, 0, "C-4", 1, 0, None), (2, 0, "A-4", 0, 0, "308")]
    events += [(r, 0, None, 0, 0, "502") for r in range(3, 12)]
    events += [(r, 0, None, 0, 0, "520") for r in range(12, 18)]
    return simple("portamento and volume slide", events, rows=24)


def vibrato_volume_slide():
    events = [(0, 0, "A-4", 1, 0, "448")]
    events += [(r, 0, None, 0, 0, "602") for r in range(1, 12)]
    events += [(r, 0, None, 0, 0, "630") for r in range(12, 20)]
    return simple("vibrato and volume slide", events, rows=24)


def tremolo():
    events = [(0, 0, "A-4", 1, 0, "748")]
    events += [(r, 0, None, 0, 0, "700") for r in range(1, 8)]
    events += [(8, 0, None, 0, 0, "72F")]
    events += [(r, 0, None, 0, 0, "700") for r in range(9, 16)]
    events += [(16, 0, "C-5", 1, 0, "7C8")]
    events += [(r, 0, None, 0, 0, "700") for r in range(17, 23)]
    events += offs(15, 23)
    return simple("tremolo", events, rows=24)


def set_panning():
    events = []
    for k, pan in enumerate(["800", "8FF", "840", "8C0", "880", "820"]):
        events.append((4 * k, 0, MELODY[k], 1, 0, pan))
        events += offs(4 * k + 3)
    return simple("set panning", events, rows=24)


def sample_offset():
    events = [(2 * k, 0, "C-4", 2, 0, "9%02X" % (2 * k)) for k in range(12)]
    events += [(24, 0, "C-4", 2, 0, "9FF"), (26, 0, "C-4", 2, 0, "900"), (28, 0, "C-4", 2, 0, None)]
    return simple("sample offset", events, rows=32)


def volume_slide():
    events = [(0, 0, "C-4", 1, 0, "A04")]
    events += [(r, 0, None, 0, 0, "A00") for r in range(1, 6)]
    events += [(r, 0, None, 0, 0, "A30") for r in range(6, 12)]
    events += [(12, 0, None, 0, 0, "C20"), (16, 0, None, 0, 0, "C40")]
    events += [(r, 0, None, 0, 0, "A0F") for r in range(18, 22)]
    events += [(22, 0, "E-4", 1, 0, "C10"), (26, 0, None, 0, 0, "A12")]
    return simple("volume slide and set volume", events, rows=30)


def global_volume():
    events = [(0, 0, "C-4", 1, 0, "G40")]
    events += [(r, 0, None, 0, 0, "H02") for r in range(2, 10)]
    events += [(r, 0, None, 0, 0, "H00") for r in range(10, 13)]
    events += [(14, 0, None, 0, 0, "G10"), (18, 0, None, 0, 0, "G30")]
    events += [(r, 0, None, 0, 0, "H40") for r in range(20, 24)]
    return simple("global volume", events, rows=28)


def enveloped(fadeout=0, **options):
    return instrument(tone(), volume_envelope=Envelope(
        [(0, 0), (4, 64), (16, 40), (40, 32), (80, 0)], sustain=2), fadeout=fadeout, **options)


def key_off_effect():
    ins = default_instruments() + [enveloped(fadeout=800)]
    events = [(4 * k, 0, MELODY[k], 3, 0, None) for k in range(6)]
    events += [(4 * k + 2, 0, None, 0, 0, "K0%X" % k) for k in range(6)]
    return simple("key off effect", events, rows=28, instruments=ins)


def envelope_position():
    ins = default_instruments() + [enveloped()]
    events = [(4 * k, 0, MELODY[k], 3, 0, None) for k in range(6)]
    events += [(4 * k + 1, 0, None, 0, 0, "L%02X" % (6 * k + 2)) for k in range(6)]
    events.append((24, 0, None, 0, 0, "K00"))
    return simple("envelope position", events, rows=30, instruments=ins)


def panning_slide():
    events = [(0, 0, "C-4", 1, 0, "P0F")]
    events += [(r, 0, None, 0, 0, "P00") for r in range(1, 8)]
    events += offs(7) + [(8, 0, "E-4", 0, 0, "PF0")]   # no instrument: the panning stays
    events += [(r, 0, None, 0, 0, "P00") for r in range(9, 19)] + offs(19)
    return simple("panning slide", events, rows=24)


def multi_retrig():
    events = []
    for k, fx in enumerate(["R03", "R14", "R83", "RA2", "R63", "RF4", "R00", "R72"]):
        events.append((3 * k, 0, MELODY[k], 1, V(40), fx))
        events += [(3 * k + 1, 0, None, 0, 0, fx), (3 * k + 2, 0, None, 0, 0, fx)]
    return simple("multi retrig", events, rows=24)


def tremor():
    events = [(0, 0, "C-4", 1, 0, "T21")]
    events += [(r, 0, None, 0, 0, "T00") for r in range(1, 8)]
    events += [(8, 0, None, 0, 0, "T13")]
    events += [(r, 0, None, 0, 0, "T00") for r in range(9, 16)]
    events += [(16, 0, "G-4", 1, 0, "T44")]
    events += [(r, 0, None, 0, 0, "T44") for r in range(17, 24)]
    return simple("tremor", events, rows=24)


def extra_fine_porta():
    events = [(0, 0, "C-4", 1, 0, "X1F")]
    events += [(r, 0, None, 0, 0, "X10") for r in range(1, 11)] + offs(11)
    events += [(12, 0, "C-5", 1, 0, "X28")]
    events += [(r, 0, None, 0, 0, "X28") for r in range(13, 20)]
    events += [(r, 0, None, 0, 0, "X20") for r in range(20, 23)] + offs(23)
    return simple("extra fine portamento", events, rows=24)


def volume_column():
    events = [(0, 0, "C-4", 1, V(32), None)]
    events += [(r, 0, None, 0, 0x72, None) for r in range(1, 6)]      # slide up
    events += [(r, 0, None, 0, 0x63, None) for r in range(6, 10)]     # slide down
    events += [(r, 0, None, 0, 0x94, None) for r in range(10, 13)]    # fine up
    events += [(r, 0, None, 0, 0x86, None) for r in range(13, 16)]    # fine down
    events += [(16, 0, "A-4", 1, 0xA6, None), (17, 0, None, 0, 0xB8, None)]   # vibrato
    events += [(r, 0, None, 0, 0xB0, None) for r in range(18, 22)]
    events += [(22, 0, None, 0, 0xC2, None), (23, 0, None, 0, 0xE4, None),
               (24, 0, None, 0, 0xEF, None), (25, 0, None, 0, 0xDF, None),
               (26, 0, None, 0, 0xC8, None), (27, 0, None, 0, V(50), None)]
    return simple("volume column", events, rows=30)


def volume_column_porta():
    events = [(0, 0, "C-4", 1, 0, None), (2, 0, "G-4", 0, 0xF4, None)]
    events += [(r, 0, None, 0, 0xF0, None) for r in range(3, 9)] + offs(9)
    events += [(10, 0, "C-4", 1, 0, None), (11, 0, "C-5", 0, 0xF8, None)]
    events += [(r, 0, None, 0, 0xF0, None) for r in range(12, 15)] + offs(15)
    events += [(16, 0, "E-4", 0, 0xF2, "A02")]
    events += [(r, 0, None, 0, 0xF0, None) for r in range(17, 24)]
    return simple("volume column portamento", events, rows=26)


def volume_envelope():
    looped = instrument(tone(), volume_envelope=Envelope(
        [(0, 64), (6, 16), (12, 64), (20, 48), (30, 0)], loop=(0, 2)))
    sustain_loop = instrument(tone(), volume_envelope=Envelope(
        [(0, 0), (3, 64), (8, 24), (14, 56), (30, 20), (50, 0)], sustain=3, loop=(1, 3)))
    ins = default_instruments() + [looped, sustain_loop]
    events = [(0, 0, "C-4", 3, 0, None), (8, 0, "off", 0, 0, None),
              (12, 0, "E-4", 4, 0, None), (22, 0, "off", 0, 0, None)]
    return simple("volume envelope", events, rows=32, instruments=ins)


def panning_envelope():
    swing = instrument(tone(), panning_envelope=Envelope(
        [(0, 0), (8, 64), (16, 0)], loop=(0, 2)))
    held = instrument(tone(), panning_envelope=Envelope(
        [(0, 32), (6, 60), (12, 4), (24, 32)], sustain=1))
    ins = default_instruments() + [swing, held]
    events = [(0, 0, "C-4", 3, 0, None), (12, 0, "G-4", 4, 0, None),
              (20, 0, "off", 0, 0, None)]
    return simple("panning envelope", events, rows=30, instruments=ins)


def fadeout():
    ins = default_instruments() + [enveloped(fadeout=300), enveloped(fadeout=3000)]
    events = [(0, 0, "C-4", 3, 0, None), (4, 0, "off", 0, 0, None),
              (16, 0, "E-4", 4, 0, None), (20, 0, "off", 0, 0, None)]
    return simple("fadeout", events, rows=32, instruments=ins)


def auto_vibrato():
    sine_vib = instrument(tone(), vibrato=(0, 0, 15, 4))
    swept = instrument(tone(), vibrato=(0, 60, 15, 6))
    square = instrument(tone(), vibrato=(1, 0, 15, 3))
    ins = default_instruments() + [sine_vib, swept, square]
    events = [(0, 0, "A-4", 3, 0, None), (10, 0, "A-4", 4, 0, None),
              (20, 0, "A-4", 5, 0, None)] + offs(8, 18, 28)
    return simple("auto-vibrato", events, rows=30, instruments=ins)


def auto_vibrato_amiga():
    # The depth of an instrument vibrato is at most 15: a quarter semitone
    # at most on the linear table, but a semitone on Amiga periods at A-6,
    # where one period step is a larger share of the period.
    m = auto_vibrato()
    m.linear = False
    m.name = "auto-vibrato amiga"
    for key, (n, ins, vol, e, p) in list(m.patterns[0].cells.items()):
        if n and n != note("off"):
            m.patterns[0].cells[key] = (note("A-6"), ins, vol, e, p)
    return m


def key_off():
    ins = default_instruments() + [enveloped()]
    events = [(0, 0, "C-4", 1, 0, None), (4, 0, "off", 0, 0, None),          # no envelope: cut
              (8, 0, "E-4", 3, 0, None), (14, 0, "off", 0, 0, None),         # envelope goes on
              (20, 0, "G-4", 3, 0, None), (22, 0, "off", 3, 0, None)]        # key off with instrument
    return simple("key off", events, rows=30, instruments=ins)


def amiga_table():
    events = [(0, 0, "C-4", 1, 0, None), (2, 0, None, 0, 0, "104"),
              (4, 0, "G-4", 1, 0, "448"), (5, 0, None, 0, 0, "400"),
              (8, 0, "C-4", 1, 0, "047"), (9, 0, None, 0, 0, "047"),
              (12, 0, "C-4", 1, 0, None), (14, 0, "C-5", 0, 0, "308")]
    events += [(r, 0, None, 0, 0, "300") for r in range(15, 20)]
    events += [(20, 0, "C-5", 1, 0, "E58"), (24, 0, "A-3", 1, 0, "E1F"), (25, 0, None, 0, 0, "E2F")]
    events += offs(3, 7, 11, 19, 23, 27)
    return simple("amiga periods", events, rows=28, linear=False)


def sample_bits():
    ins = [instrument(tone(8)), instrument(tone(16)), instrument(pluck(8)), instrument(pluck(16))]
    events = [(4 * k, 0, MELODY[k], 1 + k % 4, 0, None) for k in range(8)]
    events += offs(*range(3, 32, 4))
    return simple("8 and 16 bit", events, rows=32, instruments=ins)


def loops():
    # A decaying attack of 20 cycles, then a loop over the last 8 cycles; the
    # ping-pong loop turns at a peak and a trough, where the sine is flat, so
    # that the turn adds no click.
    attack = sine(28, 0.7, 8, decay=600.0)
    forward = Sample(attack, loop="forward", loop_start=20 * CYCLE, loop_length=8 * CYCLE,
                     name="forward")
    quarter = CYCLE // 4
    ping = Sample(sine(28, 0.5, 16, phase=-math.pi / 2), bits=16, loop="pingpong",
                  loop_start=4 * CYCLE, loop_length=12 * CYCLE + 2 * quarter, name="pingpong")
    ins = [instrument(forward), instrument(ping)]
    events = [(0, 0, "C-4", 1, 0, None), (8, 0, "G-4", 1, 0, None),
              (16, 0, "C-4", 2, 0, None), (24, 0, "E-5", 2, 0, None)]
    events += offs(6, 14, 22, 30)
    return simple("loops", events, rows=32, instruments=ins)


# -- malformed but playable --------------------------------------------------

def truncated_sample():
    """The second sample's data is cut after a third: the file ends there."""
    events = scale(0, 2, MELODY[:12], ins=2) + scale(1, 4, MELODY[:6], ins=1, ch=1)
    return simple("truncated sample", events + offs(*range(3, 24, 4), ch=1), rows=24)


def instrument_cut():
    """The file ends in the middle of the third instrument's header."""
    ins = default_instruments() + [instrument(tone())]
    events = scale(0, 2, MELODY[:12], ins=1) + offs(*range(1, 24, 2))
    return simple("instrument cut short", events, rows=24, instruments=ins)


def many_samples():
    """One instrument with 20 samples, each note of the scale on its own."""
    samples = [tone(relative_note=k % 12) for k in range(20)]
    keymap = [min(k // 3, 19) for k in range(96)]
    ins = [Instrument(samples, keymap=keymap, name="many")]
    events = [(2 * k, 0, ["C-4", "D#4", "F#4", "A-4", "C-5", "D#5", "F#5", "A-5",
                         "C-6", "D#6", "F#6", "A-6"][k], 1, 0, None) for k in range(12)]
    events += offs(*range(1, 24, 2))
    return simple("more than 16 samples", events, rows=24, instruments=ins)


def short_pattern():
    """A pattern of 32 rows whose packed data holds only the first 12."""
    p = pattern(32, scale(0, 2, MELODY), stored_rows=12)
    return Module("short pattern data", 2, patterns=[p, pattern(16, scale(0, 2, MELODY[:8]))],
                  orders=[0, 1], instruments=default_instruments())


def odd_header_sizes():
    """Module header of 280 bytes, pattern headers of 11, instrument headers of 300."""
    ins = [instrument(tone(), header_size=300), instrument(pluck(), header_size=300)]
    return simple("odd header sizes", scale(0, 2, MELODY, ins=2), rows=24, instruments=ins,
                  header_size=280, pattern_header_size=11)


def cut_bytes(data, at):
    return data[:at]


def sample_data_offset(module, instrument_index, sample_index):
    """Byte offset of a sample's data in the written module."""
    probe = Module(module.name, module.channels, patterns=module.patterns,
                   instruments=module.instruments[:instrument_index], orders=module.orders,
                   header_size=module.header_size, pattern_header_size=module.pattern_header_size,
                   speed=module.speed, bpm=module.bpm, linear=module.linear)
    start = len(module_bytes(probe))
    inst = module.instruments[instrument_index]
    head = (inst.header_size or 263) + 40 * len(inst.samples)
    widths = [len(s.data) * (2 if s.bits == 16 else 1) for s in inst.samples]
    return start + head + sum(widths[:sample_index])


def write_truncated_sample():
    m = truncated_sample()
    data = module_bytes(m)
    at = sample_data_offset(m, 1, 0) + len(m.instruments[1].samples[0].data) // 3
    return cut_bytes(data, at)


def write_instrument_cut():
    m = instrument_cut()
    data = module_bytes(m)
    at = sample_data_offset(m, 2, 0) - 40 - 263 + 120   # inside the third header
    return cut_bytes(data, at)


# Name, what it shows, builder (a Module, or finished bytes). Where the two
# reference players part, openmpt123 0.6.9 is followed and a comment says so.
FIXTURES = [
    ("speed_tempo", "Fxx: speed 3, 8, then 123 and 80 BPM", speed_tempo),
    ("tempo_123", "123 BPM at speed 1 for 10 s: ticks of 896.34 frames, rounded or carried",
     tempo_123),
    ("break_jump", "Bxx over an order and back to it, Dxx into row 8 of the next",
     break_jump),
    ("pattern_loop", "E6x: rows 4..7 three times, 12..15 twice", pattern_loop),
    ("pattern_delay", "EEx: rows held 2, 5 and 1 rows longer", pattern_delay),
    ("note_delay", "EDx: notes delayed 0..6 ticks", note_delay),
    ("note_cut", "ECx: notes cut after 1..5 ticks", note_cut),
    ("retrig", "E9x: retrigger every 2, 3, 4 ticks", retrig),
    ("fine_slides", "E1x/E2x fine portamento, EAx/EBx fine volume, with memories", fine_slides),
    # openmpt123 0.6.9 glides as smoothly under E31 as under E30; xmp 4.1.0
    # steps in semitones. The reference is openmpt123.
    ("glissando", "E3x: tone portamento in semitones, then smooth", glissando),
    ("vibrato_waveforms", "E4x: sine, ramp, square, sine without retrigger", vibrato_waveforms),
    ("tremolo_waveforms", "E7x: sine, ramp, square, sine without retrigger", tremolo_waveforms),
    ("finetune", "E5x: finetune set with the note", finetune),
    ("arpeggio", "0xy: minor, major, octave arpeggios", arpeggio),
    ("porta_up_down", "1xx/2xx with their memories", porta_up_down),
    ("tone_portamento", "3xx with memory, a new target mid-slide", tone_portamento),
    ("vibrato", "4xy with memories of speed and depth", vibrato),
    ("porta_volume_slide", "5xy: tone portamento on, volume slides", porta_volume_slide),
    ("vibrato_volume_slide", "6xy: vibrato on, volume slides", vibrato_volume_slide),
    ("tremolo", "7xy with memory", tremolo),
    ("set_panning", "8xx: hard left, hard right and between", set_panning),
    ("sample_offset", "9xx: offsets 0..0x1600, past the end, memory", sample_offset),
    ("volume_slide", "Axy with memory, Cxx", volume_slide),
    ("global_volume", "Gxx and Hxy", global_volume),
    ("key_off_effect", "Kxx at ticks 0..5 on an enveloped instrument", key_off_effect),
    ("envelope_position", "Lxx: volume envelope position set", envelope_position),
    # P0F slides left in openmpt123 (x right, y left); xmp 4.1.0 slides the
    # other way.
    ("panning_slide", "Pxy with memory", panning_slide),
    ("multi_retrig", "Rxy with each kind of volume change", multi_retrig),
    ("tremor", "Txy on and off times", tremor),
    # openmpt123 keeps the memory of X1x (X10 slides again); xmp 4.1.0 does not.
    ("extra_fine_porta", "X1x/X2x with memories", extra_fine_porta),
    ("volume_column", "volume column: set, slides, fine slides, vibrato, panning",
     volume_column),
    ("volume_column_porta", "volume column Fx tone portamento", volume_column_porta),
    ("volume_envelope", "volume envelopes: loop; sustain inside a loop", volume_envelope),
    ("panning_envelope", "panning envelopes: loop; sustain", panning_envelope),
    ("fadeout", "fadeout after key off, slow and fast", fadeout),
    # The instrument vibrato starts upwards in openmpt123, downwards in xmp.
    ("auto_vibrato", "instrument vibrato: sine, swept, square", auto_vibrato),
    ("auto_vibrato_amiga", "instrument vibrato on Amiga periods at A-6 (deeper)",
     auto_vibrato_amiga),
    ("key_off", "key off without envelope (cut) and with one (release)", key_off),
    ("amiga_table", "Amiga periods: slides, vibrato, arpeggio, finetune", amiga_table),
    ("sample_bits", "8- and 16-bit samples, looped and not", sample_bits),
    ("loops", "forward loop after an attack; ping-pong loop", loops),
    ("malformed_truncated_sample", "file ends a third into the last sample's data",
     write_truncated_sample),
    ("malformed_instrument_cut", "file ends inside the third instrument's header",
     write_instrument_cut),
    ("malformed_many_samples", "an instrument of 20 samples", many_samples),
    ("malformed_short_pattern", "32-row pattern whose packed data holds 12 rows", short_pattern),
    ("malformed_odd_header_sizes", "header sizes 280, 11 and 300", odd_header_sizes),
]


def fixture_bytes(builder):
    made = builder()
    return made if isinstance(made, (bytes, bytearray)) else module_bytes(made)


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        for name, what, _ in FIXTURES:
            print(f"{name:28} {what}")
        return 0
    if len(argv) == 3 and argv[1] == "--check":
        folder = argv[2]
        wanted = {name + ".xm" for name, _, _ in FIXTURES}
        bad = sorted(set(os.listdir(folder)) - wanted - {"README.md"})
        for name, _, builder in FIXTURES:
            path = os.path.join(folder, name + ".xm")
            try:
                with open(path, "rb") as f:
                    if f.read() != fixture_bytes(builder):
                        bad.append(name + ".xm (differs)")
            except OSError:
                bad.append(name + ".xm (missing)")
        for b in bad:
            print(f"{folder}: {b}")
        if bad:
            print("regenerate with: tools/xm_fixtures/make_fixtures.py " + folder)
        return 1 if bad else 0
    if len(argv) != 2 or argv[1].startswith("-"):
        print(__doc__.strip().splitlines()[2])
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, _, builder in FIXTURES:
        with open(os.path.join(argv[1], name + ".xm"), "wb") as f:
            f.write(fixture_bytes(builder))
    print(f"{len(FIXTURES)} modules in {argv[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
