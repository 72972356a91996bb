/*
 * Copies four environment variables into a plain struct and picks the display system from it, so
 * that the decision itself depends on nothing but its argument.
 */
#include "TSessionChoice.h"

#include "TTextCatalog.h"

#include <cstdlib>

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the very start, so "wayland-egl" has
    // the prefix "wayland".
    return text.rfind(prefix, 0) == 0;
}

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one thus count the same in Choose.
    return value ? value : "";
}

} // namespace

TSessionChoice TSessionChoice::Choose(const TSessionEnvironment& environment)
{
    if (environment.Forced == "x11")
        return {.System = TDisplaySystem::X11};
    if (environment.Forced == "wayland")
        return {.System = TDisplaySystem::Wayland};
    // Any other value, even "X11" in capitals, is an error and does not fall back to the variables
    // below, whereas an unknown Qt platform such as "offscreen" does.
    if (!environment.Forced.empty())
        return {.Problem =
                    TTextCatalog::Format(TTextId::SessionUnknownPlatform, {environment.Forced})};
    // The Qt platform plugins are named xcb and wayland (wayland-egl, with options after ":").
    if (StartsWith(environment.QtPlatform, "xcb"))
        return {.System = TDisplaySystem::X11};
    if (StartsWith(environment.QtPlatform, "wayland"))
        return {.System = TDisplaySystem::Wayland};
    if (!environment.WaylandDisplay.empty())
        return {.System = TDisplaySystem::Wayland};
    if (!environment.Display.empty())
        return {.System = TDisplaySystem::X11};
    return {.Problem = TTextCatalog::Text(TTextId::SessionNoDisplay)};
}

TSessionEnvironment TSessionChoice::Current()
{
    return {.WaylandDisplay = Variable("WAYLAND_DISPLAY"),
            .Display = Variable("DISPLAY"),
            .Forced = Variable("KAPTOR_PLATFORM"),
            .QtPlatform = Variable("QT_QPA_PLATFORM")};
}
