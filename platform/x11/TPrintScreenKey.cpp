#include "TPrintScreenKey.h"

#include "TXcbConnection.h"
#include "TXcbEventPump.h"
#include "TXcbHotKey.h"

#include <utility>

namespace {

// Where the desktop holds Print Screen, the user can still have the key, and Kaptor's capture.
constexpr const char* KPrintHeldAdvice =
    "The desktop (or another program) holds Print Screen. Release it in the desktop's keyboard "
    "settings and start Kaptor again, or bind Print (or any key) to the command "
    "\"kaptor --capture\"; \"kaptor --help\" gives the steps for GNOME, KDE Plasma, Xfce and "
    "other window managers.";

} // namespace

TPrintScreenKey::TPrintScreenKey(TXcbConnection& connection)
    : FHotKey(std::make_unique<TXcbHotKey>(connection,
                                           [this] {
                                               if (FOnPress) {
                                                   FOnPress();
                                               }
                                           })),
      FPump(std::make_unique<TXcbEventPump>(
          connection, [this](const xcb_generic_event_t& event) { FHotKey->HandleEvent(event); }))
{
}

TPrintScreenKey::~TPrintScreenKey() = default;

void TPrintScreenKey::Register(std::function<void()> onPress)
{
    FOnPress = std::move(onPress);
    FHotKey->Register();
}

void TPrintScreenKey::Unregister()
{
    FHotKey->Unregister();
    FOnPress = nullptr;
}

std::string TPrintScreenKey::Advice() const
{
    return KPrintHeldAdvice;
}
