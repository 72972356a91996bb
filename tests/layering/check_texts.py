#!/usr/bin/env python3
"""Finds texts for the user that do not come from the text catalog.

Every text the user sees comes from engine/TTextCatalog.cpp, in Japanese and in English. Two
rules find the ones that do not:

- A string literal with Japanese characters outside the catalog is a text that would show
  Japanese to a reader of English.
- A string literal in English words, given to a path that reaches the user, is a text that
  would show English to a reader of Japanese. Those paths are the terminal (std::cerr,
  std::clog, std::cout, fprintf and fputs to stderr or stdout, printf, puts), an exception
  other than a programmer's error (its what() goes into the error report or onto stderr),
  the message boxes and the texts of windows and widgets (MessageBox, QMessageBox,
  SetWindowText, setText, setToolTip, ...), and the fields and lists that carry a problem, a
  message, a note or an advice to be shown (Problem, FMessage, Notes.push_back, ...).
  Literals without two words of letters (a separator, a format like "kaptor: %s\\n", a name)
  are no such text.

Comments may quote texts; tests may check them; the few literals that are meant to stay as
they are stand in ALLOWED, each with its reason. Prints each literal found, with its file and
line, and exits 1 when there is one.

    check_texts.py [ROOT]      ROOT: the tree to look at (default: this one)
"""
import pathlib
import re
import sys

FOLDERS = ["engine", "platform", "frontends"]
SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
CATALOG = "engine/TTextCatalog.cpp"
# Literals that are no text of ours to translate, by file and exact text.
ALLOWED = {
    # The font family the dialogs ask for by its own name.
    ("engine/TDialogLook.h", "ＭＳ Ｐゴシック"),
    # A developer's note on how this build compresses JPEG files, not a problem of the user.
    ("engine/TJpegEncoder.cpp", "kaptor: JPEG files are compressed on one thread, since %s\\n"),
    # What stands for dlerror()'s text when it has none, inside the catalog's own sentence.
    ("frontends/qt/shell/TGuiModule.cpp", "unknown error"),
    # The lines of a compositor's configuration and its reload command, which the user copies.
    ("platform/wayland/TWaylandHotKey.cpp", "bindsym Print exec "),
    ("platform/wayland/TWaylandHotKey.cpp", "swaymsg reload"),
    ("platform/wayland/TWaylandHotKey.cpp", "bind = , Print, exec, "),
    ("platform/wayland/TWaylandHotKey.cpp", "hyprctl reload"),
    # The folder dialog's own errors: the tool says them so in every language.
    ("frontends/win32/components/TBrowseDialog.cpp", "TBrowseDialog: SHGetDesktopFolder Failed."),
    ("frontends/win32/components/TBrowseDialog.cpp", "TBrowseDialog: ppmem.Alloc Failed."),
}
JAPANESE = re.compile("[\u3000-\u30ff\u31f0-\u31ff\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]")
# A comment, or a literal: raw strings, strings and characters with their prefixes.
TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/'
    r'|(?:u8|u|U|L)?R"(?P<delim>[^(\s"\\]{0,16})\((?P<raw>.*?)\)(?P=delim)"'
    r'|(?:u8|u|U|L)?"(?P<str>(?:[^"\\\n]|\\.)*)"'
    r"|(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'",
    re.DOTALL,
)

# Where a user reads what follows. A pattern ending in "(" takes the call's arguments; the
# others take the rest of the statement, or of the initialiser they start.
CALLS = (
    r"\b(?:std::)?(?:fprintf|fputs|printf|puts|perror)\s*\("
    r"|\b(?:MessageBox[AW]?|SetWindowText[AW]?|SetDlgItemText[AW]?|QMessageBox(?:::\w+)?)\s*\("
    # A failure's reason, handed to whoever tells the user.
    r"|\bFail\s*\("
    r"|(?:\.|->)\s*(?:setText|setToolTip|setWindowTitle|setStatusTip|setWhatsThis|setTitle"
    r"|setLabelText|setPlaceholderText|showMessage|addTab|setTabText|addAction)\s*\("
)
STATEMENTS = (
    r"\bstd::(?:cerr|clog|cout)\b"
    r"|\bthrow\b"
    # A field, a variable or a list that carries a text to be shown.
    r"|\b\w*(?:Problem|Message|Note|Notes|Advice|Reason|Why)\b"
    r"\s*(?:=(?!=)|\+=|\.push_back\s*\(|\.emplace_back\s*\()"
)
SINK = re.compile(f"(?P<call>{CALLS})|(?P<statement>{STATEMENTS})")
# What only a programmer meets: a broken promise of the code, never shown as a user's problem.
PROGRAMMER_ERRORS = re.compile(
    r"\s*(?:std::)?(?:logic_error|invalid_argument|out_of_range|length_error|domain_error)\b")
# Output of fprintf and fputs goes to the user only on the terminal's streams.
TERMINAL = re.compile(r"\b(?:stderr|stdout)\b")
# printf's and the catalog's marks, escapes and the program's own name are no words.
NOT_WORDS = re.compile(
    r"%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z|j|t)?[sdiuxXfcp%]|%\d|\\.|\b[Kk]aptor\b")
WORD = re.compile(r"[A-Za-z]{2,}")


def literals(text):
    """Each string literal: its text, the line it starts on, and where it starts and ends."""
    for match in TOKEN.finditer(text):
        value = match.group("raw")
        if value is None:
            value = match.group("str")
        if value is not None:
            yield value, text.count("\n", 0, match.start()) + 1, match.start(), match.end()


def masked(text):
    """The text with every comment and literal blanked out, at the same offsets."""
    chars = list(text)
    for match in TOKEN.finditer(text):
        for at in range(match.start(), match.end()):
            if chars[at] != "\n":
                chars[at] = " "
    return "".join(chars)


def extent(code, start, call):
    """Where the sink's arguments (call) or its statement, from start, end."""
    depth = 0
    for at in range(start, len(code)):
        c = code[at]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return at
            depth -= 1
            if call and depth == 0:
                return at
        elif depth == 0 and (c == ";" or (c == "," and not call)):
            return at
    return len(code)


def shown(code):
    """The ranges of the code whose literals reach the user."""
    for match in SINK.finditer(code):
        if match.group("call"):
            # The call's own "(" opens the arguments.
            end = extent(code, match.end() - 1, call=True)
            name = match.group("call")
            if re.match(r"(?:std::)?f(?:printf|puts)", name) and not TERMINAL.search(
                    code, match.end(), end):
                continue
            yield match.end(), end
        else:
            if match.group("statement") == "throw" and PROGRAMMER_ERRORS.match(code, match.end()):
                continue
            yield match.end(), extent(code, match.end(), call=False)


def is_words(value):
    return len(WORD.findall(NOT_WORDS.sub(" ", value))) >= 2


def check(name, text):
    """Each finding of the two rules in one file's text, as "file:line: ..." lines."""
    found = []
    code = masked(text)
    ranges = list(shown(code))
    for value, line, start, end in literals(text):
        if (name, value) in ALLOWED:
            continue
        if JAPANESE.search(value):
            found.append(f'{name}:{line}: Japanese "{value}"')
        elif is_words(value) and any(begin <= start < stop for begin, stop in ranges):
            found.append(f'{name}:{line}: English "{value}"')
    return found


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
            found += check(name, path.read_text(encoding="utf-8", errors="replace"))
    for entry in found:
        print(entry)
    if found:
        print(f"{len(found)} text(s) for the user outside {CATALOG}: give each a row in the "
              "catalog, in Japanese and in English, and take it from there")
        return 1
    print("every text for the user is in the catalog")
    return 0


if __name__ == "__main__":
    sys.exit(main())
