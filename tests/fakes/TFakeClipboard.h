#pragma once

#include "IClipboard.h"
#include "TFakeCallLog.h"
#include "TKaptorError.h"
#include "TPicture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A clipboard whose content the test sets. Reads can be made to fail with a message; a written
// picture becomes the content and FOnChange runs inside WritePicture, as the system reports
// the change while the write is still going on.
class TFakeClipboard : public IClipboard
{
public:
    bool HasPicture() override
    {
        Log("HasPicture");
        return FPicture.has_value() || FReadPictureError.has_value();
    }
    bool HasText() override
    {
        Log("HasText");
        return FText.has_value() || FReadTextError.has_value();
    }
    bool IsSecret() override
    {
        Log("IsSecret");
        return FSecret;
    }
    TPicture ReadPicture() override
    {
        Log("ReadPicture");
        ++FPictureReads;
        if (FReadPictureError)
            throw TKaptorError(*FReadPictureError);
        return FPicture.value();
    }
    std::string ReadText() override
    {
        Log("ReadText");
        ++FTextReads;
        if (FReadTextError)
            throw TKaptorError(*FReadTextError);
        return FText.value();
    }
    void WritePicture(std::shared_ptr<const TPicture> picture) override
    {
        Log("WritePicture");
        if (FWritePictureError)
            throw TKaptorError(*FWritePictureError);
        FWritten.push_back(*picture);
        FPicture = *picture;
        FText.reset();
        FSecret = false;
        if (FOnChange)
            FOnChange();
    }

    // The content: a picture, a text, both or neither.
    std::optional<TPicture> FPicture;
    std::optional<std::string> FText;
    bool FSecret = false;
    // Set: the content of that kind is announced but reading it throws this message.
    std::optional<std::string> FReadPictureError;
    std::optional<std::string> FReadTextError;
    std::optional<std::string> FWritePictureError;
    std::function<void()> FOnChange;

    std::vector<TPicture> FWritten;
    int FPictureReads = 0;
    int FTextReads = 0;
    TFakeCallLog* FLog = nullptr;

private:
    void Log(const char* call)
    {
        if (FLog)
            FLog->Add(call);
    }
};
