#pragma once

#include "IHotKey.h"
#include "TKaptorError.h"

#include <functional>
#include <optional>
#include <string>

// A hot key the test presses itself; registering or giving it back can be made to fail.
class TFakeHotKey : public IHotKey
{
public:
    void Register(std::function<void()> onPress) override
    {
        ++FRegisterCalls;
        if (FRegisterError) {
            throw TKaptorError(*FRegisterError);
        }
        FOnPress = std::move(onPress);
    }
    void Unregister() override
    {
        ++FUnregisterCalls;
        if (FOnUnregister) {
            FOnUnregister();
        }
        if (FUnregisterError) {
            throw TKaptorError(*FUnregisterError);
        }
        FOnPress = nullptr;
    }
    std::string Advice() const override { return FAdvice; }
    // Presses the key; false when nobody holds it.
    bool Press()
    {
        if (!FOnPress) {
            return false;
        }
        FOnPress();
        return true;
    }

    std::optional<std::string> FRegisterError;
    std::optional<std::string> FUnregisterError;
    std::string FAdvice = "bind Print to \"kaptor --capture\"";
    std::function<void()> FOnPress;
    std::function<void()> FOnUnregister;
    int FRegisterCalls = 0;
    int FUnregisterCalls = 0;
};
