#pragma once

#include "TRect.h"

#include <QByteArray>
#include <optional>

// The focused window's rectangles in the compositor's layout, read from what its IPC tells.
struct TFocusedWindow
{
    TRect Frame;  // with the decorations the compositor draws (title bar, border)
    TRect Client; // the window's own contents

    // sway's GET_TREE answer: the focused view (a tiled or floating container of a window).
    // Its "rect" holds the border, the title bar lies above it ("deco_rect", as high as it
    // is) and "window_rect" is the contents, relative to "rect". nullopt when the focus is on
    // no window (an empty workspace) or the answer is not such a tree.
    static std::optional<TFocusedWindow> FromSwayTree(const QByteArray& json);
    // Hyprland's "j/activewindow" answer: "at" and "size" are the contents; the border of
    // borderSize pixels lies around them. nullopt when there is no active window.
    static std::optional<TFocusedWindow> FromHyprland(const QByteArray& json, int borderSize);
    // Hyprland's "j/getoption general:border_size" answer; 0 when it does not say.
    static int HyprlandBorder(const QByteArray& json);

    bool operator==(const TFocusedWindow&) const = default;
};
