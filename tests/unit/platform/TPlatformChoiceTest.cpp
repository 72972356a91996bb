// Which display system, and on Wayland which means, a session gets.
#include "TPortalFilePolicy.h"
#include "TSessionChoice.h"
#include "TWaylandMeans.h"

#include <gtest/gtest.h>

namespace {

TEST(TSessionChoiceTest, TheEnvironmentDecidesTheDisplaySystem)
{
    using enum TDisplaySystem;
    struct TCase
    {
        const char* Name;
        TSessionEnvironment Environment;
        std::optional<TDisplaySystem> Expected;
        const char* Problem; // part of the message, "" for none
    };
    const TCase cases[] = {
        {"Wayland session", {.WaylandDisplay = "wayland-0"}, Wayland, ""},
        {"Wayland with XWayland", {.WaylandDisplay = "wayland-0", .Display = ":0"}, Wayland, ""},
        {"X11 session", {.Display = ":0"}, X11, ""},
        {"forced X11 on Wayland",
         {.WaylandDisplay = "wayland-0", .Display = ":0", .Forced = "x11"},
         X11,
         ""},
        {"forced Wayland", {.Display = ":0", .Forced = "wayland"}, Wayland, ""},
        {"Qt asked for xcb",
         {.WaylandDisplay = "wayland-0", .Display = ":0", .QtPlatform = "xcb"},
         X11,
         ""},
        {"Qt asked for wayland-egl", {.Display = ":0", .QtPlatform = "wayland-egl"}, Wayland, ""},
        {"Qt asked for something else",
         {.WaylandDisplay = "w", .QtPlatform = "offscreen"},
         Wayland,
         ""},
        {"forced beats Qt's",
         {.WaylandDisplay = "w", .Forced = "wayland", .QtPlatform = "xcb"},
         Wayland,
         ""},
        {"unknown forced",
         {.WaylandDisplay = "w", .Forced = "mir"},
         std::nullopt,
         "KAPTOR_PLATFORM must be x11 or wayland, not \"mir\""},
        {"forced with a capital",
         {.Display = ":0", .Forced = "X11"},
         std::nullopt,
         "KAPTOR_PLATFORM must be"},
        {"no display at all", {}, std::nullopt, "neither WAYLAND_DISPLAY (Wayland) nor DISPLAY"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSessionChoice choice = TSessionChoice::Choose(c.Environment);
        EXPECT_EQ(choice.System, c.Expected);
        if (*c.Problem)
            EXPECT_NE(choice.Problem.find(c.Problem), std::string::npos) << choice.Problem;
        else
            EXPECT_EQ(choice.Problem, "");
    }
}

TEST(TWaylandMeansTest, TheCompositorsOwnProtocolsComeFirstAndForcedMeansMustWork)
{
    using enum TWaylandScreenMeans;
    using enum TWaylandClipboardMeans;
    struct TCase
    {
        const char* Name;
        TWaylandOffers Offers;
        TWaylandScreenMeans Screen;
        TWaylandClipboardMeans Clipboard;
        const char* Problem;
        std::size_t Notes;
    };
    const TCase cases[] = {
        {"wlroots",
         {.Screencopy = true, .DataControl = true, .XDisplay = true},
         Screencopy,
         DataControl,
         "",
         0},
        {"GNOME", {.XDisplay = true}, Portal, XWayland, "", 0},
        {"KDE Plasma 6", {.DataControl = true, .XDisplay = true}, Portal, DataControl, "", 0},
        {"nothing but Wayland", {}, Portal, None, "", 1},
        {"portal forced",
         {.Screencopy = true, .DataControl = true, .ForcedScreen = "portal"},
         Portal,
         DataControl,
         "",
         0},
        {"XWayland forced",
         {.DataControl = true, .XDisplay = true, .ForcedClipboard = "xwayland"},
         Portal,
         XWayland,
         "",
         0},
        {"screencopy forced, none there",
         {.ForcedScreen = "screencopy"},
         Portal,
         None,
         "offers no wlr-screencopy",
         0},
        {"data-control forced, none there",
         {.XDisplay = true, .ForcedClipboard = "data-control"},
         Portal,
         None,
         "offers no wlr-data-control",
         0},
        {"XWayland forced, no DISPLAY",
         {.DataControl = true, .ForcedClipboard = "xwayland"},
         Portal,
         None,
         "DISPLAY is not set",
         0},
        {"unknown screen",
         {.Screencopy = true, .ForcedScreen = "pipewire"},
         Portal,
         None,
         "KAPTOR_WAYLAND_SCREEN must be screencopy or portal",
         0},
        {"unknown clipboard",
         {.DataControl = true, .ForcedClipboard = "x11"},
         Portal,
         None,
         "KAPTOR_WAYLAND_CLIPBOARD must be data-control or xwayland",
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWaylandMeans means = TWaylandMeans::Choose(c.Offers);
        if (*c.Problem) {
            EXPECT_NE(means.Problem.find(c.Problem), std::string::npos) << means.Problem;
            continue;
        }
        EXPECT_EQ(means.Problem, "");
        EXPECT_EQ(means.Screen, c.Screen);
        EXPECT_EQ(means.Clipboard, c.Clipboard);
        EXPECT_EQ(means.Notes.size(), c.Notes);
    }
}

TEST(TPortalFilePolicyTest, OnlyFilesInATemporaryFolderOutsideHomeAreRemoved)
{
    const std::vector<std::string> temp{"/tmp", "/var/tmp", "/run/user/1000/tmp/"};
    struct TCase
    {
        const char* Path;
        const char* Home;
        bool Removable;
    };
    const TCase cases[] = {
        {"/tmp/out.png", "/home/u", true},
        {"/tmp/portal/screenshot-1.png", "/home/u", true},
        {"/var/tmp/a.png", "/home/u", true},
        {"/run/user/1000/tmp/a.png", "/home/u", true},
        {"//tmp//a.png", "/home/u", true},
        {"/home/u/Pictures/Screenshot.png", "/home/u", false},
        {"/home/u/tmp/a.png", "/home/u", false},
        {"/tmp/u/a.png", "/tmp/u", false}, // the home folder is the user's, even in /tmp
        {"/tmp", "/home/u", false},
        {"/tmp/", "/home/u", false},
        {"/tmpfile.png", "/home/u", false},
        {"/tmp/../home/u/a.png", "/home/u", false},
        {"/tmp/./a.png", "/home/u", false},
        {"tmp/a.png", "/home/u", false},
        {"", "/home/u", false},
        {"/run/user/1000/doc/123/a.png", "/home/u", false}, // the document portal's view
        {"/tmp/a.png", "/", false},                         // everything is under "/"
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(TPortalFilePolicy::Removable(c.Path, temp, c.Home), c.Removable);
    }
}

} // namespace
