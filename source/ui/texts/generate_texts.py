#!/usr/bin/env python3
"""Builds the data source's localized texts from the master table.

The master table (UTF-8) holds every text in its nine languages and the
paper-size menus. Out of it come:
  text_tables.cpp   the LocalizedText tables, each string as bytes in its
                    language's code page, written with escapes only, so no
                    compiler charset conversion and no trail byte that reads
                    as a backslash
  paper_menus.rc    the nine paper-size menus, as Unicode
  text_master.h/.cpp the master wording as wide strings, for the tests

A character that a language's code page lacks fails the build, as does a
table whose names differ from the declarations in localized_text.h or a
translation whose printf conversions differ from the English ones.
"""

import argparse
import ast
import os
import re
import sys

# In LanguageId order (1210 English ... 1218 Dutch), with each language's
# code page.
LANGUAGES = [
    ("en", "cp1252"),
    ("fr", "cp1252"),
    ("es", "cp1252"),
    ("it", "cp1252"),
    ("de", "cp1252"),
    ("zh-Hant", "cp950"),
    ("zh-Hans", "cp936"),
    ("ja", "cp932"),
    ("nl", "cp1252"),
]
LANGUAGE_CODES = [code for code, _ in LANGUAGES]

FIRST_MENU_ID = 650  # LanguageId - 560
FIRST_PAPER_COMMAND = 1191
PAPER_COUNT = 8

CONVERSION = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?[hlL]?[diouxXeEfgGcsp%]")


class TableError(Exception):
    pass


def conversions(text):
    return [c for c in CONVERSION.findall(text) if c != "%%"]


def load_table(path):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    try:
        table = ast.literal_eval(source)
    except (SyntaxError, ValueError) as e:
        raise TableError(f"{path}: not a plain data literal: {e}")
    if not isinstance(table, dict) or set(table) != {"texts", "paper_menu"}:
        raise TableError(f"{path}: expected a dict with 'texts' and 'paper_menu'")
    return table


def check_texts(texts, declared):
    names = []
    for entry in texts:
        if not (isinstance(entry, tuple) and len(entry) == 2 and isinstance(entry[1], dict)):
            raise TableError(f"malformed entry: {entry!r:.60}")
        name, cells = entry
        if name in names:
            raise TableError(f"{name}: listed twice")
        names.append(name)
        if set(cells) != set(LANGUAGE_CODES):
            missing = sorted(set(LANGUAGE_CODES) - set(cells))
            extra = sorted(set(cells) - set(LANGUAGE_CODES))
            raise TableError(f"{name}: missing languages {missing}, unknown {extra}")
        expected = conversions(cells["en"])
        for code in LANGUAGE_CODES:
            if not isinstance(cells[code], str):
                raise TableError(f"{name}[{code}]: not a string")
            if "\0" in cells[code]:
                raise TableError(f"{name}[{code}]: holds a NUL character")
            if conversions(cells[code]) != expected:
                raise TableError(f"{name}[{code}]: conversions {conversions(cells[code])} "
                                 f"differ from the English {expected}")
    if names != declared:
        only_table = [n for n in names if n not in declared]
        only_header = [n for n in declared if n not in names]
        raise TableError("master table and localized_text.h differ: "
                         f"only in the table {only_table}, only in the header {only_header}"
                         + ("" if only_table or only_header else ", or in their order"))


def check_menu(menu):
    if len(menu) != PAPER_COUNT:
        raise TableError(f"paper_menu: {len(menu)} items, expected {PAPER_COUNT}")
    for i, item in enumerate(menu, 1):
        if not isinstance(item, dict) or "en" not in item or not set(item) <= set(LANGUAGE_CODES):
            raise TableError(f"paper_menu item {i}: needs 'en' and known languages only")


def encode(text, codec, where):
    try:
        return text.encode(codec, errors="strict")
    except UnicodeEncodeError as e:
        bad = text[e.start]
        raise TableError(f"{where}: U+{ord(bad):04X} {bad!r} is not in {codec}")


def c_bytes_literal(text, codec, where):
    """A C string literal of text's bytes in codec: ASCII stays readable,
    every byte of a non-ASCII character becomes an octal escape."""
    out = ['"']
    for ch in text:
        if ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch in '"\\':
            out.append("\\" + ch)
        elif ch == "?":
            out.append("\\?")  # no trigraphs, whatever the compiler's mode
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            out.extend(f"\\{b:03o}" for b in encode(ch, codec, where))
    out.append('"')
    return "".join(out)


def c_wide_literal(text):
    out = ['L"']
    for ch in text:
        if ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch in '"\\':
            out.append("\\" + ch)
        elif ch == "?":
            out.append("\\?")
        elif " " <= ch <= "~":
            out.append(ch)
        elif ord(ch) > 0xFFFF:
            out.append(f"\\U{ord(ch):08X}")
        else:
            out.append(f"\\u{ord(ch):04X}")
    out.append('"')
    return "".join(out)


def rc_wide_literal(text, where):
    """A resource-compiler wide literal: quotes doubled, non-ASCII as \\x and
    exactly four hex digits (what windres reads)."""
    out = ['L"']
    for ch in text:
        if ch == '"':
            out.append('""')
        elif ch == "\\":
            out.append("\\\\")
        elif " " <= ch <= "~":
            out.append(ch)
        elif ord(ch) > 0xFFFF or ord(ch) < 0x20:
            raise TableError(f"{where}: U+{ord(ch):04X} cannot stand in a menu item")
        else:
            out.append(f"\\x{ord(ch):04X}")
    out.append('"')
    return "".join(out)


def menu_text(item, code):
    # The languages without a menu of their own show the English sizes.
    return item.get(code, item["en"])


def declared_names(header):
    with open(header, encoding="utf-8") as f:
        return re.findall(r"^extern const LocalizedText (Text\w+);", f.read(), re.M)


HEADER_NOTE = "// Generated by generate_texts.py from the master table; do not edit.\n"


def write_if_changed(path, content):
    if os.path.exists(path):
        with open(path, encoding="ascii", newline="") as f:
            if f.read() == content:
                return
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(content)


def text_tables_cpp(texts):
    lines = [HEADER_NOTE, '#include "source/ui/localized_text.h"\n']
    for name, cells in texts:
        lines.append(f"\nconst LocalizedText {name} = {{{{\n")
        for code, codec in LANGUAGES:
            lines.append(f"    {c_bytes_literal(cells[code], codec, f'{name}[{code}]')},  // {code}\n")
        lines.append("}};\n")
    return "".join(lines)


def paper_menus_rc(menu):
    lines = [HEADER_NOTE]
    for index, (code, _) in enumerate(LANGUAGES):
        lines.append(f"\n// {code}\n{FIRST_MENU_ID + index} MENU\nBEGIN\n    POPUP \"paperSize\"\n    BEGIN\n")
        for paper, item in enumerate(menu):
            text = rc_wide_literal(menu_text(item, code), f"paper_menu item {paper + 1}[{code}]")
            lines.append(f"        MENUITEM {text}, {FIRST_PAPER_COMMAND + paper}\n")
        lines.append("    END\nEND\n")
    return "".join(lines)


def text_master_h():
    return HEADER_NOTE + """// The master wording of every text and paper-size menu, for the tests.
#pragma once

#include "source/ui/localized_text.h"

struct MasterText {
    const char* name;
    const LocalizedText* table;
    const wchar_t* text[kLanguageCount];
};

extern const MasterText kMasterTexts[];
extern const int kMasterTextCount;

// Paper-size menu items, [language][paper - 1].
extern const wchar_t* const kMasterPaperMenu[kLanguageCount][8];

// The code page of each language's texts.
extern const unsigned kTextCodePages[kLanguageCount];
"""


def text_master_cpp(texts, menu):
    lines = [HEADER_NOTE, '#include "text_master.h"\n\nconst MasterText kMasterTexts[] = {\n']
    for name, cells in texts:
        lines.append(f'    {{"{name}", &{name}, {{\n')
        for code in LANGUAGE_CODES:
            lines.append(f"        {c_wide_literal(cells[code])},\n")
        lines.append("    }},\n")
    lines.append("};\n\nconst int kMasterTextCount = sizeof(kMasterTexts) / sizeof(kMasterTexts[0]);\n")
    lines.append("\nconst wchar_t* const kMasterPaperMenu[kLanguageCount][8] = {\n")
    for code in LANGUAGE_CODES:
        lines.append("    {\n")
        for item in menu:
            lines.append(f"        {c_wide_literal(menu_text(item, code))},\n")
        lines.append("    },\n")
    lines.append("};\n\nconst unsigned kTextCodePages[kLanguageCount] = {")
    lines.append(", ".join(codec[2:] for _, codec in LANGUAGES))
    lines.append("};\n")
    return "".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", required=True, help="the master table (UTF-8)")
    parser.add_argument("--header", required=True, help="localized_text.h, which declares the tables")
    parser.add_argument("--out", required=True, help="directory for the generated files")
    args = parser.parse_args()
    try:
        table = load_table(args.table)
        check_texts(table["texts"], declared_names(args.header))
        check_menu(table["paper_menu"])
        outputs = {
            "text_tables.cpp": text_tables_cpp(table["texts"]),
            "paper_menus.rc": paper_menus_rc(table["paper_menu"]),
            "text_master.h": text_master_h(),
            "text_master.cpp": text_master_cpp(table["texts"], table["paper_menu"]),
        }
    except TableError as e:
        print(f"generate_texts.py: {e}", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for name, content in outputs.items():
        write_if_changed(os.path.join(args.out, name), content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
