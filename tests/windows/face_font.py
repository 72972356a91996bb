"""A copy of a TrueType font under another family name, for tests that need the system to have
a font of a face it lacks (the dialogs' Japanese face under Wine):

    face_font.py SOURCE.ttf FAMILY TARGET.ttf

Only the name table is new: family, style, full and PostScript names, in Windows' Unicode
records for English and Japanese; every other table is copied as it is.
"""
import struct
import sys


def _checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def _name_table(family):
    names = {1: family, 2: "Regular", 4: family, 6: "KaptorTestFace"}
    records, strings = [], b""
    for language in (0x0409, 0x0411):
        for name_id, text in sorted(names.items()):
            encoded = text.encode("utf-16-be")
            records.append(struct.pack(">6H", 3, 1, language, name_id, len(encoded),
                                       len(strings)))
            strings += encoded
    header = struct.pack(">3H", 0, len(records), 6 + 12 * len(records))
    return header + b"".join(records) + strings


def renamed(font, family):
    version, count = struct.unpack(">IH", font[:6])
    if version not in (0x00010000, 0x74727565):
        raise ValueError("not a single TrueType font")
    tables = {}
    for index in range(count):
        tag, _, offset, length = struct.unpack(">4s3I", font[12 + 16 * index:28 + 16 * index])
        tables[tag] = font[offset:offset + length]
    tables[b"name"] = _name_table(family)
    # The whole font's checksum is figured with the head table's adjustment at zero.
    head = bytearray(tables[b"head"])
    head[8:12] = b"\0\0\0\0"
    tables[b"head"] = bytes(head)
    tags = sorted(tables)
    power = 1 << (len(tags).bit_length() - 1)
    directory = struct.pack(">IHHHH", version, len(tags), 16 * power,
                            power.bit_length() - 1, 16 * (len(tags) - power))
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4s3I", tag, _checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    out = bytearray(directory + body)
    record = 12 + 16 * tags.index(b"head")
    where = struct.unpack(">I", directory[record + 8:record + 12])[0]
    out[where + 8:where + 12] = struct.pack(">I", (0xB1B0AFBA - _checksum(bytes(out)))
                                            & 0xFFFFFFFF)
    return bytes(out)


if __name__ == "__main__":
    source, family, target = sys.argv[1:]
    with open(source, "rb") as f:
        data = renamed(f.read(), family)
    with open(target, "wb") as f:
        f.write(data)
