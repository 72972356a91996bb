/*
 * Hashes bytes with XXH3 under a random key that is made on first use and kept for the life of the
 * process, and overwrites strings in place.
 */
#include "TSecretDigest.h"

#include <array>
#include <random>
#include <xxhash.h>

namespace {

using TKey = std::array<unsigned char, 192>;

const TKey& Key()
{
    // A static local is initialised once even when threads race here, so all digests share one
    // key.
    static const TKey key = [] {
        TKey bytes{};
        std::random_device random;
        for (std::size_t i = 0; i < bytes.size(); i += sizeof(unsigned)) {
            const unsigned value = random();
            for (std::size_t j = 0; j < sizeof(unsigned) && i + j < bytes.size(); ++j)
                bytes[i + j] = static_cast<unsigned char>(value >> (8 * j));
        }
        return bytes;
    }();
    return key;
}

static_assert(std::tuple_size_v<TKey> >= XXH3_SECRET_SIZE_MIN);

} // namespace

std::uint64_t TSecretDigest::Of(std::string_view bytes)
{
    const TKey& key = Key();
    return XXH3_64bits_withSecret(bytes.data(), bytes.size(), key.data(), key.size());
}

// Resizing to the capacity does not reallocate, so the old bytes stay in reach and nothing throws.
void TSecretDigest::Wipe(std::string& bytes) noexcept
{
    // The whole buffer, what lies past the end of the text too (a text cut at a NUL).
    bytes.resize(bytes.capacity());
    volatile char* at = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        at[i] = 0;
    bytes.clear();
}
