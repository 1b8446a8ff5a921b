"""A small PNG reader (8-bit grey, grey+alpha, RGB and RGBA, not interlaced),
enough to check the pictures the build renders without anything beyond the
standard library.

Rows are undone with whole-row integer arithmetic where the filter allows it
(None, Up, and Sub as a prefix sum), so a picture of a few hundred thousand
pixels reads in a fraction of a second.
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


class PngError(Exception):
    pass


class Png:
    def __init__(self, width, height, color_type, raw):
        self.width, self.height, self.color_type = width, height, color_type
        self.channels = CHANNELS[color_type]
        self._raw = raw
        self._rows = None

    def rows(self):
        """The picture's rows as RGBA bytes (4 bytes a pixel)."""
        if self._rows is None:
            self._rows = [to_rgba(r, self.color_type) for r in unfilter(
                self._raw, self.width, self.height, self.channels)]
        return self._rows

    def pixel(self, x, y):
        r = self.rows()[y]
        return tuple(r[4 * x:4 * x + 4])


def read(path, keep_data=True):
    """Reads and checks a PNG: signature, chunk checksums, header, and a
    complete image stream whose rows all carry a known filter."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(SIGNATURE):
        raise PngError("not a PNG file")
    pos, header, idat, ended = len(SIGNATURE), None, [], False
    while pos + 12 <= len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length] or b"\0\0\0\0")
        if len(body) != length or zlib.crc32(kind + body) != crc:
            raise PngError(f"chunk {kind!r} is cut short or damaged")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            ended = True
            break
        pos += 12 + length
    if header is None or not idat or not ended:
        raise PngError("header, image data or end chunk missing")
    width, height, depth, color_type, _, _, interlace = header
    if depth != 8 or color_type not in CHANNELS or interlace:
        raise PngError(f"unsupported form (depth {depth}, colour type {color_type}, interlace {interlace})")
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise PngError(f"image data does not decompress: {e}")
    stride = width * CHANNELS[color_type]
    if len(raw) != height * (stride + 1):
        raise PngError(f"image data has {len(raw)} bytes, {height * (stride + 1)} expected")
    if any(raw[y * (stride + 1)] > 4 for y in range(height)):
        raise PngError("a row has an unknown filter")
    return Png(width, height, color_type, raw if keep_data else None)


def size(path):
    """(width, height) from the header alone."""
    with open(path, "rb") as f:
        head = f.read(24)
    if not head.startswith(SIGNATURE) or head[12:16] != b"IHDR":
        raise PngError("not a PNG file")
    return struct.unpack(">II", head[16:24])


def _lanes(n, byte):
    return int.from_bytes(bytes([byte]) * n, "big")


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    low7, high = _lanes(stride, 0x7F), _lanes(stride, 0x80)

    def add(a, b):  # byte-wise a + b mod 256, all lanes at once
        return ((a & low7) + (b & low7)) ^ ((a ^ b) & high)

    prev = bytes(stride)
    rows = []
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = raw[pos + 1:pos + 1 + stride]
        pos += stride + 1
        if kind == 1 or kind == 2:
            cur = int.from_bytes(line, "big")
            if kind == 2:
                cur = add(cur, int.from_bytes(prev, "big"))
            else:  # each byte adds the one a pixel to its left: a running sum
                shift = 8 * bpp
                while shift < 8 * stride:
                    cur = add(cur, cur >> shift)
                    shift *= 2
            line = cur.to_bytes(stride, "big")
        elif kind == 3 or kind == 4:
            out = bytearray(line)
            for i in range(stride):
                left = out[i - bpp] if i >= bpp else 0
                up = prev[i]
                if kind == 3:
                    out[i] = (out[i] + ((left + up) >> 1)) & 0xFF
                else:
                    corner = prev[i - bpp] if i >= bpp else 0
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                    out[i] = (out[i] + pred) & 0xFF
            line = bytes(out)
        rows.append(line)
        prev = line
    return rows


def to_rgba(row, color_type):
    if color_type == 6:
        return row
    out = bytearray()
    if color_type == 2:
        for i in range(0, len(row), 3):
            out += row[i:i + 3] + b"\xff"
    elif color_type == 0:
        for v in row:
            out += bytes((v, v, v, 255))
    else:  # grey + alpha
        for i in range(0, len(row), 2):
            out += bytes((row[i], row[i], row[i], row[i + 1]))
    return bytes(out)
