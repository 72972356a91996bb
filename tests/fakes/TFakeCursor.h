#pragma once

#include "ICursor.h"
#include "TFakeCallLog.h"
#include "TKaptorError.h"

#include <optional>
#include <string>

// A cursor at a position the test sets, with an image, an attach result and failures to
// choose. It keeps count of attaches and detaches so a test can see that every attach was
// undone.
class TFakeCursor : public ICursor
{
public:
    TPoint CursorPos() override
    {
        Log("CursorPos");
        if (FPosError)
            throw TKaptorError(*FPosError);
        return FPosition;
    }
    bool WindowFromPoint(const TPoint&) override
    {
        Log("WindowFromPoint");
        return FWindowUnder;
    }
    TInputAttach AttachInput(const TPoint&) override
    {
        Log("AttachInput");
        if (FAttach == TInputAttach::Attached)
            ++FAttachedNow;
        return FAttach;
    }
    void DetachInput() override
    {
        Log("DetachInput");
        ++FDetaches;
        --FAttachedNow;
        if (FDetachError)
            throw TKaptorError(*FDetachError);
    }
    std::optional<TCursorImage> CursorImage() override
    {
        Log("CursorImage");
        if (FImageError)
            throw TKaptorError(*FImageError);
        return FImage;
    }

    TPoint FPosition{20, 20};
    bool FWindowUnder = true;
    TInputAttach FAttach = TInputAttach::NotNeeded;
    std::optional<TCursorImage> FImage;
    std::optional<std::string> FPosError;
    std::optional<std::string> FImageError;
    std::optional<std::string> FDetachError;

    int FAttachedNow = 0; // attaches not yet undone
    int FDetaches = 0;
    TFakeCallLog* FLog = nullptr;

private:
    void Log(const char* call)
    {
        if (FLog)
            FLog->Add(call);
    }
};
