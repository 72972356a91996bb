#!/usr/bin/env python3
"""Writes a Windows icon file (.ico) of one picture, for the resource compiler:

    python3 resources/make_ico.py picture.png|picture.xpm out.ico

The picture is stored as a 32-bit BGRA bitmap with its AND mask, the form every Windows (and
Wine) reads. PNGs of palette, grey, RGB or RGBA pixels and XPMs with one character a pixel
are read. Standard library only.
"""
import struct
import sys
import zlib


def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if interlace:
        raise ValueError("interlaced PNGs are not read")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    palette = chunks.get(b"PLTE", b"")
    alpha = chunks.get(b"tRNS", b"")
    pixels = []
    for line in rows:
        row = []
        for x in range(width):
            if depth < 8:
                per = 8 // depth
                value = (line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1)
                sample = [value]
            else:
                sample = list(line[x * channels * depth // 8:(x + 1) * channels * depth // 8:depth // 8])
            if colour == 3:
                r, g, b = palette[3 * sample[0]:3 * sample[0] + 3]
                a = alpha[sample[0]] if sample[0] < len(alpha) else 255
            elif colour == 0:
                r = g = b = sample[0] * 255 // ((1 << depth) - 1)
                a = 255
            elif colour == 4:
                r = g = b = sample[0]
                a = sample[1]
            elif colour == 2:
                r, g, b = sample
                a = 255
            else:
                r, g, b, a = sample
            row.append((r, g, b, a))
        pixels.append(row)
    return width, height, pixels


def read_xpm(text):
    strings = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith('"'):
            strings.append(line[1:line.rindex('"')])
    width, height, count, per = (int(v) for v in strings[0].split()[:4])
    colours = {}
    for entry in strings[1:1 + count]:
        key, rest = entry[:per], entry[per:].split()
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            colours[key] = (0, 0, 0, 0)
        else:
            colours[key] = (int(value[1:3], 16), int(value[3:5], 16), int(value[5:7], 16), 255)
    pixels = []
    for line in strings[1 + count:1 + count + height]:
        pixels.append([colours[line[i * per:(i + 1) * per]] for i in range(width)])
    return width, height, pixels


def write_ico(width, height, pixels):
    colour = b"".join(struct.pack("BBBB", b, g, r, a)
                      for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = ((width + 31) // 32) * 4
    mask = b""
    for row in reversed(pixels):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(line)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as handle:
        data = handle.read()
    if source.endswith(".xpm"):
        picture = read_xpm(data.decode("ascii"))
    else:
        picture = read_png(data)
    with open(target, "wb") as handle:
        handle.write(write_ico(*picture))


if __name__ == "__main__":
    main()
