#!/usr/bin/env python3
"""Checks that the source tree keeps its layers: what each folder may include.

    shell -> {dialogs, components, platform} -> engine

The engine includes no Qt, no xcb and no Wayland header, and outside engine/os/ no system
header either (<windows.h>, <unistd.h>, <fcntl.h>, <sys/...>, ...): its decisions are the
same on every system. engine/os/posix/ holds its POSIX calls and includes no <windows.h>;
engine/os/windows/ holds its Windows calls and includes no POSIX-only header, and neither
folder includes the other's files. Nor do the decisions ask which system they are built for
(no #ifdef _WIN32, __linux__, ...): that choice is the build's. Components include nothing of
Kaptor; nothing in platform/ includes a front end's shell/, dialogs/ or components/; dialogs include no
platform or shell header. The Win32 front end (frontends/win32/) keeps the same three layers
(components of nothing of ours, dialogs over the engine and its components, a shell over all)
and includes no Qt header; neither front end includes the other's files. A quoted include is resolved by its file name to the layer that
holds a file of that name; names the tree does not hold (generated headers) are not judged.
Prints every breach and exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
QT_COMPONENTS = "frontends/qt/components"
QT_DIALOGS = "frontends/qt/dialogs"
QT_SHELL = "frontends/qt/shell"
WIN32_COMPONENTS = "frontends/win32/components"
WIN32_DIALOGS = "frontends/win32/dialogs"
WIN32_SHELL = "frontends/win32/shell"
LAYERS = ["engine", QT_COMPONENTS, "platform", QT_DIALOGS, QT_SHELL,
          WIN32_COMPONENTS, WIN32_DIALOGS, WIN32_SHELL]
# The layers each layer may include from, besides itself. The two front ends
# (frontends/qt/... and frontends/win32/..., each a shell, dialogs and components) share the engine and platform/, never each
# other's files.
ALLOWED = {
    "engine": set(),
    QT_COMPONENTS: set(),
    "platform": {"engine"},
    QT_DIALOGS: {"engine", QT_COMPONENTS},
    QT_SHELL: {"engine", QT_COMPONENTS, "platform", QT_DIALOGS},
    WIN32_COMPONENTS: set(),
    WIN32_DIALOGS: {"engine", WIN32_COMPONENTS},
    WIN32_SHELL: {"engine", WIN32_COMPONENTS, "platform", WIN32_DIALOGS},
}
QT_HEADERS = re.compile(r"^(Q[A-Za-z]*|Qt[A-Za-z]*/.*)$")
# System headers a layer must not include at all.
FORBIDDEN_SYSTEM = {
    "engine": re.compile(r"^(Q[A-Za-z]*|Qt[A-Za-z]*/.*|xcb/.*|X11/.*|wayland-.*|gio/.*|dbus/.*)$"),
    QT_COMPONENTS: None,
    "platform": None,
    QT_DIALOGS: None,
    QT_SHELL: None,
    WIN32_COMPONENTS: QT_HEADERS,
    WIN32_DIALOGS: QT_HEADERS,
    WIN32_SHELL: QT_HEADERS,
}
# Headers of one system, which only that system's folder of the engine may include.
SYSTEM_HEADERS = {
    "windows": re.compile(r"^(windows\.h|winbase\.h|winnt\.h|io\.h|direct\.h|process\.h)$", re.IGNORECASE),
    "posix": re.compile(
        r"^(unistd\.h|dirent\.h|pthread\.h|sched\.h|signal\.h|poll\.h|grp\.h|pwd\.h"
        r"|sys/(?!types\.h$).*)$"),
}
# System headers that both systems' C runtimes have (Windows' for its _O_ flags): the engine's
# decisions include them no more than the others.
SHARED_SYSTEM_HEADERS = re.compile(r"^(fcntl\.h)$")
# Where each of the engine's system folders lies.
ENGINE_OS = {"posix": ROOT / "engine" / "os" / "posix", "windows": ROOT / "engine" / "os" / "windows"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
# A preprocessor condition on the system or its compiler.
SYSTEM_CONDITION = re.compile(
    r"^\s*#\s*(?:if|ifdef|ifndef|elif|elifdef|elifndef)\b.*?"
    r"\b(_WIN32|_WIN64|WIN32|_WINDOWS|__CYGWIN__|__MINGW32__|__MINGW64__|_MSC_VER|__linux__"
    r"|__linux|__unix__|__unix|__APPLE__|__MACH__|_POSIX_VERSION)\b",
    re.MULTILINE)


def sources(layer):
    for path in sorted((ROOT / layer).rglob("*")):
        if path.suffix in (".h", ".hpp", ".cpp", ".cc"):
            yield path


def engine_system(path):
    """The system whose folder of the engine holds path, or None for the engine's decisions."""
    for system, folder in ENGINE_OS.items():
        if folder in path.parents:
            return system
    return None


def engine_breach(path, kind, name):
    """Why an include of the engine breaks its split by system, or None."""
    system = engine_system(path)
    if kind == "<":
        if SHARED_SYSTEM_HEADERS.match(name) and system is None:
            return "the engine's decisions include no system header (engine/os/ does)"
        for header_system, pattern in SYSTEM_HEADERS.items():
            if not pattern.match(name):
                continue
            if system is None:
                return "the engine's decisions include no system header (engine/os/ does)"
            if system != header_system:
                return f"engine/os/{system}/ includes no {header_system} header"
        return None
    # A quoted include of a file of the system folders: the decisions may include only what
    # every system has its own of (TIoVec.h), a system's folder only its own.
    if any(path.name == name for path in (ROOT / "engine").glob("*")):
        return None
    holders = {other for other, folder in ENGINE_OS.items() if (folder / name).is_file()}
    if not holders:
        return None
    if system is None and holders != set(ENGINE_OS):
        return f"the engine's decisions include {name}, which only engine/os/{'/'.join(sorted(holders))}/ holds"
    if system is not None and system not in holders:
        return f"engine/os/{system}/ includes {name} of engine/os/{'/'.join(sorted(holders))}/"
    return None


def main():
    owner = {}
    for layer in LAYERS:
        for path in sources(layer):
            owner.setdefault(path.name, set()).add(layer)
    breaches = []
    for layer in LAYERS:
        for path in sources(layer):
            text = path.read_text(encoding="utf-8", errors="replace")
            if layer == "engine" and engine_system(path) is None:
                for match in SYSTEM_CONDITION.finditer(text):
                    line = text.count("\n", 0, match.start()) + 1
                    breaches.append(f"{path.relative_to(ROOT)}:{line}: #if on {match.group(1)}: "
                                    "the engine's decisions are the same on every system "
                                    "(engine/os/ holds what differs)")
            for kind, name in INCLUDE.findall(text):
                closing = ">" if kind == "<" else '"'
                where = f"{path.relative_to(ROOT)}: #include {kind}{name}{closing}"
                if layer == "engine":
                    why = engine_breach(path, kind, name)
                    if why:
                        breaches.append(f"{where}: {why}")
                        continue
                forbidden = FORBIDDEN_SYSTEM[layer]
                if kind == "<" and forbidden is not None and forbidden.match(name):
                    breaches.append(f"{where}: {layer}/ includes no {'Qt' if forbidden is QT_HEADERS else 'Qt, xcb or Wayland'} header")
                    continue
                if kind != '"':
                    continue
                layers = owner.get(pathlib.PurePath(name).name)
                if not layers or layer in layers:
                    continue
                if not layers & ALLOWED[layer]:
                    breaches.append(f"{where}: {layer}/ may not include {'/'.join(sorted(layers))}/")
    for breach in breaches:
        print(breach)
    if breaches:
        print(f"{len(breaches)} breach(es) of the layers")
        return 1
    print("the layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
