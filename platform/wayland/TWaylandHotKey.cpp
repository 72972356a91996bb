#include "TWaylandHotKey.h"

#include "TCaptureBinding.h"
#include "TCompositorIpc.h"
#include "TGlobalShortcutsPortal.h"
#include "TKaptorError.h"
#include "TTextCatalog.h"

#include <QDBusConnection>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <wordexp.h>

namespace {

// What is true where the compositor's bindings were read and none runs the command: nothing
// holds the key, it is just not bound; a reload of the configuration is enough.
std::string NoBindingText(const std::string& compositor, const std::string& command,
                          const std::string& line, const std::string& reload)
{
    return TTextCatalog::Format(TTextId::WaylandNoBinding, {compositor, command, line, reload});
}

// Bounds on what one include line of sway's configuration makes us read.
constexpr std::size_t KMaxIncludeMatches = 64;
constexpr std::uintmax_t KMaxIncludeSize = 1024 * 1024;

// Where sway looks for its configuration, for include lines with a relative path.
std::filesystem::path SwayConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config != nullptr && *config == '/')
        return std::filesystem::path(config) / "sway";
    return home != nullptr ? std::filesystem::path(home) / ".config" / "sway"
                           : std::filesystem::path();
}

// The files of one include line, as sway expands its pattern (~, $VARIABLES, globs; never a
// command substitution), each a regular file of a bounded size.
std::vector<std::string> ReadSwayInclude(const std::string& pattern)
{
    std::vector<std::string> texts;
    wordexp_t words{};
    if (wordexp(pattern.c_str(), &words, WRDE_NOCMD) != 0) {
        return texts;
    }
    for (std::size_t i = 0; i < words.we_wordc && texts.size() < KMaxIncludeMatches; ++i) {
        std::filesystem::path path(words.we_wordv[i]);
        if (path.is_relative())
            path = SwayConfigFolder() / path;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error) ||
            std::filesystem::file_size(path, error) > KMaxIncludeSize || error)
            continue;
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.good() || in.eof())
            texts.push_back(text.substr(0, KMaxIncludeSize));
    }
    wordfree(&words);
    return texts;
}

} // namespace

TWaylandHotKey::TWaylandHotKey(TCompositorActiveWindow::TSockets sockets, std::string executable)
    : FSockets(std::move(sockets)), FExecutable(std::move(executable))
{
}

TWaylandHotKey::~TWaylandHotKey() = default;

std::string TWaylandHotKey::BindingHint(const std::string& executable)
{
    return TTextCatalog::Format(TTextId::WaylandBindingHint, {executable + " --capture"});
}

void TWaylandHotKey::Register(std::function<void()> onPress)
{
    FOnPress = std::move(onPress);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (TGlobalShortcutsPortal::Offered(bus)) {
        FPortal = std::make_unique<TGlobalShortcutsPortal>(
            bus,
            [this] {
                if (FOnPress)
                    FOnPress();
            },
            [this](const QString& why) {
                std::fprintf(stderr, "kaptor: %s\n",
                             TTextCatalog::Format(TTextId::PortalShortcutFailed,
                                                  {why.toStdString(), BindingHint(FExecutable)})
                                 .c_str());
            });
        FPortal->Bind();
        return;
    }
    if (!FSockets.Sway.empty()) {
        const std::optional<QByteArray> config =
            TCompositorIpc::Sway(FSockets.Sway, TCompositorIpc::KSwayGetConfig);
        if (config && TCaptureBinding::InSwayConfigAnswer(*config, &ReadSwayInclude))
            return;
        const std::string command = FExecutable + " --capture";
        throw TKaptorError(
            NoBindingText("sway", command, "bindsym Print exec " + command, "swaymsg reload"));
    }
    if (!FSockets.Hyprland.empty()) {
        const std::optional<QByteArray> binds =
            TCompositorIpc::Hyprland(FSockets.Hyprland, "j/binds");
        if (binds && TCaptureBinding::InHyprlandBinds(*binds))
            return;
        const std::string command = FExecutable + " --capture";
        throw TKaptorError(NoBindingText("Hyprland", command, "bind = , Print, exec, " + command,
                                         "hyprctl reload"));
    }
    // Whether this desktop has the binding cannot be read; a user who made it should not be
    // told at every start.
    std::fprintf(stderr, "kaptor: %s\n", BindingHint(FExecutable).c_str());
}

std::string TWaylandHotKey::Advice() const
{
    // Register's error says how to bind the key.
    return {};
}

void TWaylandHotKey::Unregister()
{
    FPortal.reset();
    FOnPress = nullptr;
}
