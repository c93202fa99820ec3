#!/usr/bin/python3
"""Draws the item pictures that the item prototypes show in grids, slots and hints.

Each picture is a flat silhouette on a transparent ground, 64 x 32 pixels, in the item's own colours.
Run from the repository root: /usr/bin/python3 tools/make-item-art.py
"""
import os

from PIL import Image, ImageDraw

OUTPUT = "data/texture/stuff"
SIZE = (64, 32)

CLEAR = (0, 0, 0, 0)
OUTLINE = (20, 20, 20, 255)
METAL = (120, 124, 130, 255)
DARK = (60, 62, 66, 255)
WOOD = (140, 90, 50, 255)
OLIVE = (100, 110, 60, 255)
RED = (190, 40, 40, 255)
WHITE = (235, 235, 235, 255)
GOLD = (215, 170, 40, 255)
PAPER = (230, 220, 180, 255)
GLASS = (90, 160, 220, 255)
SKIN = (220, 170, 130, 255)


def canvas():
    picture = Image.new("RGBA", SIZE, CLEAR)
    return picture, ImageDraw.Draw(picture)


def gun(barrel, body, stock=None, grip=True, magazine=True, colour=METAL, muzzle=False):
    """A side view pointing right: barrel length, body length, stock length (None for none)."""
    picture, draw = canvas()
    left = 4 if stock else 14
    body_left = left + (stock or 0)
    draw.rectangle((body_left, 10, body_left + body, 18), fill=colour, outline=OUTLINE)
    draw.rectangle((body_left + body, 12, min(62, body_left + body + barrel), 15), fill=DARK, outline=OUTLINE)
    if muzzle:
        end = min(62, body_left + body + barrel)
        draw.rectangle((end - 4, 10, end, 17), fill=DARK, outline=OUTLINE)
    if stock:
        draw.polygon([(left, 12), (body_left, 11), (body_left, 18), (left, 22)], fill=WOOD, outline=OUTLINE)
    if grip:
        draw.polygon([(body_left + 4, 18), (body_left + 10, 18), (body_left + 8, 27), (body_left + 2, 27)],
                     fill=DARK, outline=OUTLINE)
    if magazine:
        draw.rectangle((body_left + 14, 18, body_left + 19, 26), fill=DARK, outline=OUTLINE)
    return picture


def blade(length, handle=WOOD):
    picture, draw = canvas()
    draw.rectangle((10, 13, 22, 18), fill=handle, outline=OUTLINE)
    draw.polygon([(22, 12), (22 + length, 14), (22 + length, 16), (22, 19)], fill=WHITE, outline=OUTLINE)
    return picture


def fist():
    picture, draw = canvas()
    draw.rounded_rectangle((22, 8, 42, 24), radius=5, fill=SKIN, outline=OUTLINE)
    for x in (26, 31, 36):
        draw.line((x, 9, x, 15), fill=OUTLINE)
    return picture


def ball(colour, pin=True):
    picture, draw = canvas()
    draw.ellipse((22, 8, 40, 26), fill=colour, outline=OUTLINE)
    if pin:
        draw.rectangle((29, 4, 33, 9), fill=DARK, outline=OUTLINE)
    return picture


def box(colour, mark=None, mark_colour=WHITE):
    picture, draw = canvas()
    draw.rectangle((16, 6, 48, 26), fill=colour, outline=OUTLINE)
    if mark == "cross":
        draw.rectangle((29, 9, 35, 23), fill=mark_colour)
        draw.rectangle((22, 13, 42, 19), fill=mark_colour)
    elif mark == "rounds":
        for x in (20, 27, 34, 41):
            draw.rectangle((x, 9, x + 4, 23), fill=GOLD, outline=OUTLINE)
    elif mark == "lines":
        for y in (11, 16, 21):
            draw.line((20, y, 44, y), fill=OUTLINE)
    return picture


def tube(colour, length=30, lens=False):
    picture, draw = canvas()
    left = 32 - length // 2
    draw.rectangle((left, 12, left + length, 19), fill=colour, outline=OUTLINE)
    if lens:
        draw.ellipse((left + length - 4, 11, left + length + 3, 20), fill=GLASS, outline=OUTLINE)
    return picture


def binocular():
    picture, draw = canvas()
    for top in (7, 17):
        draw.rectangle((18, top, 44, top + 8), fill=DARK, outline=OUTLINE)
        draw.ellipse((42, top, 49, top + 8), fill=GLASS, outline=OUTLINE)
    return picture


def armour(colour, plates):
    picture, draw = canvas()
    draw.polygon([(22, 4), (42, 4), (46, 10), (44, 28), (20, 28), (18, 10)], fill=colour, outline=OUTLINE)
    for index in range(plates):
        y = 10 + index * 6
        draw.line((22, y, 42, y), fill=OUTLINE)
    return picture


def mine(colour):
    picture, draw = canvas()
    draw.ellipse((16, 12, 48, 26), fill=colour, outline=OUTLINE)
    draw.rectangle((29, 8, 35, 14), fill=RED, outline=OUTLINE)
    return picture


def sensor():
    picture, draw = canvas()
    draw.rectangle((28, 12, 36, 26), fill=DARK, outline=OUTLINE)
    draw.arc((20, 2, 44, 22), 200, 340, fill=GLASS, width=2)
    draw.arc((24, 6, 40, 18), 200, 340, fill=GLASS, width=2)
    return picture


def medal(colour):
    picture, draw = canvas()
    draw.polygon([(26, 2), (38, 2), (34, 12), (30, 12)], fill=RED, outline=OUTLINE)
    draw.ellipse((23, 10, 41, 28), fill=colour, outline=OUTLINE)
    return picture


def gamble_coin():
    """The slot machine's coin: a gold coin with a clover."""
    picture, draw = canvas()
    draw.ellipse((20, 4, 44, 28), fill=GOLD, outline=OUTLINE)
    draw.ellipse((24, 8, 40, 24), outline=(170, 120, 20, 255))
    for dx, dy in ((-3, -3), (3, -3), (-3, 3), (3, 3)):
        draw.ellipse((32 + dx - 3, 16 + dy - 3, 32 + dx + 3, 16 + dy + 3), fill=(60, 150, 70, 255))
    return picture


PICTURES = {
    "assault": lambda: gun(16, 26, stock=12),
    "sniper": lambda: gun(22, 22, stock=14, magazine=False),
    "smg": lambda: gun(10, 20, stock=None),
    "shotgun": lambda: gun(20, 18, stock=14, magazine=False, colour=DARK),
    "heavy": lambda: gun(22, 30, stock=None, colour=OLIVE, muzzle=True),
    "energy": lambda: gun(14, 28, stock=None, colour=GLASS, magazine=False),
    "rocket": lambda: tube(OLIVE, length=50),
    "pistol": lambda: gun(8, 14, stock=None, magazine=False),
    "knife": lambda: blade(22),
    "bayonet": lambda: blade(26, handle=DARK),
    "fist": fist,
    "grenade": lambda: ball(OLIVE),
    "launcher": lambda: tube(DARK, length=26),
    "mine": lambda: mine(OLIVE),
    "ammo": lambda: box(OLIVE, "rounds"),
    "rocketammo": lambda: box(DARK, "lines"),
    "vest": lambda: armour(OLIVE, 2),
    "heavyarmor": lambda: armour(DARK, 3),
    "trap": lambda: mine(DARK),
    "sensor": sensor,
    "medkit": lambda: box(WHITE, "cross", RED),
    "binocular": binocular,
    "optic": lambda: tube(DARK, length=24, lens=True),
    "silencer": lambda: tube(METAL, length=22),
    "laser": lambda: tube(RED, length=16, lens=True),
    "letter": lambda: box(PAPER, "lines"),
    "trophy": lambda: medal(GOLD),
    "ticket": lambda: box(GOLD, "lines"),
    "gamblecoin": gamble_coin,
}


def disabled_overlay():
    """Laid over an item the unit cannot use: a dark red veil with a crossing bar."""
    picture, draw = canvas()
    draw.rectangle((0, 0, SIZE[0] - 1, SIZE[1] - 1), fill=(120, 0, 0, 70))
    draw.line((6, SIZE[1] - 4, SIZE[0] - 7, 3), fill=(200, 30, 30, 200), width=3)
    return picture


def modified_overlay():
    """Laid over a modified or special item and tinted with its name colour: a white frame."""
    picture, draw = canvas()
    draw.rectangle((0, 0, SIZE[0] - 1, SIZE[1] - 1), outline=(255, 255, 255, 220), width=2)
    return picture


def upgrade_badge():
    """The badge of an upgrade part in a grid: a small plus on a green disc."""
    picture = Image.new("RGBA", (14, 14), CLEAR)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((0, 0, 13, 13), fill=(50, 150, 60, 255), outline=OUTLINE)
    draw.rectangle((6, 3, 7, 10), fill=WHITE)
    draw.rectangle((3, 6, 10, 7), fill=WHITE)
    return picture


# Overlays of item pictures: name, drawing, mesh size and anchor (the item picture's centre for the full-size ones,
# the picture's top left corner for the badge).
STATUS = "data/-object/status"
OVERLAYS = [
    ("disabled", disabled_overlay, SIZE, (SIZE[0] // 2, SIZE[1] // 2)),
    ("modstuff", modified_overlay, SIZE, (SIZE[0] // 2, SIZE[1] // 2)),
    ("upgrade_icon", upgrade_badge, (14, 14), (SIZE[0] // 2, SIZE[1] // 2)),
]


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    for name, draw in sorted(PICTURES.items()):
        draw().save(os.path.join(OUTPUT, name + ".png"))
    for name, draw, (width, height), (anchor_x, anchor_y) in OVERLAYS:
        draw().save(os.path.join(STATUS, name + ".png"))
        with open(os.path.join(STATUS, name + ".xml"), "w") as node:
            node.write(f"<node>\n  <texture>/-object/status/{name}.png</texture>\n"
                       f"  <mesh width=\"{width}\" height=\"{height}\" anchorx=\"{anchor_x}\" anchory=\"{anchor_y}\"/>\n"
                       "</node>\n")


if __name__ == "__main__":
    main()
