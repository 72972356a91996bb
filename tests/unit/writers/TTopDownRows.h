#pragma once

#include "TPicture.h"

#include <cstring>
#include <memory>

// Memory holding a picture's rows top row first, as a screen grab arrives, for the pictures
// made over such memory (TPicture::OverTopDownRows).
struct TTopDownRows
{
    static std::shared_ptr<std::uint8_t[]> Of(const TPicture& picture)
    {
        const std::size_t stride = picture.Stride();
        auto storage = std::make_shared_for_overwrite<std::uint8_t[]>(picture.ByteSize());
        for (std::int32_t y = 0; y < picture.Height(); ++y)
            std::memcpy(storage.get() + static_cast<std::size_t>(y) * stride, picture.Row(y),
                        stride);
        return storage;
    }
};
