#pragma once

#include "IHotKey.h"

#include <functional>
#include <memory>
#include <string>

class TXcbConnection;
class TXcbEventPump;
class TXcbHotKey;

// Print Screen as the tool's hot key on X11: the grab of the key on the root window, with the
// connection's events pumped on the GUI thread so that each press arrives there.
class TPrintScreenKey : public IHotKey
{
public:
    // The connection must outlive this object.
    explicit TPrintScreenKey(TXcbConnection& connection);
    ~TPrintScreenKey() override;
    TPrintScreenKey(const TPrintScreenKey&) = delete;
    TPrintScreenKey& operator=(const TPrintScreenKey&) = delete;

    void Register(std::function<void()> onPress) override;
    void Unregister() override;
    std::string Advice() const override;

private:
    std::function<void()> FOnPress;
    std::unique_ptr<TXcbHotKey> FHotKey;
    std::unique_ptr<TXcbEventPump> FPump;
};
