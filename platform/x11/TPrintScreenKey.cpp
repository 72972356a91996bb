/*
 * Feeds each event the pump delivers to the hot key, whose press handler calls the callback that
 * Register stores and Unregister clears.
 */
#include "TPrintScreenKey.h"

#include "TTextCatalog.h"
#include "TXcbConnection.h"
#include "TXcbEventPump.h"
#include "TXcbHotKey.h"

#include <utility>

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

// Defined here, where the pointed-to types are complete; the pump is destroyed first, so its
// lambda never meets a destroyed FHotKey.
TPrintScreenKey::~TPrintScreenKey() = default;

void TPrintScreenKey::Register(std::function<void()> onPress)
{
    // Stored before the key is registered, so a press finds its callback.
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
    return TTextCatalog::Text(TTextId::PrintHeldAdvice);
}
