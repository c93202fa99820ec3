#!/usr/bin/python3
"""Draws the pictures of the map objects, the cell highlight, the hit-point bar and its frame, the unit's team ring,
selector and highlights, the marks' stake and flag, the hint arrow, the minimap pulse, the breaking effect, the grave,
the soul's glow, the ambient birds, the trap's marker, the shot zone's rings and damaged cell and the dotted line of a
blocked shot, and writes the breaking sound.

A map cell is a diamond 60 pixels wide and 30 high; an object stands with its foot on the cell's centre.
Run from the repository root: /usr/bin/python3 tools/make-map-object-art.py
"""
import ctypes
import ctypes.util
import math
import os

from PIL import Image, ImageDraw

OUTPUT = "data/-object"
SOUND = "data/sound/armorbroken.ogg"

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
OUTLINE = (30, 25, 20, 255)
GREEN = (70, 130, 50, 255)
DARK_GREEN = (40, 90, 35, 255)
GREY = (130, 130, 125, 255)
STONE = (165, 160, 150, 255)
WOOD = (140, 95, 50, 255)
DARK_WOOD = (95, 60, 30, 255)
BRASS = (200, 170, 60, 255)
CLOTH = (170, 150, 110, 255)
RED = (200, 40, 30, 255)
RUST = (160, 70, 40, 255)


def image(width, height):
    return Image.new("RGBA", (width, height), CLEAR)


def box(draw, left, top, width, height, depth, face, side):
    """An upright block seen from the map's view: a front face, a darker side and a lighter top."""
    right = left + width
    bottom = top + height
    draw.polygon([(left, top), (right, top), (right, bottom), (left, bottom)], fill=face, outline=OUTLINE)
    draw.polygon([(right, top), (right + depth, top - depth // 2), (right + depth, bottom - depth // 2),
                  (right, bottom)], fill=side, outline=OUTLINE)
    top_colour = tuple(min(255, c + 30) for c in face[:3]) + (255,)
    draw.polygon([(left, top), (left + depth, top - depth // 2), (right + depth, top - depth // 2), (right, top)],
                 fill=top_colour, outline=OUTLINE)


def bush():
    picture = image(48, 44)
    draw = ImageDraw.Draw(picture)
    for x, y, r in ((14, 26, 12), (32, 26, 12), (23, 16, 13)):
        draw.ellipse((x - r, y - r, x + r, y + r), fill=GREEN, outline=DARK_GREEN)
    return picture


def rock():
    picture = image(40, 28)
    ImageDraw.Draw(picture).polygon([(4, 24), (8, 8), (20, 3), (34, 9), (37, 24)], fill=STONE, outline=OUTLINE)
    return picture


def fence():
    picture = image(96, 56)
    draw = ImageDraw.Draw(picture)
    for x in range(6, 92, 14):
        draw.rectangle((x, 8 + x // 4, x + 6, 40 + x // 4), fill=WOOD, outline=OUTLINE)
    draw.line((6, 18, 90, 40), fill=DARK_WOOD, width=4)
    return picture


def shed():
    picture = image(120, 110)
    draw = ImageDraw.Draw(picture)
    box(draw, 20, 50, 60, 50, 36, STONE, GREY)
    draw.polygon([(14, 52), (50, 18), (86, 52)], fill=RUST, outline=OUTLINE)
    draw.polygon([(86, 52), (50, 18), (86, 0), (122, 34)], fill=RED, outline=OUTLINE)
    return picture


def wall(corner):
    picture = image(64, 80)
    draw = ImageDraw.Draw(picture)
    box(draw, 10, 24, 34 if corner else 44, 50, 16, STONE, GREY)
    if corner:
        draw.rectangle((10, 14, 26, 24), fill=STONE, outline=OUTLINE)
    return picture


def door(opened):
    picture = image(48, 72)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((6, 4, 42, 70), fill=DARK_WOOD, outline=OUTLINE)
    if opened:
        draw.rectangle((10, 8, 38, 70), fill=(20, 15, 10, 255))
        draw.polygon([(10, 8), (2, 16), (2, 70), (10, 70)], fill=WOOD, outline=OUTLINE)
    else:
        draw.rectangle((10, 8, 38, 70), fill=WOOD, outline=OUTLINE)
        draw.ellipse((31, 38, 35, 42), fill=BRASS)
    return picture


def crate(opened, colour):
    picture = image(56, 52)
    draw = ImageDraw.Draw(picture)
    box(draw, 8, 20, 34, 28, 12, colour, DARK_WOOD)
    if opened:
        draw.polygon([(8, 20), (8, 4), (42, 4), (42, 20)], fill=colour, outline=OUTLINE)
    else:
        draw.line((8, 32, 42, 32), fill=BRASS, width=3)
    return picture


def bag():
    picture = image(36, 36)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((4, 10, 32, 34), fill=CLOTH, outline=OUTLINE)
    draw.polygon([(13, 12), (18, 2), (23, 12)], fill=CLOTH, outline=OUTLINE)
    return picture


def barrel():
    picture = image(40, 56)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((6, 8, 34, 50), fill=RUST, outline=OUTLINE)
    draw.ellipse((6, 2, 34, 14), fill=(190, 100, 60, 255), outline=OUTLINE)
    for y in (20, 38):
        draw.line((6, y, 34, y), fill=OUTLINE, width=2)
    return picture


def manikin():
    """A straw practice target on a stake, with a painted ring."""
    picture = image(36, 72)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((16, 40, 20, 70), fill=DARK_WOOD, outline=OUTLINE)
    draw.ellipse((6, 14, 30, 50), fill=CLOTH, outline=OUTLINE)
    draw.ellipse((11, 0, 25, 14), fill=CLOTH, outline=OUTLINE)
    draw.ellipse((11, 25, 25, 39), fill=WHITE, outline=RED, width=3)
    draw.ellipse((16, 30, 20, 34), fill=RED)
    return picture


def post(colour):
    picture = image(24, 60)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((8, 4, 16, 58), fill=colour, outline=OUTLINE)
    draw.ellipse((4, 0, 20, 12), fill=colour, outline=OUTLINE)
    return picture


def ground_patch():
    picture = image(60, 30)
    ImageDraw.Draw(picture).polygon([(0, 15), (30, 0), (60, 15), (30, 30)], fill=(90, 80, 60, 140))
    return picture


def highlight():
    picture = image(8, 8)
    ImageDraw.Draw(picture).rectangle((0, 0, 7, 7), fill=(255, 255, 255, 90))
    return picture


def hit_point_bar():
    picture = image(8, 6)
    ImageDraw.Draw(picture).rectangle((0, 0, 7, 5), fill=(220, 40, 30, 255))
    return picture


def hit_point_frame():
    """The last line of a unit's hint: a frame around the hit-point bar (122 by 6) and the health text over it, both
    centred 14 pixels above the hint's bottom; the bar shows through the open middle."""
    picture = image(124, 28)
    ImageDraw.Draw(picture).rectangle((0, 6, 123, 21), outline=(230, 230, 220, 255))
    return picture


def splinters():
    picture = image(32, 32)
    draw = ImageDraw.Draw(picture)
    for angle in range(0, 360, 45):
        x = 16 + 13 * math.cos(math.radians(angle))
        y = 16 + 13 * math.sin(math.radians(angle))
        draw.line((16, 16, x, y), fill=WOOD, width=3)
    return picture


def grave():
    """A headstone on a mound; its foot stands on the cell's centre."""
    picture = image(40, 52)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((2, 38, 38, 50), fill=(95, 75, 50, 255), outline=OUTLINE)
    draw.rectangle((12, 14, 28, 44), fill=STONE, outline=OUTLINE)
    draw.pieslice((12, 4, 28, 24), 180, 360, fill=STONE, outline=OUTLINE)
    draw.line((20, 18, 20, 34), fill=OUTLINE, width=2)
    draw.line((15, 23, 25, 23), fill=OUTLINE, width=2)
    return picture


def soul_glow():
    """A soft pale light, opaque at the centre and clear at the rim."""
    picture = image(48, 48)
    for y in range(48):
        for x in range(48):
            distance = math.hypot(x - 23.5, y - 23.5) / 24
            if distance < 1:
                picture.putpixel((x, y), (220, 235, 255, int(200 * (1 - distance) ** 2)))
    return picture


BIRD_FRAME = (32, 24)
# Body and wing colours of parrot, raven, gull, eagle, (firefly), owl: the rows of the bird sheet.
BIRD_COLOURS = [((60, 170, 60, 255), (210, 50, 40, 255)), ((35, 35, 40, 255), (20, 20, 25, 255)),
                ((235, 235, 230, 255), (150, 150, 155, 255)), ((120, 80, 45, 255), (85, 55, 30, 255)),
                None, ((150, 125, 95, 255), (105, 85, 60, 255))]


def bird_frame(draw, left, top, colours, wing):
    """A bird seen from above, head up; wing is the wing beat from 0 (raised) to 3 (lowered)."""
    body, wings = colours
    cx, cy = left + 16, top + 12
    span = (15, 12, 8, 5)[wing]
    lift = (-5, -2, 1, 3)[wing]
    for side in (-1, 1):
        tip = (cx + side * span, cy + lift)
        draw.polygon([(cx, cy - 3), tip, (cx + side * max(span - 4, 2), cy + lift + 3), (cx, cy + 3)], fill=wings)
    draw.ellipse((cx - 3, cy - 7, cx + 3, cy + 7), fill=body, outline=OUTLINE)
    draw.polygon([(cx - 3, cy + 6), (cx + 3, cy + 6), (cx, cy + 11)], fill=wings)


def firefly_frame(picture, left, top, glow):
    """A firefly: a yellow light whose halo swells and fades with glow 0 .. 3."""
    radius = 5 + 2 * glow
    for y in range(BIRD_FRAME[1]):
        for x in range(BIRD_FRAME[0]):
            distance = math.hypot(x - 15.5, y - 11.5) / radius
            if distance < 1:
                picture.putpixel((left + x, top + y), (255, 240, 120, int(255 * (1 - distance) ** 1.5)))


def bird_sheet():
    """Four frames a kind, a row a kind in the order of the bird kinds."""
    width, height = BIRD_FRAME
    picture = image(4 * width, len(BIRD_COLOURS) * height)
    draw = ImageDraw.Draw(picture)
    for row, colours in enumerate(BIRD_COLOURS):
        for frame in range(4):
            if colours:
                bird_frame(draw, frame * width, row * height, colours, frame)
            else:
                firefly_frame(picture, frame * width, row * height, frame)
    return picture


def selection():
    """The selected unit's ring on its cell."""
    picture = image(60, 30)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((4, 4, 55, 25), outline=(120, 255, 120, 230), width=3)
    return picture


def mark_pale():
    """The stake of a participant's mark, its foot on the cell's centre."""
    picture = image(16, 64)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((2, 56, 14, 63), fill=(0, 0, 0, 90))
    draw.rectangle((6, 2, 9, 60), fill=WOOD, outline=OUTLINE)
    return picture


def mark_flag():
    """The cloth of a mark's flag, light grey so that the participant's colour tints it."""
    picture = image(36, 24)
    draw = ImageDraw.Draw(picture)
    draw.polygon([(1, 1), (34, 6), (26, 11), (34, 17), (1, 22)], fill=(235, 235, 235, 255), outline=OUTLINE)
    draw.line((4, 8, 22, 10), fill=(200, 200, 200, 255), width=2)
    return picture


def highlight_button():
    """A soft ring that marks a spot for a moment."""
    picture = image(64, 64)
    for y in range(64):
        for x in range(64):
            distance = abs(math.hypot(x - 31.5, y - 31.5) - 24) / 8
            if distance < 1:
                picture.putpixel((x, y), (255, 255, 220, int(230 * (1 - distance))))
    return picture


def team_marker():
    """The ring under a unit's feet, white so that the team's colour tints it."""
    picture = image(48, 24)
    ImageDraw.Draw(picture).ellipse((2, 2, 45, 21), outline=(255, 255, 255, 200), width=3)
    return picture


def trap_marker():
    """The diamond under a trap, white so that its side's colour tints it."""
    picture = image(40, 20)
    ImageDraw.Draw(picture).polygon([(1, 10), (20, 1), (39, 10), (20, 19)], outline=(255, 255, 255, 210), width=2)
    return picture


def unit_selector():
    """The selected unit's wider ring, drawn under the team ring."""
    picture = image(64, 32)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((1, 1, 62, 30), outline=(255, 240, 120, 230), width=2)
    draw.ellipse((6, 4, 57, 27), outline=(255, 240, 120, 110), width=1)
    return picture


def hint_arrow():
    """The hint screen's pointer: an arrow pointing right, its tip at the picture's right edge."""
    picture = image(48, 32)
    shape = [(0, 11), (28, 11), (28, 2), (47, 16), (28, 30), (28, 21), (0, 21)]
    ImageDraw.Draw(picture).polygon(shape, fill=(255, 210, 60, 240), outline=OUTLINE)
    return picture


def unit_highlight():
    """A unit in the dangerous zone: its cell glows red."""
    picture = image(60, 30)
    ImageDraw.Draw(picture).polygon([(0, 15), (30, 0), (60, 15), (30, 30)], fill=(230, 40, 30, 110))
    return picture


def zone_ring(colour):
    """A ring on the ground that a range or blast radius scales; its outer edge touches the picture's edge."""
    picture = image(128, 128)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((1, 1, 126, 126), outline=colour, width=3)
    inner = colour[:3] + (colour[3] // 5,)
    draw.ellipse((4, 4, 123, 123), fill=inner)
    return picture


def damaged_cell():
    """A red diamond over a cell that a shot would hit."""
    picture = image(60, 30)
    draw = ImageDraw.Draw(picture)
    draw.polygon([(2, 15), (30, 2), (58, 15), (30, 28)], fill=(255, 40, 30, 90), outline=(255, 60, 40, 230))
    return picture


def dot_pair():
    """One dot and one gap of the dotted line of a blocked shot."""
    picture = image(4, 4)
    ImageDraw.Draw(picture).rectangle((0, 0, 1, 3), fill=WHITE)
    return picture


PICTURES = {
    "mapobject/bush.png": bush,
    "mapobject/rock.png": rock,
    "mapobject/fence.png": fence,
    "mapobject/shed.png": shed,
    "mapobject/wall.png": lambda: wall(False),
    "mapobject/wall_corner.png": lambda: wall(True),
    "mapobject/door_closed.png": lambda: door(False),
    "mapobject/door_opened.png": lambda: door(True),
    "mapobject/crate_closed.png": lambda: crate(False, WOOD),
    "mapobject/crate_opened.png": lambda: crate(True, WOOD),
    "mapobject/chest_closed.png": lambda: crate(False, (120, 60, 40, 255)),
    "mapobject/chest_opened.png": lambda: crate(True, (120, 60, 40, 255)),
    "mapobject/bag.png": bag,
    "mapobject/barrel.png": barrel,
    "mapobject/manikin.png": manikin,
    "mapobject/post_blue.png": lambda: post((60, 90, 170, 255)),
    "mapobject/post_yellow.png": lambda: post((200, 180, 60, 255)),
    "mapobject/post_white.png": lambda: post((220, 220, 220, 255)),
    "mapobject/ground_patch.png": ground_patch,
    "status/highlight_area.png": highlight,
    "status/hpbar_indicator.png": hit_point_bar,
    "status/hpbar_frame.png": hit_point_frame,
    "status/mapmark_pale.png": mark_pale,
    "status/mapmark_flag.png": mark_flag,
    "status/highlight_button.png": highlight_button,
    "status/teamcolor.png": team_marker,
    "status/selector.png": unit_selector,
    "status/enemystatus.png": trap_marker,
    "status/highlight_unit.png": unit_highlight,
    "status/arrow.png": hint_arrow,
    "damagedcell.png": damaged_cell,
    "effect/splinters.png": splinters,
    "effect/soul_glow.png": soul_glow,
    "effect/birdanimation.png": bird_sheet,
    "grave.png": grave,
    "select.png": selection,
    "shotzone.png": lambda: zone_ring((255, 220, 90, 200)),
    "shotzone_min.png": lambda: zone_ring((255, 110, 60, 200)),
}

# Pictures outside the object folder, by their path under data/.
TEXTURES = {
    "texture/gui/screen/dot2.png": dot_pair,
}


class SoundInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def write_breaking_sound(path):
    """A short falling crack: noise-like partials under a fast decay, Ogg Vorbis through libsndfile."""
    library = ctypes.CDLL(ctypes.util.find_library("sndfile"))
    library.sf_open.restype = ctypes.c_void_p
    library.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SoundInfo)]
    library.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
    library.sf_close.argtypes = [ctypes.c_void_p]
    rate = 22050
    count = rate * 2 // 5
    samples = (ctypes.c_short * count)()
    for i in range(count):
        t = i / rate
        tone = math.sin(2 * math.pi * 180 * t) + 0.6 * math.sin(2 * math.pi * 433 * t * (1 - t))
        tone += 0.4 * math.sin(2 * math.pi * 1291 * t + 3 * math.sin(2 * math.pi * 37 * t))
        samples[i] = int(9000 * tone * math.exp(-9 * t))
    info = SoundInfo(0, rate, 1, 0x200060, 0, 0)  # Ogg container, Vorbis data
    handle = library.sf_open(path.encode(), 0x20, ctypes.byref(info))
    if not handle:
        raise SystemExit("cannot write " + path)
    library.sf_writef_short(handle, samples, count)
    library.sf_close(handle)


def main():
    for name, draw in PICTURES.items():
        path = os.path.join(OUTPUT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        draw().save(path)
    for name, draw in TEXTURES.items():
        path = os.path.join("data", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        draw().save(path)
    write_breaking_sound(SOUND)


if __name__ == "__main__":
    main()
