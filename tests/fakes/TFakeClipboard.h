#pragma once

#include "IClipboard.h"
#include "TClipboardSnapshot.h"
#include "TFakeCallLog.h"
#include "TKaptorError.h"
#include "TPicture.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A clipboard that records what is written to it. A write can be made to fail with a message;
// FOnChange runs inside WritePicture with the snapshot of our own change, as a back end reports
// the change while the write is still going on.
class TFakeClipboard : public IClipboard
{
public:
    void WritePicture(std::shared_ptr<const TPicture> picture) override
    {
        if (FLog)
            FLog->Add("WritePicture");
        if (FWritePictureError)
            throw TKaptorError(*FWritePictureError);
        FWritten.push_back(*picture);
        if (FOnChange)
            FOnChange(TClipboardSnapshot{.HasPicture = true, .Picture = std::move(picture)});
    }

    std::optional<std::string> FWritePictureError;
    std::function<void(TClipboardSnapshot)> FOnChange;

    std::vector<TPicture> FWritten;
    TFakeCallLog* FLog = nullptr;
};
