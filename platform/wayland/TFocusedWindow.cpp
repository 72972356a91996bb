/*
 * Turns the JSON answers of sway and Hyprland into two rectangles of the focused window, the frame
 * with its decorations and the client area inside. For sway the window has to be searched for in
 * the whole layout tree; Hyprland describes it directly, but its border width comes separately, as
 * the value HyprlandBorder reads. Numbers pass through Int before any arithmetic, and an answer of
 * the wrong shape ends in nullopt. No state is kept between calls.
 */
#include "TFocusedWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

namespace {

// Nesting deeper than any real layout is taken for a hostile answer.
constexpr int KMaxDepth = 256;
// No layout is this large; within it, sums of coordinates cannot overflow.
constexpr double KMaxCoordinate = 1 << 24;

// Missing and non-numeric values come out as 0, and so does a number out of range: it is not
// clamped to the limit. The test is written as a negated range so that NaN, which fails both
// comparisons, is caught before the cast. Fractions are cut towards zero: 10.7 gives 10.
std::int32_t Int(const QJsonValue& value)
{
    const double number = value.toDouble();
    if (!(number >= -KMaxCoordinate && number <= KMaxCoordinate))
        return 0;
    return static_cast<std::int32_t>(number);
}

struct TBox
{
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

TBox Box(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    return {Int(o.value(QLatin1String("x"))), Int(o.value(QLatin1String("y"))),
            Int(o.value(QLatin1String("width"))), Int(o.value(QLatin1String("height")))};
}

// Split and tabbed containers are of type "con" too, and can hold the focus themselves; having no
// children is what tells a window apart from them.
bool IsView(const QJsonObject& node)
{
    const QString type = node.value(QLatin1String("type")).toString();
    return (type == QLatin1String("con") || type == QLatin1String("floating_con")) &&
           node.value(QLatin1String("nodes")).toArray().isEmpty() &&
           node.value(QLatin1String("floating_nodes")).toArray().isEmpty();
}

// Searches depth first: the node itself, then its tiled children, then its floating ones. A node
// at KMaxDepth is still tested, but its children are not, which bounds the recursion.
std::optional<QJsonObject> FocusedNode(const QJsonObject& node, int depth)
{
    if (node.value(QLatin1String("focused")).toBool())
        return node;
    if (depth >= KMaxDepth)
        return std::nullopt;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = FocusedNode(child.toObject(), depth + 1))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TFocusedWindow> TFocusedWindow::FromSwayTree(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const std::optional<QJsonObject> node = FocusedNode(document.object(), 0);
    if (!node || !IsView(*node))
        return std::nullopt;
    const TBox rect = Box(node->value(QLatin1String("rect")));
    const TBox deco = Box(node->value(QLatin1String("deco_rect")));
    const TBox window = Box(node->value(QLatin1String("window_rect")));
    // This also drops a size that Int has replaced by 0.
    if (rect.Width <= 0 || rect.Height <= 0)
        return std::nullopt;
    // The title bar lies above "rect", so only the frame's top moves. With "rect" at 100,130 of
    // 800x600 and a title 30 high, the frame runs from 100,100 to 900,730.
    const std::int32_t title = deco.Height > 0 ? deco.Height : 0;
    TFocusedWindow focused;
    focused.Frame = {rect.X, rect.Y - title, rect.X + rect.Width, rect.Y + rect.Height};
    // "window_rect" is relative to "rect": 2,0 of 796x598 in the example above gives 102,130 to
    // 898,728. When it is empty, the whole of "rect" counts as contents.
    focused.Client =
        window.Width > 0 && window.Height > 0
            ? TRect{rect.X + window.X, rect.Y + window.Y, rect.X + window.X + window.Width,
                    rect.Y + window.Y + window.Height}
            : TRect{rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height};
    return focused;
}

std::optional<TFocusedWindow> TFocusedWindow::FromHyprland(const QByteArray& json, int borderSize)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonArray at = document.object().value(QLatin1String("at")).toArray();
    const QJsonArray size = document.object().value(QLatin1String("size")).toArray();
    // A missing key reads as an empty array, so an answer without a window ends here.
    if (at.size() != 2 || size.size() != 2)
        return std::nullopt;
    const std::int32_t x = Int(at[0]);
    const std::int32_t y = Int(at[1]);
    const std::int32_t width = Int(size[0]);
    const std::int32_t height = Int(size[1]);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // A width outside 1 to 999 counts as no border. With x 10, width 100 and border 2, the frame
    // spans 8 to 112.
    const std::int32_t border = borderSize > 0 && borderSize < 1000 ? borderSize : 0;
    TFocusedWindow focused;
    focused.Client = {x, y, x + width, y + height};
    focused.Frame = {x - border, y - border, x + width + border, y + height + border};
    return focused;
}

int TFocusedWindow::HyprlandBorder(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isObject() ? Int(document.object().value(QLatin1String("int"))) : 0;
}
