#!/usr/bin/env python3
"""Writes the game's sound clips, data/audio/*.ogg, from the recipes below.

Every clip is synthesised here from oscillators, noise and filters of our own
(no recorded sound, no sample library). The noise comes from a fixed generator,
and oggenc is given a fixed stream serial, so running the tool again writes the
same files. Run from anywhere:

    python3 tools/audiogen/audiogen.py            # writes data/audio/
    python3 tools/audiogen/audiogen.py --only Music --out /tmp/clips

Each clip is normalised to the same loudness (RMS of its loudest 50 ms) with
its peak held under -2 dBFS before encoding, which keeps the decoded peak under
-1 dBFS. The music loops are rendered on a circle: what rings past the end is
added to the beginning, so the loop joins without a click.
"""
import argparse
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

RATE = 44100
TARGET_RMS_DB = -14.0
MUSIC_RMS_DB = -14.0
PEAK_DB = -2.0


class Noise:
    """A fixed 32-bit xorshift: the same noise on every machine."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 2147483648.0 - 1.0

    def block(self, n):
        return [self.next() for _ in range(n)]


def n_of(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * n_of(seconds)


def env_exp(n, tau, attack=0.002):
    a = max(1, n_of(attack))
    k = 1.0 / max(1e-6, tau * RATE)
    return [(i / a if i < a else 1.0) * math.exp(-(i - a) * k if i >= a else 0.0) for i in range(n)]


def env_adsr(n, attack, decay, sustain, release):
    a, d, r = max(1, n_of(attack)), max(1, n_of(decay)), max(1, n_of(release))
    out = []
    for i in range(n):
        if i < a:
            v = i / a
        elif i < a + d:
            v = 1.0 - (1.0 - sustain) * (i - a) / d
        else:
            v = sustain
        if i > n - r:
            v *= max(0.0, (n - i) / r)
        out.append(v)
    return out


def osc(freqs, shape="sine", phase=0.0):
    """One oscillator following a per-sample frequency list."""
    out = []
    p = phase
    for f in freqs:
        p += f / RATE
        p -= math.floor(p)
        if shape == "sine":
            out.append(math.sin(2 * math.pi * p))
        elif shape == "saw":
            out.append(2.0 * p - 1.0)
        elif shape == "square":
            out.append(1.0 if p < 0.5 else -1.0)
        else:  # triangle
            out.append(4.0 * abs(p - 0.5) - 1.0)
    return out


def sweep(f0, f1, n, curve=1.0):
    return [f0 + (f1 - f0) * ((i / max(1, n - 1)) ** curve) for i in range(n)]


def expsweep(f0, f1, n):
    return [f0 * (f1 / f0) ** (i / max(1, n - 1)) for i in range(n)]


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff may be a number or a per-sample list."""
    out, y = [], 0.0
    for i, v in enumerate(x):
        c = cutoff[i] if isinstance(cutoff, list) else cutoff
        a = 1.0 - math.exp(-2 * math.pi * c / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lp)]


def bandpass(x, centre, q):
    """A two-pole resonant band-pass (state-variable filter); centre may vary per sample."""
    out, low, band = [], 0.0, 0.0
    damp = 1.0 / q
    for i, v in enumerate(x):
        c = centre[i] if isinstance(centre, list) else centre
        f = 2.0 * math.sin(math.pi * min(c, RATE / 6) / RATE)
        low += f * band
        high = v - low - damp * band
        band += f * high
        out.append(band)
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def gain(a, g):
    return [x * g for x in a]


def mix(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    return out


def place(buf, part, at, g=1.0, wrap=False):
    start = n_of(at) if isinstance(at, float) else at
    n = len(buf)
    for i, v in enumerate(part):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += v * g


def formants(source, bands):
    """A voice: the source through parallel resonances (centre, q, gain)."""
    return mix(*[gain(bandpass(source, c, q), g) for c, q, g in bands])


def peak1(x):
    p = max((abs(v) for v in x), default=0.0)
    return [v / p for v in x] if p else x


def softclip(x, drive=1.0):
    return [math.tanh(v * drive) / math.tanh(drive) for v in x]


# --- Weapons ----------------------------------------------------------------------------------

def gunshot(seed, crack_hz, crack_q, body_hz, tail, thump_hz, thump_gain, length, drive=2.0):
    n = n_of(length)
    nz = Noise(seed)
    white = nz.block(n)
    crack = mul(bandpass(white, crack_hz, crack_q), env_exp(n, 0.012, 0.0005))
    body = mul(lowpass(white, body_hz), env_exp(n, tail, 0.001))
    thump = mul(osc(expsweep(thump_hz * 2.5, thump_hz, n)), env_exp(n, tail * 0.8, 0.001))
    click = [1.0 if i < 12 else 0.0 for i in range(n)]
    return softclip(peak1(mix(gain(crack, 3.0), gain(body, 2.5), gain(thump, thump_gain), gain(click, 0.6))), drive * 3.0)


def shell(seed, base, bounces):
    """An empty case landing: a few short metallic rings, each softer."""
    out = silence(0.05 + 0.09 * bounces + 0.25)
    partials = [1.0, 2.76, 5.40, 8.93]
    at = 0.0
    for b in range(bounces):
        n = n_of(0.18)
        ring = mix(*[gain(osc([base * p * (1 + 0.01 * b)] * n), 1.0 / (k + 1)) for k, p in enumerate(partials)])
        tick = mul(highpass(Noise(seed + b).block(n), 3000), env_exp(n, 0.003))
        place(out, mix(mul(ring, env_exp(n, 0.035 - 0.006 * b)), tick), at, 0.6 ** b)
        at += 0.07 + 0.035 * b
    return softclip(peak1(out), 4.0)


def bow(seed):
    """A plucked string (Karplus-Strong) with the arrow's whoosh leaving."""
    n = n_of(0.6)
    period = int(RATE / 98)
    nz = Noise(seed)
    line = [nz.next() for _ in range(period)]
    string = []
    for i in range(n):
        v = line[i % period]
        nxt = line[(i + 1) % period]
        line[i % period] = 0.996 * 0.5 * (v + nxt)
        string.append(v)
    whoosh = mul(bandpass(Noise(seed + 7).block(n), expsweep(600, 2500, n), 3.0), env_adsr(n, 0.05, 0.1, 0.4, 0.3))
    return softclip(peak1(mix(mul(string, env_exp(n, 0.18)), gain(whoosh, 0.7))), 3.0)


def laser(seed):
    n = n_of(0.3)
    top = 2400 + 300 * seed
    zap = osc(expsweep(top, 260, n), "square")
    return softclip(peak1(mul(lowpass(mix(zap, gain(osc(expsweep(top / 2, 130, n), "saw"), 0.5)), 5000), env_exp(n, 0.09))), 3.0)


def electric(seed):
    n = n_of(0.4)
    nz = Noise(seed)
    buzz = osc([120 + 40 * math.sin(i / 300) for i in range(n)], "square")
    crackle = [v if abs(v) > 0.93 else 0.0 for v in nz.block(n)]
    hum = bandpass(buzz, 900, 2.0)
    return softclip(mul(mix(hum, gain(highpass(crackle, 2000), 2.0)), env_adsr(n, 0.005, 0.05, 0.6, 0.2)), 1.5)


# --- People -----------------------------------------------------------------------------------

def voice(seed, f0_path, bands, length, breath=0.15, vibrato=(5.5, 0.0), rough=0.0):
    n = n_of(length)
    nz = Noise(seed)
    vib_rate, vib_depth = vibrato
    freqs = []
    for i in range(n):
        t = i / RATE
        f = f0_path(t / length)
        f *= 1.0 + vib_depth * math.sin(2 * math.pi * vib_rate * t) + rough * nz.next() * 0.5
        freqs.append(f)
    pulse = osc(freqs, "saw")
    src = mix(pulse, gain(nz.block(n), breath))
    return formants(src, bands)


def scream(seed, low, high, bands, length=1.1):
    def f0(u):
        # up quickly, hold with strain, fall away at the end
        if u < 0.15:
            return low + (high - low) * (u / 0.15)
        if u < 0.75:
            return high * (1.0 - 0.06 * (u - 0.15))
        return high * 0.96 - (high - low) * 0.5 * ((u - 0.75) / 0.25)
    n = n_of(length)
    v = voice(seed, f0, bands, length, breath=0.25, vibrato=(6.5, 0.025), rough=0.04)
    return softclip(mul(v, env_adsr(n, 0.04, 0.1, 0.85, 0.3)), 1.8)


MAN_AH = [(750, 6, 1.0), (1150, 8, 0.6), (2500, 10, 0.35), (3400, 12, 0.15)]
MAN_AY = [(620, 6, 1.0), (1700, 8, 0.5), (2450, 10, 0.3)]
WOMAN_AH = [(950, 7, 1.0), (1500, 9, 0.7), (3000, 12, 0.4), (4200, 14, 0.2)]
WOMAN_EE = [(420, 6, 0.8), (2600, 10, 0.8), (3300, 12, 0.45)]
GRUNT_UH = [(520, 5, 1.0), (1050, 6, 0.5), (2300, 9, 0.2)]


def grunt(seed, f_start, f_end, length):
    n = n_of(length)
    v = voice(seed, lambda u: f_start + (f_end - f_start) * u, GRUNT_UH, length, breath=0.4, rough=0.08)
    return mul(v, env_adsr(n, 0.02, 0.15, 0.5, length * 0.5))


def hit(seed, body, snap):
    n = n_of(0.22)
    nz = Noise(seed)
    thud = mul(lowpass(nz.block(n), body), env_exp(n, 0.04))
    low = mul(osc(expsweep(140, 55, n)), env_exp(n, 0.05))
    slap = mul(bandpass(nz.block(n), snap, 2.0), env_exp(n, 0.008))
    return softclip(peak1(mix(gain(thud, 3.0), gain(low, 0.9), gain(slap, 1.5))), 2.5)


def headshot(seed):
    n = n_of(0.35)
    nz = Noise(seed)
    crack = mul(bandpass(nz.block(n), 3500, 3.0), env_exp(n, 0.01, 0.0003))
    squelch = mul(bandpass(nz.block(n), expsweep(1500, 300, n), 4.0), env_adsr(n, 0.01, 0.05, 0.5, 0.25))
    return softclip(peak1(mix(gain(crack, 3.0), gain(squelch, 2.0), gain(hit(seed + 3, 700, 1200), 0.6))), 5.0)


def whoosh(seed, f0, f1, length):
    n = n_of(length)
    return mul(bandpass(Noise(seed).block(n), expsweep(f0, f1, n), 2.5), env_adsr(n, length * 0.4, 0.05, 0.7, length * 0.5))


# --- Game moments ------------------------------------------------------------------------------

def warp(up):
    n = n_of(1.0)
    f = expsweep(90, 900, n) if up else expsweep(900, 70, n)
    tone = mix(osc(f, "saw"), osc([x * 1.007 for x in f], "saw"), gain(osc([x * 0.5 for x in f]), 1.5))
    body = lowpass(tone, [x * 4 for x in f])
    air = bandpass(Noise(41 if up else 42).block(n), [x * 3 for x in f], 2.0)
    env = env_adsr(n, 0.05, 0.2, 0.8, 0.4) if up else env_adsr(n, 0.01, 0.3, 0.6, 0.5)
    return mul(mix(body, gain(air, 0.6)), env)


def chest():
    out = silence(1.4)
    n = n_of(0.5)
    creak = mul(bandpass(osc([70 + 20 * math.sin(i / 900) for i in range(n)], "saw"), 700, 5.0), env_adsr(n, 0.05, 0.1, 0.7, 0.2))
    place(out, creak, 0.0, 1.2)
    for k, note in enumerate([72, 76, 79, 84, 88]):
        m = n_of(0.5)
        f = 440 * 2 ** ((note - 69) / 12)
        bell = mix(osc([f] * m), gain(osc([f * 2.01] * m), 0.3), gain(osc([f * 3.0] * m), 0.1))
        place(out, mul(bell, env_exp(m, 0.15)), 0.45 + 0.08 * k, 0.5)
    return out


def recharge():
    n = n_of(1.2)
    f = expsweep(180, 1600, n)
    whine = mix(osc(f, "square"), gain(osc([x * 1.5 for x in f], "saw"), 0.4))
    trem = [0.6 + 0.4 * math.sin(2 * math.pi * (6 + 18 * i / n) * i / RATE) for i in range(n)]
    return mul(mul(lowpass(whine, 4000), trem), env_adsr(n, 0.05, 0.1, 0.9, 0.15))


def confetti():
    out = silence(1.6)
    nz = Noise(77)
    n = n_of(0.25)
    pop = mix(mul(lowpass(nz.block(n), 1800), env_exp(n, 0.03, 0.0005)), gain(mul(osc(expsweep(220, 60, n)), env_exp(n, 0.05)), 1.5))
    place(out, pop, 0.0, 2.0)
    for k in range(26):
        m = n_of(0.05)
        at = 0.08 + 0.5 * (k / 26) + 0.02 * nz.next()
        place(out, mul(bandpass(nz.block(m), 4000 + 2500 * nz.next(), 6.0), env_exp(m, 0.008)), max(0.0, at), 1.5)
    for note, at in ((72, 0.35), (76, 0.47), (79, 0.59), (84, 0.71)):
        m = n_of(0.8)
        f = 440 * 2 ** ((note - 69) / 12)
        tone = lowpass(mix(osc([f] * m, "saw"), osc([f * 1.005] * m, "saw")), 3000)
        place(out, mul(tone, env_adsr(m, 0.01, 0.2, 0.4, 0.4)), at, 0.35)
    return out


def click():
    n = n_of(0.04)
    return mix(mul(osc([1300] * n), env_exp(n, 0.006, 0.0003)), gain(mul(highpass(Noise(5).block(n), 2000), env_exp(n, 0.002)), 0.5))


def arrow_hit():
    n = n_of(0.45)
    nz = Noise(61)
    knock = formants(mul(nz.block(n), env_exp(n, 0.006)), [(380, 12, 1.0), (920, 14, 0.6), (1750, 16, 0.3)])
    thunk = mul(osc(expsweep(200, 90, n)), env_exp(n, 0.04))
    wobble = mul(osc([34] * n), [0.3 * math.exp(-i / (0.12 * RATE)) for i in range(n)])
    return mix(gain(knock, 2.5), thunk, mul(gain(osc([260] * n, "triangle"), 0.4), [1 + w for w in wobble]))


# --- Music -------------------------------------------------------------------------------------

def explosion(seed):
    """A barrel going up: a low, long rumble of filtered noise under a short bright blast and a falling thump."""
    n = n_of(1.4)
    nz = Noise(seed)
    white = nz.block(n)
    blast = mul(bandpass(white, 1800, 0.8), env_exp(n, 0.05, 0.001))
    rumble = mul(lowpass(white, 240), env_exp(n, 0.45, 0.004))
    thump = mul(osc(expsweep(110, 38, n)), env_exp(n, 0.3, 0.002))
    return softclip(peak1(mix(gain(blast, 1.5), gain(rumble, 3.0), gain(thump, 1.2))), 2.5)


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def music(seed, bpm, bars, root, scale_steps, progression, dark):
    beat = 60.0 / bpm
    length = bars * 4 * beat
    n = n_of(length)
    buf = [0.0] * n
    nz = Noise(seed)

    kick_n = n_of(0.35)
    kick = mul(osc(expsweep(150, 45, kick_n)), env_exp(kick_n, 0.12))
    snare_n = n_of(0.25)
    snare = mix(mul(bandpass(nz.block(snare_n), 1800, 1.2), env_exp(snare_n, 0.06)),
                gain(mul(osc([190] * snare_n), env_exp(snare_n, 0.04)), 0.6))
    hat_n = n_of(0.06)
    hat = mul(highpass(nz.block(hat_n), 7000), env_exp(hat_n, 0.015))

    for b in range(bars * 4):
        t = b * beat
        place(buf, kick, n_of(t), 0.9, wrap=True)
        if b % 2 == 1:
            place(buf, snare, n_of(t), 0.5 if not dark else 0.35, wrap=True)
        for h in range(2):
            place(buf, hat, n_of(t + h * beat / 2), 0.18 if h else 0.12, wrap=True)
        if dark and b % 4 == 3:
            place(buf, kick, n_of(t + beat * 0.5), 0.5, wrap=True)

    def scale_note(degree, octave=0):
        steps = scale_steps
        return root + 12 * (octave + degree // len(steps)) + steps[degree % len(steps)]

    for bar in range(bars):
        chord_root = progression[bar % len(progression)]
        t_bar = bar * 4 * beat
        # bass on the eighths
        for e in range(8):
            m = n_of(beat * 0.45)
            f = midi(scale_note(chord_root, -2) + (12 if e % 4 == 3 else 0))
            tone = lowpass(osc([f] * m, "saw"), 600 if dark else 900)
            place(buf, mul(tone, env_adsr(m, 0.005, 0.08, 0.6, 0.05)), n_of(t_bar + e * beat / 2), 0.45, wrap=True)
        # pad: the chord held over the bar, two detuned saws each
        m = n_of(4 * beat)
        for d in (0, 2, 4):
            f = midi(scale_note(chord_root + d, 0))
            tone = mix(osc([f] * m, "saw"), osc([f * 1.004] * m, "saw"))
            place(buf, mul(lowpass(tone, 1200 if not dark else 700), env_adsr(m, 0.3, 0.5, 0.7, 0.6)),
                  n_of(t_bar), 0.07, wrap=True)
        # arpeggio on the sixteenths in the second half of every 4 bars
        if bar % 4 >= 2:
            for s in range(16):
                m = n_of(beat * 0.22)
                deg = chord_root + (0, 2, 4, 7)[s % 4] + (2 if s >= 8 else 0)
                f = midi(scale_note(deg, 1))
                tone = osc([f] * m, "triangle" if not dark else "square")
                place(buf, mul(lowpass(tone, 3500), env_exp(m, 0.06)), n_of(t_bar + s * beat / 4), 0.12 if not dark else 0.07,
                      wrap=True)
    return buf


# --- Levels and the file ------------------------------------------------------------------------

def normalise(x, rms_db):
    peak = max((abs(v) for v in x), default=0.0)
    if peak == 0.0:
        return x
    w = n_of(0.05)
    best = 0.0
    step = max(1, w // 4)
    for s in range(0, max(1, len(x) - w + 1), step):
        seg = x[s:s + w]
        best = max(best, sum(v * v for v in seg) / len(seg))
    rms = math.sqrt(best) or peak
    g = min(10 ** (rms_db / 20) / rms, 10 ** (PEAK_DB / 20) / peak)
    return [v * g for v in x]


def fade_edges(x, seconds=0.004):
    """One-shots start and end at silence."""
    k = min(len(x) // 2, n_of(seconds))
    for i in range(k):
        x[i] *= i / k
        x[-1 - i] *= i / k
    return x


def write_ogg(name, samples, out_dir, quality):
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, name + ".wav")
        with wave.open(wav_path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            pcm = array.array("h", (max(-32768, min(32767, int(round(v * 32767)))) for v in samples))
            if sys.byteorder != "little":
                pcm.byteswap()
            w.writeframes(pcm.tobytes())
        target = os.path.join(out_dir, name + ".ogg")
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", "20240", "--discard-comments",
                        "-o", target, wav_path], check=True)
    return target


MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]


def recipes():
    r = {}
    # Weapons: each family its own crack, body and length; two takes each.
    fam = {
        "Pistol": dict(crack_hz=2400, crack_q=2.0, body_hz=2600, tail=0.05, thump_hz=130, thump_gain=1.2, length=0.3),
        "Revolver": dict(crack_hz=1700, crack_q=1.6, body_hz=1800, tail=0.09, thump_hz=95, thump_gain=1.8, length=0.55),
        "Rifle": dict(crack_hz=3400, crack_q=1.4, body_hz=3800, tail=0.07, thump_hz=110, thump_gain=1.0, length=0.4),
        "Smg": dict(crack_hz=4200, crack_q=2.5, body_hz=4500, tail=0.03, thump_hz=160, thump_gain=0.8, length=0.18),
        "Shotgun": dict(crack_hz=900, crack_q=0.8, body_hz=1100, tail=0.18, thump_hz=55, thump_gain=2.6, length=0.9, drive=2.6),
        "HeavyGun": dict(crack_hz=1300, crack_q=1.0, body_hz=1500, tail=0.08, thump_hz=70, thump_gain=2.2, length=0.35, drive=3.0),
    }
    for k, (family, p) in enumerate(fam.items()):
        for take in (1, 2):
            q = dict(p)
            q["crack_hz"] *= 1.0 + 0.06 * (take - 1)
            r[f"Shot{family}{take}"] = (lambda q=q, s=100 + 10 * k + take: gunshot(s, **q))
    r["ShotLaser1"] = lambda: laser(1)
    r["ShotLaser2"] = lambda: laser(2)
    r["ShotElectric1"] = lambda: electric(3)
    r["ShotElectric2"] = lambda: electric(4)
    r["ShotBow1"] = lambda: bow(5)
    r["ShotBow2"] = lambda: bow(6)
    r["ShellDrop1"] = lambda: shell(7, 2900, 3)
    r["ShellDrop2"] = lambda: shell(8, 3300, 2)
    r["ShellShotgun"] = lambda: shell(9, 900, 2)
    # People: a man's scream low and open, a woman's an octave up with brighter formants.
    r["ManScream1"] = lambda: scream(11, 160, 260, MAN_AH)
    r["ManScream2"] = lambda: scream(12, 140, 230, MAN_AY, 0.95)
    r["WomanScream1"] = lambda: scream(13, 420, 720, WOMAN_AH)
    r["WomanScream2"] = lambda: scream(14, 480, 820, WOMAN_EE, 1.0)
    r["HumanHit1"] = lambda: hit(21, 500, 900)
    r["HumanHit2"] = lambda: hit(22, 650, 1300)
    r["HumanHit3"] = lambda: hit(23, 420, 700)
    r["HumanHeadShoot1"] = lambda: headshot(24)
    r["HumanHeadShoot2"] = lambda: headshot(25)
    r["HumanDead1"] = lambda: grunt(26, 130, 80, 0.55)
    r["HumanDead2"] = lambda: grunt(27, 115, 70, 0.7)
    r["ThrowSound1"] = lambda: whoosh(31, 400, 2200, 0.35)
    r["ThrowSound2"] = lambda: whoosh(32, 300, 1600, 0.45)
    r["ArrowHit"] = arrow_hit
    r["Explosion"] = lambda: explosion(41)
    r["TimeWarpStart"] = lambda: warp(False)
    r["TimeWarpEnd"] = lambda: warp(True)
    r["ChestOpen"] = chest
    r["DeathMachineGunRecharge"] = recharge
    r["ConfettiPatlamaSesi"] = confetti
    r["ButtonClick"] = click
    # Music: 16 bars each, over 30 s; the Matrix event's is minor, slower and darker.
    r["Music"] = lambda: music(51, 120, 16, 57, MAJOR, [0, 5, 3, 4], False)
    r["MusicMatrixMode"] = lambda: music(52, 100, 16, 50, MINOR, [0, 5, 3, 6], True)
    return r


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "data", "audio"))
    ap.add_argument("--only", action="append", help="a clip name (repeatable)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in recipes().items():
        if args.only and name not in args.only:
            continue
        is_music = name.startswith("Music")
        x = make()
        x = normalise(x, MUSIC_RMS_DB if is_music else TARGET_RMS_DB)
        if not is_music:
            x = fade_edges(x)
        path = write_ogg(name, x, args.out, 4 if is_music else 3)
        print(os.path.relpath(path))


if __name__ == "__main__":
    main()
