#!/usr/bin/python3
"""Draws the small icons that texts carry inline: the coin of money amounts, the chat's channel and tip signs, the
player lists' marks, genders and rank insignia, the marks over a soldier's head, the experience factors of the
results and the clan bonus button's shield; and the results' two effects and the battle toolbar's action pictures.

The icon lists in data/-gui/icons/ name these pictures. Run from the repository root:
/usr/bin/python3 tools/make-icon-art.py
"""
import math
import os

from PIL import Image, ImageDraw

OUTPUT = "data/-gui/art"

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
OUTLINE = (30, 24, 16, 255)
GOLD = (232, 190, 60, 255)
DARK_GOLD = (150, 110, 30, 255)
SILVER = (200, 205, 215, 255)


def canvas(width, height):
    picture = Image.new("RGBA", (width, height), CLEAR)
    return picture, ImageDraw.Draw(picture)


# The money sign after an amount: a gold coin with a rim and a notch of light.
def coin():
    picture, draw = canvas(10, 10)
    draw.ellipse((0, 0, 9, 9), fill=GOLD, outline=DARK_GOLD)
    draw.ellipse((2, 2, 7, 7), outline=(255, 225, 120, 255))
    draw.line((4, 3, 4, 6), fill=DARK_GOLD)
    draw.line((5, 3, 5, 6), fill=DARK_GOLD)
    return picture


# The chat: the location channel's map, the trade channel's scales, and the warning sign of tips, moderators and
# banned players.
def chat_map():
    picture, draw = canvas(16, 16)
    draw.polygon([(1, 3), (5, 1), (10, 3), (15, 1), (15, 13), (10, 15), (5, 13), (1, 15)], fill=(70, 160, 90, 255),
                 outline=BLACK)
    draw.line((5, 1, 5, 13), fill=(40, 100, 55, 255))
    draw.line((10, 3, 10, 15), fill=(40, 100, 55, 255))
    draw.line((3, 8, 7, 6), fill=(230, 210, 120, 255))
    draw.line((7, 6, 12, 10), fill=(230, 210, 120, 255))
    return picture


def chat_trade():
    picture, draw = canvas(16, 16)
    gold = (216, 160, 48, 255)
    draw.line((8, 2, 8, 13), fill=gold, width=2)
    draw.line((2, 4, 14, 4), fill=gold, width=2)
    draw.rectangle((5, 13, 11, 14), fill=gold)
    for x in (3, 13):
        draw.line((x, 5, x - 2, 10), fill=gold)
        draw.line((x, 5, x + 2, 10), fill=gold)
        draw.pieslice((x - 3, 7, x + 3, 13), 0, 180, fill=gold, outline=OUTLINE)
    return picture


def warning():
    picture, draw = canvas(16, 16)
    draw.polygon([(8, 0), (15, 14), (0, 14)], fill=(232, 64, 48, 255), outline=BLACK)
    draw.rectangle((7, 4, 8, 9), fill=WHITE)
    draw.rectangle((7, 11, 8, 12), fill=WHITE)
    return picture


# The lobby's player lists: a friend, an ignored player, a blockpost's defender and attacker.
def list_friend():
    picture, draw = canvas(12, 12)
    green = (64, 176, 96, 255)
    draw.ellipse((3, 0, 8, 5), fill=green, outline=BLACK)
    draw.pieslice((1, 5, 10, 15), 180, 360, fill=green, outline=BLACK)
    draw.line((9, 1, 9, 5), fill=WHITE)
    draw.line((7, 3, 11, 3), fill=WHITE)
    return picture


def list_ignore():
    picture, draw = canvas(12, 12)
    red = (176, 70, 70, 255)
    draw.ellipse((0, 0, 11, 11), fill=(60, 40, 40, 255), outline=red, width=2)
    draw.line((2, 9, 9, 2), fill=red, width=2)
    return picture


def list_defence():
    picture, draw = canvas(12, 12)
    draw.polygon([(1, 1), (10, 1), (10, 6), (6, 11), (5, 11), (1, 6)], fill=(48, 112, 208, 255), outline=BLACK)
    draw.line((5, 3, 5, 8), fill=WHITE)
    draw.line((6, 3, 6, 8), fill=WHITE)
    return picture


def list_attack():
    picture, draw = canvas(12, 12)
    red = (208, 64, 48, 255)
    draw.line((2, 9, 9, 2), fill=(220, 220, 230, 255), width=2)
    draw.line((9, 2, 11, 0), fill=WHITE)
    draw.line((1, 7, 4, 10), fill=red, width=2)
    draw.line((0, 11, 2, 9), fill=red, width=2)
    return picture


# The genders of a player's hint.
def gender(male):
    picture, draw = canvas(12, 12)
    if male:
        colour = (64, 128, 255, 255)
        draw.ellipse((1, 4, 8, 11), outline=colour, width=2)
        draw.line((7, 4, 10, 1), fill=colour, width=2)
        draw.line((7, 1, 11, 1), fill=colour)
        draw.line((11, 0, 11, 4), fill=colour)
    else:
        colour = (255, 96, 160, 255)
        draw.ellipse((2, 0, 9, 7), outline=colour, width=2)
        draw.line((5, 7, 5, 11), fill=colour, width=2)
        draw.line((3, 9, 8, 9), fill=colour, width=2)
    return picture


# Rank insignia by grade: deserter and outcast, the recruit, four chevrons on brass and four on silver, the warrant
# officer's diamond, the officers' pips on blue (gold, then silver under a gold bar), the generals' stars on red.
def chevron(draw, top, colour):
    draw.line((2, top, 5, top + 2), fill=colour)
    draw.line((6, top + 2, 9, top), fill=colour)


def badge(draw, fill):
    draw.rounded_rectangle((0, 0, 11, 11), 2, fill=fill, outline=OUTLINE)


def star(draw, x, y, colour):
    draw.point([(x + 1, y), (x, y + 1), (x + 1, y + 1), (x + 2, y + 1), (x + 1, y + 2)], fill=colour)


# The rank pictures share one slot of 18 x 12: a line's "#{<-18}" steps back over it, so that the grade's badge lies
# beside its tab (normal, promoter, deserter) and the marks of an enemy clan, of an away player and of a donater lie
# over the badge, not over what stands before it. The tab takes the slot's left 6 pixels, the badge the right 12.
RANK_SLOT = (18, 12)
BADGE_LEFT = 6


def in_rank_slot(picture, left, top=0):
    slot = Image.new("RGBA", RANK_SLOT, CLEAR)
    slot.alpha_composite(picture, (left, top))
    return slot


def rank(grade):
    return in_rank_slot(rank_badge(grade), BADGE_LEFT)


def rank_badge(grade):
    picture, draw = canvas(12, 12)
    if grade == -2:
        draw.ellipse((0, 0, 11, 11), fill=(120, 30, 20, 255), outline=OUTLINE)
        draw.line((3, 3, 8, 8), fill=WHITE, width=2)
        draw.line((3, 8, 8, 3), fill=WHITE, width=2)
    elif grade == -1:
        draw.ellipse((0, 0, 11, 11), fill=(96, 96, 96, 255), outline=OUTLINE)
        draw.rectangle((3, 5, 8, 6), fill=(40, 40, 40, 255))
    elif grade == 0:
        badge(draw, (120, 100, 60, 255))
        draw.ellipse((4, 4, 7, 7), fill=(220, 200, 150, 255))
    elif grade <= 8:
        count = (grade - 1) % 4 + 1
        badge(draw, (150, 120, 60, 255) if grade <= 4 else (110, 116, 128, 255))
        colour = (250, 220, 120, 255) if grade <= 4 else WHITE
        top = (12 - (3 * count - 1)) // 2
        for i in range(count):
            chevron(draw, top + 3 * i, colour)
    elif grade == 9:
        badge(draw, (40, 60, 110, 255))
        draw.polygon([(6, 2), (9, 6), (6, 9), (3, 6)], fill=GOLD)
    elif grade <= 15:
        badge(draw, (40, 60, 110, 255))
        count = (grade - 10) % 3 + 1
        colour = GOLD if grade <= 12 else SILVER
        if grade > 12:
            draw.line((2, 2, 9, 2), fill=GOLD)
        left = (12 - (3 * count - 1)) // 2
        for i in range(count):
            draw.rectangle((left + 3 * i, 5, left + 3 * i + 1, 6), fill=colour)
    else:
        badge(draw, (150, 30, 30, 255))
        count = grade - 15
        places = [(4, 4)] if count == 1 else [(1, 4), (7, 4)] if count == 2 else \
            [(1, 2), (7, 2), (4, 7)] if count == 3 else [(1, 1), (7, 1), (1, 7), (7, 7)] if count == 4 else \
            [(1, 1), (7, 1), (4, 4), (1, 7), (7, 7)]
        for x, y in places:
            star(draw, x, y, GOLD)
    return picture


def rank_tab(kind):
    return in_rank_slot(rank_tab_picture(kind), 0)


def rank_tab_picture(kind):
    picture, draw = canvas(6, 12)
    fills = {"normal": (74, 106, 138, 255), "promoter": (60, 180, 220, 255), "deserter": (180, 60, 40, 255)}
    draw.polygon([(0, 0), (5, 0), (5, 11), (3, 9), (0, 11)], fill=fills[kind], outline=OUTLINE)
    if kind == "promoter":
        draw.line((1, 4, 4, 4), fill=WHITE)
        draw.line((2, 3, 2, 6), fill=WHITE)
    elif kind == "deserter":
        draw.line((1, 3, 4, 6), fill=WHITE)
        draw.line((1, 6, 4, 3), fill=WHITE)
    else:
        draw.line((2, 2, 2, 7), fill=WHITE)
    return picture


def rank_enemy():
    picture, draw = canvas(12, 12)
    red = (224, 48, 48, 255)
    draw.ellipse((0, 0, 11, 11), outline=red, width=2)
    draw.ellipse((4, 4, 7, 7), fill=red)
    draw.line((5, 0, 6, 0), fill=WHITE)
    draw.line((5, 11, 6, 11), fill=WHITE)
    return in_rank_slot(picture, BADGE_LEFT)


# An away player: a small moon at the badge's lower right corner.
def rank_away():
    picture, draw = canvas(7, 7)
    draw.ellipse((0, 0, 6, 6), fill=(250, 230, 140, 255), outline=OUTLINE)
    draw.ellipse((2, -1, 8, 5), fill=CLEAR)
    draw.arc((2, -1, 8, 5), 90, 200, fill=OUTLINE)
    return in_rank_slot(picture, RANK_SLOT[0] - 7, RANK_SLOT[1] - 7)


# A donater: a gold coin over the tab, at the slot's top left.
def rank_donater():
    picture, draw = canvas(6, 6)
    draw.ellipse((0, 0, 5, 5), fill=GOLD, outline=DARK_GOLD)
    draw.point((2, 2), fill=(255, 240, 170, 255))
    return in_rank_slot(picture, 0)


# The marks over a soldier's head: overloaded (a weight), poisoned (a drop), blinded (a shut eye), stunned (a
# bolt); and the item exchange button's two arrows.
def status_overload():
    picture, draw = canvas(10, 10)
    brown = (176, 128, 64, 255)
    draw.arc((3, 0, 6, 4), 180, 360, fill=brown)
    draw.polygon([(2, 3), (7, 3), (9, 9), (0, 9)], fill=brown, outline=OUTLINE)
    draw.line((4, 6, 5, 6), fill=(250, 230, 180, 255))
    return picture


def status_poison():
    picture, draw = canvas(10, 10)
    green = (80, 208, 64, 255)
    draw.polygon([(5, 0), (8, 5), (1, 5)], fill=green)
    draw.ellipse((1, 3, 8, 9), fill=green, outline=(30, 90, 30, 255))
    draw.point([(3, 5), (3, 6)], fill=(200, 255, 190, 255))
    return picture


def status_blind():
    picture, draw = canvas(10, 10)
    draw.ellipse((0, 2, 9, 7), fill=(200, 200, 200, 255), outline=(60, 60, 60, 255))
    draw.ellipse((3, 2, 6, 7), fill=(90, 90, 90, 255))
    draw.line((0, 9, 9, 0), fill=(200, 50, 40, 255), width=2)
    return picture


def status_shock():
    picture, draw = canvas(10, 10)
    draw.polygon([(6, 0), (1, 6), (4, 6), (3, 9), (8, 3), (5, 3)], fill=(64, 192, 240, 255), outline=(20, 70, 110, 255))
    return picture


def exchange_arrows():
    picture, draw = canvas(14, 14)
    gold = (224, 192, 96, 255)
    draw.rounded_rectangle((0, 0, 13, 13), 3, fill=(70, 60, 30, 255), outline=OUTLINE)
    draw.line((2, 4, 10, 4), fill=gold, width=2)
    draw.polygon([(11, 4), (8, 1), (8, 7)], fill=gold)
    draw.line((3, 9, 11, 9), fill=gold, width=2)
    draw.polygon([(2, 9), (5, 6), (5, 12)], fill=gold)
    return picture


# The clan bonus button's shield.
def clan_shield():
    picture, draw = canvas(12, 14)
    draw.polygon([(0, 1), (11, 1), (11, 7), (6, 13), (5, 13), (0, 7)], fill=(64, 128, 192, 255), outline=OUTLINE)
    draw.line((5, 3, 5, 10), fill=WHITE)
    draw.line((6, 3, 6, 10), fill=WHITE)
    draw.line((2, 5, 9, 5), fill=WHITE)
    return picture


# The experience factors of the results: a tile in the factor's colour with its sign.
EXP_FACTORS = {
    "collector": ((76, 175, 80, 255), "bag"),
    "penaltylevel": ((229, 57, 53, 255), "down"),
    "noobkill": ((255, 112, 67, 255), "small"),
    "penaltylimit": ((216, 27, 96, 255), "stop"),
    "enemynaked1": ((141, 110, 99, 255), "shirt1"),
    "enemynaked2": ((121, 85, 72, 255), "shirt2"),
    "enemynaked3": ((93, 64, 55, 255), "shirt3"),
    "naked1": ((144, 164, 174, 255), "shirt1"),
    "naked2": ((120, 144, 156, 255), "shirt2"),
    "naked3": ((84, 110, 122, 255), "shirt3"),
    "bonuslocation": ((38, 166, 154, 255), "pin"),
    "bonuslevel": ((66, 165, 245, 255), "up"),
    "bonustime": ((171, 71, 188, 255), "clock"),
    "doubleexp": ((255, 202, 40, 255), "double"),
    "bonusteam": ((102, 187, 106, 255), "team"),
    "bonusmega": ((255, 213, 79, 255), "star"),
    "lost": ((117, 117, 117, 255), "flag"),
}


def exp_sign(draw, sign, colour):
    if sign == "bag":
        draw.ellipse((5, 10, 22, 24), fill=colour)
        draw.polygon([(9, 5), (18, 5), (15, 11), (12, 11)], fill=colour)
        draw.line((11, 10, 16, 10), fill=BLACK, width=2)
        draw.ellipse((11, 14, 16, 19), outline=BLACK)
    elif sign in ("down", "up"):
        tip, base = (22, 13) if sign == "down" else (5, 14)
        draw.rectangle((11, 6 if sign == "down" else 13, 16, 15 if sign == "down" else 22), fill=colour)
        draw.polygon([(6, base), (21, base), (13.5, tip)], fill=colour)
    elif sign == "small":
        draw.ellipse((11, 8, 16, 13), fill=colour)
        draw.rectangle((11, 14, 16, 21), fill=colour)
        draw.line((5, 6, 8, 9), fill=colour, width=2)
        draw.line((5, 9, 8, 6), fill=colour, width=2)
    elif sign == "stop":
        draw.regular_polygon((13.5, 13.5, 9), 8, rotation=22.5, fill=colour)
        draw.rectangle((8, 12, 19, 15), fill=BLACK)
    elif sign.startswith("shirt"):
        draw.polygon([(8, 6), (11, 6), (13, 8), (15, 8), (17, 6), (20, 6), (23, 10), (20, 12), (20, 21), (7, 21),
                      (7, 12), (4, 10)], outline=colour, width=2)
        for i in range(int(sign[-1])):
            draw.line((9 + 4 * i, 12, 11 + 4 * i, 18), fill=colour, width=2)
    elif sign == "pin":
        draw.ellipse((8, 4, 19, 15), fill=colour)
        draw.polygon([(9, 12), (18, 12), (13.5, 23)], fill=colour)
        draw.ellipse((11, 7, 16, 12), fill=BLACK)
    elif sign == "clock":
        draw.ellipse((5, 5, 22, 22), outline=colour, width=2)
        draw.line((13, 8, 13, 14), fill=colour, width=2)
        draw.line((13, 14, 18, 14), fill=colour, width=2)
    elif sign == "double":
        draw.line((5, 9, 11, 18), fill=colour, width=2)
        draw.line((5, 18, 11, 9), fill=colour, width=2)
        draw.line((14, 10, 16, 8), fill=colour, width=2)
        draw.arc((14, 7, 22, 14), 200, 40, fill=colour, width=2)
        draw.line((21, 13, 14, 19), fill=colour, width=2)
        draw.line((14, 19, 22, 19), fill=colour, width=2)
    elif sign == "team":
        for x, y in ((5, 9), (15, 9), (10, 12)):
            draw.ellipse((x, y, x + 6, y + 6), fill=colour, outline=BLACK)
            draw.pieslice((x - 2, y + 6, x + 8, y + 16), 180, 360, fill=colour, outline=BLACK)
    elif sign == "star":
        points = []
        for i in range(10):
            radius = 10 if i % 2 == 0 else 4
            angle = math.pi * (i / 5 - 0.5)
            points.append((13.5 + radius * math.cos(angle), 14.5 + radius * math.sin(angle)))
        draw.polygon(points, fill=colour)
    elif sign == "flag":
        draw.line((8, 5, 8, 23), fill=colour, width=2)
        draw.polygon([(9, 6), (20, 9), (15, 12), (20, 15), (9, 15)], fill=colour)
        draw.line((6, 23, 21, 23), fill=colour)


def exp_factor(name):
    fill, sign = EXP_FACTORS[name]
    picture, draw = canvas(28, 28)
    draw.rounded_rectangle((0, 0, 27, 27), 5, fill=fill, outline=OUTLINE, width=2)
    # A dark sign on the light tiles, a white one on the others.
    light = 0.299 * fill[0] + 0.587 * fill[1] + 0.114 * fill[2] > 170
    exp_sign(draw, sign, (40, 32, 20, 255) if light else WHITE)
    return picture


# The results' effects, white for their nodes to tint: the ring that flashes round a line's value as it begins to
# count, and the star that bursts over a new level. Both leave the text under them readable.
def stat_ring():
    picture = Image.new("RGBA", (60, 26), CLEAR)
    for y in range(26):
        for x in range(60):
            # Distance from the box's edge inwards, in pixels.
            inside = min(x + 0.5, 59.5 - x, y + 0.5, 25.5 - y)
            glow = max(0.0, 1.0 - abs(inside - 2.5) / 2.5)
            if glow > 0:
                picture.putpixel((x, y), (255, 255, 255, int(255 * glow)))
    return picture


def level_burst():
    size = 80
    picture = Image.new("RGBA", (size, size), CLEAR)
    centre = size / 2 - 0.5
    for y in range(size):
        for x in range(size):
            dx = x - centre
            dy = y - centre
            distance = math.hypot(dx, dy) / (size / 2)
            if distance >= 1:
                continue
            # Eight rays, brightest along their middles, fading outwards; the middle stays faint.
            ray = abs(math.cos(4 * math.atan2(dy, dx))) ** 6
            alpha = ray * (1 - distance) ** 1.2 * min(1.0, distance * 4)
            if alpha > 0.01:
                picture.putpixel((x, y), (255, 255, 255, int(255 * alpha)))
    return picture


PICTURES = {
    "coin.png": coin,
    "chat_map.png": chat_map,
    "chat_trade.png": chat_trade,
    "chat_warning.png": warning,
    "list_friend.png": list_friend,
    "list_ignore.png": list_ignore,
    "list_defence.png": list_defence,
    "list_attack.png": list_attack,
    "gender_male.png": lambda: gender(True),
    "gender_female.png": lambda: gender(False),
    "rank_enemy.png": rank_enemy,
    "rank_away.png": rank_away,
    "rank_donater.png": rank_donater,
    "status_overload.png": status_overload,
    "status_poison.png": status_poison,
    "status_blind.png": status_blind,
    "status_shock.png": status_shock,
    "status_exchange.png": exchange_arrows,
    "clan_shield.png": clan_shield,
}
PICTURES.update({"rank_%s.png" % (str(grade) if grade >= 0 else "m%d" % -grade): (lambda g=grade: rank(g))
                 for grade in range(-2, 21)})
PICTURES.update({"rank_%s.png" % kind: (lambda k=kind: rank_tab(k)) for kind in ("normal", "promoter", "deserter")})
PICTURES.update({"exp_%s.png" % name: (lambda n=name: exp_factor(n)) for name in EXP_FACTORS})


# The battle toolbar's action pictures: the kamikaze perk's grenade, and the attachments installed on the first weapon
# (scope, bayonet, grenade launcher).
def kamikaze():
    picture, draw = canvas(26, 26)
    for i in range(8):
        angle = math.pi * i / 4
        draw.line((13, 14, 13 + 12 * math.cos(angle), 14 + 12 * math.sin(angle)), fill=(255, 150, 40, 255), width=2)
    draw.ellipse((6, 8, 20, 23), fill=(80, 100, 60, 255), outline=BLACK)
    draw.rectangle((10, 4, 15, 8), fill=(140, 140, 150, 255), outline=BLACK)
    draw.line((15, 5, 20, 2), fill=(140, 140, 150, 255), width=2)
    for y in (13, 17):
        draw.line((8, y, 18, y), fill=(50, 64, 36, 255))
    return picture


def scope():
    picture, draw = canvas(26, 14)
    draw.rectangle((4, 4, 21, 9), fill=(60, 64, 72, 255), outline=BLACK)
    draw.rectangle((0, 2, 5, 11), fill=(80, 84, 92, 255), outline=BLACK)
    draw.rectangle((20, 3, 25, 10), fill=(80, 84, 92, 255), outline=BLACK)
    draw.line((23, 4, 23, 9), fill=(112, 160, 208, 255), width=2)
    draw.rectangle((10, 9, 14, 12), fill=(60, 64, 72, 255), outline=BLACK)
    return picture


def bayonet():
    picture, draw = canvas(28, 6)
    draw.polygon([(8, 1), (24, 1), (27, 3), (24, 4), (8, 4)], fill=(200, 205, 215, 255), outline=(90, 90, 100, 255))
    draw.rectangle((0, 0, 7, 5), fill=(70, 60, 50, 255), outline=BLACK)
    return picture


def grenade_launcher():
    picture, draw = canvas(20, 20)
    draw.rectangle((2, 7, 17, 13), fill=(70, 96, 56, 255), outline=BLACK)
    draw.ellipse((14, 6, 19, 14), fill=(50, 70, 40, 255), outline=BLACK)
    draw.rectangle((6, 13, 9, 18), fill=(60, 60, 60, 255), outline=BLACK)
    draw.ellipse((2, 1, 8, 7), fill=(96, 160, 64, 255), outline=BLACK)
    return picture


# Pictures outside the art folder, by their path under data/.
OBJECT_PICTURES = {
    "-object/effect/gui/statchanged.png": stat_ring,
    "-object/effect/gui/levelup.png": level_burst,
    "-object/status/kamikaze.png": kamikaze,
    "-object/status/upgrade_gui_icon_optic.png": scope,
    "-object/status/upgrade_gui_icon_subsword.png": bayonet,
    "-object/status/upgrade_gui_icon_subgrenade.png": grenade_launcher,
}


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().save(os.path.join(OUTPUT, name))
    for path, draw in OBJECT_PICTURES.items():
        draw().save(os.path.join("data", path))


if __name__ == "__main__":
    main()
