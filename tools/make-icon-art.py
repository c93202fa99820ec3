#!/usr/bin/python3
"""Draws the small icons that texts carry inline: the coin of money amounts, the chat's channel and tip signs, the
player lists' marks, genders and rank insignia, the clan relations and the game list's marks, the shop's hot, swap and
premium signs, the marks over a soldier's head, the experience factors of the results and the clan bonus button's
shield; and the results' two effects and flags, the battle toolbar's action pictures, the shop's cell marks and the
game types.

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


# The clan relations of the game list, the blockpost and the ranking, each a tile in the relation's colour with a
# white sign: war (crossed swords), alliance (linked rings), peace (a white flag) and truce (an hourglass). And the
# game list's marks of a game: a stake (a die), fame (a laurel star) and a tournament (a cup).
RELATIONS = {
    "war": (176, 64, 64, 255),
    "alliance": (64, 176, 64, 255),
    "peace": (64, 128, 192, 255),
    "truce": (192, 160, 64, 255),
}
GAME_MARKS = {
    "gamble": (64, 176, 96, 255),
    "fame": (224, 192, 64, 255),
    "tournament": (96, 128, 224, 255),
}


def mark_tile(fill):
    picture, draw = canvas(14, 14)
    draw.rounded_rectangle((0, 0, 13, 13), 3, fill=fill, outline=OUTLINE)
    return picture, draw


def relation_mark(kind):
    picture, draw = mark_tile(RELATIONS[kind])
    if kind == "war":
        for a, b in (((3, 3), (10, 10)), ((10, 3), (3, 10))):
            draw.line(a + b, fill=WHITE, width=2)
        draw.line((2, 8, 5, 11), fill=(60, 30, 20, 255), width=2)
        draw.line((11, 8, 8, 11), fill=(60, 30, 20, 255), width=2)
    elif kind == "alliance":
        draw.ellipse((1, 4, 7, 10), outline=WHITE)
        draw.ellipse((6, 4, 12, 10), outline=WHITE)
    elif kind == "peace":
        draw.line((4, 2, 4, 12), fill=(60, 40, 20, 255), width=2)
        draw.polygon([(5, 2), (11, 3), (10, 5), (11, 7), (5, 7)], fill=WHITE)
    else:
        draw.polygon([(3, 2), (10, 2), (7, 6), (10, 11), (3, 11), (6, 6)], fill=WHITE)
        draw.line((3, 2, 10, 2), fill=(60, 40, 20, 255))
        draw.line((3, 11, 10, 11), fill=(60, 40, 20, 255))
        draw.polygon([(5, 10), (8, 10), (6, 8)], fill=(200, 150, 50, 255))
    return picture


def game_mark(kind):
    picture, draw = mark_tile(GAME_MARKS[kind])
    if kind == "gamble":
        draw.rounded_rectangle((2, 2, 11, 11), 2, fill=WHITE, outline=OUTLINE)
        for x, y in ((4, 4), (6, 6), (8, 8)):
            draw.rectangle((x, y, x + 1, y + 1), fill=BLACK)
    elif kind == "fame":
        points = []
        for i in range(10):
            radius = 5.5 if i % 2 == 0 else 2.3
            angle = math.pi * (i / 5 - 0.5)
            points.append((6.5 + radius * math.cos(angle), 7 + radius * math.sin(angle)))
        draw.polygon(points, fill=WHITE, outline=(120, 80, 20, 255))
        draw.arc((1, 2, 12, 13), 100, 170, fill=(90, 120, 40, 255), width=2)
        draw.arc((1, 2, 12, 13), 10, 80, fill=(90, 120, 40, 255), width=2)
    else:
        draw.pieslice((3, -2, 10, 8), 0, 180, fill=WHITE)
        draw.arc((1, 1, 5, 6), 90, 270, fill=WHITE)
        draw.arc((8, 1, 12, 6), 270, 90, fill=WHITE)
        draw.rectangle((6, 8, 7, 9), fill=WHITE)
        draw.rectangle((4, 10, 9, 11), fill=WHITE)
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


# The shop: the hot page's tab (a flame), the sign that takes a look off (two arrows turning about) and the plate over
# the goods kept for the premium account.
def shop_hot():
    picture, draw = canvas(24, 24)
    draw.polygon([(12, 1), (16, 7), (19, 5), (21, 13), (19, 20), (12, 23), (5, 20), (3, 13), (6, 7), (9, 9)],
                 fill=(240, 100, 30, 255), outline=(120, 40, 10, 255))
    draw.polygon([(12, 8), (15, 13), (16, 18), (12, 21), (8, 18), (9, 13)], fill=(255, 200, 60, 255))
    draw.ellipse((10, 15, 14, 20), fill=(255, 245, 190, 255))
    return picture


def shop_swap():
    picture, draw = canvas(16, 16)
    grey = (200, 200, 205, 255)
    draw.arc((2, 2, 13, 13), 200, 340, fill=grey, width=2)
    draw.polygon([(11, 1), (15, 5), (10, 6)], fill=grey)
    draw.arc((2, 2, 13, 13), 20, 160, fill=grey, width=2)
    draw.polygon([(4, 14), (0, 10), (5, 9)], fill=grey)
    return picture


def shop_vip():
    picture, draw = canvas(32, 16)
    draw.rounded_rectangle((0, 0, 31, 15), 3, fill=GOLD, outline=DARK_GOLD)
    draw.line((1, 1, 30, 1), fill=(255, 230, 140, 255))
    ink = (80, 50, 10, 255)
    draw.line((6, 4, 9, 11), fill=ink, width=2)
    draw.line((9, 11, 12, 4), fill=ink, width=2)
    draw.line((15, 4, 15, 11), fill=ink, width=2)
    draw.line((19, 4, 19, 11), fill=ink, width=2)
    draw.arc((17, 4, 25, 9), 270, 90, fill=ink, width=2)
    draw.line((19, 4, 21, 4), fill=ink, width=2)
    draw.line((19, 9, 21, 9), fill=ink, width=2)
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
PICTURES.update({"list_%s.png" % kind: (lambda k=kind: relation_mark(k)) for kind in RELATIONS})
PICTURES.update({"game_%s.png" % kind: (lambda k=kind: game_mark(k)) for kind in GAME_MARKS})
PICTURES.update({"shop_hot.png": shop_hot, "shop_swap.png": shop_swap, "shop_vip.png": shop_vip})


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


def star_points(cx, cy, outer, inner, count=5):
    points = []
    for i in range(2 * count):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi * (i / count - 0.5)
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


# The shop's marks on a cell: hot goods (a flame), new goods (a star) and goods the unit cannot use yet (an
# exclamation mark), each a disc in its colour; and the basket of goods in the cart.
SHOP_BADGES = {"hot": (255, 144, 32, 255), "new": (64, 192, 255, 255), "warn": (232, 64, 48, 255)}


def shop_badge(kind):
    picture, draw = canvas(14, 14)
    draw.ellipse((0, 0, 13, 13), fill=SHOP_BADGES[kind], outline=OUTLINE)
    if kind == "hot":
        draw.polygon([(7, 2), (10, 6), (10, 9), (7, 11), (4, 9), (4, 6), (6, 5)], fill=WHITE)
        draw.polygon([(7, 6), (8, 8), (7, 10), (6, 8)], fill=SHOP_BADGES[kind])
    elif kind == "new":
        draw.polygon(star_points(6.5, 7, 5.5, 2.3), fill=WHITE)
    else:
        draw.rectangle((6, 3, 7, 8), fill=WHITE)
        draw.rectangle((6, 10, 7, 11), fill=WHITE)
    return picture


def shop_basket():
    picture, draw = canvas(16, 12)
    green = (96, 208, 96, 255)
    draw.arc((4, 0, 11, 8), 180, 360, fill=green, width=2)
    draw.polygon([(0, 4), (15, 4), (13, 11), (2, 11)], fill=green, outline=OUTLINE)
    for x in (5, 8, 11):
        draw.line((x, 6, x, 9), fill=(40, 110, 40, 255))
    return picture


# The game types of the new game page and the pre-game room, each a tile in its colour with a white sign: training (a
# target), team battle (two teams facing each other), everyone for himself (crossed swords) and capture (a flag on a
# hill).
GAME_TYPES = [(200, 160, 80, 255), (80, 160, 200, 255), (200, 80, 80, 255), (96, 176, 96, 255)]


def team_figure(draw, x, y, colour):
    draw.ellipse((x - 3, y - 11, x + 3, y - 5), fill=colour, outline=OUTLINE)
    draw.pieslice((x - 6, y - 4, x + 6, y + 10), 180, 360, fill=colour, outline=OUTLINE)


def game_type(kind):
    picture, draw = canvas(56, 56)
    fill = GAME_TYPES[kind]
    draw.rounded_rectangle((0, 0, 55, 55), 6, fill=fill, outline=OUTLINE, width=2)
    shade = tuple(c * 3 // 4 for c in fill[:3]) + (255,)
    if kind == 0:
        for radius, colour in ((20, WHITE), (15, (200, 50, 40, 255)), (10, WHITE), (5, (200, 50, 40, 255))):
            draw.ellipse((28 - radius, 28 - radius, 27 + radius, 27 + radius), fill=colour, outline=OUTLINE)
    elif kind == 1:
        for x, y in ((12, 24), (20, 34)):
            team_figure(draw, x, y, WHITE)
        for x, y in ((44, 24), (36, 34)):
            team_figure(draw, x, y, (40, 60, 90, 255))
        draw.polygon(star_points(28, 16, 5, 2), fill=(255, 230, 120, 255))
    elif kind == 2:
        for a, b in (((12, 12), (42, 42)), ((43, 12), (13, 42))):
            draw.line(a + b, fill=WHITE, width=4)
        for a, b in (((10, 34), (20, 44)), ((45, 34), (35, 44))):
            draw.line(a + b, fill=(90, 50, 30, 255), width=4)
        draw.ellipse((24, 24, 31, 31), fill=shade, outline=OUTLINE)
    else:
        draw.pieslice((6, 36, 50, 64), 180, 360, fill=shade, outline=OUTLINE)
        draw.line((22, 10, 22, 40), fill=(90, 60, 30, 255), width=3)
        draw.polygon([(24, 10), (44, 15), (24, 22)], fill=WHITE, outline=OUTLINE)
    return picture


# The results' pictures over the hill: the unfurling victory flag with its star, and the torn flag of a defeat.
def victory_flag():
    picture, draw = canvas(64, 40)
    gold = (232, 192, 48, 255)
    draw.polygon([(0, 0), (63, 0), (55, 20), (63, 39), (0, 39)], fill=gold, outline=DARK_GOLD)
    draw.line((1, 1, 60, 1), fill=(255, 230, 140, 255))
    draw.line((1, 36, 58, 36), fill=(200, 150, 30, 255), width=2)
    draw.polygon(star_points(26, 20, 13, 5.5), fill=(255, 244, 192, 255), outline=DARK_GOLD)
    return picture


def defeat_flag():
    picture, draw = canvas(50, 30)
    grey = (106, 106, 112, 255)
    draw.polygon([(0, 0), (40, 0), (46, 4), (38, 9), (49, 14), (41, 19), (45, 24), (34, 29), (0, 29)], fill=grey,
                 outline=(50, 50, 56, 255))
    draw.polygon([(20, 8), (26, 12), (22, 17), (17, 13)], fill=CLEAR, outline=(50, 50, 56, 255))
    draw.line((4, 24, 30, 24), fill=(80, 80, 86, 255), width=2)
    return picture


# Pictures outside the art folder, by their path under data/.
OBJECT_PICTURES = {
    "-object/effect/gui/statchanged.png": stat_ring,
    "-object/effect/gui/levelup.png": level_burst,
    "-object/status/kamikaze.png": kamikaze,
    "-object/status/upgrade_gui_icon_optic.png": scope,
    "-object/status/upgrade_gui_icon_subsword.png": bayonet,
    "-object/status/upgrade_gui_icon_subgrenade.png": grenade_launcher,
    "-object/iconbasket.png": shop_basket,
    "-object/comix/gamewin_flag.png": victory_flag,
    "-object/comix/gamelose_flag.png": defeat_flag,
}
OBJECT_PICTURES.update({"-object/shop-item-%s.png" % kind: (lambda k=kind: shop_badge(k)) for kind in SHOP_BADGES})
OBJECT_PICTURES.update({"-object/status/gametype%d.png" % kind: (lambda k=kind: game_type(k))
                        for kind in range(len(GAME_TYPES))})


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().save(os.path.join(OUTPUT, name))
    for path, draw in OBJECT_PICTURES.items():
        draw().save(os.path.join("data", path))


if __name__ == "__main__":
    main()
