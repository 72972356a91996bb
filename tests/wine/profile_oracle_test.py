#!/usr/bin/env python3
"""Runs one table of tricky settings files through Wine's profile functions
(profile_oracle.exe) and through our own reader and writer (profile_probe), and compares
what each read of the thirteen keys gave and what each left on disk.

Files on disk: where Wine leaves a file byte for byte (nothing changed), ours must too.
Where Wine writes, it writes the whole file again from what it parsed (CR LF endings, no
blank lines, "key=value" without blanks), while Windows and our writer keep every other line
as it was; so both results are first put through the same Wine rewrite (a key added and its
section removed again) and must then be equal byte for byte: the same sections, keys,
values, comments and order.

usage: profile_oracle_test.py <profile_oracle.exe> <profile_probe>
"""
import os
import shutil
import subprocess
import sys
import tempfile

# The thirteen keys with the defaults the tool reads them with, in the order of the file.
KEYS = [
    ("Directory", "SaveFileDir", "C:\\Tools\\Backup"),
    ("Capture", "ClipbrdAssociated", "0"),
    ("Etc", "TextFileSave", "1"),
    ("Etc", "PictureSave", "1"),
    ("Capture", "CaptureAreaIndex", "0"),
    ("Directory", "SaveFileType", "0"),
    ("Directory", "JpegQuality", "75"),
    ("Capture", "ColorMode", "1"),
    ("Directory", "SaveFileNameType", "0"),
    ("Directory", "Prefix", ""),
    ("Capture", "WavEnabled", "1"),
    ("Capture", "WavFile", "C:\\WINDOWS\\MEDIA\\Chord.wav"),
    ("Capture", "IncludeCursor", "0"),
]

CANONICAL = (b"[Directory]\r\nSaveFileDir=C:\\Tools\\Backup\r\nSaveFileType=0\r\n"
             b"JpegQuality=75\r\nSaveFileNameType=0\r\nPrefix=\r\n[Capture]\r\n"
             b"ClipbrdAssociated=0\r\nCaptureAreaIndex=0\r\nColorMode=1\r\nWavEnabled=1\r\n"
             b"WavFile=C:\\WINDOWS\\MEDIA\\Chord.wav\r\nIncludeCursor=0\r\n[Etc]\r\n"
             b"TextFileSave=1\r\nPictureSave=1\r\n")


def utf16(text, order):
    mark = b"\xff\xfe" if order == "le" else b"\xfe\xff"
    return mark + text.decode("latin-1").encode("utf-16-" + order)


# name, the file (None: no file), the values written over what was read (key: value).
# Every case reads the thirteen keys, writes all thirteen (a read value back unless the case
# gives another), and reads them again.
CASES = [
    ("no file", None, {}),
    ("canonical file, nothing changed", CANONICAL, {}),
    ("canonical file, one value changed", CANONICAL, {"JpegQuality": "50"}),
    ("blanks around names and values, nothing changed",
     CANONICAL.replace(b"=", b" \t= ").replace(b"[Capture]", b"[ Capture ]"), {}),
    ("blanks around names and values, a new key",
     b"[ Directory ]\r\n  JpegQuality \t=  90  \r\n\r\n[Etc]\r\n", {"SaveFileType": "1"}),
    ("second bracket on a section line",
     b"[Directory] x]\nJpegQuality=10\n[Directory]]\nJpegQuality=20\n[Directory]\n"
     b"JpegQuality=30\n", {}),
    ("text after the section's bracket", b"[Capture] ; the capture\nColorMode=0\n", {}),
    ("bare name shadows a later key",
     b"[Directory]\nJpegQuality\nJpegQuality=90\n Prefix \nPrefix=p\n", {}),
    ("bare name gets the value", b"[Directory]\nJpegQuality\n", {"JpegQuality": "50"}),
    ("vertical tab, form feed and ^Z are blanks",
     b"\x0b[\x0cCapture\x1a]\n\x0bColorMode\x0c=\x0b0\x1a\n\x1aWavFile=\x0c\"D:\\w.wav\"\x1a\n",
     {}),
    ("other control characters are no blanks", b"[Directory]\nPrefix=\x1c\x1bp\x7f\n", {}),
    ("UTF-16 LE, nothing changed",
     utf16(b"[Directory]\r\nJpegQuality = 90\r\n; note\r\n\r\n[Capture]\r\nColorMode=0\r\n",
           "le"), {}),
    ("UTF-16 LE, values changed and keys added",
     utf16(b"[Directory]\r\nJpegQuality = 90\r\n; note\r\n\r\n[Capture]\r\nColorMode=0\r\n",
           "le"), {"JpegQuality": "50", "Prefix": "shot"}),
    ("UTF-16 BE, a new section",
     utf16(b"[Directory]\r\nJpegQuality=90\r\n", "be"), {}),
    ("UTF-8 byte order mark", b"\xef\xbb\xbf[Directory]\nJpegQuality=90\n",
     {"Prefix": "x"}),
    ("missing key after a section's trailing comments",
     b"[Directory]\nJpegQuality=90\n; about the capture:\n;   keep it\n\n[Capture]\n"
     b"ColorMode=0\n# not a comment to the profile functions\n\n\n[Etc]\n", {}),
    ("values with blanks at their ends",
     CANONICAL, {"Prefix": " a ", "WavFile": "\tC:\\x.wav\t", "SaveFileDir": "  "}),
    ("quoted values",
     b"[Capture]\nWavFile = \"D:\\sounds\\ding.wav\" \n[Directory]\nPrefix='p'\n"
     b"SaveFileDir=\"C:\\a'\n", {}),
    ("quotes around blanks", CANONICAL, {"Prefix": "\" a \""}),
    ("duplicate sections and keys",
     b"[Directory]\nJpegQuality=10\njpegquality=20\n[DIRECTORY]\nPrefix=no\n[directory]\n"
     b"SaveFileType=1\n", {"Prefix": "yes"}),
    ("lone CR endings, no final line end", b"[Capture]\rColorMode=0\rIncludeCursor=1", {}),
    ("mixed line endings",
     b"[Capture]\r\nColorMode=0\n\rIncludeCursor=1\r\n[Etc]\rPictureSave=0", {}),
    ("keys before the first section", b"JpegQuality=10\n[Directory]\nPrefix=p\n", {}),
    ("section line without its bracket",
     b"[Directory\nJpegQuality=10\n[Directory]\nJpegQuality=20\n", {}),
    ("long values", b"[Directory]\nPrefix=" + b"p" * 3000 + b"\nSaveFileDir=\"" + b"d" * 3000
     + b"\"\n", {}),
    ("value of 2047 bytes", b"[Directory]\nPrefix=" + b"q" * 2047 + b"\n", {}),
    ("NUL in a value", b"[Directory]\nPrefix=ab\x00cd\nSaveFileType=1\x002\n", {}),
    ("comments and inline semicolons",
     b"[Directory]\n;JpegQuality=10\n  ; Prefix=c\nPrefix=p ; q\n[Capture]\nColorMode=0;1\n",
     {}),
    ("empty and blank values", b"[Directory]\nPrefix=\nSaveFileDir=   \nJpegQuality=\n",
     {"JpegQuality": "75"}),
    ("letter case of names", b"[cApTuRe]\nCOLORMODE=0\nwavfile=w.wav\n", {"ColorMode": "1"}),
    ("empty sections and blank lines",
     b"\n\n[Directory]\n\n\n[Capture]\n[Etc]\n\n", {}),
    ("bytes above 127", b"[Directory]\nPrefix=\xc3\xa9t\xc3\xa9\nSaveFileDir=C:\\\x83\x5c\n",
     {"WavFile": "\xe3\x81\x82".encode("latin-1").decode("latin-1")}),
    ("equals signs in values", b"[Directory]\nPrefix==a=b=\n", {}),
]


def hexed(text):
    return (text if isinstance(text, bytes) else text.encode("latin-1")).hex()


class Runner:
    def __init__(self, oracle, probe, work):
        self.oracle = oracle
        self.probe = probe
        self.work = work
        loader = shutil.which("wine") or "/usr/lib/wine/wine64"
        if not os.access(loader, os.X_OK):
            sys.exit("FAIL: Wine is not installed (package wine64): no wine and no "
                     "/usr/lib/wine/wine64")
        self.loader = loader
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        boot = subprocess.run([loader, "wineboot", "-i"], env=self.env, capture_output=True,
                              timeout=120)
        if boot.returncode != 0 or not os.path.isdir(os.path.join(work, "prefix",
                                                                     "drive_c")):
            sys.exit("FAIL: wineboot -i made no Wine prefix (exit code %d):\n%s%s"
                     % (boot.returncode, boot.stdout.decode(errors="replace"),
                        boot.stderr.decode(errors="replace")))

    def stop(self):
        server = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
        if os.access(server, os.X_OK):
            subprocess.run([server, "-k"], env=self.env, capture_output=True, timeout=60)

    def run(self, program, lines):
        """The answers of one run of the program over the script lines (one Wine start for
        the whole table: each start costs seconds)."""
        script = os.path.join(self.work, "script.txt")
        with open(script, "w") as out:
            out.write("".join(line + "\n" for line in lines))
        if program == "oracle":
            command = [self.loader, self.oracle, "Z:" + script.replace("/", "\\")]
        else:
            command = [self.probe, script]
        done = subprocess.run(command, env=self.env, capture_output=True, timeout=240)
        answers = done.stdout.decode().splitlines()
        if done.returncode != 0 or len(answers) != len(lines):
            raise RuntimeError(f"{program} failed ({done.returncode}, {len(answers)} of "
                               f"{len(lines)} answers): " + done.stderr.decode(errors="replace"))
        return answers


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def call(op, path, section, key, text):
    return "\t".join([op, hexed(path), hexed(section), hexed(key), hexed(text)])


def reads(path):
    return [call("R", path, s, k, d) for s, k, d in KEYS]


def writes(path, values_read, overrides):
    return [call("W", path, s, k, overrides.get(k, v)) for (s, k, _), v in zip(KEYS, values_read)]


def rewrite(path):
    """Wine writing the file again from what it parsed: a section added and removed."""
    return [call("W", path, "KaptorOracleRewrite", "k", "1"),
            call("D", path, "KaptorOracleRewrite", "-", "-")]


def shown(answer):
    return answer if answer in ("ok", "failed") else repr(bytes.fromhex(answer))


def main():
    oracle, probe = sys.argv[1], sys.argv[2]
    for needed in (oracle, probe):
        if not os.path.isfile(needed):
            sys.exit(f"FAIL: {needed} is missing (the Windows oracle needs the "
                     "g++-mingw-w64-x86-64-posix package at configure time)")
    with tempfile.TemporaryDirectory(prefix="kaptor-oracle-") as work:
        runner = Runner(oracle, probe, work)
        try:
            failures = compare(runner, work)
        finally:
            runner.stop()
    if failures:
        sys.exit(f"FAIL: {len(failures)} of {len(CASES)} files differ from Wine: "
                 + ", ".join(failures))
    print(f"all {len(CASES)} files agree with Wine")


def compare(runner, work):
    paths = {}
    for program in ("oracle", "probe"):
        for index, (_, content, _) in enumerate(CASES):
            path = os.path.join(work, f"{program}{index}.ini")
            paths[program, index] = path
            if content is not None:
                with open(path, "wb") as f:
                    f.write(content)
    # Each side on its own files: the first reads, then the writes and the second reads.
    answers = {}
    for program in ("oracle", "probe"):
        local = (lambda p: windows_path(p)) if program == "oracle" else (lambda p: p)
        first = runner.run(program, [line for index in range(len(CASES))
                                     for line in reads(local(paths[program, index]))])
        step = len(KEYS)
        later_lines = []
        for index, (_, _, overrides) in enumerate(CASES):
            read = [bytes.fromhex(v).decode("latin-1") for v in first[index * step:(index + 1) * step]]
            path = local(paths[program, index])
            later_lines += writes(path, read, overrides) + reads(path)
        later = runner.run(program, later_lines)
        for index in range(len(CASES)):
            answers[program, index] = (first[index * step:(index + 1) * step],
                                       later[index * 2 * step:(index + 1) * 2 * step])
    written = {}
    for key, path in paths.items():
        if os.path.exists(path):
            with open(path, "rb") as f:
                written[key] = f.read()
        else:
            written[key] = None
    # Where Wine wrote, both files once more through Wine's writer.
    rewritten = [index for index, (_, content, _) in enumerate(CASES)
                 if written["oracle", index] != content]
    runner.run("oracle", [line for index in rewritten for program in ("oracle", "probe")
                          for line in rewrite(windows_path(paths[program, index]))])
    failures = []
    for index, (name, content, _) in enumerate(CASES):
        wine, ours = answers["oracle", index], answers["probe", index]
        problems = []
        for label, part in (("first reads", 0), ("writes and second reads", 1)):
            pairs = [(i, w, o) for i, (w, o) in enumerate(zip(wine[part], ours[part])) if w != o]
            if pairs:
                problems.append(f"{label} differ: " + "; ".join(
                    f"#{i}: wine {shown(w)} ours {shown(o)}" for i, w, o in pairs[:4]))
        if index in rewritten:
            with open(paths["oracle", index], "rb") as f:
                wine_form = f.read()
            with open(paths["probe", index], "rb") as f:
                our_form = f.read()
            if wine_form != our_form:
                problems.append(f"files differ once rewritten by Wine:\n       wine {wine_form!r}"
                                f"\n       ours {our_form!r}\n       ours as written: "
                                f"{written['probe', index]!r}")
        elif written["probe", index] != content:
            problems.append(f"Wine left the file alone, ours wrote {written['probe', index]!r}")
        print(("ok   " if not problems else "FAIL ") + name)
        for problem in problems:
            print("     " + problem)
        if problems:
            failures.append(name)
    return failures


if __name__ == "__main__":
    main()
