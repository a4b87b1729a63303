"""Tiny raster toolkit for the skin images: an RGBA canvas with anti-aliased shapes and
writers for PNG, GIF (with our own LZW coder), baseline JPEG (flat images) and ICO.
Python standard library only, deterministic output."""

import math
import struct
import zlib


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def hex_rgb(text):
    text = text.lstrip('#')
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def mix(c1, c2, t):
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(len(c1)))


class Canvas:
    """Premultiplication-free RGBA floats (0..255 colour, 0..1 alpha)."""

    def __init__(self, width, height, fill=(0, 0, 0, 0.0)):
        self.w, self.h = width, height
        self.px = [list(fill) for _ in range(width * height)]

    def blend(self, x, y, rgb, alpha):
        if alpha <= 0.0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        out_a = alpha + p[3] * (1.0 - alpha)
        if out_a <= 0.0:
            return
        for i in range(3):
            p[i] = (rgb[i] * alpha + p[i] * p[3] * (1.0 - alpha)) / out_a
        p[3] = out_a

    def paint(self, coverage, color, box=None, alpha=1.0):
        """coverage(x+0.5, y+0.5) -> 0..1; color is rgb or a function of (x, y)."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                c = coverage(x + 0.5, y + 0.5)
                if c > 0.0:
                    rgb = color(x, y) if callable(color) else color
                    self.blend(x, y, rgb, c * alpha)

    def rounded_rect(self, l, t, r, b, radius, color, alpha=1.0):
        cx, cy = (l + r) / 2.0, (t + b) / 2.0
        hx, hy = (r - l) / 2.0 - radius, (b - t) / 2.0 - radius

        def cov(x, y):
            qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
            outside = math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
            return clamp01(0.5 - outside)

        self.paint(cov, color, (l - 1, t - 1, r + 1, b + 1), alpha)

    def circle(self, cx, cy, radius, color, alpha=1.0):
        self.paint(lambda x, y: clamp01(radius - math.hypot(x - cx, y - cy) + 0.5), color,
                   (cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1), alpha)

    def ring(self, cx, cy, radius, width, color, alpha=1.0):
        def cov(x, y):
            d = abs(math.hypot(x - cx, y - cy) - radius)
            return clamp01(width / 2.0 - d + 0.5)
        self.paint(cov, color, (cx - radius - width, cy - radius - width,
                                cx + radius + width, cy + radius + width), alpha)

    def line(self, x0, y0, x1, y1, width, color, alpha=1.0):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1.0

        def cov(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            d = math.hypot(x - (x0 + t * dx), y - (y0 + t * dy))
            return clamp01(width / 2.0 - d + 0.5)

        pad = width + 1
        self.paint(cov, color, (min(x0, x1) - pad, min(y0, y1) - pad,
                                max(x0, x1) + pad, max(y0, y1) + pad), alpha)

    def triangle(self, pts, color, alpha=1.0):
        def edge(ax, ay, bx, by, x, y):
            return ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / (math.hypot(bx - ax, by - ay) or 1.0)

        (ax, ay), (bx, by), (cx, cy) = pts
        sign = 1.0 if edge(ax, ay, bx, by, cx, cy) > 0 else -1.0

        def cov(x, y):
            d = min(sign * edge(ax, ay, bx, by, x, y), sign * edge(bx, by, cx, cy, x, y),
                    sign * edge(cx, cy, ax, ay, x, y))
            return clamp01(d + 0.5)

        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.paint(cov, color, (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1), alpha)

    def cloud(self, cx, cy, scale, color, alpha=1.0):
        """The product's mark: three overlapping puffs on a flat base."""
        parts = [(-0.45, 0.10, 0.38), (0.0, -0.12, 0.52), (0.48, 0.12, 0.34)]

        def cov(x, y):
            best = 0.0
            for ox, oy, r in parts:
                best = max(best, clamp01(r * scale - math.hypot(x - (cx + ox * scale), y - (cy + oy * scale)) + 0.5))
            # flat bottom
            base_t, base_b = cy + 0.05 * scale, cy + 0.46 * scale
            if cx - 0.8 * scale <= x <= cx + 0.8 * scale and base_t <= y <= base_b:
                best = max(best, clamp01(base_b - y + 0.5) * clamp01(0.8 * scale - abs(x - cx) + 0.5))
            if y > cy + 0.46 * scale + 0.5:
                best = 0.0
            return best

        self.paint(cov, color, (cx - scale - 2, cy - scale - 2, cx + scale + 2, cy + scale), alpha)

    def rgba_bytes(self):
        out = bytearray()
        for p in self.px:
            out += bytes((int(round(p[0])) & 255, int(round(p[1])) & 255, int(round(p[2])) & 255,
                          int(round(p[3] * 255))))
        return bytes(out)


# ---------------------------------------------------------------- PNG

def _chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(canvas, opaque=False):
    channels = 3 if opaque else 4
    raw = canvas.rgba_bytes()
    stride = canvas.w * channels
    rows = []
    prev = bytes(stride)
    for y in range(canvas.h):
        row = raw[y * canvas.w * 4:(y + 1) * canvas.w * 4]
        if opaque:
            row = bytes(b for i, b in enumerate(row) if i % 4 != 3)
        # "Up" filter: smooth vertical content becomes runs of zeros.
        up = bytes((row[i] - prev[i]) & 255 for i in range(stride))
        rows.append(b'\x02' + up)
        prev = row
    ihdr = struct.pack('>IIBBBBB', canvas.w, canvas.h, 8, 2 if opaque else 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + _chunk(b'IHDR', ihdr) +
            _chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + _chunk(b'IEND', b''))


# ---------------------------------------------------------------- GIF

def lzw_encode(indices, min_code_size):
    """GIF flavour of LZW: variable code width up to 12 bits, clear code when full."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buf, bit_len = 0, 0

    def emit(code, width):
        nonlocal bit_buf, bit_len
        bit_buf |= code << bit_len
        bit_len += width
        while bit_len >= 8:
            out.append(bit_buf & 255)
            bit_buf >>= 8
            bit_len -= 8

    def reset():
        return {(i,): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = reset()
    emit(clear, width)
    prefix = ()
    for idx in indices:
        candidate = prefix + (idx,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix], width)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table, next_code, width = reset()
        prefix = (idx,)
    if prefix:
        emit(table[prefix], width)
    emit(end, width)
    if bit_len:
        out.append(bit_buf & 255)
    return bytes(out)


def _sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        piece = data[i:i + 255]
        out.append(len(piece))
        out += piece
    out.append(0)
    return bytes(out)


def build_palette(canvases, levels=8):
    """A palette for all frames; index 0 is transparent. Colours are rounded to `levels`
    steps per channel until they fit."""
    step = 256 // levels
    while True:
        colours = {}
        for c in canvases:
            for p in c.px:
                if p[3] >= 0.5:
                    key = tuple(min(255, int(round(p[i] / step)) * step) for i in range(3))
                    colours.setdefault(key, len(colours) + 1)
        if len(colours) <= 255:
            return step, colours
        step *= 2


def gif_bytes(frames, delay_cs=10, loop=True, levels=32):
    """frames: list of (canvas, left, top) — a full first frame, later ones may be patches."""
    width, height = frames[0][0].w, frames[0][0].h
    step, colours = build_palette([f[0] for f in frames], levels)
    palette = [(0, 0, 0)] + sorted(colours, key=colours.get)
    bits = max(1, (len(palette) - 1).bit_length())
    size = 1 << bits
    table = b''.join(bytes(c) for c in palette) + bytes(3 * (size - len(palette)))
    out = bytearray(b'GIF89a' + struct.pack('<HHBBB', width, height, 0x80 | (bits - 1), 0, 0) + table)
    if loop and len(frames) > 1:
        out += b'\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00'
    for canvas, left, top in frames:
        # Graphic control: keep the previous frame, transparent index 0.
        out += b'\x21\xF9\x04' + bytes([0x05]) + struct.pack('<H', delay_cs) + b'\x00\x00'
        out += b'\x2C' + struct.pack('<HHHHB', left, top, canvas.w, canvas.h, 0)
        indices = []
        for p in canvas.px:
            if p[3] < 0.5:
                indices.append(0)
            else:
                key = tuple(min(255, int(round(p[i] / step)) * step) for i in range(3))
                indices.append(colours[key])
        min_code = max(2, bits)
        out += bytes([min_code]) + _sub_blocks(lzw_encode(indices, min_code))
    out += b'\x3B'
    return bytes(out)


# ---------------------------------------------------------------- JPEG (flat grey)

def flat_jpeg_bytes(width, height, grey):
    """A baseline grayscale JPEG of one grey level: every block carries only its DC value,
    which is the same for all, so after the first block every difference is 0."""
    def marker(code, payload):
        return b'\xFF' + bytes([code]) + struct.pack('>H', len(payload) + 2) + payload

    dc = (grey - 128) * 8  # DC of a flat block with quantiser 1
    category = abs(dc).bit_length()
    qt = marker(0xDB, b'\x00' + bytes([1] * 64))
    sof = marker(0xC0, struct.pack('>BHHB', 8, height, width, 1) + b'\x01\x11\x00')
    # DC table: symbol 0 -> code '0' (and symbol `category` -> code '10'); AC: EOB -> '0'.
    dc_counts = [1] + [0] * 15 if category == 0 else [1, 1] + [0] * 14
    dc_symbols = [0] if category == 0 else [0, category]
    dht = marker(0xC4, b'\x00' + bytes(dc_counts) + bytes(dc_symbols) +
                 b'\x10' + bytes([1] + [0] * 15) + b'\x00')
    sos = marker(0xDA, b'\x01\x01\x00\x00\x3F\x00')
    bits = []

    def put(code, length):
        for i in range(length - 1, -1, -1):
            bits.append((code >> i) & 1)

    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    for n in range(blocks):
        if n == 0 and category:
            put(0b10, 2)
            value = dc if dc > 0 else dc + (1 << category) - 1
            put(value, category)
        else:
            put(0, 1)
        put(0, 1)  # EOB
    while len(bits) % 8:
        bits.append(1)
    data = bytearray()
    for i in range(0, len(bits), 8):
        byte = int(''.join(map(str, bits[i:i + 8])), 2)
        data.append(byte)
        if byte == 0xFF:
            data.append(0)
    return b'\xFF\xD8' + qt + sof + dht + sos + bytes(data) + b'\xFF\xD9'


# ---------------------------------------------------------------- ICO

def ico_bytes(pngs):
    """pngs: list of (size, png bytes); PNG-compressed entries."""
    header = struct.pack('<HHH', 0, 1, len(pngs))
    offset = 6 + 16 * len(pngs)
    entries, blobs = b'', b''
    for size, data in pngs:
        dim = 0 if size >= 256 else size
        entries += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return header + entries + blobs
