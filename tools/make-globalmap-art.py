#!/usr/bin/python3
"""Draws the placeholder tiles of the global map and writes a node file for each, with the area markers, the area
selector, the blockpost star, the marker of an enterable area and the lock icon.

A global map cell is a diamond 90 pixels wide and 44 high. Landscapes are the ground and water under a cell,
terrains the ground cover drawn over it.
Run from the repository root: /usr/bin/python3 tools/make-globalmap-art.py
"""
import os

from PIL import Image, ImageDraw

OUTPUT = "data/-object/globalmap"
WIDTH = 90
HEIGHT = 44

CLEAR = (0, 0, 0, 0)
SAND = (196, 178, 120, 255)
EARTH = (122, 140, 78, 255)
COAST_WATER = (70, 130, 170, 255)
MIDDLE_WATER = (45, 95, 150, 255)
DEEP_WATER = (25, 60, 115, 255)
GRASS = (90, 150, 60, 255)
FOREST = (40, 95, 45, 255)
TRUNK = (90, 60, 35, 255)
ROCK = (135, 130, 120, 255)
SNOW = (235, 235, 240, 255)
OUTLINE = (30, 30, 30, 90)

# The corners of the cell's diamond.
TOP = (WIDTH // 2, 0)
RIGHT = (WIDTH - 1, HEIGHT // 2)
BOTTOM = (WIDTH // 2, HEIGHT - 1)
LEFT = (0, HEIGHT // 2)
CENTRE = (WIDTH // 2, HEIGHT // 2)

# The edge of the diamond towards each neighbour the coast faces.
EDGES = {
    "n": (LEFT, TOP),
    "e": (TOP, RIGHT),
    "s": (RIGHT, BOTTOM),
    "w": (BOTTOM, LEFT),
}


def diamond(colour):
    picture = Image.new("RGBA", (WIDTH, HEIGHT), CLEAR)
    ImageDraw.Draw(picture).polygon([TOP, RIGHT, BOTTOM, LEFT], fill=colour, outline=OUTLINE)
    return picture


def coast(side):
    """Water with a strip of sand along the edge towards the land."""
    picture = diamond(COAST_WATER)
    if side:
        a, b = EDGES[side]
        inner = [(p[0] + (CENTRE[0] - p[0]) // 3, p[1] + (CENTRE[1] - p[1]) // 3) for p in (b, a)]
        ImageDraw.Draw(picture).polygon([a, b] + inner, fill=SAND)
    return picture


def grass():
    picture = Image.new("RGBA", (WIDTH, HEIGHT), CLEAR)
    draw = ImageDraw.Draw(picture)
    for x, y in ((30, 18), (45, 26), (58, 16), (40, 12), (52, 30)):
        draw.line([(x, y), (x - 2, y - 5)], fill=GRASS, width=2)
        draw.line([(x, y), (x + 2, y - 5)], fill=GRASS, width=2)
    return picture


def forest():
    picture = Image.new("RGBA", (WIDTH, HEIGHT), CLEAR)
    draw = ImageDraw.Draw(picture)
    for x, y in ((32, 26), (50, 30), (58, 20), (42, 16)):
        draw.line([(x, y), (x, y - 6)], fill=TRUNK, width=2)
        draw.polygon([(x - 6, y - 5), (x + 6, y - 5), (x, y - 18)], fill=FOREST)
    return picture


def hill():
    picture = Image.new("RGBA", (WIDTH, HEIGHT), CLEAR)
    ImageDraw.Draw(picture).pieslice((22, 12, 68, 44), 180, 360, fill=EARTH)
    return picture


def mountain():
    picture = Image.new("RGBA", (WIDTH, HEIGHT), CLEAR)
    draw = ImageDraw.Draw(picture)
    draw.polygon([(20, 34), (45, 2), (70, 34)], fill=ROCK)
    draw.polygon([(38, 11), (45, 2), (52, 11)], fill=SNOW)
    return picture


PICTURES = {
    "ground": lambda: diamond(SAND),
    "coast-n": lambda: coast("n"),
    "coast-e": lambda: coast("e"),
    "coast-s": lambda: coast("s"),
    "coast-w": lambda: coast("w"),
    "coast": lambda: coast(None),
    "water-middle": lambda: diamond(MIDDLE_WATER),
    "water-deep": lambda: diamond(DEEP_WATER),
    "grass": grass,
    "forest": forest,
    "hill": hill,
    "mountain": mountain,
}

NODE = """<node>
  <texture>/-object/globalmap/{name}.png</texture>
  <mesh width="{width}" height="{height}" anchorx="{ax}" anchory="{ay}"/>
</node>
"""


TOWN = (200, 80, 60, 255)
ROOF = (120, 40, 30, 255)
TOWER = (150, 150, 160, 255)
GOLD = (255, 215, 80, 255)
LOCK = (230, 200, 90, 255)

SPRITE = """<node>
  <texture>{texture}</texture>
  <mesh width="{width}" height="{height}" anchorx="{ax}" anchory="{ay}"/>
</node>
"""


def town():
    picture = Image.new("RGBA", (48, 40), CLEAR)
    draw = ImageDraw.Draw(picture)
    for x in (6, 20, 32):
        draw.rectangle((x, 20, x + 10, 36), fill=TOWN, outline=OUTLINE)
        draw.polygon([(x - 2, 20), (x + 5, 10), (x + 12, 20)], fill=ROOF)
    return picture


def tower():
    picture = Image.new("RGBA", (32, 48), CLEAR)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((8, 12, 24, 46), fill=TOWER, outline=OUTLINE)
    for x in (8, 14, 20):
        draw.rectangle((x, 6, x + 4, 12), fill=TOWER)
    return picture


def selector():
    picture = Image.new("RGBA", (WIDTH, HEIGHT), CLEAR)
    ImageDraw.Draw(picture).ellipse((4, 4, WIDTH - 5, HEIGHT - 5), outline=GOLD, width=3)
    return picture


def star():
    picture = Image.new("RGBA", (64, 64), CLEAR)
    draw = ImageDraw.Draw(picture)
    draw.polygon([(32, 0), (38, 26), (64, 32), (38, 38), (32, 64), (26, 38), (0, 32), (26, 26)], fill=(255, 255, 255, 255))
    return picture


def marker():
    picture = Image.new("RGBA", (24, 32), CLEAR)
    draw = ImageDraw.Draw(picture)
    draw.line([(4, 2), (4, 31)], fill=TRUNK, width=2)
    draw.polygon([(5, 2), (22, 8), (5, 14)], fill=GOLD)
    return picture


def lock():
    picture = Image.new("RGBA", (14, 16), CLEAR)
    draw = ImageDraw.Draw(picture)
    draw.arc((3, 0, 11, 10), 180, 360, fill=LOCK, width=2)
    draw.rectangle((1, 6, 13, 15), fill=LOCK, outline=OUTLINE)
    return picture


# Each: (picture, node file, texture file, anchor at the bottom).
SPRITES = [
    (town, "data/-object/globalmap/area.xml", "/-object/globalmap/area.png", True),
    (tower, "data/-object/globalmap/blockpost.xml", "/-object/globalmap/blockpost.png", True),
    (selector, "data/-object/effect/gui/areaselector.xml", "/-object/effect/gui/areaselector.png", False),
    (marker, "data/-object/map-area.xml", "/-object/map-area.png", True),
    (star, None, "/texture/effect/star.png", False),
]

ICONS = """<icons>
  <icon name="lock" fixedsize="true" fixedcolor="true"><node><texture>/-gui/art/lock.png</texture><mesh width="14" height="16"/></node></icon>
</icons>
"""


def save(picture, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    picture.save(path)


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().save(os.path.join(OUTPUT, name + ".png"))
        with open(os.path.join(OUTPUT, name + ".xml"), "w") as node:
            node.write(NODE.format(name=name, width=WIDTH, height=HEIGHT, ax=WIDTH // 2, ay=HEIGHT // 2))
    for draw, node_path, texture, bottom in SPRITES:
        picture = draw()
        save(picture, "data" + texture)
        if node_path:
            width, height = picture.size
            with open(node_path, "w") as node:
                node.write(SPRITE.format(texture=texture, width=width, height=height, ax=width // 2,
                                         ay=height - 8 if bottom else height // 2))
    save(lock(), "data/-gui/art/lock.png")
    with open("data/-gui/icons/globalmap.xml", "w") as icons:
        icons.write(ICONS)


if __name__ == "__main__":
    main()
