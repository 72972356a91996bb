// Which display system, and on Wayland which means, a session gets.
#include "TPortalFilePolicy.h"
#include "TSessionChoice.h"
#include "TTextCatalog.h"
#include "TWaylandMeans.h"

#include <gtest/gtest.h>

namespace {

// Part of a problem's message in each language; none for no problem.
struct TProblem
{
    // An empty part stands for no problem, so a case with a problem must fill in both languages,
    // or the check would demand an empty message in the one left out.
    const char* Japanese = "";
    const char* English = "";
};

// Whether text holds the problem's part for the language, or is empty for none.
testing::AssertionResult Tells(const std::string& text, const TProblem& problem, TLanguage language)
{
    const char* part = language == TLanguage::Japanese ? problem.Japanese : problem.English;
    // Without an expected part the text itself must be empty. A plain search would not do, since
    // an empty part is found in any text and a stray message would pass.
    if (*part ? text.find(part) != std::string::npos : text.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text << "\" for \"" << part << "\"";
}

// Runs a check once in each language, the process's language set back after it.
template <typename TCheck> void InEachLanguage(const TCheck& check)
{
    // The language belongs to the whole process, so a test that left it changed would affect those
    // after it. A failed ASSERT inside the check returns only from the check, so the line that
    // sets it back is still reached.
    const TLanguage before = TTextCatalog::Language();
    for (const TLanguage language : {TLanguage::Japanese, TLanguage::English}) {
        SCOPED_TRACE(language == TLanguage::Japanese ? "Japanese" : "English");
        TTextCatalog::SetLanguage(language);
        check(language);
    }
    TTextCatalog::SetLanguage(before);
}

TEST(TSessionChoiceTest, TheEnvironmentDecidesTheDisplaySystem)
{
    using enum TDisplaySystem;
    struct TCase
    {
        const char* Name;
        TSessionEnvironment Environment;
        std::optional<TDisplaySystem> Expected;
        TProblem Problem;
    };
    // A forced value comes first, then Qt's platform, then WAYLAND_DISPLAY, and last DISPLAY. Qt's
    // value counts if it names xcb or a kind of wayland, such as "wayland-egl"; "offscreen" is
    // passed over without a problem. A forced value must match exactly, so "X11" is refused like
    // "mir" instead of falling back to the display that is there. Forcing wayland holds even when
    // only DISPLAY is set.
    const TCase cases[] = {
        {"Wayland session", {.WaylandDisplay = "wayland-0"}, Wayland, {}},
        {"Wayland with XWayland", {.WaylandDisplay = "wayland-0", .Display = ":0"}, Wayland, {}},
        {"X11 session", {.Display = ":0"}, X11, {}},
        {"forced X11 on Wayland",
         {.WaylandDisplay = "wayland-0", .Display = ":0", .Forced = "x11"},
         X11,
         {}},
        {"forced Wayland", {.Display = ":0", .Forced = "wayland"}, Wayland, {}},
        {"Qt asked for xcb",
         {.WaylandDisplay = "wayland-0", .Display = ":0", .QtPlatform = "xcb"},
         X11,
         {}},
        {"Qt asked for wayland-egl", {.Display = ":0", .QtPlatform = "wayland-egl"}, Wayland, {}},
        {"Qt asked for something else",
         {.WaylandDisplay = "w", .QtPlatform = "offscreen"},
         Wayland,
         {}},
        {"forced beats Qt's",
         {.WaylandDisplay = "w", .Forced = "wayland", .QtPlatform = "xcb"},
         Wayland,
         {}},
        {"unknown forced",
         {.WaylandDisplay = "w", .Forced = "mir"},
         std::nullopt,
         {"KAPTOR_PLATFORM は x11 か wayland にしてください (\"mir\" になっています)",
          "KAPTOR_PLATFORM must be x11 or wayland, not \"mir\""}},
        {"forced with a capital",
         {.Display = ":0", .Forced = "X11"},
         std::nullopt,
         {"KAPTOR_PLATFORM は", "KAPTOR_PLATFORM must be"}},
        {"no display at all",
         {},
         std::nullopt,
         {"WAYLAND_DISPLAY (Wayland) も DISPLAY (X11) も設定されていません",
          "neither WAYLAND_DISPLAY (Wayland) nor DISPLAY"}},
    };
    InEachLanguage([&](TLanguage language) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            // Chosen anew for each language, because the problem's text is made in the language
            // set at that moment.
            const TSessionChoice choice = TSessionChoice::Choose(c.Environment);
            EXPECT_EQ(choice.System, c.Expected);
            EXPECT_TRUE(Tells(choice.Problem, c.Problem, language));
        }
    });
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
        TProblem Problem;
        // Notes are not problems: a session with no way to a clipboard is still usable and gets
        // one note.
        std::size_t Notes;
    };
    // Unforced, the screen goes to screencopy if offered and else to the portal; the clipboard
    // goes to data-control, then XWayland, then none. A forced means replaces that order but has
    // to be there: screencopy forced without the protocol is a problem, not a quiet change to the
    // portal. A forced screen leaves the clipboard's choice alone, as "portal forced" shows.
    const TCase cases[] = {
        {"wlroots",
         {.Screencopy = true, .DataControl = true, .XDisplay = true},
         Screencopy,
         DataControl,
         {},
         0},
        {"GNOME", {.XDisplay = true}, Portal, XWayland, {}, 0},
        {"KDE Plasma 6", {.DataControl = true, .XDisplay = true}, Portal, DataControl, {}, 0},
        {"nothing but Wayland", {}, Portal, None, {}, 1},
        {"portal forced",
         {.Screencopy = true, .DataControl = true, .ForcedScreen = "portal"},
         Portal,
         DataControl,
         {},
         0},
        {"XWayland forced",
         {.DataControl = true, .XDisplay = true, .ForcedClipboard = "xwayland"},
         Portal,
         XWayland,
         {},
         0},
        {"screencopy forced, none there",
         {.ForcedScreen = "screencopy"},
         Portal,
         None,
         {"コンポジターに wlr-screencopy がありません", "offers no wlr-screencopy"},
         0},
        {"data-control forced, none there",
         {.XDisplay = true, .ForcedClipboard = "data-control"},
         Portal,
         None,
         {"コンポジターに wlr-data-control がありません", "offers no wlr-data-control"},
         0},
        {"XWayland forced, no DISPLAY",
         {.DataControl = true, .ForcedClipboard = "xwayland"},
         Portal,
         None,
         {"DISPLAY が設定されていません", "DISPLAY is not set"},
         0},
        {"unknown screen",
         {.Screencopy = true, .ForcedScreen = "pipewire"},
         Portal,
         None,
         {"KAPTOR_WAYLAND_SCREEN は screencopy か portal にしてください (\"pipewire\"",
          "KAPTOR_WAYLAND_SCREEN must be screencopy or portal, not \"pipewire\""},
         0},
        {"unknown clipboard",
         {.DataControl = true, .ForcedClipboard = "x11"},
         Portal,
         None,
         {"KAPTOR_WAYLAND_CLIPBOARD は data-control か xwayland にしてください (\"x11\"",
          "KAPTOR_WAYLAND_CLIPBOARD must be data-control or xwayland, not \"x11\""},
         0},
    };
    InEachLanguage([&](TLanguage language) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            const TWaylandMeans means = TWaylandMeans::Choose(c.Offers);
            EXPECT_TRUE(Tells(means.Problem, c.Problem, language));
            // With a problem the chosen means carry no promise, so the Screen, Clipboard and Notes
            // written in those cases are not compared.
            if (!means.Problem.empty())
                continue;
            EXPECT_EQ(means.Screen, c.Screen);
            EXPECT_EQ(means.Clipboard, c.Clipboard);
            EXPECT_EQ(means.Notes.size(), c.Notes);
        }
    });
    // The note of a session without a clipboard, in the reader's language.
    InEachLanguage([](TLanguage language) {
        const TWaylandMeans means = TWaylandMeans::Choose({});
        // Stops this language's check before Notes[0] is read from an empty list.
        ASSERT_EQ(means.Notes.size(), 1u);
        EXPECT_TRUE(Tells(means.Notes[0],
                          {"ClipBoard連携は何も受け取らず", "clipboard-linked mode sees nothing"},
                          language));
    });
}

TEST(TPortalFilePolicyTest, OnlyFilesInATemporaryFolderOutsideHomeAreRemoved)
{
    // The last folder ends in a slash and the others don't; both spellings have to work alike.
    const std::vector<std::string> temp{"/tmp", "/var/tmp", "/run/user/1000/tmp/"};
    struct TCase
    {
        const char* Path;
        const char* Home;
        bool Removable;
    };
    // The match goes by whole path parts: "/tmpfile.png" shares letters with "/tmp" but isn't in
    // it, and doubled slashes count as one. The folder itself is never removable. A path with "."
    // or ".." is refused outright, even "/tmp/./a.png", which would stay inside. Home outranks the
    // temporary folders, so with "/" as home nothing can be removed.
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
        // The test creates none of these files, so the answer has to follow from the path's text.
        EXPECT_EQ(TPortalFilePolicy::Removable(c.Path, temp, c.Home), c.Removable);
    }
}

} // namespace
