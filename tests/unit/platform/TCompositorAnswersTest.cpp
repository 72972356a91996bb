// What the compositors' IPC answers tell: the focused window's rectangles, and whether Print is
// bound to the capture command.
#include "TCaptureBinding.h"
#include "TCompositorActiveWindow.h"
#include "TFocusedWindow.h"
#include "TTextCatalog.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// A sway tree: an output with a workspace holding a tiled and a floating window.
std::string SwayTree(bool tiledFocused, bool floatingFocused, bool workspaceFocused = false)
{
    // The flags are pasted into JSON text, so they have to be the words true and false.
    auto flag = [](bool on) { return on ? "true" : "false"; };
    return std::string(
               R"({"type":"root","focused":false,"rect":{"x":0,"y":0,"width":1920,"height":1080},"nodes":[
      {"type":"output","name":"DP-1","focused":false,"rect":{"x":0,"y":0,"width":1920,"height":1080},"nodes":[
        {"type":"workspace","name":"1","focused":)") +
           flag(workspaceFocused) + R"(,"rect":{"x":0,"y":0,"width":1920,"height":1050},"nodes":[
          {"type":"con","name":"tiled","app_id":"foot","focused":)" +
           flag(tiledFocused) + R"(,"nodes":[],"floating_nodes":[],
           "rect":{"x":0,"y":25,"width":960,"height":1025},
           "deco_rect":{"x":0,"y":0,"width":960,"height":25},
           "window_rect":{"x":2,"y":0,"width":956,"height":1023}}],
         "floating_nodes":[
          {"type":"floating_con","name":"float","app_id":"mpv","focused":)" +
           flag(floatingFocused) + R"(,"nodes":[],"floating_nodes":[],
           "rect":{"x":300,"y":200,"width":644,"height":482},
           "deco_rect":{"x":300,"y":175,"width":644,"height":25},
           "window_rect":{"x":2,"y":0,"width":640,"height":480}}]}]}]})";
}

// FromSwayTree searches the tree for the focused view and gives two rectangles as left, top,
// right, bottom: first with the decorations, then the window's content alone.
TEST(TFocusedWindowTest, SwaysTreeGivesTheFocusedViewWithAndWithoutItsDecorations)
{
    struct TCase
    {
        const char* Name;
        std::string Json;
        std::optional<TFocusedWindow> Expected;
    };
    // In the tiled case the rect starts at y 25 under a title bar 25 high, so the outer rectangle
    // runs from 0 to 25 + 1025 = 1050. window_rect is relative to rect: left 0 + 2 = 2, top 25 + 0
    // = 25, right 2 + 956 = 958, bottom 25 + 1023 = 1048. A view without deco_rect and window_rect
    // uses its rect for both. Focus on a workspace or on a container with children gives no
    // window.
    const TCase cases[] = {
        {"tiled, title bar above its rect", SwayTree(true, false),
         TFocusedWindow{{0, 0, 960, 1050}, {2, 25, 958, 1048}}},
        {"floating", SwayTree(false, true),
         TFocusedWindow{{300, 175, 944, 682}, {302, 200, 942, 680}}},
        {"an empty workspace has the focus", SwayTree(false, false, true), std::nullopt},
        {"nothing focused", SwayTree(false, false), std::nullopt},
        {"no border, no title: the rect is the window",
         R"({"type":"con","focused":true,"nodes":[],"rect":{"x":5,"y":6,"width":7,"height":8},
             "deco_rect":{"x":0,"y":0,"width":0,"height":0},
             "window_rect":{"x":0,"y":0,"width":7,"height":8}})",
         TFocusedWindow{{5, 6, 12, 14}, {5, 6, 12, 14}}},
        {"a focused split container is no window",
         R"({"type":"con","focused":true,"rect":{"x":0,"y":0,"width":9,"height":9},
             "nodes":[{"type":"con","focused":false,"nodes":[],"rect":{"x":0,"y":0,"width":9,"height":9}}]})",
         std::nullopt},
        {"not JSON", "i3-ipc garbage", std::nullopt},
        {"an empty rect",
         R"({"type":"con","focused":true,"nodes":[],"rect":{"x":1,"y":1,"width":0,"height":5}})",
         std::nullopt},
        {"coordinates beyond any screen read as 0",
         R"({"type":"con","focused":true,"nodes":[],"rect":{"x":1e300,"y":-1e300,"width":10,"height":10}})",
         TFocusedWindow{{0, 0, 10, 10}, {0, 0, 10, 10}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TFocusedWindow::FromSwayTree(QByteArray::fromStdString(c.Json)), c.Expected);
    }
}

TEST(TFocusedWindowTest, AHostileSwayTreeNestedWithoutEndIsNoWindow)
{
    // Each of the 5000 containers adds an object and an array, so the text is about 10000 levels
    // deep.
    std::string json;
    for (int i = 0; i < 5000; ++i)
        json += R"({"type":"con","focused":false,"nodes":[)";
    // The innermost view is focused and has a valid rect, so the empty result below comes from the
    // depth and not from a lack of focus.
    json += R"({"type":"con","focused":true,"nodes":[],"rect":{"x":0,"y":0,"width":5,"height":5}})";
    for (int i = 0; i < 5000; ++i)
        json += "]}";
    EXPECT_EQ(TFocusedWindow::FromSwayTree(QByteArray::fromStdString(json)), std::nullopt);
}

TEST(TFocusedWindowTest, HyprlandsActiveWindowHasItsBorderAroundIt)
{
    const QByteArray window = R"({"address":"0x1","at":[100,50],"size":[800,600],"title":"x"})";
    // "at" and "size" describe the content, and the border is added on all four sides: 100 - 2 =
    // 98 and 50 - 2 = 48, 100 + 800 + 2 = 902 and 50 + 600 + 2 = 652.
    EXPECT_EQ(TFocusedWindow::FromHyprland(window, 2),
              (TFocusedWindow{{98, 48, 902, 652}, {100, 50, 900, 650}}));
    EXPECT_EQ(TFocusedWindow::FromHyprland(window, 0),
              (TFocusedWindow{{100, 50, 900, 650}, {100, 50, 900, 650}}));
    EXPECT_EQ(TFocusedWindow::FromHyprland("{}", 2), std::nullopt); // no active window
    // The size is judged before the border is added; a width of 0 is no window, although a border
    // of 2 would make it 4 wide.
    EXPECT_EQ(TFocusedWindow::FromHyprland(R"({"at":[1,2],"size":[0,5]})", 2), std::nullopt);
    EXPECT_EQ(TFocusedWindow::HyprlandBorder(R"({"option":"general:border_size","int":3})"), 3);
    // An unreadable answer counts as no border, which makes both rectangles of a window equal.
    EXPECT_EQ(TFocusedWindow::HyprlandBorder("no"), 0);
}

// InSwayConfig hands the pattern of an include line to the reader and treats each string it
// returns as the contents of one file.
TEST(TCaptureBindingTest, IncludedFilesAreReadWithTheVariablesSetBeforeAndWithinBounds)
{
    std::vector<std::string> asked;
    std::size_t reads = 0;
    // The binding in the first entry uses $k without setting it, so it is found only if variables
    // of the including config reach the included text. The second entry includes itself.
    const std::map<std::string, std::vector<std::string>> files = {
        {"/etc/sway/config.d/*", {"bindsym a exec grim", "bindsym Print exec $k --capture"}},
        {"~/.config/sway/self", {"include ~/.config/sway/self"}},
    };
    // Records each request; an unknown pattern gives an empty list, as if no file matched.
    const TCaptureBinding::TIncludeReader reader = [&](const std::string& pattern) {
        asked.push_back(pattern);
        ++reads;
        const auto it = files.find(pattern);
        return it == files.end() ? std::vector<std::string>{} : it->second;
    };
    // $dir is expanded before the reader is asked, and $k then turns the included line into "exec
    // kaptor --capture".
    EXPECT_TRUE(TCaptureBinding::InSwayConfig(
        "set $dir /etc/sway\nset $k kaptor\ninclude $dir/config.d/*\n", reader));
    // Checked here because the calls below add to the same list.
    EXPECT_EQ(asked, std::vector<std::string>{"/etc/sway/config.d/*"});
    EXPECT_FALSE(TCaptureBinding::InSwayConfig("include /nothing\n", reader));
    EXPECT_FALSE(TCaptureBinding::InSwayConfig("include /etc/sway/config.d/*\n"))
        << "no reader: the includes are not read";
    // A file that includes itself is read only to a bounded depth.
    reads = 0;
    EXPECT_FALSE(TCaptureBinding::InSwayConfig("include ~/.config/sway/self\n", reader));
    // More than one read shows that nested includes are followed; the upper limit leaves the exact
    // depth open.
    EXPECT_GT(reads, 1U);
    EXPECT_LT(reads, 10U);
}

// A binding counts if a command it runs has a program whose file name is exactly kaptor, with any
// directory before it, and an argument that is --capture or starts with --capture=. So
// kaptor-helper, notkaptor and --capturex all fail.
TEST(TCaptureBindingTest, ABindingCountsWhenItRunsKaptorWithCapture)
{
    struct TCase
    {
        const char* Config;
        bool Bound;
    };
    // The cases without a key matter as much as the spellings: a bare exec runs at start, and
    // button bindings inside a bar belong to the mouse. Such a bar must also end at its closing
    // brace, or the Print binding after it would be lost. In the $kk case the longer name wins and
    // gives grim, not the value of $k followed by a k.
    const TCase cases[] = {
        {"bindsym Print exec kaptor --capture", true},
        {"  bindsym --release Print exec /opt/k/kaptor --capture=window", true},
        {"bindcode 107 exec '/usr/bin/kaptor' --capture", true},
        {"set $mod Mod4\nbindsym $mod+p exec kaptor --capture\n", true},
        {"bindsym Print exec grim", false},
        {"bindsym Print exec kaptor", false},
        {"bindsym Print exec kaptor-helper --capture", false},
        {"# bindsym Print exec kaptor --capture", false},
        {"exec kaptor --capture", false}, // run once at start, no key
        {"bindsym Print exec notkaptor --capture", false},
        {"", false},
        // The command quoted whole, in either quotes, and parts of it quoted.
        {"bindsym Print exec \"/path/kaptor --capture\"", true},
        {"bindsym Print exec '/path/kaptor --capture=client'", true},
        {"bindsym Print exec \"/my dir/kaptor\" --capture", true},
        {"bindsym Print exec \"kaptor\"", false},
        {"bindsym Print exec \"kaptor --capturex\"", false},
        // sway's options of a binding, exec_always, i3's --no-startup-id, criteria.
        {"bindsym --no-repeat --locked --to-code Print exec kaptor --capture", true},
        {"bindsym --input-device=1:1:keyboard --inhibited --no-warn Print exec kaptor --capture",
         true},
        {"bindcode --release 107 exec_always kaptor --capture", true},
        {"bindsym Print exec --no-startup-id kaptor --capture", true},
        {"bindsym Print [app_id=\"x\"] exec kaptor --capture", true},
        // Chained commands: the capture in any of them; ";" inside quotes chains nothing.
        {"bindsym Print exec notify-send shot; exec kaptor --capture", true},
        {"bindsym Print mode default, exec kaptor --capture", true},
        {"bindsym Print exec \"notify-send a; kaptor --capture\"", true},
        {"bindsym Print exec sh -c 'sleep 0.2 && kaptor --capture=window'", true},
        {"bindsym Print exec grim; exec kaptor", false},
        // Variables, the longest name first, also in another variable's value.
        {"set $k /opt/kaptor\nbindsym Print exec $k --capture", true},
        {"set $k kaptor\nset $kk grim\nbindsym Print exec $kk --capture", false},
        {"set $bin /opt\nset $k $bin/kaptor\nbindsym Print exec $k --capture", true},
        {"bindsym Print exec $unset --capture", false},
        // Lines joined at a backslash; comment lines only at their start.
        {"bindsym Print \\\n  exec kaptor \\\n  --capture", true},
        {"  # bindsym Print exec kaptor --capture\nbindsym Print exec grim", false},
        // Blocks: a bindsym block, a mode's bindings (inline or in a block), a bar's own
        // mouse bindings (no key), a brace on the line after its head.
        {"bindsym {\n  Print exec kaptor --capture\n}", true},
        {"bindsym --release {\n  Print exec grim\n  Shift+Print exec kaptor --capture\n}", true},
        {"mode \"shot\" {\n  bindsym Print exec kaptor --capture\n}", true},
        {"mode --pango_markup \"shot\" bindsym p exec kaptor --capture", true},
        {"bar {\n  bindsym button1 exec kaptor --capture\n}", false},
        {"bar\n{\n  bindsym button1 exec kaptor --capture\n}\nbindsym Print exec grim", false},
        {"bindsym\n{\n  Print exec kaptor --capture\n}", true},
        {"bar {\n}\nbindsym Print exec kaptor --capture", true},
        {"bindsym Print", false},
        {"bindsym --release", false},
    };
    // No reader is passed, so each config is judged by its own text alone.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Config);
        EXPECT_EQ(TCaptureBinding::InSwayConfig(c.Config), c.Bound);
    }
    // The answer is a JSON object holding the config as one string. The raw literal leaves \n as
    // two characters, which the JSON parser turns into a line break, so the bar and the binding
    // are separate lines.
    EXPECT_TRUE(TCaptureBinding::InSwayConfigAnswer(
        R"({"config":"bar {}\nbindsym Print exec kaptor --capture\n"})"));
    EXPECT_FALSE(TCaptureBinding::InSwayConfigAnswer("not json"));
    EXPECT_TRUE(TCaptureBinding::InHyprlandBinds(
        R"([{"key":"Print","dispatcher":"exec","arg":"kaptor --capture"}])"));
    // The argument alone is not enough: the same text under another dispatcher starts no program.
    EXPECT_FALSE(TCaptureBinding::InHyprlandBinds(
        R"([{"key":"Print","dispatcher":"killactive","arg":"kaptor --capture"}])"));
    // The binds are expected as a JSON array; an object holds none and gives false.
    EXPECT_FALSE(TCaptureBinding::InHyprlandBinds("{}"));
}

} // namespace

namespace {

TEST(TCompositorActiveWindowTest, WithoutTheCompositorsIpcThereIsNoActiveWindowSaidOnce)
{
    TCompositorActiveWindow window({.Sway = "", .Hyprland = ""});
    // The capture spans both calls below, so a message repeated by the second one would show up in
    // the comparison.
    testing::internal::CaptureStderr();
    EXPECT_EQ(window.ActiveWindowRect(false), std::nullopt);
    EXPECT_EQ(window.ActiveWindowRect(true), std::nullopt);
    const std::string said = testing::internal::GetCapturedStderr();
    // The expected text is Japanese, so this test relies on the catalog being set to that language
    // when it runs.
    EXPECT_EQ(said, "kaptor: この Wayland のコンポジターはどのウィンドウがアクティブかをプログラム"
                    "に知らせません。アクティブウィンドウのキャプチャーは画面全体になります\n");
}

TEST(TCompositorActiveWindowTest, ASocketThatDoesNotAnswerIsNoActiveWindowSaidInTheLanguage)
{
    // A socket path that does not exist stands for a compositor that cannot be reached. The
    // message names sway and tells the user that the full screen is captured instead.
    const struct
    {
        TLanguage Language;
        std::string Said;
    } cases[] = {
        {TLanguage::Japanese,
         "kaptor: sway の IPC "
         "が応答しません。アクティブウィンドウのキャプチャーは画面全体になります\n"},
        {TLanguage::English,
         "kaptor: sway's IPC does not answer; captures of the active window take the full "
         "screen\n"},
    };
    for (const auto& c : cases) {
        TTextCatalog::SetLanguage(c.Language);
        // A new object for each language: the message is said once per object, so a shared one
        // would stay silent in the second case.
        TCompositorActiveWindow window({.Sway = "/nonexistent/sway-ipc.sock", .Hyprland = ""});
        testing::internal::CaptureStderr();
        EXPECT_EQ(window.ActiveWindowRect(false), std::nullopt);
        const std::string said = testing::internal::GetCapturedStderr();
        // The language is shared by the whole process, so it goes back to Japanese before the next
        // case and for the tests that expect Japanese text.
        TTextCatalog::SetLanguage(TLanguage::Japanese);
        EXPECT_EQ(said, c.Said);
    }
}

} // namespace
