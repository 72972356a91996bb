#include "TBgrxRow.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using TConvert = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t);

// Each pixel goes over as one 4-byte word, whose last byte the next pixel overwrites; the
// last pixel goes byte by byte.
void Words(const std::uint8_t* in, std::uint8_t* out, std::size_t width)
{
    if (width == 0)
        return;
    std::size_t x = 0;
    for (; x + 1 < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, in + x * 4, 4);
        std::memcpy(out + x * 3, &pixel, 4);
    }
    const std::uint8_t last[3] = {in[x * 4], in[x * 4 + 1], in[x * 4 + 2]};
    std::memcpy(out + x * 3, last, 3);
}

#if defined(__x86_64__)
// Four pixels at a time: 16 bytes in, 12 out, the other 4 stored bytes overwritten by the next
// group. The store ends where the next load begins at the latest, so the copy may run in
// place; the loop stops while a whole 16-byte store still fits in the row.
__attribute__((target("ssse3"))) void Shuffled(const std::uint8_t* in, std::uint8_t* out,
                                               std::size_t width)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::size_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 3), _mm_shuffle_epi8(pixels, order));
    }
    Words(in + x * 4, out + x * 3, width - x);
}

TConvert Best()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") ? Shuffled : Words;
}
#else
TConvert Best()
{
    return Words;
}
#endif

} // namespace

void TBgrxRow::ToBgr(const std::uint8_t* in, std::uint8_t* out, std::size_t width)
{
    static const TConvert convert = Best();
    convert(in, out, width);
}
