#include "TPngEncoder.h"

#include "TBufferShelf.h"
#include "TKaptorError.h"
#include "TPngRows.h"
#include "TPngStrip.h"
#include "TPngStripCoder.h"
#include "TPngStripOrder.h"
#include "TTextCatalog.h"
#include "TWorkerPool.h"

#include <algorithm>
#include <isa-l/igzip_lib.h>
#include <string>

namespace {

// Rows per strip at least: fewer would cost compression (each strip starts without history).
constexpr std::int32_t KMinStripRows = 16;
// The compressor's level of saved files (see TPngEncoder::KSaveLevel).
constexpr int KSaveLevelChosen = 1;

} // namespace

std::string TPngEncoder::ErrorMessage(int code)
{
    return TTextCatalog::Format(TTextId::PngError, {std::to_string(code)});
}

std::vector<std::uint8_t> TPngEncoder::Encode(const TPicture& picture)
{
    return *Encode(picture, TOptions{});
}

std::optional<std::vector<std::uint8_t>> TPngEncoder::Encode(const TPicture& picture,
                                                             const TOptions& options)
{
    std::vector<std::uint8_t> bytes;
    // Room for the rows stored as they are: the vector never moves on the way (a move of a
    // large one costs more than the encode), and pages not written are never touched.
    const std::size_t raw =
        (TPngRows::RowBytes(picture) + 1) * static_cast<std::size_t>(std::max(picture.Height(), 0));
    bytes.reserve(raw + raw / 64 + 4096);
    const bool done = Encode(picture, options, [&bytes](const iovec* buffers, int count) {
        for (int i = 0; i < count; ++i) {
            const auto* data = static_cast<const std::uint8_t*>(buffers[i].iov_base);
            bytes.insert(bytes.end(), data, data + buffers[i].iov_len);
        }
    });
    if (!done)
        return std::nullopt;
    return bytes;
}

bool TPngEncoder::Encode(const TPicture& picture, const TOptions& options, const TSink& sink)
{
    if (picture.IsEmpty())
        return true;
    const int level = options.Level == KSaveLevel ? KSaveLevelChosen : options.Level;
    if (level < ISAL_DEF_MIN_LEVEL || level > ISAL_DEF_MAX_LEVEL)
        throw TKaptorError(ErrorMessage(ISAL_INVALID_LEVEL));
    TWorkerPool& pool = TWorkerPool::Shared();
    const std::size_t threads = std::min(options.Helpers, pool.Workers()) + 1;
    const std::int32_t height = picture.Height();
    // Several strips a thread even out strips that compress slower than others, and threads
    // that the machine's other work holds back: on a loaded machine the 4K photo took 19 ms
    // with one a thread, 13 to 16 ms with two, four or eight, and eight made the file 0.4%
    // larger. One thread makes one strip of the whole picture, as a plain encoder would.
    const std::int64_t wanted = options.Strips > 0
                                    ? static_cast<std::int64_t>(std::min<std::size_t>(
                                          options.Strips, static_cast<std::size_t>(height)))
                                : threads == 1 ? 1
                                               : static_cast<std::int64_t>(threads) * 4;
    const std::int32_t stripRows = static_cast<std::int32_t>(
        std::max<std::int64_t>(KMinStripRows, (height + wanted - 1) / wanted));
    TBufferShelf shelf;
    std::vector<TPngStrip> strips;
    for (std::int32_t y = 0; y < height; y += std::min(stripRows, height - y))
        strips.push_back(TPngStrip{.FirstRow = y, .EndRow = y + std::min(stripRows, height - y)});

    TPngStripOrder order(picture, strips, shelf, sink);
    std::atomic<bool> cancelled = false;
    pool.Run(strips.size(), threads - 1, [&](std::size_t i) {
        if (!cancelled && !(options.Cancel && options.Cancel->load()))
            TPngStripCoder::Deflate(picture, strips[i],
                                    {.Level = level,
                                     .First = i == 0,
                                     .Last = i + 1 == strips.size(),
                                     .Literals = options.Literals,
                                     .Cancel = options.Cancel},
                                    shelf);
        else
            strips[i].Cancelled = true;
        if (strips[i].Cancelled) {
            cancelled = true;
            order.Stop();
            return;
        }
        order.Done(i);
    });
    return !cancelled;
}
