#!/usr/bin/env python3
"""Draws every image of the skin package into ui/skin/ and the installer's icon into
resources/installer.ico. The output is committed, so the build needs no image tools;
run this again after changing a drawing:  python3 tools/skin/make_images.py"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from imaging import (Canvas, flat_jpeg_bytes, gif_bytes, hex_rgb, ico_bytes, mix,  # noqa: E402
                     png_bytes)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SKIN = os.path.join(ROOT, 'ui', 'skin')

NIGHT = hex_rgb('1C1C1E')
DEEP = hex_rgb('23283A')
BLUE = hex_rgb('2E7CF6')
BLUE_HOT = hex_rgb('4A90FF')
CYAN = hex_rgb('36C6F4')
GREY = hex_rgb('8A8A8E')
WHITE = (255, 255, 255)


def vertical_gradient(canvas, top, bottom, box=None):
    l, t, r, b = box or (0, 0, canvas.w, canvas.h)
    for y in range(t, b):
        c = mix(top, bottom, (y - t) / max(1, b - t - 1))
        for x in range(l, r):
            canvas.blend(x, y, c, 1.0)


def background():
    c = Canvas(600, 422)
    vertical_gradient(c, DEEP, NIGHT)
    c.cloud(300, 150, 120, BLUE, alpha=0.18)
    c.cloud(300, 150, 80, CYAN, alpha=0.12)
    return c


def background2():
    c = Canvas(600, 210)
    vertical_gradient(c, hex_rgb('2A2D3A'), NIGHT)
    for x in range(600):
        c.blend(x, 0, hex_rgb('3A3F52'), 1.0)
    return c


def play_photo_frames():
    """A calm scene: the cloud mark over a night gradient, and a row of dots that light up
    one after the other. Later frames only repaint the dots."""
    base = Canvas(600, 312)
    vertical_gradient(base, hex_rgb('1E3A78'), hex_rgb('101522'))
    base.cloud(300, 130, 90, WHITE, alpha=0.92)
    base.cloud(300, 130, 60, BLUE, alpha=0.25)
    dots_box = (250, 250, 350, 270)
    frames = []
    for lit in range(5):
        patch = Canvas(dots_box[2] - dots_box[0], dots_box[3] - dots_box[1])
        for y in range(patch.h):
            for x in range(patch.w):
                patch.px[y * patch.w + x] = list(base.px[(y + dots_box[1]) * 600 + x + dots_box[0]])
        for i in range(5):
            colour = CYAN if i == lit else hex_rgb('3B4A6B')
            patch.circle(10 + i * 20, 10, 5, colour)
        if lit == 0:
            full = Canvas(600, 312)
            full.px = [list(p) for p in base.px]
            for y in range(patch.h):
                for x in range(patch.w):
                    full.px[(y + dots_box[1]) * 600 + x + dots_box[0]] = patch.px[y * patch.w + x]
            frames.append((full, 0, 0))
        else:
            frames.append((patch, dots_box[0], dots_box[1]))
    return frames


def spinner_frames(size, colour, count=8):
    frames = []
    centre = size / 2.0
    for step in range(count):
        c = Canvas(size, size)
        for i in range(count):
            angle = 2 * math.pi * i / count
            fade = ((i - step) % count) / count
            c.circle(centre + math.cos(angle) * size * 0.36, centre + math.sin(angle) * size * 0.36,
                     size * 0.09, mix(colour, NIGHT, fade * 0.8))
        frames.append((c, 0, 0))
    return frames


def complete_mark():
    c = Canvas(20, 20)
    c.circle(10, 10, 9.5, hex_rgb('34C759'))
    c.line(5.5, 10.5, 8.5, 13.5, 2.0, WHITE)
    c.line(8.5, 13.5, 14.5, 6.5, 2.0, WHITE)
    return c


def shadow():
    c = Canvas(30, 30)
    for y in range(30):
        for x in range(30):
            edge = min(x, y, 29 - x, 29 - y)
            c.blend(x, y, (0, 0, 0), 0.35 * (edge / 10.0) ** 2 if edge < 10 else 0.35)
    return c


def cross(colour, backdrop=None):
    c = Canvas(13, 13)
    if backdrop:
        c.circle(6.5, 6.5, 6.5, backdrop)
    c.line(3.5, 3.5, 9.5, 9.5, 1.6, colour)
    c.line(9.5, 3.5, 3.5, 9.5, 1.6, colour)
    return c


def minus(colour):
    c = Canvas(13, 13)
    c.line(3, 6.5, 10, 6.5, 1.6, colour)
    return c


def button(w, h, colour, radius=4):
    c = Canvas(w, h)
    c.rounded_rect(0, 0, w, h, radius, lambda x, y: mix(colour, mix(colour, NIGHT, 0.25), y / h))
    return c


def path_button(colour):
    c = Canvas(60, 32)
    c.rounded_rect(0, 0, 60, 32, 3, colour)
    for i in range(3):
        c.circle(21 + i * 9, 16, 2, WHITE)
    return c


def arrow(direction, colour=hex_rgb('5A5A5A')):
    c = Canvas(8, 6)
    shapes = {
        'down': [(0.5, 0.5), (7.5, 0.5), (4, 5.5)],
        'up': [(0.5, 5.5), (7.5, 5.5), (4, 0.5)],
        'right': [(1.5, 0.5), (1.5, 5.5), (6.5, 3)],
        'left': [(6.5, 0.5), (6.5, 5.5), (1.5, 3)],
    }
    c.triangle(shapes[direction], colour)
    return c


def check_box(checked):
    c = Canvas(16, 16)
    if checked:
        c.rounded_rect(0.5, 0.5, 15.5, 15.5, 3, BLUE)
        c.line(4, 8, 7, 11, 1.8, WHITE)
        c.line(7, 11, 12, 5, 1.8, WHITE)
    else:
        c.rounded_rect(0.5, 0.5, 15.5, 15.5, 3, GREY)
        c.rounded_rect(1.8, 1.8, 14.2, 14.2, 2, NIGHT)
    return c


def progress_fill():
    c = Canvas(600, 5)
    for x in range(600):
        colour = mix(BLUE, CYAN, x / 599)
        for y in range(5):
            c.blend(x, y, colour, 1.0)
    return c


def logo(size):
    c = Canvas(size, size)
    c.rounded_rect(0, 0, size, size, size * 0.22, lambda x, y: mix(BLUE_HOT, BLUE, y / size))
    c.cloud(size / 2.0, size * 0.52, size * 0.34, WHITE)
    return c


def write(name, data):
    with open(os.path.join(SKIN, name), 'wb') as f:
        f.write(data)


def main():
    os.makedirs(SKIN, exist_ok=True)
    write('background.png', png_bytes(background(), opaque=True))
    write('background2.png', png_bytes(background2(), opaque=True))
    write('playPhoto.gif', gif_bytes(play_photo_frames(), delay_cs=20, levels=16))
    write('environment.gif', gif_bytes(spinner_frames(20, CYAN), delay_cs=10))
    write('init.gif', gif_bytes(spinner_frames(20, BLUE), delay_cs=10))
    write('Complete.png', png_bytes(complete_mark()))
    write('shadow.png', png_bytes(shadow()))
    write('close_n.png', png_bytes(cross(GREY)))
    write('close_o.png', png_bytes(cross(WHITE, hex_rgb('E5484D'))))
    write('btn_normal.png', png_bytes(button(200, 50, BLUE)))
    write('btn_hot.png', png_bytes(button(200, 50, BLUE_HOT)))
    write('btn_dis.png', png_bytes(button(200, 50, hex_rgb('5C5F66'))))
    write('btn_path_normal.png', png_bytes(path_button(hex_rgb('3A3D46'))))
    write('btn_path_hot.png', png_bytes(path_button(hex_rgb('4B4F5A'))))
    write('expand.png', png_bytes(arrow('down')))
    write('reduce.png', png_bytes(arrow('up')))
    write('checked.png', png_bytes(check_box(True)))
    write('unchecked.png', png_bytes(check_box(False)))
    write('progress.png', png_bytes(progress_fill(), opaque=True))
    write('backgroundlogo.png', png_bytes(logo(120)))
    write('bg_down.jpg', flat_jpeg_bytes(600, 110, 0x2A))
    write('custom.png', png_bytes(arrow('right')))
    write('mainbutton_d.png', png_bytes(button(200, 50, hex_rgb('1F5FC4'))))
    write('mainbutton_n.png', png_bytes(button(200, 50, BLUE)))
    write('mainbutton_o.png', png_bytes(button(200, 50, BLUE_HOT)))
    write('min.png', png_bytes(minus(GREY)))
    write('min_o.png', png_bytes(minus(WHITE)))
    write('undouser.png', png_bytes(arrow('left')))
    icon = ico_bytes([(s, png_bytes(logo(s))) for s in (16, 32, 48)])
    with open(os.path.join(ROOT, 'resources', 'installer.ico'), 'wb') as f:
        f.write(icon)


if __name__ == '__main__':
    main()
