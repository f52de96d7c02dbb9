#!/usr/bin/env python3
"""Writes the mixture weights of a PTM acoustic model's sendump as a sphinxtrain mixw file.

The model ships its mixture weights only quantised (8-bit negative logarithms, base 1.0001,
shifted by 10 bits); the trainer's tools need them as floats.

    sendump_to_mixw.py SENDUMP OUT
"""
import math
import struct
import sys


def main(source, target):
    data = open(source, "rb").read()
    at = 0
    counts = {}
    while True:
        (length,) = struct.unpack_from("<i", data, at)
        at += 4
        if length == 0:
            break
        line = data[at:at + length - 1].decode()
        at += length
        key, _, value = line.partition(" ")
        if value.isdigit():
            counts[key] = int(value)
    if counts.get("cluster_count", 0) != 0:
        sys.exit("clustered (4-bit) sendump files are not handled")
    features = counts["feature_count"]
    densities, senones = struct.unpack_from("<ii", data, at)
    at += 8
    if len(data) - at != features * densities * senones:
        sys.exit("unexpected sendump size")
    scale = 1024 * math.log(1.0001)
    table = [math.exp(-v * scale) for v in range(256)]
    weights = [0.0] * (senones * features * densities)  # [senone][feature][density]
    for f in range(features):
        for d in range(densities):
            row = data[at:at + senones]
            at += senones
            for s, v in enumerate(row):
                weights[(s * features + f) * densities + d] = table[v]
    for s in range(senones):
        for f in range(features):
            base = (s * features + f) * densities
            total = sum(weights[base:base + densities])
            for d in range(densities):
                weights[base + d] /= total
    with open(target, "wb") as out:
        out.write(b"s3\nversion 1.0\nendhdr\n")
        out.write(struct.pack("<I", 0x11223344))
        out.write(struct.pack("<iiii", senones, features, densities, len(weights)))
        out.write(struct.pack("<%df" % len(weights), *weights))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
