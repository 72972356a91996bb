#!/usr/bin/env python3
"""Checks that the source tree keeps its layers: what each folder may include.

    shell -> {dialogs, components, platform} -> engine

The engine includes no Qt, no xcb and no Wayland header; components include nothing of
Kaptor; nothing in platform/ includes shell/, dialogs/ or components/; dialogs include no
platform or shell header. A quoted include is resolved by its file name to the layer that
holds a file of that name; names the tree does not hold (generated headers) are not judged.
Prints every breach and exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
LAYERS = ["engine", "components", "platform", "dialogs", "shell"]
# The layers each layer may include from, besides itself.
ALLOWED = {
    "engine": set(),
    "components": set(),
    "platform": {"engine"},
    "dialogs": {"engine", "components"},
    "shell": {"engine", "components", "platform", "dialogs"},
}
# System headers a layer must not include at all.
FORBIDDEN_SYSTEM = {
    "engine": re.compile(r"^(Q[A-Za-z]*|Qt[A-Za-z]*/.*|xcb/.*|X11/.*|wayland-.*|gio/.*|dbus/.*)$"),
    "components": None,
    "platform": None,
    "dialogs": None,
    "shell": None,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def sources(layer):
    for path in sorted((ROOT / layer).rglob("*")):
        if path.suffix in (".h", ".hpp", ".cpp", ".cc"):
            yield path


def main():
    owner = {}
    for layer in LAYERS:
        for path in sources(layer):
            owner.setdefault(path.name, set()).add(layer)
    breaches = []
    for layer in LAYERS:
        for path in sources(layer):
            text = path.read_text(encoding="utf-8", errors="replace")
            for kind, name in INCLUDE.findall(text):
                closing = ">" if kind == "<" else '"'
                where = f"{path.relative_to(ROOT)}: #include {kind}{name}{closing}"
                forbidden = FORBIDDEN_SYSTEM[layer]
                if kind == "<" and forbidden is not None and forbidden.match(name):
                    breaches.append(f"{where}: {layer}/ includes no Qt, xcb or Wayland header")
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
        print(f"{len(breaches)} include(s) break the layers")
        return 1
    print("the layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
