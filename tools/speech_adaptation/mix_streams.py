#!/usr/bin/env python3
"""Lays the spoken sentences of one voice end to end and mixes steady noise under them.

    mix_streams.py SENTENCE_DIR COUNT NOISE.raw SNR_DB OUT.raw SEGMENTS PREFIX

NOISE.raw "none" leaves the sentences clean, over a faint hiss.

SENTENCE_DIR holds 0.raw ... COUNT-1.raw (16 kHz mono 16-bit). The stream starts with 1.5 s of
quiet, leaves 1 s between sentences and 2 s at the end. The signal-to-noise ratio compares the
noise with the loudest voiced stretches of the sentences (10 ms frames within 30 dB of the
loudest frame). SEGMENTS gets "PREFIX_i FIRST END" per sentence, from 150 ms before it to 300 ms
after it, in samples.
"""
import array
import math
import sys

RATE = 16000
FRAME = RATE // 100


def read(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    return samples


def frame_energies(samples):
    return [sum(s * s for s in samples[at:at + FRAME]) / FRAME
            for at in range(0, len(samples) - FRAME + 1, FRAME)]


def main(sentence_dir, count, noise_path, snr_db, out_path, segments_path, prefix):
    count = int(count)
    stream = array.array("h", [0] * int(1.5 * RATE))
    spans = []
    energies = []
    for i in range(count):
        spoken = read("%s/%d.raw" % (sentence_dir, i))
        spans.append((len(stream), len(stream) + len(spoken)))
        stream.extend(spoken)
        stream.extend([0] * RATE)
        energies.extend(frame_energies(spoken))
    stream.extend([0] * (2 * RATE))
    loudest = max(energies)
    active = [e for e in energies if e >= loudest * 1e-3]
    level = math.sqrt(sum(active) / len(active))
    if noise_path == "none":  # clean: the faint hiss of a quiet room, as the accuracy program has
        seed = 99
        noise = array.array("h", [0] * len(stream))
        for i in range(len(noise)):
            seed = (seed * 1103515245 + 12345) % 2 ** 32
            noise[i] = (seed >> 16) % 21 - 10
        snr_db = 20 * math.log10(level / 6.06)
    else:
        noise = read(noise_path)
    if len(noise) < len(stream):
        sys.exit("noise too short")
    noise_rms = math.sqrt(sum(s * s for s in noise[:len(stream)]) / len(stream))
    gain = level / noise_rms / (10 ** (float(snr_db) / 20))
    mixed = array.array("h", (max(-32768, min(32767, int(round(s + gain * n))))
                              for s, n in zip(stream, noise)))
    with open(out_path, "wb") as f:
        f.write(mixed.tobytes())
    with open(segments_path, "w") as f:
        for i, (first, end) in enumerate(spans):
            f.write("%s_%d %d %d\n" % (prefix, i, max(0, first - 15 * FRAME), end + 30 * FRAME))


if __name__ == "__main__":
    main(*sys.argv[1:])
