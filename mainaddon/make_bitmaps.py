#!/usr/bin/env python3
"""Draws the 16 x 16 menu pictures of export, import, the tools and the scripts.

Writes resources/FILE_EXPORT.bmp, FILE_IMPORT.bmp, FILE_IMPORT_CUR.bmp,
FILE_IMPORT_CB.bmp, FILE_IMPORT_CB_CUR.bmp, TOOL_MENU.bmp, SCRIPT_MENU.bmp, the
custom table's menu picture CUSTOM_TABLE.bmp and its dialog's tool buttons
TABLE_LOAD.bmp, TABLE_SAVE.bmp and TABLE_AUTO.bmp in the format and palette of
the file groups plug-in's pictures (its bmp_8bit is used as it stands):
magenta is the transparent background. Run it again after changing a
picture; the build embeds whatever lies in resources/.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "bundleaddon"))
from make_bitmaps import bmp_8bit  # noqa: E402

# A sheet with an arrow leaving it to the right.
EXPORT = [
    "................",
    ".KKKKKKK........",
    ".KWWWWWKK.......",
    ".KWGGGWKWK......",
    ".KWWWWWKKKK.....",
    ".KWGGGGWWWK.....",
    ".KWWWWWWWWK.B...",
    ".KWGGGGBBBBBBB..",
    ".KWWWWWBBBBBBBB.",
    ".KWGGGGBBBBBBB..",
    ".KWWWWWWWWK.B...",
    ".KWGGGGGGWK.....",
    ".KWWWWWWWWK.....",
    ".KKKKKKKKKK.....",
    "................",
    "................",
]

# An arrow coming into a sheet from the left.
IMPORT = [
    "................",
    ".....KKKKKKK....",
    ".....KWWWWWKK...",
    ".....KWGGGWKWK..",
    ".....KWWWWWKKKK.",
    ".....KWGGGGWWWK.",
    "...B.KWWWWWWWWK.",
    "BBBBBBBGGGGGGWK.",
    "BBBBBBBBWWWWWWK.",
    "BBBBBBBGGGGGGWK.",
    "...B.KWWWWWWWWK.",
    ".....KWGGGGGGWK.",
    ".....KWWWWWWWWK.",
    ".....KKKKKKKKKK.",
    "................",
    "................",
]

# The same into an open document: the sheet has a folder-coloured band.
IMPORT_CURRENT = [
    "................",
    ".....KKKKKKK....",
    ".....KYYYYYKK...",
    ".....KYYYYYKYK..",
    ".....KWWWWWKKKK.",
    ".....KWGGGGWWWK.",
    "...B.KWWWWWWWWK.",
    "BBBBBBBGGGGGGWK.",
    "BBBBBBBBWWWWWWK.",
    "BBBBBBBGGGGGGWK.",
    "...B.KWWWWWWWWK.",
    ".....KWGGGGGGWK.",
    ".....KWWWWWWWWK.",
    ".....KKKKKKKKKK.",
    "................",
    "................",
]

# A clipboard with its clip, and the arrow into it.
IMPORT_CLIPBOARD = [
    "................",
    ".........SSS....",
    ".....KKKKSKSKK..",
    ".....KDDDSSSDK..",
    ".....KDWWWWWDK..",
    ".....KDWGGGWDK..",
    "...B.KDWWWWWDK..",
    "BBBBBBBWGGGWDK..",
    "BBBBBBBBWWWWDK..",
    "BBBBBBBWGGGWDK..",
    "...B.KDWWWWWDK..",
    ".....KDDDDDDDK..",
    ".....KKKKKKKKK..",
    "................",
    "................",
    "................",
]

# The clipboard into an open document: the arrow leaves the clipboard for the sheet.
IMPORT_CLIPBOARD_CURRENT = [
    "...SSS..........",
    "KKKSKSKK........",
    "KDDSSSDK........",
    "KDWWWWDKKKKKK...",
    "KDWGGWDKYYYYKK..",
    "KDWWWWDKYYYYKWK.",
    "KDDDDDDKWWWWKKKK",
    "KKKKKKKKWGGGGWWK",
    "...B...KWWWWWWWK",
    "..BBBBBBBBGGGGWK",
    "...B...KWWWWWWWK",
    ".......KWGGGGGWK",
    ".......KWWWWWWWK",
    ".......KKKKKKKKK",
    "................",
    "................",
]

# A spanner lying across the picture.
TOOL = [
    "................",
    "..........SSS...",
    ".........SSKSS..",
    "........SSK..K..",
    "........SSK.....",
    "........SSSK..K.",
    ".......SSSSSSSK.",
    "......SSSKKKKK..",
    ".....SSSK.......",
    "....SSSK........",
    "...SSSK.........",
    "..SSSK..........",
    ".SSSK...........",
    ".SSK............",
    "..K.............",
    "................",
]

# A sheet of script text with a blue run mark.
SCRIPT = [
    "................",
    "..KKKKKKKKK.....",
    "..KWWWWWWWKK....",
    "..KWGGGGWWKWK...",
    "..KWWWWWWWKKKK..",
    "..KWGGGGGGGGWK..",
    "..KWWWWWWWWWWK..",
    "..KWGGGGGWWWWK..",
    "..KWWWWWWWBWWK..",
    "..KWGGGGWWBBWK..",
    "..KWWWWWWWBBBK..",
    "..KWGGGGWWBBWK..",
    "..KWWWWWWWBWWK..",
    "..KKKKKKKKKKKK..",
    "................",
    "................",
]

# A table of characters: a grid with a blue heading row and an arrow from
# one column to the other.
CUSTOM_TABLE = [
    "................",
    "KKKKKKKKKKKKKKKK",
    "KBBBBBBBKBBBBBBK",
    "KBBBBBBBKBBBBBBK",
    "KKKKKKKKKKKKKKKK",
    "KWWWWWWWKWWWWWWK",
    "KWGGGGWWKWWGGWWK",
    "KWWWWWWWKWWWWWWK",
    "KKKKKKKKKKKKKKKK",
    "KWWWWWWWKWWWWWWK",
    "KWWGGWWWKWGGGGWK",
    "KWWWWWWWKWWWWWWK",
    "KKKKKKKKKKKKKKKK",
    "................",
    "................",
    "................",
]

# An open folder: load a table.
TABLE_LOAD = [
    "................",
    "................",
    "................",
    ".KKKK...........",
    "KYYYYK..........",
    "KYYYYYKKKKKKK...",
    "KYYYYYYYYYYYK...",
    "KYYYKKKKKKKKKKK.",
    "KYYKDDDDDDDDDDK.",
    "KYKDDDDDDDDDDK..",
    "KYKDDDDDDDDDDK..",
    "KKDDDDDDDDDDK...",
    "KKKKKKKKKKKKK...",
    "................",
    "................",
    "................",
]

# A disk: save the table.
TABLE_SAVE = [
    "................",
    ".KKKKKKKKKKKKKK.",
    ".KBBSSSSSSSSBBK.",
    ".KBBSSSSSSSSBBK.",
    ".KBBSSSSSSSSBBK.",
    ".KBBSSSSSSSSBBK.",
    ".KBBBBBBBBBBBBK.",
    ".KBBBBBBBBBBBBK.",
    ".KBBWWWWWWWWBBK.",
    ".KBBWGGGGGGWBBK.",
    ".KBBWWWWWWWWBBK.",
    ".KBBWGGGGGGWBBK.",
    ".KBBWWWWWWWWBBK.",
    ".KKKKKKKKKKKKKK.",
    "................",
    "................",
]

# Two arrows the opposite way: build the other table as the inverse.
TABLE_AUTO = [
    "................",
    "................",
    ".........B......",
    ".........BB.....",
    "..BBBBBBBBBB....",
    "..BBBBBBBBBBB...",
    "..BBBBBBBBBB....",
    ".........BB.....",
    "....G....B......",
    "...GG...........",
    "..GGGGGGGGGGG...",
    ".GGGGGGGGGGGG...",
    "..GGGGGGGGGGG...",
    "...GG...........",
    "....G...........",
    "................",
]


def main():
    out = Path(__file__).resolve().parent / "resources"
    for name, rows in [("FILE_EXPORT", EXPORT), ("FILE_IMPORT", IMPORT), ("FILE_IMPORT_CUR", IMPORT_CURRENT),
                       ("FILE_IMPORT_CB", IMPORT_CLIPBOARD), ("FILE_IMPORT_CB_CUR", IMPORT_CLIPBOARD_CURRENT),
                       ("TOOL_MENU", TOOL), ("SCRIPT_MENU", SCRIPT),
                       ("CUSTOM_TABLE", CUSTOM_TABLE), ("TABLE_LOAD", TABLE_LOAD), ("TABLE_SAVE", TABLE_SAVE),
                       ("TABLE_AUTO", TABLE_AUTO)]:
        (out / (name + ".bmp")).write_bytes(bmp_8bit(rows))


if __name__ == "__main__":
    main()
