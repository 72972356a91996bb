#!/usr/bin/env python3
"""Finds string literals with Japanese characters outside the text catalog.

Every text the user sees comes from engine/TTextCatalog.cpp, in Japanese and in English, so a
Japanese literal anywhere else in the sources is a text that would show Japanese to a reader
of English. Comments may quote the texts; tests may check them. Prints each literal found,
with its file and line, and exits 1 when there is one.

    check_texts.py [ROOT]      ROOT: the tree to look at (default: this one)
"""
import pathlib
import re
import sys

FOLDERS = ["engine", "platform", "frontends"]
SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
CATALOG = "engine/TTextCatalog.cpp"
# Literals that are no text of ours: the font family the dialogs ask for by its own name.
ALLOWED = {("engine/TDialogLook.h", "ＭＳ Ｐゴシック")}
JAPANESE = re.compile("[\u3000-\u30ff\u31f0-\u31ff\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]")
# A comment, or a literal: raw strings, strings and characters with their prefixes.
TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/'
    r'|(?:u8|u|U|L)?R"(?P<delim>[^(\s"\\]{0,16})\((?P<raw>.*?)\)(?P=delim)"'
    r'|(?:u8|u|U|L)?"(?P<str>(?:[^"\\\n]|\\.)*)"'
    r"|(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'",
    re.DOTALL,
)


def literals(text):
    """Each string literal's text with the line it starts on."""
    for match in TOKEN.finditer(text):
        value = match.group("raw")
        if value is None:
            value = match.group("str")
        if value is not None:
            yield text.count("\n", 0, match.start()) + 1, value


def main():
    root = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else pathlib.Path(
        __file__).resolve().parents[2]
    found = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SUFFIXES:
                continue
            name = path.relative_to(root).as_posix()
            if name == CATALOG:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for line, value in literals(text):
                if JAPANESE.search(value) and (name, value) not in ALLOWED:
                    found.append(f'{name}:{line}: "{value}"')
    for entry in found:
        print(entry)
    if found:
        print(f"{len(found)} Japanese literal(s) outside {CATALOG}: give each a row in the "
              "catalog, with its English text, and take it from there")
        return 1
    print("every Japanese text is in the catalog")
    return 0


if __name__ == "__main__":
    sys.exit(main())
