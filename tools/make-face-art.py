#!/usr/bin/python3
"""Draws the placeholder pieces of unit figures and writes the face element data that uses them.

Every piece is one layer of a 48 x 72 figure on a transparent ground, drawn once and shared by all animation
frames of its packed node set. The script also writes the outfit folder (elements and filelist.xml), the
per-frame layer order of unit figures, the two head dummies that previews put under hair pieces and the
ground shadow under figures.
Run from the repository root: /usr/bin/python3 tools/make-face-art.py
"""
import os

from PIL import Image, ImageDraw

ART = "data/-object/unitface"
OUTFIT = "data/prototype/-outfit"
DUMMY = "data/-object/dummy"
LAYER_ORDER = "data/preset/unitlayerorder.xml"
SIZE = (48, 72)
ANCHOR = (24, 70)
FRAMES = 110
LAYERS = 27
CATEGORIES = 13

CLEAR = (0, 0, 0, 0)
OUTLINE = (20, 20, 20, 255)
SKIN = (220, 170, 130, 255)
DARK_SKIN = (150, 105, 75, 255)
HAIR = (90, 60, 30, 255)
CLOTH = (90, 110, 70, 255)
DENIM = (60, 80, 130, 255)
LEATHER = (80, 55, 35, 255)
GREY = (120, 124, 130, 255)
RED = (190, 40, 40, 255)
GREEN = (40, 150, 60, 255)
BLUE = (40, 80, 190, 255)
BLOOD = (120, 10, 10, 255)

# Category of each appearance slot, the layer its pieces draw into and the piece's box and colour.
SLOTS = [
    ("body", 0, (14, 20, 34, 70), SKIN),
    ("face", 2, (16, 4, 32, 20), SKIN),
    ("hair", 4, (15, 2, 33, 9), HAIR),
    ("hat", 6, (13, 0, 35, 6), GREY),
    ("shirt", 8, (13, 20, 35, 44), CLOTH),
    ("pants", 10, (14, 44, 34, 64), DENIM),
    ("boots", 12, (14, 64, 34, 70), LEATHER),
    ("gloves", 14, (10, 38, 38, 44), LEATHER),
    ("mask", 16, (17, 11, 31, 19), GREY),
    ("backpack", 18, (30, 22, 40, 40), LEATHER),
    ("belt", 26, (14, 42, 34, 45), LEATHER),
    ("eyes", 22, (19, 9, 29, 12), OUTLINE),
    ("beard", 24, (18, 14, 30, 20), HAIR),
]
GENDERS = [(1, "male", 100), (2, "female", 200)]
HAT_COLOURS = [(1, "red", RED), (2, "green", GREEN), (3, "blue", BLUE)]
DEATH_PIECES = [(14, 0), (15, 1), (16, 4), (17, 5), (18, 6), (19, 9)]
STATUS = "data/-object/status"
SHADOW_SIZE = (72, 38)
HAIR_LAYER = 19
HEAD_LAYER = 20


def piece(box, colour, rounded=False):
    picture = Image.new("RGBA", SIZE, CLEAR)
    draw = ImageDraw.Draw(picture)
    if rounded:
        draw.ellipse(box, fill=colour, outline=OUTLINE)
    else:
        draw.rectangle(box, fill=colour, outline=OUTLINE)
    return picture


def write(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def packed_set(name, picture):
    """The picture and a packed set whose every frame shows it."""
    picture.save(os.path.join(ART, name + ".png"))
    lines = ["<packed>", f"  <texture>/-object/unitface/{name}.png</texture>",
             f"  <width>{SIZE[0]}</width>", f"  <height>{SIZE[1]}</height>", f"  <count>{FRAMES}</count>",
             f"  <packednode><index>0</index><width>{SIZE[0]}</width><height>{SIZE[1]}</height>"
             f"<anchorx>{ANCHOR[0]}</anchorx><anchory>{ANCHOR[1]}</anchory></packednode>"]
    for frame in range(1, FRAMES):
        lines.append(f"  <packednode><index>{frame}</index><identityindex>0</identityindex></packednode>")
    lines.append("</packed>")
    write(os.path.join(ART, name + ".xml"), "\n".join(lines) + "\n")
    return f"/-object/unitface/{name}.xml"


def element(fields, parts):
    lines = ["  <unitfaceelement>"]
    lines += [f"    <{key}>{value}</{key}>" if value is not None else f"    <{key}/>" for key, value in fields]
    for layer, visual in parts:
        lines.append(f"    <part><type>{layer}</type><visual>{visual}</visual></part>")
    lines.append("  </unitfaceelement>")
    return "\n".join(lines)


def group_file(name, elements):
    write(os.path.join(OUTFIT, name), "<group>\n" + "\n".join(elements) + "\n</group>\n")


def defaults():
    files = []
    for gender, word, first_id in GENDERS:
        elements = []
        for category, (slot, layer, box, colour) in enumerate(SLOTS):
            skin = DARK_SKIN if word == "female" and colour == SKIN else colour
            visual = packed_set(f"{slot}_{word}", piece(box, skin, slot in ("face", "hair")))
            fields = [("id", first_id + category), ("forgender", gender), ("category", category),
                      ("default", None)]
            elements.append(element(fields, [(layer, visual)]))
        name = f"default_{word}.xml"
        group_file(name, elements)
        files.append(name)
    return files


def shop_pieces():
    elements = []
    for colour_index, word, colour in HAT_COLOURS:
        visual = packed_set(f"hat_{word}", piece(SLOTS[3][2], colour))
        fields = [("id", 300 + colour_index - 1), ("category", 3), ("group", 7), ("color", colour_index)]
        elements.append(element(fields, [(SLOTS[3][1], visual)]))
    remover = [("id", 400), ("category", 4), ("remover", None)]
    elements.append(element(remover, []))
    group_file("shop.xml", elements)
    return ["shop.xml"]


def death_look():
    visual = packed_set("fallen", piece((4, 56, 44, 70), BLOOD))
    elements = []
    for element_id, category in DEATH_PIECES:
        fields = [("id", element_id), ("category", category), ("permanent", None)]
        elements.append(element(fields, [(SLOTS[category][1], visual)]))
    group_file("death.xml", elements)
    return ["death.xml"]


def looks():
    """Hair of part slot 6 with its substitutes under a hat, a hat, an undershirt, a jacket that swaps with the
    backpack, the looks of carried items and a pet."""
    auburn = (150, 70, 30, 255)
    def visual(name, box, colour, rounded=False):
        return packed_set(name, piece(box, colour, rounded))
    hair_box, hat_box = SLOTS[2][2], SLOTS[3][2]
    rows = [
        ([("id", 500), ("category", 6), ("group", 5), ("color", 2)],
         [(HAIR_LAYER, visual("hair_auburn", hair_box, auburn, True))]),
        ([("id", 501), ("category", 6), ("group", 100), ("color", 2)],
         [(HAIR_LAYER, visual("hair_plain", hair_box, HAIR, True))]),
        ([("id", 510), ("group", 2), ("color", 2)],
         [(HAIR_LAYER, visual("hair_short_male", (15, 6, 33, 9), auburn))]),
        ([("id", 511), ("group", 199), ("color", 2)],
         [(HAIR_LAYER, visual("hair_short_female", (13, 6, 35, 14), auburn))]),
        ([("id", 520), ("category", 8)], [(HEAD_LAYER, visual("cap", hat_box, RED)), (HAIR_LAYER, "")]),
        ([("id", 530), ("category", 7)], [(9, visual("undershirt", (15, 22, 33, 40), BLUE))]),
        ([("id", 540), ("category", 11)], [(21, visual("jacket", (12, 20, 36, 42), GREEN), 18)]),
        ([("id", 600)], [(23, visual("rifle_male", (2, 36, 46, 40), OUTLINE))]),
        ([("id", 601)], [(23, visual("rifle_female", (4, 38, 44, 42), OUTLINE))]),
        ([("id", 610)], [(13, visual("vest", (14, 21, 34, 42), GREY)), (HEAD_LAYER, visual("helmet", hat_box, GREY))]),
        ([("id", 620)], [(25, visual("scope", (20, 32, 28, 35), OUTLINE))]),
        ([("id", 621)], [(25, visual("silencer", (40, 36, 47, 39), OUTLINE))]),
        ([("id", 9000)], [(0, visual("dog", (6, 46, 42, 64), LEATHER, True)), (2, visual("dog_head", (30, 40, 44, 52), LEATHER, True))]),
    ]
    elements = []
    for fields, parts in rows:
        lines = ["  <unitfaceelement>"] + [f"    <{key}>{value}</{key}>" for key, value in fields]
        for part in parts:
            swap = f"<swaptype>{part[2]}</swaptype>" if len(part) > 2 else ""
            lines.append(f"    <part><type>{part[0]}</type>{swap}<visual>{part[1]}</visual></part>")
        lines.append("  </unitfaceelement>")
        elements.append("\n".join(lines))
    group_file("looks.xml", elements)
    return ["looks.xml"]


def hairstyles():
    """Default hair of part slot 6 for new units: three styles per gender, each in three colours whose ids follow the
    style's own id (ending in 1) by 1 and 2."""
    colours = [HAIR, (150, 70, 30, 255), (40, 40, 40, 255)]
    boxes = [(15, 0, 33, 8), (13, 0, 35, 14), (17, 0, 31, 5)]
    elements = []
    for gender, word, first_id in GENDERS:
        for style, box in enumerate(boxes):
            for colour_index, colour in enumerate(colours):
                visual = packed_set(f"hairstyle{style}_{colour_index}", piece(box, colour, True))
                fields = [("id", first_id + 21 + 10 * style + colour_index), ("forgender", gender),
                          ("category", 6), ("default", None)]
                elements.append(element(fields, [(HAIR_LAYER, visual)]))
    group_file("hairstyles.xml", elements)
    return ["hairstyles.xml"]


def shadow():
    picture = Image.new("RGBA", SHADOW_SIZE, CLEAR)
    ImageDraw.Draw(picture).ellipse((0, 0, SHADOW_SIZE[0] - 1, SHADOW_SIZE[1] - 1), fill=(255, 255, 255, 96))
    picture.save(os.path.join(STATUS, "charshadow.png"))
    write(os.path.join(STATUS, "charshadow.xml"),
          f"<node>\n  <texture>/-object/status/charshadow.png</texture>\n"
          f"  <mesh width=\"{SHADOW_SIZE[0]}\" height=\"{SHADOW_SIZE[1]}\" anchorx=\"{SHADOW_SIZE[0] // 2}\" "
          f"anchory=\"{SHADOW_SIZE[1] // 2}\"/>\n</node>\n")


def layer_order():
    """Frame 0 on: layers back to front; from frame 41 (facing away) the backpack is drawn last."""
    front = list(range(LAYERS))
    back = [layer for layer in front if layer != 18] + [18]
    lines = ["<multilayerorder>"]
    for frame, order in ((0, front), (41, back)):
        lines.append(f"  <frameorder>\n    <frameindex>{frame}</frameindex>")
        lines += [f"    <nextlayerindex>{layer}</nextlayerindex>" for layer in order]
        lines.append("  </frameorder>")
    lines.append("</multilayerorder>")
    write(LAYER_ORDER, "\n".join(lines) + "\n")


def dummies():
    for word, colour in (("male", SKIN), ("female", DARK_SKIN)):
        picture = piece((16, 4, 32, 20), colour, True)
        picture.save(os.path.join(DUMMY, f"{word}-forhair.png"))
        write(os.path.join(DUMMY, f"{word}-forhair.xml"),
              f"<node>\n  <texture>/-object/dummy/{word}-forhair.png</texture>\n"
              f"  <mesh width=\"{SIZE[0]}\" height=\"{SIZE[1]}\" anchorx=\"{ANCHOR[0]}\" "
              f"anchory=\"{ANCHOR[1] + 13}\"/>\n</node>\n")


def main():
    for folder in (ART, OUTFIT, DUMMY, STATUS):
        os.makedirs(folder, exist_ok=True)
    files = defaults() + shop_pieces() + death_look() + looks() + hairstyles()
    write(os.path.join(OUTFIT, "filelist.xml"),
          "<list>\n" + "".join(f"  <file>{name}</file>\n" for name in files) + "</list>\n")
    layer_order()
    dummies()
    shadow()


if __name__ == "__main__":
    main()
