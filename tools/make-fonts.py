#!/usr/bin/python3
"""Renders the client's bitmap fonts from DejaVu (Debian's fonts-dejavu-core).

Each font is a PNG of white glyphs on transparent ground and an XML file that gives every
character's rectangle; the character codes are those of Windows-1251 (Latin and Cyrillic).
Run from the repository root: /usr/bin/python3 tools/make-fonts.py
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT_FOLDER = "/usr/share/fonts/truetype/dejavu"
OUTPUT = "data/-gui/fonts"
CODE_PAGE = "cp1251"
ATLAS_WIDTH = 512

# name, face file, pixel size
FONTS = [
    ("small", "DejaVuSans.ttf", 10),
    ("normal", "DejaVuSans.ttf", 12),
    ("bold", "DejaVuSans-Bold.ttf", 12),
    ("large", "DejaVuSans-Bold.ttf", 16),
    ("title", "DejaVuSans-Bold.ttf", 22),
]


def characters():
    for code in range(32, 256):
        try:
            text = bytes([code]).decode(CODE_PAGE)
        except UnicodeDecodeError:
            continue
        # 0x98 has no character in the code page; 0x7F is the delete control code.
        if code in (0x7F, 0x98) or code < 0x20:
            continue
        yield code, text


def render(name, face, size):
    font = ImageFont.truetype(os.path.join(FONT_FOLDER, face), size)
    ascent, descent = font.getmetrics()
    height = ascent + descent
    glyphs = []
    for code, text in characters():
        advance = max(1, int(round(font.getlength(text))))
        glyphs.append((code, text, advance))

    x = y = 0
    places = []
    for code, text, advance in glyphs:
        if x + advance + 1 > ATLAS_WIDTH:
            x = 0
            y += height + 1
        places.append((code, text, advance, x, y))
        x += advance + 1
    atlas_height = 1
    while atlas_height < y + height:
        atlas_height *= 2

    image = Image.new("RGBA", (ATLAS_WIDTH, atlas_height), (255, 255, 255, 0))
    mask = Image.new("L", image.size, 0)
    draw = ImageDraw.Draw(mask)
    for code, text, advance, gx, gy in places:
        draw.text((gx, gy), text, font=font, fill=255)
    image.putalpha(mask)
    image.save(os.path.join(OUTPUT, name + ".png"), optimize=True)

    lines = ["<font>", "  <texture>/-gui/fonts/%s.png</texture>" % name, "  <material>2</material>"]
    for code, text, advance, gx, gy in places:
        lines.append(
            "  <character><id>%d</id><x>%d</x><y>%d</y><width>%d</width><height>%d</height></character>"
            % (code, gx, gy, advance, height))
    lines.append("</font>")
    with open(os.path.join(OUTPUT, name + ".xml"), "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


def main():
    if not os.path.isdir("data"):
        sys.exit("run from the repository root")
    os.makedirs(OUTPUT, exist_ok=True)
    for name, face, size in FONTS:
        render(name, face, size)


if __name__ == "__main__":
    main()
