#!/usr/bin/python3
"""Draws the placeholder pieces of unit figures and writes the face element data that uses them.

Every piece is one layer of a 48 x 72 figure on a transparent ground. Its packed node set holds the figure seen from
the front, from behind and from the side, each standing, in the two steps of a walk and aiming; the frames of a
direction's walk cycle and of its standing and action pictures show the view of that direction (the side view
mirrored for the right), so that a figure turns and walks. The anchor lies 45 pixels above the feet, where the look
composer lifts a figure to, so that the feet stand on the node's point. The script also writes the outfit folder
(elements and filelist.xml), the per-frame layer order of unit figures, the two head dummies that previews put under
hair pieces and the ground shadow under figures.
Run from the repository root: /usr/bin/python3 tools/make-face-art.py
"""
import os

from PIL import Image, ImageDraw

ART = "data/-object/unitface"
OUTFIT = "data/prototype/-outfit"
DUMMY = "data/-object/dummy"
LAYER_ORDER = "data/preset/unitlayerorder.xml"
SIZE = (48, 72)
# The feet stand on row 70; the composer lifts a figure by 45 pixels.
FEET = 70
LIFT = 45
ANCHOR = (24, FEET - LIFT)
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


# How a piece turns and moves with the figure; each kind places its box anew for a view and a pose.
TORSO, HEAD, HAIR_KIND, FACIAL, LEGS, HANDS, PACK, FLAT = range(8)
KIND_OF_SLOT = {"body": TORSO, "face": HEAD, "hair": HAIR_KIND, "hat": HEAD, "shirt": TORSO, "pants": LEGS,
                "boots": LEGS, "gloves": HANDS, "mask": FACIAL, "backpack": PACK, "belt": TORSO, "eyes": FACIAL,
                "beard": FACIAL}
# A weapon and its attachments: per view, the box standing and aiming (front, back, side facing left).
WEAPON_BOXES = {
    "rifle": {"front": ((2, 36, 46, 40), (6, 30, 42, 34)), "back": ((4, 35, 44, 38), (8, 29, 40, 32)),
              "side": ((6, 36, 32, 39), (0, 29, 26, 32))},
    "scope": {"front": ((20, 32, 28, 35), (20, 26, 28, 29)), "back": ((20, 32, 28, 34), (20, 26, 28, 28)),
              "side": ((14, 33, 20, 36), (8, 26, 14, 29))},
    "silencer": {"front": ((40, 36, 47, 39), (36, 30, 43, 33)), "back": ((38, 35, 45, 37), (34, 29, 41, 31)),
                 "side": ((0, 36, 6, 39), (0, 29, 3, 32))},
}
VIEWS = ("front", "back", "side")
STAND, STEP_A, STEP_B, AIM = range(4)
CENTRE = SIZE[0] // 2


class Piece:
    """One layer's box and colour as seen from the front standing, with the kind that moves it."""

    def __init__(self, box, colour, rounded=False, kind=FLAT, weapon=None):
        self.box, self.colour, self.rounded, self.kind, self.weapon = box, colour, rounded, kind, weapon


def piece(box, colour, rounded=False, kind=FLAT, weapon=None):
    return Piece(box, colour, rounded, kind, weapon)


def squeeze(box, factor, shift=0):
    """The box narrowed towards the figure's middle, as it shows from the side, and moved across."""
    x0, y0, x1, y1 = box
    return (round(CENTRE + (x0 - CENTRE) * factor) + shift, y0, round(CENTRE + (x1 - CENTRE) * factor) + shift, y1)


def moved(box, dx=0, dy=0):
    return (box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy)


def boxes_for(item, view, pose):
    """The boxes that draw the piece in the view and pose; none where the view hides it."""
    box, kind = item.box, item.kind
    x0, y0, x1, y1 = box
    if item.weapon:
        return [WEAPON_BOXES[item.weapon][view][1 if pose == AIM else 0]]
    if kind == FLAT:
        return [box]
    if kind == TORSO:
        return [squeeze(box, 0.6)] if view == "side" else [box]
    if kind in (HEAD, HAIR_KIND):
        if view == "side":
            return [squeeze(box, 0.75, -1)]
        if view == "back" and kind == HAIR_KIND:
            # From behind the hair covers the head down to the neck.
            return [(min(x0, 16), y0, max(x1, 32), max(y1, 19))]
        return [box]
    if kind == FACIAL:
        if view == "back":
            return []
        return [squeeze(box, 0.5, -5)] if view == "side" else [box]
    if kind == LEGS:
        lift = 3 if y1 > 60 else 0
        if view == "side":
            leg = squeeze(box, 0.5)
            if pose in (STEP_A, STEP_B):
                stride = 3 if pose == STEP_A else -3
                return [moved(leg, -stride), moved(leg, stride)]
            return [leg]
        left, right = (x0, y0, CENTRE - 1, y1), (CENTRE + 1, y0, x1, y1)
        if pose == STEP_A:
            left = moved(left, 0, -lift) if lift else (left[0], left[1], left[2], left[3] - 3)
        elif pose == STEP_B:
            right = moved(right, 0, -lift) if lift else (right[0], right[1], right[2], right[3] - 3)
        return [left, right]
    if kind == HANDS:
        if view == "side":
            hand = (CENTRE - 5, y0, CENTRE + 1, y1)
            if pose == AIM:
                return [(8, 30, 14, 35)]
            swing = {STEP_A: -3, STEP_B: 3}.get(pose, 0)
            return [moved(hand, swing)]
        left, right = (x0, y0, x0 + 5, y1), (x1 - 5, y0, x1, y1)
        if pose == AIM:
            return [] if view == "back" else [(16, 30, 22, 35), (26, 30, 32, 35)]
        if pose == STEP_A:
            left, right = moved(left, 0, -2), moved(right, 0, 2)
        elif pose == STEP_B:
            left, right = moved(left, 0, 2), moved(right, 0, -2)
        return [left, right]
    if kind == PACK:
        if view == "back":
            return [(17, y0, 31, y1)]
        if view == "side":
            return [(29, y0, 35, y1)]
        return [box]
    return [box]


def draw_piece(box, colour, rounded=False):
    """One picture of a box, for the single nodes beside the figures."""
    picture = Image.new("RGBA", SIZE, CLEAR)
    draw = ImageDraw.Draw(picture)
    if rounded:
        draw.ellipse(box, fill=colour, outline=OUTLINE)
    else:
        draw.rectangle(box, fill=colour, outline=OUTLINE)
    return picture


def frame_picture(item, view, pose):
    picture = Image.new("RGBA", SIZE, CLEAR)
    draw = ImageDraw.Draw(picture)
    for box in boxes_for(item, view, pose):
        if item.rounded:
            draw.ellipse(box, fill=item.colour, outline=OUTLINE)
        else:
            draw.rectangle(box, fill=item.colour, outline=OUTLINE)
    return picture


# First and last frame of each direction's walk cycle; the seven frames after it stand (1, 2, 4, 6) and act
# (3, 5, 7). Direction 7 faces the viewer, 3 away from him, 1 to the left and 5 to the right.
DIRECTION_FRAMES = {0: (82, 87), 1: (67, 74), 2: (95, 100), 3: (15, 20), 4: (54, 59), 5: (0, 7), 6: (41, 46),
                    7: (28, 33)}
DIRECTION_VIEWS = {0: ("front", False), 1: ("side", False), 2: ("back", False), 3: ("back", False),
                   4: ("back", False), 5: ("side", True), 6: ("front", False), 7: ("front", False)}
WALK_POSES = (STAND, STEP_A, STAND, STEP_B)


def frame_views():
    """For every frame: its view, whether it is mirrored and its pose."""
    frames = [("front", False, STAND)] * FRAMES
    for direction, (first, last) in DIRECTION_FRAMES.items():
        view, mirrored = DIRECTION_VIEWS[direction]
        for frame in range(first, last + 1):
            frames[frame] = (view, mirrored, WALK_POSES[(frame - first) % len(WALK_POSES)])
        for after in range(1, 8):
            frames[last + after] = (view, mirrored, AIM if after in (3, 5, 7) else STAND)
    return frames


def write(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def packed_set(name, item):
    """The piece's sheet, a row per view and a column per pose, and a packed set whose frames show the view and
    pose of their direction."""
    sheet = Image.new("RGBA", (SIZE[0] * 4, SIZE[1] * len(VIEWS)), CLEAR)
    for row, view in enumerate(VIEWS):
        for pose in range(4):
            sheet.paste(frame_picture(item, view, pose), (pose * SIZE[0], row * SIZE[1]))
    sheet.save(os.path.join(ART, name + ".png"))
    lines = ["<packed>", f"  <texture>/-object/unitface/{name}.png</texture>",
             f"  <width>{SIZE[0]}</width>", f"  <height>{SIZE[1]}</height>", f"  <count>{FRAMES}</count>"]
    drawn = {}
    for frame, (view, mirrored, pose) in enumerate(frame_views()):
        key = (view, mirrored, pose)
        if key in drawn:
            lines.append(f"  <packednode><index>{frame}</index><identityindex>{drawn[key]}</identityindex>"
                         "</packednode>")
            continue
        drawn[key] = frame
        flip = "<fliphorizontal>1</fliphorizontal>" if mirrored else ""
        lines.append(f"  <packednode><index>{frame}</index><width>{SIZE[0]}</width><height>{SIZE[1]}</height>"
                     f"<textureoffsetx>{pose * SIZE[0]}</textureoffsetx>"
                     f"<textureoffsety>{VIEWS.index(view) * SIZE[1]}</textureoffsety>"
                     f"<anchorx>{ANCHOR[0]}</anchorx><anchory>{ANCHOR[1]}</anchory>{flip}</packednode>")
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
            visual = packed_set(f"{slot}_{word}", piece(box, skin, slot in ("face", "hair"), KIND_OF_SLOT[slot]))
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
        visual = packed_set(f"hat_{word}", piece(SLOTS[3][2], colour, kind=HEAD))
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
    def visual(name, box, colour, rounded=False, kind=FLAT, weapon=None):
        return packed_set(name, piece(box, colour, rounded, kind, weapon))
    hair_box, hat_box = SLOTS[2][2], SLOTS[3][2]
    rows = [
        ([("id", 500), ("category", 6), ("group", 5), ("color", 2)],
         [(HAIR_LAYER, visual("hair_auburn", hair_box, auburn, True, HAIR_KIND))]),
        ([("id", 501), ("category", 6), ("group", 100), ("color", 2)],
         [(HAIR_LAYER, visual("hair_plain", hair_box, HAIR, True, HAIR_KIND))]),
        ([("id", 510), ("group", 2), ("color", 2)],
         [(HAIR_LAYER, visual("hair_short_male", (15, 6, 33, 9), auburn, kind=HAIR_KIND))]),
        ([("id", 511), ("group", 199), ("color", 2)],
         [(HAIR_LAYER, visual("hair_short_female", (13, 6, 35, 14), auburn, kind=HAIR_KIND))]),
        ([("id", 520), ("category", 8)], [(HEAD_LAYER, visual("cap", hat_box, RED, kind=HEAD)), (HAIR_LAYER, "")]),
        ([("id", 530), ("category", 7)], [(9, visual("undershirt", (15, 22, 33, 40), BLUE, kind=TORSO))]),
        ([("id", 540), ("category", 11)], [(21, visual("jacket", (12, 20, 36, 42), GREEN, kind=TORSO), 18)]),
        ([("id", 600)], [(23, visual("rifle_male", (2, 36, 46, 40), OUTLINE, weapon="rifle"))]),
        ([("id", 601)], [(23, visual("rifle_female", (4, 38, 44, 42), OUTLINE, weapon="rifle"))]),
        ([("id", 610)], [(13, visual("vest", (14, 21, 34, 42), GREY, kind=TORSO)),
                         (HEAD_LAYER, visual("helmet", hat_box, GREY, kind=HEAD))]),
        ([("id", 620)], [(25, visual("scope", (20, 32, 28, 35), OUTLINE, weapon="scope"))]),
        ([("id", 621)], [(25, visual("silencer", (40, 36, 47, 39), OUTLINE, weapon="silencer"))]),
        ([("id", 9000)], [(0, visual("dog", (6, 46, 42, 64), LEATHER, True)),
                          (2, visual("dog_head", (30, 40, 44, 52), LEATHER, True))]),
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
                visual = packed_set(f"hairstyle{style}_{colour_index}", piece(box, colour, True, HAIR_KIND))
                fields = [("id", first_id + 21 + 10 * style + colour_index), ("forgender", gender),
                          ("category", 6), ("default", None)]
                elements.append(element(fields, [(HAIR_LAYER, visual)]))
    group_file("hairstyles.xml", elements)
    return ["hairstyles.xml"]


def shadow():
    """The ground shadow, which the composer hangs on the lifted figure: its middle lies under the feet."""
    picture = Image.new("RGBA", SHADOW_SIZE, CLEAR)
    ImageDraw.Draw(picture).ellipse((0, 0, SHADOW_SIZE[0] - 1, SHADOW_SIZE[1] - 1), fill=(255, 255, 255, 96))
    picture.save(os.path.join(STATUS, "charshadow.png"))
    write(os.path.join(STATUS, "charshadow.xml"),
          f"<node>\n  <texture>/-object/status/charshadow.png</texture>\n"
          f"  <mesh width=\"{SHADOW_SIZE[0]}\" height=\"{SHADOW_SIZE[1]}\" anchorx=\"{SHADOW_SIZE[0] // 2}\" "
          f"anchory=\"{SHADOW_SIZE[1] // 2 - LIFT}\"/>\n</node>\n")


def layer_order():
    """Layers back to front for each direction's frames: a hat goes over the hair; facing the viewer or sideways the
    backpack goes behind the figure; facing away it is drawn last and the weapon with its parts first, behind the
    body."""
    hat = SLOTS[3][1]
    layers = [layer for layer in range(LAYERS) if layer != hat]
    layers.insert(layers.index(HAIR_LAYER) + 1, hat)
    behind_pack = [18] + [layer for layer in layers if layer != 18]
    behind_weapon = [23, 25] + [layer for layer in layers if layer not in (18, 23, 25)] + [18]
    starts = {0: "front"}
    for direction, (first, last) in DIRECTION_FRAMES.items():
        starts[first] = DIRECTION_VIEWS[direction][0]
        starts.setdefault(last + 8, "front")
    lines = ["<multilayerorder>"]
    for frame in sorted(starts):
        order = behind_weapon if starts[frame] == "back" else behind_pack
        lines.append(f"  <frameorder>\n    <frameindex>{frame}</frameindex>")
        lines += [f"    <nextlayerindex>{layer}</nextlayerindex>" for layer in order]
        lines.append("  </frameorder>")
    lines.append("</multilayerorder>")
    write(LAYER_ORDER, "\n".join(lines) + "\n")


def dummies():
    for word, colour in (("male", SKIN), ("female", DARK_SKIN)):
        picture = draw_piece((16, 4, 32, 20), colour, True)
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
