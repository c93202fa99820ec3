#!/usr/bin/python3
"""Draws the placeholder tiles of the global map and writes a node file for each.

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


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().save(os.path.join(OUTPUT, name + ".png"))
        with open(os.path.join(OUTPUT, name + ".xml"), "w") as node:
            node.write(NODE.format(name=name, width=WIDTH, height=HEIGHT, ax=WIDTH // 2, ay=HEIGHT // 2))


if __name__ == "__main__":
    main()
