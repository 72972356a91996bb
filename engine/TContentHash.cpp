/*
 * Computes 64-bit XXH3 digests that tell saved content apart: a picture is fed in piece by piece,
 * a text in one call.
 */
#include "TContentHash.h"

#include <memory>
#include <new>
#include <xxhash.h>

namespace {

// Different seeds keep a text and a picture with the same bytes from sharing a digest by design.
constexpr XXH64_hash_t KPictureSeed = 0x50494354; // "PICT"
constexpr XXH64_hash_t KTextSeed = 0x54455854;    // "TEXT"

struct TStateFree
{
    void operator()(XXH3_state_t* state) const noexcept { XXH3_freeState(state); }
};

} // namespace

std::uint64_t TContentHash::Of(const TPicture& picture)
{
    const std::unique_ptr<XXH3_state_t, TStateFree> state(XXH3_createState());
    if (!state)
        throw std::bad_alloc();
    XXH3_64bits_reset_withSeed(state.get(), KPictureSeed);
    // The shape is hashed too, so equal pixel bytes laid out as 2 by 8 and 4 by 4 differ.
    const std::int64_t header[] = {picture.Width(), picture.Height(),
                                   static_cast<std::int64_t>(picture.Format()),
                                   picture.BitsPerPixel()};
    XXH3_64bits_update(state.get(), header, sizeof header);
    XXH3_64bits_update(state.get(), picture.Palette().data(),
                       picture.Palette().size() * sizeof(std::uint32_t));
    if (!picture.IsEmpty()) {
        // Rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2. Rows go in singly,
        // so bytes beyond this length don't count.
        const std::size_t rowBytes =
            (static_cast<std::size_t>(picture.Width()) * picture.BitsPerPixel() + 7) / 8;
        for (std::int32_t y = 0; y < picture.Height(); ++y)
            XXH3_64bits_update(state.get(), picture.Row(y), rowBytes);
    }
    return XXH3_64bits_digest(state.get());
}

std::uint64_t TContentHash::Of(const std::string& text)
{
    return XXH3_64bits_withSeed(text.data(), text.size(), KTextSeed);
}
