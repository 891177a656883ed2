#!/usr/bin/python3
"""Draws the property sheet's pictures and its hand cursor and writes them as
24-bit BMP files (the cursor as a .cur file):

  preset_photo.bmp .. preset_magazine.bmp  bitmaps 179 to 183, 72 x 114
  lang_*.bmp                               the nine language buttons, 102 x 59,
                                           each with its language's own name
  world_map.bmp                            bitmap 194, 300 x 156
  scanner.bmp                              bitmap 214, 240 x 52
  hand.cur                                 cursor 184, 32 x 32

Needs Pillow and the DejaVu and WenQuanYi Zen Hei fonts. Run it to
regenerate the committed files: draw_pictures.py OUTPUT_DIR
"""
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"

PRESET_SIZE = (72, 114)
LANGUAGE_SIZE = (102, 59)

# File name, the language's own name, whether its glyphs are CJK.
LANGUAGES = [
    ("lang_english", "English", False),
    ("lang_french", "Fran\u00e7ais", False),
    ("lang_spanish", "Espa\u00f1ol", False),
    ("lang_italian", "Italiano", False),
    ("lang_german", "Deutsch", False),
    ("lang_chinese_traditional", "\u7e41\u9ad4\u4e2d\u6587", True),
    ("lang_chinese_simplified", "\u7b80\u4f53\u4e2d\u6587", True),
    ("lang_japanese", "\u65e5\u672c\u8a9e", True),
    ("lang_dutch", "Nederlands", False),
]


def paper(d, box, fill=(255, 255, 255)):
    x0, y0, x1, y1 = box
    d.rectangle(box, fill=fill, outline=(90, 90, 90))
    d.polygon([(x1 - 8, y0), (x1, y0 + 8), (x1 - 8, y0 + 8)], fill=(200, 200, 200), outline=(90, 90, 90))


def caption_band(d, w, h, color):
    d.rectangle((0, h - 22, w - 1, h - 1), fill=color)


def preset_photo(d, w, h):
    d.rectangle((8, 10, w - 9, h - 30), fill=(250, 235, 200), outline=(120, 80, 40), width=3)
    d.ellipse((24, 22, 48, 50), fill=(235, 190, 150), outline=(120, 80, 40))
    d.pieslice((14, 50, 58, 100), 180, 360, fill=(60, 110, 180))
    d.rectangle((8, 75, w - 9, h - 30), fill=(250, 235, 200), outline=(120, 80, 40), width=3)
    d.rectangle((16, 52, 56, 74), fill=(60, 110, 180))
    caption_band(d, w, h, (200, 60, 60))


def preset_ocr(d, w, h):
    paper(d, (14, 8, 58, 70))
    paper(d, (8, 16, 52, 80))
    for y in range(26, 74, 7):
        d.line((14, y, 46, y), fill=(40, 40, 40), width=2)
    caption_band(d, w, h, (60, 140, 60))


def preset_fax(d, w, h):
    paper(d, (20, 6, 52, 40))
    for y in range(14, 38, 6):
        d.line((24, y, 46, y), fill=(60, 60, 60))
    d.rectangle((6, 36, w - 7, 78), fill=(210, 210, 215), outline=(70, 70, 80), width=2)
    d.rectangle((12, 44, 34, 56), fill=(150, 200, 160), outline=(70, 70, 80))
    for r in range(3):
        for c in range(3):
            d.rectangle((40 + c * 7, 44 + r * 8, 45 + c * 7, 49 + r * 8), fill=(90, 90, 100))
    d.rectangle((10, 80, 62, 88), fill=(90, 90, 100))
    caption_band(d, w, h, (80, 80, 160))


def preset_email(d, w, h):
    d.rectangle((30, 50, 38, h - 26), fill=(110, 80, 50))
    d.rectangle((8, 20, 60, 52), fill=(40, 90, 170), outline=(20, 40, 90), width=2)
    d.pieslice((8, 4, 60, 36), 180, 360, fill=(40, 90, 170), outline=(20, 40, 90))
    d.rectangle((60, 14, 63, 34), fill=(200, 40, 40))
    d.rectangle((16, 30, 44, 44), fill=(255, 255, 255), outline=(90, 90, 90))
    d.line((16, 30, 30, 38, 44, 30), fill=(90, 90, 90))
    caption_band(d, w, h, (220, 150, 40))


def preset_magazine(d, w, h):
    d.polygon([(4, 24), (36, 32), (36, 86), (4, 78)], fill=(255, 255, 255), outline=(80, 60, 40))
    d.polygon([(68, 24), (36, 32), (36, 86), (68, 78)], fill=(255, 255, 255), outline=(80, 60, 40))
    d.rectangle((8, 34, 30, 50), fill=(230, 120, 60))
    d.rectangle((42, 36, 62, 52), fill=(70, 150, 200))
    for y in range(56, 76, 5):
        d.line((8, y, 30, y + 2), fill=(60, 60, 60))
        d.line((42, y + 2, 62, y), fill=(60, 60, 60))
    caption_band(d, w, h, (150, 60, 150))


def language_button(name, text, cjk):
    w, h = LANGUAGE_SIZE
    img = Image.new("RGB", (w, h), (212, 208, 200))
    d = ImageDraw.Draw(img)
    # A raised button face.
    d.rectangle((0, 0, w - 1, h - 1), outline=(64, 64, 64))
    d.line((1, 1, w - 3, 1), fill=(255, 255, 255))
    d.line((1, 1, 1, h - 3), fill=(255, 255, 255))
    d.line((1, h - 2, w - 2, h - 2), fill=(128, 128, 128))
    d.line((w - 2, 1, w - 2, h - 2), fill=(128, 128, 128))
    size = 18 if cjk else 15
    while True:
        font = ImageFont.truetype(CJK_FONT if cjk else LATIN_FONT, size)
        left, top, right, bottom = d.textbbox((0, 0), text, font=font)
        if right - left <= w - 12 or size <= 8:
            break
        size -= 1
    x = (w - (right - left)) // 2 - left
    y = (h - (bottom - top)) // 2 - top
    d.text((x, y), text, fill=(10, 30, 110), font=font)
    return img


def world_map(d, w, h):
    d.rectangle((0, 0, w - 1, h - 1), fill=(150, 195, 235))
    for y in range(0, h, 26):
        d.line((0, y, w, y), fill=(175, 210, 240))
    for x in range(0, w, 30):
        d.line((x, 0, x, h), fill=(175, 210, 240))
    land = (110, 170, 90)
    edge = (70, 120, 60)
    continents = [
        [(20, 30), (60, 18), (95, 28), (92, 52), (70, 66), (58, 80), (44, 62), (24, 52)],   # north america
        [(62, 84), (84, 82), (92, 100), (80, 130), (70, 146), (64, 120)],                 # south america
        [(134, 28), (160, 20), (176, 30), (166, 46), (146, 50), (136, 42)],               # europe
        [(140, 56), (172, 54), (186, 76), (178, 112), (160, 128), (148, 100), (134, 76)], # africa
        [(176, 22), (230, 14), (282, 28), (276, 52), (250, 70), (226, 84), (206, 66), (186, 50)],  # asia
        [(240, 106), (272, 100), (286, 118), (268, 132), (244, 126)],                     # australia
    ]
    for poly in continents:
        d.polygon(poly, fill=land, outline=edge)
    d.rectangle((0, 0, w - 1, h - 1), outline=(60, 90, 130))


def scanner(d, w, h):
    d.rectangle((0, 0, w - 1, h - 1), fill=(255, 255, 255))
    d.rounded_rectangle((10, 14, w - 11, h - 6), radius=10, fill=(70, 72, 80), outline=(30, 30, 35), width=2)
    d.rectangle((30, 10, w - 31, 18), fill=(200, 200, 205), outline=(30, 30, 35))
    d.line((34, 14, w - 35, 14), fill=(20, 20, 20), width=2)
    d.ellipse((w - 40, 28, w - 28, 40), fill=(60, 200, 90))
    d.rectangle((24, 30, 120, 36), fill=(110, 112, 120))


def write_bmp(path, img):
    img.convert("RGB").save(path, format="BMP")


def draw(size, painter):
    img = Image.new("RGB", size, (255, 255, 255))
    painter(ImageDraw.Draw(img), size[0], size[1])
    return img


# The hand: 1 black outline, 2 white fill, 0 transparent; hot spot at the
# fingertip.
HAND = [
    "......11........",
    ".....1221.......",
    ".....1221.......",
    ".....1221.......",
    ".....1221.......",
    ".....122111.....",
    ".....12212211...",
    "..11.122122121..",
    ".1221122122122 1",
    ".12221222222221.",
    "..1222222222221.",
    "...122222222221.",
    "...12222222221..",
    "....1222222221..",
    ".....12222221...",
    ".....11111111...",
]
HAND_HOTSPOT = (6, 0)


def write_cursor(path):
    size = 32
    scale = 2
    rows = [r.replace(" ", "2") for r in HAND]
    color = []
    mask = []
    for y in range(size - 1, -1, -1):  # bottom-up
        crow = bytearray()
        mrow = 0
        for x in range(size):
            c = rows[y // scale][x // scale] if y // scale < len(rows) else "."
            if c == "1":
                crow += bytes((0, 0, 0, 255))
            elif c == "2":
                crow += bytes((255, 255, 255, 255))
            else:
                crow += bytes((0, 0, 0, 0))
                mrow |= 1 << (size - 1 - x)
        color.append(bytes(crow))
        mask.append(struct.pack(">I", mrow))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    data = header + b"".join(color) + b"".join(mask)
    hx, hy = HAND_HOTSPOT[0] * scale, HAND_HOTSPOT[1] * scale
    out = struct.pack("<HHH", 0, 2, 1)
    out += struct.pack("<BBBBHHII", size, size, 0, 0, hx, hy, len(data), 6 + 16)
    with open(path, "wb") as f:
        f.write(out + data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    presets = [("preset_photo", preset_photo), ("preset_fax", preset_fax), ("preset_magazine", preset_magazine),
               ("preset_ocr", preset_ocr), ("preset_email", preset_email)]
    for name, painter in presets:
        write_bmp(os.path.join(out, name + ".bmp"), draw(PRESET_SIZE, painter))
    for name, text, cjk in LANGUAGES:
        write_bmp(os.path.join(out, name + ".bmp"), language_button(name, text, cjk))
    write_bmp(os.path.join(out, "world_map.bmp"), draw((300, 156), world_map))
    write_bmp(os.path.join(out, "scanner.bmp"), draw((240, 52), scanner))
    write_cursor(os.path.join(out, "hand.cur"))


if __name__ == "__main__":
    main()
