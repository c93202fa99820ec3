#!/usr/bin/python3
"""Draws the small textures of the GUI repository's cursors, panels and widget styles.

Every picture is white or grey on a transparent ground where the game tints it (frame and
background colours), and coloured where it keeps its own look (cursors, tabs, progress bars).
Run from the repository root: /usr/bin/python3 tools/make-gui-art.py
"""
import math
import os

from PIL import Image, ImageDraw

OUTPUT = "data/-gui/art"

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
GREY = (150, 150, 150, 255)
DARK = (60, 60, 60, 255)


def image(width, height):
    return Image.new("RGBA", (width, height), CLEAR)


def arrow_cursor():
    picture = image(16, 24)
    outline = [(0, 0), (0, 17), (4, 13), (7, 20), (10, 19), (7, 12), (12, 12)]
    ImageDraw.Draw(picture).polygon(outline, fill=WHITE, outline=BLACK)
    return picture


def hand_cursor():
    picture = image(16, 24)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((5, 0, 8, 12), fill=WHITE, outline=BLACK)
    draw.rectangle((2, 9, 13, 20), fill=WHITE, outline=BLACK)
    draw.line((5, 9, 8, 9), fill=WHITE)
    return picture


def move_cursor():
    picture = image(17, 17)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((7, 0, 9, 16), fill=WHITE, outline=BLACK)
    draw.rectangle((0, 7, 16, 9), fill=WHITE, outline=BLACK)
    draw.rectangle((8, 1, 8, 15), fill=WHITE)
    return picture


# The battle map's hover cursors: the arrow with a badge whose colour tells what a click would do.
BATTLE_CURSORS = {
    4: (200, 40, 40),
    10: (60, 200, 60),
    11: (200, 160, 60),
    12: (80, 160, 255),
    13: (160, 110, 60),
    14: (220, 200, 80),
    15: (255, 60, 0),
    16: (255, 150, 0),
    18: (255, 255, 255),
    19: (120, 120, 120),
    20: (255, 0, 255),
    21: (90, 0, 0),
    23: (0, 220, 220),
}


def battle_cursor(colour):
    picture = arrow_cursor()
    ImageDraw.Draw(picture).ellipse((9, 16, 15, 22), fill=colour + (255,), outline=BLACK)
    return picture


def panel_corner():
    # The left-top corner: a two-pixel frame line bending round, the other corners mirror it.
    picture = image(12, 12)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, 11, 1), fill=WHITE)
    draw.rectangle((0, 0, 1, 11), fill=WHITE)
    draw.rectangle((2, 2, 3, 3), fill=GREY)
    return picture


def panel_side_left():
    picture = image(12, 8)
    ImageDraw.Draw(picture).rectangle((0, 0, 1, 7), fill=WHITE)
    return picture


def panel_side_top():
    picture = image(8, 12)
    ImageDraw.Draw(picture).rectangle((0, 0, 7, 1), fill=WHITE)
    return picture


def panel_center():
    return Image.new("RGBA", (8, 8), WHITE)


def scroll_track():
    picture = image(12, 16)
    ImageDraw.Draw(picture).rectangle((2, 0, 9, 15), fill=DARK)
    return picture


def scroll_arrow():
    picture = image(12, 12)
    ImageDraw.Draw(picture).polygon([(6, 2), (10, 9), (2, 9)], fill=WHITE, outline=GREY)
    return picture


def scroll_thumb():
    # The top cap of the thumb in the first six rows; the row below it is stretched for the middle.
    picture = image(12, 7)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((1, 1, 10, 6), fill=GREY)
    draw.line((2, 0, 9, 0), fill=WHITE)
    return picture


def progress_cap():
    # The left end of the bar; its last column is stretched along the bar.
    picture = image(8, 12)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((2, 0, 7, 11), fill=(70, 160, 70, 255))
    draw.rectangle((0, 2, 1, 9), fill=(70, 160, 70, 255))
    draw.line((2, 1, 7, 1), fill=(140, 220, 140, 255))
    return picture


def bar_track():
    # The track of the "scrollbar" style, drawn upright; its middle rows are stretched along the bar.
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((2, 0, 13, 15), fill=(40, 40, 48, 255))
    draw.line((2, 0, 2, 15), fill=(70, 70, 84, 255))
    draw.line((13, 0, 13, 15), fill=(70, 70, 84, 255))
    return picture


def bar_arrow(color):
    # Points up; the second arrow is the same picture flipped.
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((1, 1, 14, 14), fill=(60, 60, 72, 255))
    draw.polygon([(8, 4), (12, 11), (4, 11)], fill=color)
    return picture


def bar_thumb(color):
    # The top cap in the first six rows; the row below it is stretched for the middle.
    picture = image(14, 7)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((1, 2, 12, 6), fill=color)
    draw.line((3, 0, 10, 0), fill=color)
    draw.line((2, 1, 11, 1), fill=color)
    return picture


def bar_indicator():
    return Image.new("RGBA", (8, 4), (60, 120, 200, 255))


def progress_frame():
    # The left end of a frame with an open middle; its last column is stretched along the bar.
    picture = image(8, 16)
    draw = ImageDraw.Draw(picture)
    frame = (200, 200, 200, 255)
    draw.line((2, 0, 7, 0), fill=frame)
    draw.line((2, 15, 7, 15), fill=frame)
    draw.line((0, 2, 0, 13), fill=frame)
    draw.point([(1, 1), (1, 14)], fill=frame)
    return picture


def progress_fill():
    # The start of the fill, rounded at its left; its last column fills the body.
    picture = image(8, 12)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((2, 0, 7, 11), fill=(60, 180, 60, 255))
    draw.rectangle((0, 2, 1, 9), fill=(60, 180, 60, 255))
    return picture


def progress_stripes():
    # Slanted stripes that repeat every 16 pixels, for the moving fill.
    picture = Image.new("RGBA", (32, 12), (60, 180, 60, 255))
    draw = ImageDraw.Draw(picture)
    for start in range(-12, 32, 16):
        draw.polygon([(start, 11), (start + 6, 11), (start + 18, 0), (start + 12, 0)], fill=(120, 220, 120, 255))
    return picture


def tab_cap(color):
    # The left cap in the first eight columns; the column right of it is stretched between the caps.
    picture = image(9, 20)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((2, 0, 8, 19), fill=color)
    draw.rectangle((0, 2, 1, 19), fill=color)
    return picture


def tab_strip_parts():
    # Close button, scroll arrow and the marks of a tab strip; the left arrow is the right one mirrored.
    def cross(color):
        picture = image(10, 10)
        draw = ImageDraw.Draw(picture)
        draw.line((1, 1, 8, 8), fill=color, width=2)
        draw.line((1, 8, 8, 1), fill=color, width=2)
        return picture

    def arrow(color):
        picture = image(12, 16)
        ImageDraw.Draw(picture).polygon([(3, 3), (9, 8), (3, 13)], fill=color)
        return picture

    def arrow_glow():
        picture = image(12, 16)
        ImageDraw.Draw(picture).rectangle((0, 0, 11, 15), outline=(255, 150, 40, 255), width=2)
        return picture

    def line():
        # The ground line the tabs stand on, at the bottom of a tab's height.
        picture = image(4, 20)
        ImageDraw.Draw(picture).rectangle((0, 18, 3, 19), fill=(170, 150, 90, 255))
        return picture

    def mark():
        # An orange stripe over the caption of a tab that wants attention.
        picture = image(8, 20)
        ImageDraw.Draw(picture).rectangle((0, 2, 7, 3), fill=(255, 150, 40, 255))
        return picture

    return {
        "tab_close.png": lambda: cross((200, 200, 210, 255)),
        "tab_close_selected.png": lambda: cross((255, 90, 70, 255)),
        "tab_scroll.png": lambda: arrow((190, 190, 200, 255)),
        "tab_scroll_selected.png": lambda: arrow((255, 255, 255, 255)),
        "tab_scroll_highlight.png": arrow_glow,
        "tab_line.png": line,
        "tab_highlight.png": mark,
    }


def game_button(width, height):
    # A raised face, light so that the layout's colour tints it: lit from the top left, shaded to the bottom right.
    picture = image(width, height)
    draw = ImageDraw.Draw(picture)
    for y in range(height):
        shade = 250 - 50 * y // max(1, height - 1)
        draw.line((0, y, width - 1, y), fill=(shade, shade, shade, 255))
    draw.line((1, 1, width - 2, 1), fill=WHITE)
    draw.line((1, 1, 1, height - 2), fill=WHITE)
    draw.line((1, height - 2, width - 2, height - 2), fill=(150, 150, 150, 255))
    draw.line((width - 2, 1, width - 2, height - 2), fill=(150, 150, 150, 255))
    draw.rectangle((0, 0, width - 1, height - 1), outline=(70, 70, 70, 255))
    return picture


def game_slot(width, height):
    # A recessed weapon slot with bright corner brackets, tinted by the layout like the buttons.
    picture = Image.new("RGBA", (width, height), (200, 200, 200, 255))
    draw = ImageDraw.Draw(picture)
    draw.rectangle((3, 3, width - 4, height - 4), fill=(150, 150, 150, 255))
    draw.line((3, 3, width - 4, 3), fill=(110, 110, 110, 255))
    draw.line((3, 3, 3, height - 4), fill=(110, 110, 110, 255))
    arm = min(10, width // 4, height // 4)
    for x, y, dx, dy in ((0, 0, 1, 1), (width - 1, 0, -1, 1), (0, height - 1, 1, -1), (width - 1, height - 1, -1, -1)):
        draw.line((x, y, x + dx * arm, y), fill=WHITE, width=2)
        draw.line((x, y, x, y + dy * arm), fill=WHITE, width=2)
    return picture


GAME_FRAME = (170, 150, 90, 255)


def game_panel(width, height, fill):
    # A window of the battle screen in its own colours: a translucent ground in a thin frame with marked corners.
    picture = Image.new("RGBA", (width, height), fill)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, width - 1, height - 1), outline=GAME_FRAME)
    arm = min(12, width // 4, height // 3)
    for x, y, dx, dy in ((0, 0, 1, 1), (width - 1, 0, -1, 1), (0, height - 1, 1, -1), (width - 1, height - 1, -1, -1)):
        draw.line((x, y + dy, x + dx * arm, y + dy), fill=GAME_FRAME)
        draw.line((x + dx, y, x + dx, y + dy * arm), fill=GAME_FRAME)
    return picture


def slot_frame(colour):
    # The bracket corners that mark an item worn in a slot, drawn over its icon in the item change screen.
    width, height = 72, 40
    picture = image(width, height)
    draw = ImageDraw.Draw(picture)
    arm = 10
    for x, y, dx, dy in ((0, 0, 1, 1), (width - 1, 0, -1, 1), (0, height - 1, 1, -1), (width - 1, height - 1, -1, -1)):
        draw.line((x, y, x + dx * arm, y), fill=colour, width=2)
        draw.line((x, y, x, y + dy * arm), fill=colour, width=2)
    return picture


def game_minimap_back():
    # The ground under the minimap: the map is a square turned by 45 degrees, 120 pixels a side.
    size = 176
    picture = image(size, size)
    middle = size // 2
    diamond = [(middle, 0), (size - 1, middle), (middle, size - 1), (0, middle)]
    ImageDraw.Draw(picture).polygon(diamond, fill=(0, 0, 0, 120), outline=GAME_FRAME)
    return picture


def game_screen_parts():
    pictures = {}
    for width, height in ((90, 24), (40, 40), (60, 40), (20, 20), (22, 22), (30, 20), (40, 22), (24, 24), (50, 50),
                          (76, 50)):
        pictures["game_button_%dx%d.png" % (width, height)] = lambda w=width, h=height: game_button(w, h)
    for width, height in ((120, 66), (74, 40)):
        pictures["game_slot_%dx%d.png" % (width, height)] = lambda w=width, h=height: game_slot(w, h)
    # The battle's panels hide the map under them: through a lighter fill its rocks and trees seem to lie on top.
    # The player list is grey, so that a defeated player's row (translucent black) still reads.
    panels = {
        "game_chat.png": (380, 220, (0, 0, 0, 224)),
        "game_input.png": (380, 22, (0, 0, 0, 224)),
        "game_players.png": (260, 130, (84, 90, 78, 255)),
        "change_portrait.png": (90, 120, (0, 0, 0, 120)),
        "change_frame.png": (290, 410, (0, 0, 0, 90)),
    }
    for name, (width, height, fill) in panels.items():
        pictures[name] = lambda w=width, h=height, f=fill: game_panel(w, h, f)
    pictures["game_minimap.png"] = game_minimap_back
    for slot, colour in (("armor", (90, 160, 255, 255)), ("weapon1", (255, 150, 60, 255)), ("weapon2", (240, 220, 70, 255))):
        pictures["slotstuff_%s.png" % slot] = lambda c=colour: slot_frame(c)
    return pictures


def frame_corner(size, thickness):
    """The top-right corner of a frame, its line through the picture's centre: the first column continues
    the top edge and the last row the right edge."""
    picture = image(size, size)
    draw = ImageDraw.Draw(picture)
    middle = size // 2
    low = middle - thickness // 2
    high = low + thickness - 1
    draw.rectangle((0, low, middle - 2, high), fill=WHITE)
    draw.rectangle((low, middle + 1, high, size - 1), fill=WHITE)
    draw.pieslice((low - thickness - 1, low, high, high + thickness + 1), 270, 360, fill=WHITE)
    draw.rectangle((low - 1, low + 1, low, middle + 1), fill=WHITE)
    return picture


def tournament_icon(kind):
    picture = image(14, 14)
    draw = ImageDraw.Draw(picture)
    if kind == "winner":
        draw.line((2, 7, 5, 11, 12, 2), fill=(90, 230, 90, 255), width=3)
    elif kind == "loser":
        draw.line((3, 3, 11, 11), fill=(230, 70, 60, 255), width=3)
        draw.line((3, 11, 11, 3), fill=(230, 70, 60, 255), width=3)
    elif kind == "info":
        draw.ellipse((0, 0, 13, 13), outline=WHITE, width=2)
        draw.rectangle((6, 6, 7, 10), fill=WHITE)
        draw.rectangle((6, 3, 7, 4), fill=WHITE)
    else:
        draw.ellipse((0, 0, 13, 13), outline=WHITE, width=2)
        draw.line((4, 4, 9, 9), fill=WHITE, width=2)
        draw.line((4, 9, 9, 4), fill=WHITE, width=2)
    return picture


def tournament_parts():
    return {
        "frame_corner2.png": lambda: frame_corner(12, 2),
        "frame_corner3.png": lambda: frame_corner(12, 3),
        "tour_winner.png": lambda: tournament_icon("winner"),
        "tour_loser.png": lambda: tournament_icon("loser"),
        "tour_info.png": lambda: tournament_icon("info"),
        "tour_cancel.png": lambda: tournament_icon("cancel"),
    }


# The battle's player list: the team mark (tinted by the row), the captured flags and the abort mark.
def step_arrow(left):
    """The arrow icons of the team creation screen's choice rows."""
    picture = image(14, 14)
    points = [(3, 7), (10, 2), (10, 12)] if left else [(11, 7), (4, 2), (4, 12)]
    ImageDraw.Draw(picture).polygon(points, fill=WHITE, outline=BLACK)
    return picture


def player_list_icon(kind):
    picture = image(12, 12)
    draw = ImageDraw.Draw(picture)
    if kind == "team":
        draw.rectangle((2, 2, 9, 9), fill=WHITE, outline=GREY)
    elif kind == "flag":
        draw.line((2, 1, 2, 11), fill=(200, 200, 200, 255), width=1)
        draw.polygon([(3, 1), (10, 3), (3, 6)], fill=(230, 60, 50, 255))
    else:
        draw.ellipse((0, 0, 11, 11), fill=(170, 30, 30, 255), outline=WHITE)
        draw.line((3, 3, 8, 8), fill=WHITE, width=2)
        draw.line((3, 8, 8, 3), fill=WHITE, width=2)
    return picture


def player_list_parts():
    return {
        "list_team.png": lambda: player_list_icon("team"),
        "list_flag.png": lambda: player_list_icon("flag"),
        "list_abort.png": lambda: player_list_icon("abort"),
    }


# The action points of the battle's unit panel: a point of the main pool (gold) or of the bonus pool (green), brighter
# and ringed when the pending action would spend it, an empty socket for a point missing, and the small "ap" icon
# of texts.
def action_point_icon(kind):
    picture = image(10, 14)
    draw = ImageDraw.Draw(picture)
    fills = {
        "common": ((200, 160, 40, 255), (120, 90, 20, 255)),
        "common_h": ((255, 240, 150, 255), (255, 60, 40, 255)),
        "move": ((70, 170, 70, 255), (30, 100, 30, 255)),
        "move_h": ((190, 255, 170, 255), (255, 60, 40, 255)),
    }
    if kind == "void":
        draw.ellipse((1, 3, 8, 10), outline=(120, 120, 120, 200))
    elif kind == "ap":
        draw.polygon([(5, 1), (9, 7), (5, 13), (1, 7)], fill=(230, 190, 60, 255), outline=(110, 80, 20, 255))
    else:
        fill, outline = fills[kind]
        draw.ellipse((1, 3, 8, 10), fill=fill, outline=outline)
    return picture


def action_point_parts():
    pictures = {"ap_%s.png" % kind: (lambda k=kind: action_point_icon(k))
                for kind in ("common", "common_h", "move", "move_h", "void")}
    pictures["ap.png"] = lambda: action_point_icon("ap")
    return pictures


# The battle menu: the small icons before its buttons' captions, the switch box and its tick.
def game_menu_icon(kind):
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    if kind == "options":
        draw.ellipse((2, 2, 13, 13), outline=WHITE, width=2)
        draw.ellipse((6, 6, 9, 9), fill=WHITE)
    elif kind == "exit":
        draw.rectangle((2, 2, 9, 13), outline=WHITE)
        draw.line((6, 8, 14, 8), fill=WHITE, width=2)
        draw.polygon([(11, 4), (15, 8), (11, 12)], fill=WHITE)
    else:
        draw.line((3, 3, 12, 12), fill=WHITE, width=2)
        draw.line((3, 12, 12, 3), fill=WHITE, width=2)
    return picture


def game_menu_checkbox():
    picture = image(32, 24)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((6, 2, 25, 21), fill=(20, 28, 40, 255), outline=(200, 200, 210, 255), width=2)
    return picture


def game_menu_tick():
    picture = image(32, 24)
    draw = ImageDraw.Draw(picture)
    draw.line([(10, 12), (15, 17), (23, 6)], fill=(110, 230, 90, 255), width=3)
    return picture


def game_menu_parts():
    pictures = {"menu_%s.png" % kind: (lambda k=kind: game_menu_icon(k)) for kind in ("options", "exit", "cancel")}
    pictures["menu_checkbox.png"] = game_menu_checkbox
    pictures["menu_tick.png"] = game_menu_tick
    return pictures


# The level-up popup: its window, the tile of one gain and the icons of the data tree's unit perks.
def levelup_gift():
    # The title above, the number in the box below, centred on the tile.
    picture = game_panel(96, 84, (30, 44, 66, 230))
    draw = ImageDraw.Draw(picture)
    draw.line((6, 18, 89, 18), fill=GAME_FRAME)
    draw.rectangle((6, 23, 89, 61), fill=(44, 64, 92, 255), outline=(90, 110, 140, 255))
    return picture


def perk_icon(kind):
    picture = image(20, 20)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, 19, 19), fill=(40, 40, 48, 255), outline=GAME_FRAME)
    if kind == "sharpshooter":
        draw.ellipse((3, 3, 16, 16), outline=(230, 70, 60, 255), width=2)
        draw.line((10, 1, 10, 18), fill=WHITE)
        draw.line((1, 10, 18, 10), fill=WHITE)
    elif kind == "sapper":
        draw.ellipse((4, 7, 15, 16), fill=(120, 130, 90, 255), outline=BLACK)
        draw.line((10, 7, 13, 2), fill=(240, 200, 60, 255), width=2)
    elif kind == "strongman":
        draw.rectangle((2, 8, 17, 11), fill=(200, 200, 200, 255))
        draw.rectangle((3, 5, 6, 14), fill=(120, 120, 130, 255), outline=BLACK)
        draw.rectangle((13, 5, 16, 14), fill=(120, 120, 130, 255), outline=BLACK)
    elif kind == "gunslinger":
        draw.rectangle((3, 6, 16, 9), fill=(200, 200, 200, 255), outline=BLACK)
        draw.rectangle((3, 10, 7, 16), fill=(150, 110, 70, 255), outline=BLACK)
    elif kind == "porter":
        draw.rectangle((4, 6, 15, 17), fill=(130, 100, 60, 255), outline=BLACK)
        draw.rectangle((7, 2, 12, 6), outline=(200, 170, 110, 255))
        draw.line((4, 10, 15, 10), fill=BLACK)
    elif kind == "medic":
        draw.rectangle((8, 3, 11, 16), fill=(220, 50, 50, 255))
        draw.rectangle((3, 8, 16, 11), fill=(220, 50, 50, 255))
    elif kind == "runner":
        draw.polygon([(3, 15), (9, 4), (12, 4), (8, 12), (16, 12), (16, 15)], fill=(90, 170, 230, 255), outline=BLACK)
    elif kind == "scout":
        draw.ellipse((3, 3, 12, 12), outline=(230, 210, 120, 255), width=2)
        draw.line((11, 11, 16, 16), fill=(230, 210, 120, 255), width=2)
    else:
        draw.ellipse((2, 5, 17, 14), fill=WHITE, outline=BLACK)
        draw.ellipse((7, 6, 12, 13), fill=(60, 180, 230, 255))
        draw.ellipse((9, 8, 10, 11), fill=BLACK)
    return picture


def levelup_parts():
    pictures = {
        "levelup_panel.png": lambda: game_panel(440, 380, (24, 32, 48, 224)),
        "levelup_gift.png": levelup_gift,
    }
    # Drawn on 20 pixels, shown three times as large in the perk lists and at 16 pixels in a unit's hint.
    for kind in ("sharpshooter", "sapper", "strongman", "implant_eye", "gunslinger", "porter", "medic", "runner",
                 "scout"):
        pictures["perk_%s.png" % kind] = lambda k=kind: perk_icon(k).resize((60, 60), Image.NEAREST)
        pictures["perk_%s_s.png" % kind] = lambda k=kind: perk_icon(k).resize((16, 16), Image.LANCZOS)
    return pictures


# The clan window: the frames of its award rows, member list, relation list and relation panel, and the clan rank
# icons of its member rows and rank buttons (fighter, coordinator, recruiter, diplomat, leader).
CLAN_RANK_COLOURS = {
    "fighter": (150, 150, 160, 255),
    "coord": (90, 170, 230, 255),
    "recruiter": (100, 200, 110, 255),
    "diplomat": (200, 140, 230, 255),
    "leader": (240, 200, 70, 255),
}


def clan_rank_icon(kind):
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    colour = CLAN_RANK_COLOURS[kind]
    shield = [(2, 2), (13, 2), (13, 8), (8, 14), (7, 14), (2, 8)]
    draw.polygon(shield, fill=colour, outline=BLACK)
    if kind == "leader":
        draw.polygon([(4, 6), (5, 4), (7, 6), (8, 3), (9, 6), (11, 4), (12, 6), (11, 9), (5, 9)], fill=WHITE)
    elif kind == "diplomat":
        draw.line((4, 8, 11, 8), fill=WHITE, width=2)
        draw.line((5, 6, 5, 10), fill=WHITE)
        draw.line((10, 6, 10, 10), fill=WHITE)
    elif kind == "recruiter":
        draw.line((5, 7, 10, 7), fill=WHITE, width=2)
        draw.line((7, 4, 7, 10), fill=WHITE, width=2)
    elif kind == "coord":
        draw.ellipse((4, 4, 11, 11), outline=WHITE, width=2)
    else:
        draw.line((5, 5, 10, 10), fill=WHITE, width=2)
        draw.line((5, 10, 10, 5), fill=WHITE, width=2)
    return picture


def clan_parts():
    pictures = {"clan%s16.png" % kind: (lambda k=kind: clan_rank_icon(k)) for kind in CLAN_RANK_COLOURS}
    frames = {
        "clan_award_frame.png": (640, 360, (20, 30, 42, 255)),
        "clan_list_frame.png": (172, 334, (14, 22, 32, 255)),
        "clan_diplomacy_frame.png": (412, 408, (14, 22, 32, 255)),
        "clan_diplomacy_panel.png": (280, 300, (26, 38, 54, 255)),
    }
    for name, (width, height, fill) in frames.items():
        pictures[name] = lambda w=width, h=height, f=fill: game_panel(w, h, f)
    return pictures


# The clan perks of the data tree, shown as a blockpost's bonus on the map screen.
def clan_perk_icon(kind):
    picture = image(20, 20)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, 19, 19), fill=(36, 44, 60, 255), outline=GAME_FRAME)
    if kind == "banner":
        draw.line((5, 2, 5, 17), fill=(200, 200, 200, 255), width=2)
        draw.polygon([(6, 3), (16, 6), (6, 10)], fill=(210, 60, 50, 255), outline=BLACK)
    else:
        for y in (4, 9, 14):
            draw.polygon([(4, y + 3), (10, y - 1), (16, y + 3)], outline=(240, 200, 60, 255))
    return picture


def clan_perk_parts():
    pictures = {"perk_clan_%s.png" % kind: (lambda k=kind: clan_perk_icon(k)) for kind in ("banner", "drill")}
    pictures.update({"perk_clan_%s_s.png" % kind: (lambda k=kind: clan_perk_icon(k).resize((16, 16), Image.LANCZOS))
                     for kind in ("banner", "drill")})
    return pictures


# The box behind a hint's text, stretched to its size: opaque, so that nothing under a hint shows through it.
def hint_box():
    picture = image(8, 8)
    ImageDraw.Draw(picture).rectangle((0, 0, 7, 7), fill=(16, 18, 24, 255))
    return picture


# The personal awards: one medal per award and level in two atlases (32 and 16 px cells, a column per award, a row
# per level), the award screen's window and slot, and the progress bar with its fill.
AWARD_COUNT = 18
AWARD_LEVELS = 4
AWARD_CELL = 32
AWARD_SMALL_CELL = 16
AWARD_RIMS = [(176, 110, 60, 255), (200, 205, 215, 255), (236, 196, 70, 255), (170, 225, 240, 255)]
AWARD_GROUNDS = [
    (150, 40, 40, 255), (110, 30, 30, 255), (170, 130, 30, 255), (40, 130, 70, 255), (70, 80, 100, 255),
    (50, 90, 150, 255), (120, 100, 60, 255), (90, 50, 130, 255), (160, 70, 40, 255), (190, 90, 20, 255),
    (60, 130, 40, 255), (200, 200, 120, 255), (100, 70, 50, 255), (150, 120, 40, 255), (40, 140, 160, 255),
    (80, 80, 80, 255), (170, 60, 110, 255), (40, 60, 120, 255),
]


def award_symbol(draw, index, box):
    # A plain white sign per award inside the box (left, top, right, bottom).
    left, top, right, bottom = box
    cx, cy = (left + right) / 2, (top + bottom) / 2
    r = (right - left) / 2
    ink = WHITE
    kind = index % 6
    turns = index // 6
    if kind == 0:
        points = []
        for k in range(10):
            a = math.pi / 2 + k * math.pi / 5 + turns * 0.3
            d = r if k % 2 == 0 else r * 0.45
            points.append((cx + d * math.cos(a), cy - d * math.sin(a)))
        draw.polygon(points, fill=ink)
    elif kind == 1:
        w = r * (0.3 + 0.1 * turns)
        draw.rectangle((cx - w, top, cx + w, bottom), fill=ink)
        draw.rectangle((left, cy - w, right, cy + w), fill=ink)
    elif kind == 2:
        draw.ellipse((left, top, right, bottom), outline=ink, width=2)
        draw.line((cx, top - 1, cx, bottom + 1), fill=ink, width=1 + turns)
        draw.line((left - 1, cy, right + 1, cy), fill=ink, width=1 + turns)
    elif kind == 3:
        if turns == 1:
            draw.polygon([(cx, top), (right, bottom), (left, bottom)], fill=ink)
        else:
            draw.polygon([(cx, bottom), (right, top), (left, top)], fill=ink)
    elif kind == 4:
        bars = 2 + turns
        step = (right - left) / (2 * bars - 1)
        for k in range(bars):
            x = left + 2 * k * step
            draw.rectangle((x, top + (k % 2) * r * 0.4, x + step, bottom), fill=ink)
    else:
        draw.ellipse((left + r * 0.3, top + r * 0.3, right - r * 0.3, bottom - r * 0.3), fill=ink)
        for k in range(turns + 1):
            draw.arc((left, top, right, bottom), 40 + 120 * k, 100 + 120 * k, fill=ink, width=2)


def award_medal(index, level):
    size = AWARD_CELL
    picture = image(size, size)
    draw = ImageDraw.Draw(picture)
    rim = AWARD_RIMS[level - 1]
    draw.ellipse((1, 1, size - 2, size - 2), fill=rim, outline=BLACK)
    draw.ellipse((5, 5, size - 6, size - 6), fill=AWARD_GROUNDS[index], outline=BLACK)
    award_symbol(draw, index, (10, 10, size - 11, size - 11))
    # Higher levels carry more dots on the rim.
    for k in range(level):
        x = size // 2 - 3 * (level - 1) + 6 * k
        draw.ellipse((x - 1, size - 5, x + 1, size - 3), fill=WHITE)
    return picture


def award_atlas(cell):
    atlas = image(cell * AWARD_COUNT, cell * AWARD_LEVELS)
    for index in range(AWARD_COUNT):
        for level in range(1, AWARD_LEVELS + 1):
            medal = award_medal(index, level)
            if cell != AWARD_CELL:
                medal = medal.resize((cell, cell), Image.LANCZOS)
            atlas.paste(medal, (index * cell, (level - 1) * cell))
    return atlas


def award_slot():
    picture = image(40, 40)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, 39, 39), fill=(20, 26, 38, 200), outline=(90, 84, 60, 255))
    return picture


def progress_bar_back():
    picture = image(200, 10)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, 199, 9), fill=(30, 30, 36, 255), outline=(120, 120, 130, 255))
    return picture


def progress_bar_fill():
    picture = image(8, 10)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 2, 7, 7), fill=(90, 200, 80, 255))
    draw.line((0, 2, 7, 2), fill=(160, 240, 150, 255))
    return picture


def sparkle_star():
    # A four-pointed glint, white so that the effect's colour tints it.
    size = 16
    picture = image(size, size)
    draw = ImageDraw.Draw(picture)
    c = size / 2 - 0.5
    draw.polygon([(c, 0), (c + 2, c - 2), (size - 1, c), (c + 2, c + 2), (c, size - 1), (c - 2, c + 2), (0, c),
                  (c - 2, c - 2)], fill=WHITE)
    draw.ellipse((c - 2, c - 2, c + 2, c + 2), fill=WHITE)
    return picture


def award_parts():
    return {
        "star.png": sparkle_star,
        "awards.png": lambda: award_atlas(AWARD_CELL),
        "awards_small.png": lambda: award_atlas(AWARD_SMALL_CELL),
        "award_slot.png": award_slot,
        "award_panel.png": lambda: game_panel(320, 236, (24, 32, 48, 232)),
        "pbar.png": progress_bar_back,
        "pbar_line.png": progress_bar_fill,
    }


def write_award_icons():
    # The icon set of the atlases: "award" + two-digit index + level, and the same with "s" for the small one.
    lines = ["<icons>"]
    for index in range(AWARD_COUNT):
        for level in range(1, AWARD_LEVELS + 1):
            for suffix, cell, atlas in (("", AWARD_CELL, "awards.png"), ("s", AWARD_SMALL_CELL, "awards_small.png")):
                lines.append(
                    '  <icon name="award%02d%d%s" fixedsize="true" fixedcolor="true"><node><texture>/-gui/art/%s'
                    '</texture><mesh width="%d" height="%d" textureoffsetx="%d" textureoffsety="%d"/></node></icon>'
                    % (index, level, suffix, atlas, cell, cell, index * cell, (level - 1) * cell))
    lines.append('  <icon name="pbar" fixedsize="true" fixedcolor="true"><node><texture>/-gui/art/pbar.png</texture>'
                 '<mesh width="200" height="10"/></node></icon>')
    lines.append('  <icon name="pbar_line" fixedsize="true" fixedcolor="true"><node><texture>/-gui/art/pbar_line.png'
                 '</texture><mesh width="8" height="10"/></node></icon>')
    lines.append("</icons>")
    with open("data/-gui/icons/awards.xml", "w") as icons:
        icons.write("\n".join(lines) + "\n")


def storage_kind_icon(kind):
    # A kind filter button of the storage: a dark pictogram on a light face that the layout tints.
    picture = game_button(29, 22)
    draw = ImageDraw.Draw(picture)
    ink = (20, 20, 30, 255)
    if kind == "all":
        for x in (8, 14, 20):
            draw.rectangle((x - 2, 7, x + 1, 14), fill=ink)
    elif kind == "weapon":
        draw.rectangle((5, 9, 23, 11), fill=ink)
        draw.rectangle((8, 12, 11, 16), fill=ink)
    elif kind == "armor":
        draw.polygon([(9, 5), (19, 5), (21, 9), (19, 17), (9, 17), (7, 9)], fill=ink)
    elif kind == "medkit":
        draw.rectangle((12, 5, 16, 17), fill=(170, 20, 20, 255))
        draw.rectangle((8, 9, 20, 13), fill=(170, 20, 20, 255))
    elif kind == "trap":
        draw.ellipse((8, 7, 20, 17), outline=ink, width=2)
        draw.line((14, 4, 14, 8), fill=ink, width=2)
    elif kind == "supply":
        for x in (9, 13, 17):
            draw.rectangle((x, 7, x + 2, 16), fill=ink)
    elif kind == "other":
        draw.ellipse((9, 6, 19, 16), outline=ink, width=2)
        draw.line((17, 14, 22, 18), fill=ink, width=2)
    else:
        draw.polygon([(14, 4), (16, 9), (21, 9), (17, 12), (19, 17), (14, 14), (9, 17), (11, 12), (7, 9), (12, 9)], fill=ink)
    return picture


def storage_empty_slot(kind, width, height):
    # The grey silhouette an empty equipment slot shows.
    picture = image(width, height)
    draw = ImageDraw.Draw(picture)
    shade = (200, 200, 200, 150)
    middle_x, middle_y = width // 2, height // 2
    if kind == "armor":
        draw.polygon([(middle_x - 14, 4), (middle_x + 14, 4), (middle_x + 20, 12), (middle_x + 14, height - 4),
                      (middle_x - 14, height - 4), (middle_x - 20, 12)], fill=shade)
    elif kind == "weapon":
        draw.rectangle((8, middle_y - 4, width - 8, middle_y + 1), fill=shade)
        draw.rectangle((18, middle_y + 1, 26, middle_y + 12), fill=shade)
        draw.rectangle((width - 30, middle_y - 8, width - 20, middle_y - 4), fill=shade)
    else:
        draw.polygon([(middle_x, 3), (middle_x + 6, middle_y - 3), (middle_x + 16, middle_y), (middle_x + 6, middle_y + 4),
                      (middle_x, height - 3), (middle_x - 6, middle_y + 4), (middle_x - 16, middle_y),
                      (middle_x - 6, middle_y - 3)], fill=shade)
    return picture


def storage_machine():
    # The body of the slot machine, drawn at 0.55 of this size: a cabinet with a rounded top that the arch lights
    # ring and the window of its three reels.
    width, height = 400, 340
    picture = image(width, height)
    draw = ImageDraw.Draw(picture)
    draw.rounded_rectangle((4, 4, width - 5, height - 5), radius=100, fill=(90, 60, 40, 230),
                           outline=(200, 160, 80, 255), width=5)
    draw.rectangle((35, 35, width - 36, 135), fill=(20, 24, 30, 255), outline=(200, 160, 80, 255), width=3)
    return picture


def slot_mark(kind):
    # The mark over an item that lies in the artefact slot (a clover) or is offered on the market (a padlock).
    picture = slot_frame((90, 220, 110, 255) if kind == "luck" else (200, 200, 210, 255))
    draw = ImageDraw.Draw(picture)
    if kind == "luck":
        for dx, dy in ((-4, -4), (4, -4), (-4, 4), (4, 4)):
            draw.ellipse((58 + dx - 4, 10 + dy - 4, 58 + dx + 4, 10 + dy + 4), fill=(60, 190, 80, 255))
    else:
        draw.arc((52, 2, 64, 14), 180, 360, fill=(220, 220, 230, 255), width=2)
        draw.rectangle((50, 8, 66, 20), fill=(220, 190, 60, 255), outline=BLACK)
    return picture


def slot_machine_light():
    # Eight frames of an arch light of the slot machine, from dark to bright and back.
    size, frames = 16, 8
    picture = image(size * frames, size)
    draw = ImageDraw.Draw(picture)
    for frame in range(frames):
        glow = 80 + 175 * (frames // 2 - abs(frame - frames // 2)) // (frames // 2)
        left = frame * size
        draw.ellipse((left + 3, 3, left + size - 4, size - 4), fill=(255, glow, 40, 255), outline=(90, 50, 10, 255))
    return picture


# The button sizes of the storage screen's layout.
STORAGE_BUTTONS = ((22, 22), (36, 20), (64, 22), (100, 22), (110, 22), (110, 26), (120, 22), (120, 24),
                   (130, 30), (250, 22), (40, 40), (90, 22))


def storage_parts():
    pictures = {"storage_kind_%s.png" % kind: (lambda k=kind: storage_kind_icon(k))
                for kind in ("all", "weapon", "armor", "medkit", "trap", "supply", "other", "special")}
    pictures["storage_empty_armor.png"] = lambda: storage_empty_slot("armor", 90, 45)
    pictures["storage_empty_weapon.png"] = lambda: storage_empty_slot("weapon", 90, 45)
    pictures["storage_empty_art.png"] = lambda: storage_empty_slot("art", 70, 36)
    pictures["storage_machine.png"] = storage_machine
    pictures["slotstuff_luck.png"] = lambda: slot_mark("luck")
    pictures["slotstuff_locked.png"] = lambda: slot_mark("locked")
    pictures["sm_light.png"] = slot_machine_light
    for width, height in STORAGE_BUTTONS:
        pictures["storage_button_%dx%d.png" % (width, height)] = lambda w=width, h=height: game_button(w, h)
    for width, height in ((130, 65), (110, 56)):
        pictures["storage_slot_%dx%d.png" % (width, height)] = lambda w=width, h=height: game_slot(w, h)
    return pictures


# The slot machine's reel strip: five symbols at 51-pixel steps down a 256-pixel strip that wraps, symbol 2 the
# losing skull; the rank gauge, green at the bottom to gold at the top; the glow of a result; the gamble coin.
REEL_SYMBOL_STEP = 51


def reel_symbol(draw, symbol, top):
    middle = top + REEL_SYMBOL_STEP // 2
    if symbol == 0:
        draw.polygon([(25, middle - 18), (30, middle - 6), (43, middle - 6), (33, middle + 3), (37, middle + 16),
                      (25, middle + 8), (13, middle + 16), (17, middle + 3), (7, middle - 6), (20, middle - 6)],
                     fill=(250, 210, 40, 255), outline=BLACK)
    elif symbol == 1:
        for dx, dy in ((-7, -7), (7, -7), (-7, 7), (7, 7)):
            draw.ellipse((25 + dx - 8, middle + dy - 8, 25 + dx + 8, middle + dy + 8), fill=(60, 190, 80, 255),
                         outline=BLACK)
    elif symbol == 2:
        draw.ellipse((10, middle - 17, 40, middle + 9), fill=(235, 235, 225, 255), outline=BLACK)
        draw.rectangle((16, middle + 5, 34, middle + 16), fill=(235, 235, 225, 255), outline=BLACK)
        draw.ellipse((15, middle - 8, 23, middle), fill=(200, 30, 30, 255))
        draw.ellipse((27, middle - 8, 35, middle), fill=(200, 30, 30, 255))
    elif symbol == 3:
        draw.polygon([(25, middle - 18), (42, middle), (25, middle + 18), (8, middle)], fill=(70, 150, 250, 255),
                     outline=BLACK)
    else:
        draw.rectangle((12, middle - 16, 38, middle - 11), fill=(220, 40, 40, 255))
        draw.polygon([(33, middle - 11), (39, middle - 11), (26, middle + 17), (20, middle + 17)],
                     fill=(220, 40, 40, 255))


def reel_strip():
    picture = image(50, 256)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, 49, 255), fill=(245, 240, 225, 255))
    for symbol in range(5):
        reel_symbol(draw, symbol, symbol * REEL_SYMBOL_STEP)
    return picture


def rank_gauge():
    height = 95
    picture = image(10, height)
    draw = ImageDraw.Draw(picture)
    for y in range(height):
        share = (height - 1 - y) / (height - 1)
        draw.line((1, y, 8, y), fill=(int(60 + 190 * share), int(200 - 10 * share), 40, 255))
    return picture


def result_aura():
    size = 64
    picture = image(size, size)
    for y in range(size):
        for x in range(size):
            distance = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5) / (size / 2)
            if distance < 1:
                picture.putpixel((x, y), (255, 255, 255, int(200 * (1 - distance) ** 1.5)))
    return picture


def gamble_coin_icon():
    picture = image(20, 20)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((1, 1, 18, 18), fill=(215, 170, 40, 255), outline=BLACK)
    for dx, dy in ((-2, -2), (2, -2), (-2, 2), (2, 2)):
        draw.ellipse((9 + dx - 2, 9 + dy - 2, 9 + dx + 3, 9 + dy + 3), fill=(60, 150, 70, 255))
    return picture


# The clan features of the battle's clan bonus panel: a tile in the colour of the feature's kind with its sign, and
# the marks laid over a tile that waits to be applied or discarded.
CLAN_FEATURES = [
    ("lockout", 0, "lock"), ("reshuffle", 0, "swap"), ("intolerance", 0, "fist"), ("bleeding", 1, "drop"),
    ("enclave", 1, "tower"), ("satellite", 2, "dish"), ("teleport", 2, "swap"), ("concentration", 2, "aim"),
    ("stunrecovery", 2, "bolt"), ("blindrecovery", 2, "eye"), ("poisonrecovery", 2, "drop"),
    ("vampirism", 2, "fang"), ("retaliation", 2, "fist"), ("gainaction", 2, "plus"), ("gainmovement", 2, "boot"),
    ("armadillo", 1, "shield"), ("marauder", 2, "bag"), ("nakedtruth", 1, "eye"), ("nobility", 0, "crown"),
    ("extramembers", 0, "plus"),
]
CLAN_KIND_COLOURS = [(70, 90, 130, 255), (60, 130, 80, 255), (170, 100, 40, 255)]
CLAN_SIGN_COLOURS = {"drop": (200, 40, 40, 255), "eye": (120, 210, 255, 255), "bolt": (255, 230, 60, 255)}


def clan_feature_sign(draw, sign, colour):
    if sign == "lock":
        draw.rectangle((15, 22, 32, 36), fill=colour)
        draw.arc((17, 11, 30, 28), 180, 360, fill=colour, width=3)
    elif sign == "swap":
        draw.polygon([(12, 18), (24, 10), (24, 26)], fill=colour)
        draw.polygon([(36, 30), (24, 22), (24, 38)], fill=colour)
    elif sign == "fist":
        draw.rounded_rectangle((13, 16, 35, 34), 4, fill=colour)
        for x in (18, 24, 30):
            draw.line((x, 17, x, 24), fill=BLACK)
    elif sign == "drop":
        draw.polygon([(24, 9), (15, 26), (33, 26)], fill=colour)
        draw.ellipse((15, 20, 33, 38), fill=colour)
    elif sign == "tower":
        draw.rectangle((17, 16, 31, 38), fill=colour)
        for x in (17, 23, 29):
            draw.rectangle((x, 11, x + 2, 16), fill=colour)
    elif sign == "dish":
        draw.pieslice((10, 10, 38, 38), 135, 315, fill=colour)
        draw.line((24, 24, 34, 14), fill=colour, width=2)
        draw.ellipse((32, 11, 37, 16), fill=colour)
    elif sign == "aim":
        draw.ellipse((12, 12, 36, 36), outline=colour, width=3)
        draw.line((24, 8, 24, 40), fill=colour, width=2)
        draw.line((8, 24, 40, 24), fill=colour, width=2)
    elif sign == "bolt":
        draw.polygon([(27, 8), (14, 27), (23, 27), (19, 40), (34, 20), (25, 20)], fill=colour)
    elif sign == "eye":
        draw.ellipse((9, 16, 39, 32), fill=WHITE, outline=BLACK)
        draw.ellipse((19, 17, 29, 31), fill=colour)
        draw.ellipse((22, 21, 26, 27), fill=BLACK)
    elif sign == "fang":
        draw.polygon([(13, 14), (35, 14), (30, 22), (27, 36), (24, 22), (21, 36), (18, 22)], fill=colour)
    elif sign == "plus":
        draw.rectangle((21, 11, 27, 37), fill=colour)
        draw.rectangle((11, 21, 37, 27), fill=colour)
    elif sign == "boot":
        draw.rectangle((17, 10, 26, 32), fill=colour)
        draw.rounded_rectangle((17, 28, 37, 37), 3, fill=colour)
    elif sign == "shield":
        draw.polygon([(12, 12), (36, 12), (36, 24), (24, 38), (12, 24)], fill=colour)
    elif sign == "bag":
        draw.ellipse((12, 18, 36, 40), fill=colour)
        draw.rectangle((20, 11, 28, 19), fill=colour)
    elif sign == "crown":
        draw.polygon([(11, 34), (11, 15), (18, 24), (24, 12), (30, 24), (37, 15), (37, 34)], fill=colour)


def clan_feature_icon(kind, sign):
    picture = image(48, 48)
    draw = ImageDraw.Draw(picture)
    draw.rounded_rectangle((1, 1, 46, 46), 6, fill=CLAN_KIND_COLOURS[kind], outline=BLACK, width=2)
    clan_feature_sign(draw, sign, CLAN_SIGN_COLOURS.get(sign, (240, 235, 220, 255)))
    return picture


def clan_feature_mark(apply):
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((0, 0, 15, 15), fill=(40, 140, 60, 255) if apply else (170, 40, 40, 255), outline=WHITE)
    if apply:
        draw.line([(4, 8), (7, 11), (12, 4)], fill=WHITE, width=2)
    else:
        draw.line((4, 4, 11, 11), fill=WHITE, width=2)
        draw.line((4, 11, 11, 4), fill=WHITE, width=2)
    return picture


def clan_feature_parts():
    pictures = {"clanbonus_%s.png" % name: (lambda k=kind, s=sign: clan_feature_icon(k, s))
                for name, kind, sign in CLAN_FEATURES}
    pictures["clanbonus_apply.png"] = lambda: clan_feature_mark(True)
    pictures["clanbonus_discard.png"] = lambda: clan_feature_mark(False)
    return pictures


PICTURES = {
    "cursor_arrow.png": arrow_cursor,
    "cursor_hand.png": hand_cursor,
    "cursor_move.png": move_cursor,
    "panel_corner.png": panel_corner,
    "panel_side_l.png": panel_side_left,
    "panel_side_t.png": panel_side_top,
    "panel_center.png": panel_center,
    "scroll_track.png": scroll_track,
    "scroll_arrow.png": scroll_arrow,
    "scroll_thumb.png": scroll_thumb,
    "progress_cap.png": progress_cap,
    "bar_track.png": bar_track,
    "bar_arrow.png": lambda: bar_arrow((190, 190, 200, 255)),
    "bar_arrow_highlighted.png": lambda: bar_arrow((255, 255, 255, 255)),
    "bar_thumb.png": lambda: bar_thumb((200, 200, 80, 255)),
    "bar_thumb_highlighted.png": lambda: bar_thumb((250, 250, 130, 255)),
    "bar_indicator.png": bar_indicator,
    "progress_frame.png": progress_frame,
    "progress_fill.png": progress_fill,
    "progress_stripes.png": progress_stripes,
    "tab_normal.png": lambda: tab_cap((90, 90, 110, 255)),
    "tab_highlighted.png": lambda: tab_cap((120, 120, 150, 255)),
    "tab_selected.png": lambda: tab_cap((170, 150, 90, 255)),
}
PICTURES.update({"cursor_battle_%d.png" % cursor: (lambda c=colour: battle_cursor(c))
                 for cursor, colour in BATTLE_CURSORS.items()})
PICTURES.update(tab_strip_parts())
PICTURES.update(game_screen_parts())
PICTURES.update(tournament_parts())
PICTURES.update(player_list_parts())
PICTURES.update(action_point_parts())
PICTURES.update(levelup_parts())
PICTURES.update(game_menu_parts())
PICTURES.update(clan_parts())
PICTURES.update(clan_perk_parts())
PICTURES["hint_box.png"] = hint_box
# A callout's box looks the same; its own picture tells it from the pointer's hint.
PICTURES["callout_box.png"] = hint_box
PICTURES.update(award_parts())
PICTURES.update(storage_parts())
PICTURES.update({"btn_arrow_l.png": lambda: step_arrow(True), "btn_arrow_r.png": lambda: step_arrow(False)})
PICTURES.update(clan_feature_parts())


# The approve dialog's caption icons: a friend (a figure with a heart), a clan invitation (a figure before a shield)
# and a clan leadership hand-over (a crown).
def request_icon(kind):
    picture = image(20, 20)
    draw = ImageDraw.Draw(picture)
    if kind == "clanleader":
        crown = [(2, 15), (2, 5), (6, 10), (10, 3), (14, 10), (18, 5), (18, 15)]
        draw.polygon(crown, fill=(240, 200, 70, 255), outline=BLACK)
        return picture
    if kind == "clanplayer":
        draw.polygon([(8, 2), (19, 2), (19, 10), (13, 17), (8, 10)], fill=(90, 170, 230, 255), outline=BLACK)
    draw.ellipse((2, 3, 8, 9), fill=(220, 220, 220, 255), outline=BLACK)
    draw.rectangle((1, 10, 9, 18), fill=(220, 220, 220, 255), outline=BLACK)
    if kind == "friendplayer":
        draw.polygon([(11, 9), (13, 7), (15, 9), (17, 7), (19, 9), (15, 15)], fill=(230, 70, 90, 255), outline=BLACK)
    return picture


def request_parts():
    return {"request_%s.png" % kind: (lambda k=kind: request_icon(k))
            for kind in ("friendplayer", "clanplayer", "clanleader")}


PICTURES.update(request_parts())


# The storage's outfit preset buttons: a coat hanger.
def memorizer_icon():
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    ink = (232, 200, 120, 255)
    draw.arc((6, 1, 10, 5), 180, 90, fill=ink, width=1)
    draw.line((8, 5, 8, 7), fill=ink)
    draw.polygon([(8, 7), (15, 13), (1, 13)], outline=ink)
    draw.line((1, 14, 15, 14), fill=ink)
    return picture


PICTURES["memorizer.png"] = memorizer_icon


# The reward screen: its framed panel, the extra-experience sign of its prize line and the icons of the account
# features that a prize gives.
def reward_experience_icon():
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    points = []
    for step in range(10):
        radius = 7.5 if step % 2 == 0 else 3.2
        angle = math.pi * step / 5 - math.pi / 2
        points.append((7.5 + radius * math.cos(angle), 7.5 + radius * math.sin(angle)))
    draw.polygon(points, fill=(120, 210, 255, 255), outline=(30, 70, 120, 255))
    return picture


# The account features a prize can give, each a coloured disc with a white sign.
ABILITY_SIGNS = {
    "extraexp": ((60, 140, 210, 255), "star"),
    "storagesize": ((150, 110, 60, 255), "box"),
    "backskill": ((60, 150, 90, 255), "back"),
    "backperk": ((140, 80, 170, 255), "back"),
    "dropunitstats": ((170, 70, 60, 255), "cross"),
}


def ability_icon(kind):
    colour, sign = ABILITY_SIGNS[kind]
    picture = image(40, 40)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((1, 1, 38, 38), fill=colour, outline=WHITE, width=2)
    if sign == "star":
        points = []
        for step in range(10):
            radius = 13 if step % 2 == 0 else 5.5
            angle = math.pi * step / 5 - math.pi / 2
            points.append((19.5 + radius * math.cos(angle), 20.5 + radius * math.sin(angle)))
        draw.polygon(points, fill=WHITE)
    elif sign == "box":
        draw.rectangle((11, 13, 28, 28), outline=WHITE, width=2)
        draw.line((11, 18, 28, 18), fill=WHITE, width=2)
    elif sign == "back":
        draw.arc((10, 10, 29, 29), 200, 140, fill=WHITE, width=3)
        draw.polygon([(8, 15), (16, 15), (12, 22)], fill=WHITE)
    else:
        draw.line((12, 12, 27, 27), fill=WHITE, width=4)
        draw.line((27, 12, 12, 27), fill=WHITE, width=4)
    return picture


PICTURES.update({
    "reward_panel.png": lambda: game_panel(440, 420, (24, 32, 48, 232)),
    "reward_exp.png": reward_experience_icon,
})
PICTURES.update({"ability_%s.png" % kind: (lambda k=kind: ability_icon(k)) for kind in ABILITY_SIGNS})
# The lobby's units page shows the extra experience the player holds by the same sign, smaller.
PICTURES["ability_extraexp_24.png"] = lambda: ability_icon("extraexp").resize((24, 24), Image.LANCZOS)


# The icons of the lobby's page buttons: find a game (a magnifier), new game (a sight), outpost (a tower), team
# (three figures), tournament (a cup), ranking (a podium) and map (a folded map with a pin).
PAGE_ICON_SIZE = 18
PAGE_LIGHT = (225, 232, 240, 255)
PAGE_GOLD = (236, 196, 70, 255)
PAGE_RED = (220, 70, 60, 255)


def page_icon(kind):
    picture = image(PAGE_ICON_SIZE, PAGE_ICON_SIZE)
    draw = ImageDraw.Draw(picture)
    if kind == "find":
        draw.line((10, 10, 16, 16), fill=BLACK, width=5)
        draw.line((10, 10, 15, 15), fill=PAGE_GOLD, width=3)
        draw.ellipse((1, 1, 12, 12), fill=(120, 170, 220, 255), outline=BLACK)
        draw.ellipse((2, 2, 11, 11), outline=PAGE_LIGHT, width=2)
    elif kind == "attack":
        draw.ellipse((2, 2, 15, 15), outline=BLACK, width=4)
        draw.ellipse((3, 3, 14, 14), outline=PAGE_RED, width=2)
        for x0, y0, x1, y1 in ((8, 0, 9, 5), (8, 12, 9, 17), (0, 8, 5, 9), (12, 8, 17, 9)):
            draw.rectangle((x0, y0, x1, y1), fill=PAGE_LIGHT)
        draw.rectangle((7, 7, 10, 10), fill=PAGE_RED, outline=BLACK)
    elif kind == "outpost":
        draw.polygon([(3, 17), (3, 4), (5, 4), (5, 1), (7, 1), (7, 4), (10, 4), (10, 1), (12, 1), (12, 4), (14, 4),
                      (14, 17)], fill=(170, 160, 140, 255), outline=BLACK)
        draw.rectangle((7, 11, 10, 17), fill=DARK)
        draw.rectangle((8, 6, 9, 8), fill=DARK)
    elif kind == "team":
        for x, colour in ((1, GREY), (11, GREY), (6, PAGE_LIGHT)):
            draw.ellipse((x + 1, 2 if x == 6 else 4, x + 5, 6 if x == 6 else 8), fill=colour, outline=BLACK)
            draw.rectangle((x, 8 if x == 6 else 10, x + 6, 17), fill=colour, outline=BLACK)
    elif kind == "tournament":
        draw.ellipse((0, 2, 6, 9), outline=PAGE_GOLD, width=2)
        draw.ellipse((11, 2, 17, 9), outline=PAGE_GOLD, width=2)
        draw.pieslice((3, -6, 14, 12), 0, 180, fill=PAGE_GOLD, outline=BLACK)
        draw.rectangle((7, 12, 10, 14), fill=PAGE_GOLD)
        draw.rectangle((4, 14, 13, 17), fill=PAGE_GOLD, outline=BLACK)
    elif kind == "rank":
        draw.rectangle((6, 3, 11, 17), fill=PAGE_GOLD, outline=BLACK)
        draw.rectangle((0, 7, 6, 17), fill=(200, 205, 215, 255), outline=BLACK)
        draw.rectangle((11, 10, 17, 17), fill=(176, 110, 60, 255), outline=BLACK)
    else:
        draw.polygon([(1, 4), (6, 2), (11, 4), (16, 2), (16, 14), (11, 16), (6, 14), (1, 16)],
                     fill=(200, 190, 150, 255), outline=BLACK)
        draw.line((6, 2, 6, 14), fill=(140, 130, 100, 255))
        draw.line((11, 4, 11, 16), fill=(140, 130, 100, 255))
        draw.ellipse((7, 5, 11, 9), fill=PAGE_RED, outline=BLACK)
        draw.line((9, 9, 9, 12), fill=BLACK)
    return picture


PICTURES.update({"page_%s.png" % kind: (lambda k=kind: page_icon(k))
                 for kind in ("find", "attack", "outpost", "team", "tournament", "rank", "map")})


# The shop's groups, which the server names by these icons: a page's tab shows its icon before the page's name, a
# category's tab and a sub-category's button show the icon alone. Pages 24 pixels, categories 32, sub-categories
# 20 x 16.
SHOP_STEEL = (150, 155, 165, 255)
SHOP_WOOD = (150, 100, 55, 255)
SHOP_OLIVE = (110, 125, 70, 255)
SHOP_BRASS = (214, 170, 70, 255)


def shop_rifle(draw, left, top, length):
    # A rifle facing right along the top line: stock, body, barrel, magazine and grip.
    draw.polygon([(left, top + 2), (left + length // 4, top + 1), (left + length // 4, top + 5), (left, top + 7)],
                 fill=SHOP_WOOD, outline=BLACK)
    draw.rectangle((left + length // 4, top, left + length * 2 // 3, top + 4), fill=SHOP_STEEL, outline=BLACK)
    draw.rectangle((left + length * 2 // 3, top + 1, left + length - 1, top + 2), fill=DARK)
    draw.rectangle((left + length // 2 - 1, top + 4, left + length // 2 + 2, top + 9), fill=DARK)
    draw.rectangle((left + length // 3, top + 4, left + length // 3 + 2, top + 7), fill=SHOP_WOOD, outline=BLACK)


def shop_icon(kind):
    if kind in ("rifles", "heavy", "ammo"):
        picture = image(20, 16)
    else:
        picture = image(24, 24) if kind in ("goods", "looks", "abilities") else image(32, 32)
    draw = ImageDraw.Draw(picture)
    if kind == "goods":
        draw.rectangle((2, 7, 21, 21), fill=SHOP_WOOD, outline=BLACK)
        draw.rectangle((1, 4, 22, 8), fill=(185, 130, 75, 255), outline=BLACK)
        draw.line((2, 13, 21, 13), fill=BLACK)
        draw.rectangle((10, 4, 13, 21), fill=SHOP_BRASS, outline=BLACK)
    elif kind == "looks":
        draw.ellipse((6, 7, 17, 19), fill=(225, 180, 140, 255), outline=BLACK)
        draw.rectangle((4, 20, 19, 23), fill=SHOP_OLIVE, outline=BLACK)
        draw.pieslice((5, 1, 18, 14), 180, 360, fill=(190, 50, 45, 255), outline=BLACK)
        draw.rectangle((3, 7, 20, 8), fill=(190, 50, 45, 255), outline=BLACK)
    elif kind == "abilities":
        draw.polygon([(12, 1), (15, 8), (23, 9), (17, 14), (19, 22), (12, 18), (5, 22), (7, 14), (1, 9), (9, 8)],
                     fill=SHOP_BRASS, outline=BLACK)
    elif kind == "weapons":
        shop_rifle(draw, 2, 11, 29)
    elif kind == "armour":
        draw.polygon([(9, 3), (13, 3), (16, 7), (19, 3), (23, 3), (28, 9), (25, 13), (25, 29), (7, 29), (7, 13),
                      (4, 9)], fill=SHOP_OLIVE, outline=BLACK)
        draw.rectangle((11, 14, 21, 24), fill=(90, 105, 55, 255), outline=BLACK)
    elif kind == "medicine":
        draw.rectangle((3, 7, 28, 27), fill=(235, 235, 235, 255), outline=BLACK)
        draw.rectangle((11, 4, 20, 7), outline=BLACK)
        draw.rectangle((13, 10, 18, 24), fill=(200, 30, 30, 255))
        draw.rectangle((8, 15, 23, 19), fill=(200, 30, 30, 255))
    elif kind == "staff":
        draw.polygon([(16, 2), (28, 7), (26, 20), (16, 29), (6, 20), (4, 7)], fill=(70, 110, 190, 255), outline=BLACK)
        draw.polygon([(16, 8), (18, 13), (23, 13), (19, 17), (21, 22), (16, 19), (11, 22), (13, 17), (9, 13), (14, 13)],
                     fill=SHOP_BRASS)
    elif kind == "hats":
        draw.pieslice((7, 6, 25, 26), 180, 360, fill=(190, 50, 45, 255), outline=BLACK)
        draw.rectangle((3, 16, 28, 19), fill=(150, 35, 30, 255), outline=BLACK)
    elif kind in ("hair", "herhair"):
        colour = (90, 60, 35, 255) if kind == "hair" else (200, 150, 60, 255)
        if kind == "herhair":
            draw.rectangle((6, 12, 25, 28), fill=colour, outline=BLACK)
        draw.ellipse((9, 8, 22, 24), fill=(225, 180, 140, 255), outline=BLACK)
        draw.pieslice((7, 4, 24, 20), 180, 360, fill=colour, outline=BLACK)
    elif kind == "belts":
        draw.rectangle((1, 12, 30, 19), fill=(110, 75, 45, 255), outline=BLACK)
        draw.rectangle((12, 10, 19, 21), outline=SHOP_BRASS, width=2)
        draw.line((15, 14, 19, 14), fill=SHOP_BRASS, width=2)
    elif kind == "account":
        draw.ellipse((3, 9, 15, 21), outline=SHOP_BRASS, width=3)
        draw.rectangle((14, 14, 29, 16), fill=SHOP_BRASS, outline=BLACK)
        draw.rectangle((23, 16, 25, 21), fill=SHOP_BRASS, outline=BLACK)
        draw.rectangle((27, 16, 29, 19), fill=SHOP_BRASS, outline=BLACK)
    elif kind == "favourites":
        draw.ellipse((3, 3, 28, 28), fill=(235, 235, 235, 255), outline=BLACK, width=2)
        draw.line((16, 16, 16, 8), fill=BLACK, width=2)
        draw.line((16, 16, 22, 19), fill=BLACK, width=2)
    elif kind == "rifles":
        shop_rifle(draw, 0, 4, 20)
    elif kind == "heavy":
        draw.rectangle((0, 4, 13, 9), fill=SHOP_STEEL, outline=BLACK)
        draw.rectangle((13, 5, 19, 7), fill=DARK)
        draw.line((4, 10, 2, 15), fill=BLACK, width=2)
        draw.line((9, 10, 11, 15), fill=BLACK, width=2)
    else:
        for x in (2, 8, 14):
            draw.rectangle((x, 5, x + 3, 14), fill=SHOP_BRASS, outline=BLACK)
            draw.polygon([(x, 5), (x + 1, 1), (x + 2, 1), (x + 3, 5)], fill=(190, 110, 60, 255), outline=BLACK)
    return picture


SHOP_ICONS = ("goods", "looks", "abilities", "weapons", "armour", "medicine", "staff", "hats", "herhair", "hair",
              "belts", "account", "favourites", "rifles", "heavy", "ammo")
PICTURES.update({"shop_%s.png" % kind: (lambda k=kind: shop_icon(k)) for kind in SHOP_ICONS})


def free_slot_outline():
    # A free place of a pre-game room or a tournament match: a dashed outline over the slot's plain face.
    picture = image(172, 22)
    draw = ImageDraw.Draw(picture)
    dash = (120, 140, 170, 255)
    for x in range(1, 171, 6):
        draw.line((x, 1, min(x + 2, 170), 1), fill=dash)
        draw.line((x, 20, min(x + 2, 170), 20), fill=dash)
    for y in range(1, 21, 6):
        draw.line((1, y, 1, min(y + 2, 20)), fill=dash)
        draw.line((170, y, 170, min(y + 2, 20)), fill=dash)
    return picture


PICTURES["playerslot_free.png"] = free_slot_outline


# The skills screen: an icon per skill before its row and in the lists of what a take-back would cost, and the plus
# and minus of the skill buttons.
SKILL_COLOURS = {
    "melee": (200, 90, 70, 255), "pistol": (90, 150, 220, 255), "shotgun": (210, 150, 60, 255),
    "submachinegun": (110, 180, 120, 255), "assaultrifle": (160, 130, 90, 255), "sniperrifle": (120, 120, 200, 255),
    "grenade": (110, 160, 60, 255), "rocketlauncher": (200, 110, 40, 255), "heavygun": (140, 140, 140, 255),
    "energy": (90, 200, 220, 255), "trap": (170, 120, 170, 255), "medikit": (220, 60, 60, 255),
}


def skill_sign(draw, skill):
    if skill == "melee":
        draw.line((4, 12, 12, 4), fill=WHITE, width=2)
        draw.line((3, 10, 6, 13), fill=BLACK, width=2)
    elif skill == "pistol":
        draw.rectangle((3, 5, 12, 7), fill=WHITE)
        draw.rectangle((3, 8, 5, 12), fill=WHITE)
    elif skill == "shotgun":
        draw.rectangle((2, 5, 13, 6), fill=WHITE)
        draw.rectangle((2, 8, 13, 9), fill=WHITE)
        draw.rectangle((2, 10, 4, 12), fill=WHITE)
    elif skill == "submachinegun":
        draw.rectangle((2, 5, 13, 7), fill=WHITE)
        draw.rectangle((7, 8, 8, 12), fill=WHITE)
        draw.rectangle((3, 8, 4, 11), fill=WHITE)
    elif skill == "assaultrifle":
        draw.rectangle((1, 6, 14, 7), fill=WHITE)
        draw.line((8, 8, 10, 12), fill=WHITE, width=2)
        draw.rectangle((1, 8, 3, 10), fill=WHITE)
    elif skill == "sniperrifle":
        draw.rectangle((1, 8, 14, 8), fill=WHITE)
        draw.rectangle((5, 5, 9, 6), fill=WHITE)
        draw.rectangle((1, 9, 3, 11), fill=WHITE)
    elif skill == "grenade":
        draw.ellipse((4, 5, 11, 13), fill=WHITE)
        draw.rectangle((6, 2, 9, 4), fill=WHITE)
    elif skill == "rocketlauncher":
        draw.rectangle((1, 6, 11, 9), fill=WHITE)
        draw.polygon([(11, 5), (14, 7), (11, 10)], fill=WHITE)
    elif skill == "heavygun":
        draw.rectangle((1, 5, 14, 9), fill=WHITE)
        draw.line((4, 10, 4, 13), fill=WHITE, width=2)
        draw.line((11, 10, 11, 13), fill=WHITE, width=2)
    elif skill == "energy":
        draw.polygon([(9, 1), (4, 9), (8, 9), (6, 15), (12, 6), (8, 6)], fill=WHITE)
    elif skill == "trap":
        draw.arc((2, 3, 13, 14), 180, 360, fill=WHITE, width=2)
        for x in range(3, 13, 3):
            draw.line((x, 8, x + 1, 5), fill=WHITE)
        draw.line((2, 11, 13, 11), fill=WHITE, width=2)
    else:
        draw.rectangle((6, 3, 9, 12), fill=WHITE)
        draw.rectangle((3, 6, 12, 9), fill=WHITE)


def skill_icon(skill):
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    draw.rounded_rectangle((0, 0, 15, 15), 3, fill=SKILL_COLOURS[skill], outline=BLACK)
    skill_sign(draw, skill)
    return picture


def skill_button_sign(plus):
    picture = image(12, 12)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((1, 5, 10, 6), fill=WHITE)
    if plus:
        draw.rectangle((5, 1, 6, 10), fill=WHITE)
    return picture


def skill_parts():
    pictures = {"skill_%s.png" % skill: (lambda s=skill: skill_icon(s)) for skill in SKILL_COLOURS}
    pictures["btn_inc.png"] = lambda: skill_button_sign(True)
    pictures["btn_dec.png"] = lambda: skill_button_sign(False)
    return pictures


PICTURES.update(skill_parts())


# The clan awards of the data tree (prototypes 1 to 3): a ribbon over a star medal in the award's colour.
CLAN_AWARD_COLOURS = {1: (236, 196, 70, 255), 2: (200, 205, 215, 255), 3: (176, 110, 60, 255)}


def clan_award_icon(colour):
    picture = image(48, 48)
    draw = ImageDraw.Draw(picture)
    draw.polygon([(14, 2), (22, 2), (26, 20), (18, 20)], fill=(170, 40, 40, 255), outline=BLACK)
    draw.polygon([(34, 2), (26, 2), (22, 20), (30, 20)], fill=(40, 70, 150, 255), outline=BLACK)
    draw.ellipse((8, 16, 40, 46), fill=colour, outline=BLACK, width=2)
    star = [(24, 20), (27, 28), (36, 28), (29, 33), (32, 42), (24, 37), (16, 42), (19, 33), (12, 28), (21, 28)]
    draw.polygon(star, fill=WHITE, outline=BLACK)
    return picture


PICTURES.update({"clanaward_%d.png" % award: (lambda c=colour: clan_award_icon(c))
                 for award, colour in CLAN_AWARD_COLOURS.items()})


# The ranking page: the 32-pixel pictures of the rank type buttons, the fame discs and the outpost attack and defence
# marks of the fame ranking's leading places, the diplomacy marks and the contributors' award of the button.
RANK_GOLD = (236, 196, 70, 255)
RANK_GREEN = (90, 190, 90, 255)
RANK_BLUE = (90, 150, 220, 255)


def rank_top_icon(kind):
    picture = image(32, 32)
    draw = ImageDraw.Draw(picture)
    if kind == "fame":
        draw.polygon([(16, 2), (20, 12), (30, 12), (22, 19), (25, 29), (16, 23), (7, 29), (10, 19), (2, 12), (12, 12)],
                     fill=RANK_GOLD, outline=BLACK)
    elif kind in ("pipe1", "pipe2"):
        colour = RANK_GREEN if kind == "pipe1" else RANK_BLUE
        for index, height in enumerate((8, 14, 20, 26)):
            draw.rectangle((3 + index * 7, 29 - height, 8 + index * 7, 29), fill=colour, outline=BLACK)
        if kind == "pipe2":
            draw.line((3, 12, 28, 3), fill=WHITE, width=2)
    elif kind == "war1":
        draw.line((5, 5, 27, 27), fill=BLACK, width=5)
        draw.line((27, 5, 5, 27), fill=BLACK, width=5)
        draw.line((5, 5, 27, 27), fill=(210, 210, 220, 255), width=3)
        draw.line((27, 5, 5, 27), fill=(210, 210, 220, 255), width=3)
        draw.ellipse((11, 11, 21, 21), fill=(200, 50, 50, 255), outline=BLACK)
    elif kind == "exp":
        draw.ellipse((3, 3, 29, 29), fill=(60, 120, 200, 255), outline=BLACK, width=2)
        draw.polygon([(16, 6), (24, 18), (19, 18), (19, 26), (13, 26), (13, 18), (8, 18)], fill=WHITE, outline=BLACK)
    elif kind == "rank":
        for y in (6, 14, 22):
            draw.polygon([(4, y), (16, y + 6), (28, y), (28, y + 4), (16, y + 10), (4, y + 4)],
                         fill=RANK_GOLD, outline=BLACK)
    else:
        draw.ellipse((10, 2, 22, 14), fill=(220, 190, 150, 255), outline=BLACK)
        draw.rectangle((7, 15, 25, 29), fill=RANK_BLUE, outline=BLACK)
        draw.rectangle((23, 4, 30, 11), fill=RANK_GREEN, outline=BLACK)
        draw.line((26, 5, 26, 10), fill=WHITE)
        draw.line((24, 7, 29, 7), fill=WHITE)
    return picture


def rank_disc(colour):
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    draw.ellipse((1, 1, 14, 14), fill=colour, outline=BLACK)
    draw.ellipse((4, 4, 11, 11), outline=WHITE)
    return picture


def rank_mark(kind):
    picture = image(16, 16)
    draw = ImageDraw.Draw(picture)
    if kind == "attack":
        draw.line((2, 13, 13, 2), fill=BLACK, width=4)
        draw.line((2, 13, 13, 2), fill=(220, 220, 230, 255), width=2)
        draw.line((3, 8, 8, 13), fill=(200, 50, 50, 255), width=2)
    else:
        draw.polygon([(8, 1), (14, 3), (13, 10), (8, 15), (3, 10), (2, 3)], fill=RANK_BLUE, outline=BLACK)
        draw.line((8, 3, 8, 13), fill=WHITE)
    return picture


PICTURES.update({"rank_top_%s.png" % kind: (lambda k=kind: rank_top_icon(k))
                 for kind in ("fame", "pipe1", "pipe2", "war1", "exp", "rank", "promo")})
PICTURES.update({"rank_disc_%s.png" % name: (lambda c=colour: rank_disc(c))
                 for name, colour in (("gold", RANK_GOLD), ("silver", (200, 205, 215, 255)),
                                      ("bronze", (176, 110, 60, 255)), ("iron", (120, 120, 130, 255)))})
PICTURES.update({"rank_%s16.png" % kind: (lambda k=kind: rank_mark(k)) for kind in ("attack", "defence")})
PICTURES["clanaward_621.png"] = lambda: clan_award_icon(RANK_GREEN)


def list_separator():
    """The dotted line between the two groups of a lobby player list."""
    picture = image(152, 1)
    draw = ImageDraw.Draw(picture)
    for x in range(0, 152, 4):
        draw.line((x, 0, x + 1, 0), fill=(150, 170, 190, 255))
    return picture


# The market's search filter: a pictogram for each of the twelve item categories, the checked box of a category and
# the gavel that marks an auction.
MARKET_CATEGORIES = ("melee", "pistol", "shotgun", "submachinegun", "assaultrifle", "sniperrifle", "rocketlauncher",
                     "heavygun", "armor", "optic", "medikit", "bodypart")


def market_category_icon(kind):
    picture = image(36, 24)
    draw = ImageDraw.Draw(picture)
    ink = (225, 225, 215, 255)
    if kind == "melee":
        draw.polygon([(6, 18), (24, 4), (27, 6), (9, 20)], fill=ink)
        draw.line((7, 13, 13, 20), fill=ink, width=2)
    elif kind == "pistol":
        draw.rectangle((8, 7, 27, 11), fill=ink)
        draw.polygon([(9, 11), (15, 11), (13, 20), (8, 20)], fill=ink)
    elif kind == "shotgun":
        draw.rectangle((3, 9, 33, 11), fill=ink)
        draw.rectangle((3, 12, 20, 13), fill=ink)
        draw.polygon([(3, 9), (9, 9), (8, 17), (2, 17)], fill=ink)
    elif kind == "submachinegun":
        draw.rectangle((6, 8, 30, 12), fill=ink)
        draw.rectangle((16, 12, 19, 20), fill=ink)
        draw.rectangle((8, 12, 11, 17), fill=ink)
    elif kind == "assaultrifle":
        draw.rectangle((2, 9, 33, 12), fill=ink)
        draw.polygon([(17, 12), (21, 12), (23, 20), (19, 20)], fill=ink)
        draw.polygon([(2, 9), (8, 9), (8, 16), (2, 16)], fill=ink)
    elif kind == "sniperrifle":
        draw.rectangle((1, 11, 34, 13), fill=ink)
        draw.rectangle((12, 6, 22, 9), fill=ink)
        draw.polygon([(1, 11), (7, 11), (6, 18), (1, 18)], fill=ink)
    elif kind == "rocketlauncher":
        draw.rectangle((3, 8, 30, 14), fill=ink)
        draw.polygon([(30, 7), (35, 11), (30, 15)], fill=(230, 120, 60, 255))
        draw.rectangle((14, 14, 17, 20), fill=ink)
    elif kind == "heavygun":
        draw.rectangle((2, 7, 26, 15), fill=ink)
        draw.rectangle((26, 9, 34, 12), fill=ink)
        draw.line((10, 15, 6, 21), fill=ink, width=2)
        draw.line((14, 15, 18, 21), fill=ink, width=2)
    elif kind == "armor":
        draw.polygon([(11, 3), (25, 3), (29, 8), (26, 21), (10, 21), (7, 8)], fill=ink)
        draw.line((18, 5, 18, 20), fill=(90, 90, 90, 255), width=1)
    elif kind == "optic":
        draw.ellipse((7, 5, 21, 19), outline=ink, width=2)
        draw.line((20, 18, 28, 22), fill=ink, width=3)
        draw.line((14, 8, 14, 16), fill=ink)
        draw.line((10, 12, 18, 12), fill=ink)
    elif kind == "medikit":
        draw.rectangle((9, 4, 27, 21), fill=ink)
        draw.rectangle((16, 7, 20, 18), fill=(200, 30, 30, 255))
        draw.rectangle((12, 10, 24, 15), fill=(200, 30, 30, 255))
    else:
        draw.ellipse((10, 3, 18, 11), fill=ink)
        draw.rectangle((11, 12, 17, 21), fill=ink)
        draw.line((17, 13, 27, 8), fill=ink, width=3)
    return picture


def market_category_button_icon(kind):
    # The caption steps back over the box's right margin: the pictogram stands in the right half, beside the box.
    picture = image(48, 24)
    picture.alpha_composite(market_category_icon(kind).resize((27, 18), Image.LANCZOS), (21, 3))
    return picture


def market_checked_box():
    picture = game_menu_checkbox()
    picture.alpha_composite(game_menu_tick())
    return picture


def market_auction():
    picture = image(30, 30)
    draw = ImageDraw.Draw(picture)
    draw.polygon([(7, 9), (15, 1), (21, 7), (13, 15)], fill=(210, 160, 70, 255), outline=BLACK)
    draw.line((15, 12, 25, 22), fill=(150, 100, 50, 255), width=4)
    draw.rectangle((3, 24, 17, 28), fill=(120, 80, 40, 255), outline=BLACK)
    return picture


def market_parts():
    pictures = {"market_%s.png" % kind: (lambda k=kind: market_category_button_icon(k)) for kind in MARKET_CATEGORIES}
    pictures["market_checkbox2.png"] = market_checked_box
    pictures["market_auction.png"] = market_auction
    return pictures


PICTURES.update(market_parts())


# The small signs of the item kinds that have no skill (armour, optic, body part), beside the skills' signs in texts
# and hints, and the warning sign of an unpaid deal and of a refused sign-in.
def kind_icon(kind):
    picture = image(16, 16)
    picture.alpha_composite(market_category_icon(kind).resize((22, 15), Image.LANCZOS).crop((3, 0, 19, 15)), (0, 1))
    return picture


def warning_sign():
    picture = image(28, 28)
    draw = ImageDraw.Draw(picture)
    draw.polygon([(14, 2), (26, 24), (2, 24)], fill=(232, 192, 32, 255), outline=BLACK)
    draw.rectangle((13, 9, 15, 17), fill=BLACK)
    draw.rectangle((13, 19, 15, 21), fill=BLACK)
    return picture


PICTURES.update({"kind_%s.png" % kind: (lambda k=kind: kind_icon(k)) for kind in ("armor", "optic", "bodypart")})
PICTURES["warning.png"] = warning_sign

# Pictures outside the repository's art folder, by their path under data/.
SCREEN_TEXTURES = {
    "texture/gui/screen/dot.png": list_separator,
}


# The unit inventory's portraits while an item is held: the arrow with a green plus, the unit may take the item.
def give_cursor():
    picture = arrow_cursor()
    draw = ImageDraw.Draw(picture)
    draw.rectangle((8, 15, 15, 22), fill=(40, 150, 60, 255), outline=BLACK)
    draw.rectangle((11, 16, 12, 21), fill=WHITE)
    draw.rectangle((9, 18, 14, 19), fill=WHITE)
    return picture


PICTURES["cursor_give_22.png"] = give_cursor


# The perk picker's buttons that move the selection up and down its list.
PICTURES.update({"btn_arrow_u.png": lambda: step_arrow(True).rotate(-90),
                 "btn_arrow_d.png": lambda: step_arrow(True).rotate(90)})


# The checkout's sheet: at (0, 97) the 64 x 32 arrow from a look to the unit that gets it.
def checkout_sheet():
    picture = image(128, 160)
    draw = ImageDraw.Draw(picture)
    top = 97
    draw.rectangle((4, top + 11, 40, top + 20), fill=(240, 200, 80, 255), outline=BLACK)
    draw.polygon([(38, top + 2), (60, top + 16), (38, top + 29)], fill=(240, 200, 80, 255), outline=BLACK)
    return picture


SCREEN_TEXTURES["texture/gui/screen/gui1.png"] = checkout_sheet

# The storage's slot machine.
PICTURES.update({"sm_reel.png": reel_strip, "sm_rankgauge.png": rank_gauge, "sm_aura.png": result_aura,
                 "gamblecoin.png": gamble_coin_icon})


# The shop's goods frames.
PICTURES["frame_corner1.png"] = lambda: frame_corner(12, 1)


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().save(os.path.join(OUTPUT, name))
    for path, draw in SCREEN_TEXTURES.items():
        draw().save(os.path.join("data", path))
    write_award_icons()


if __name__ == "__main__":
    main()
