#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Writes the bits of a scan into memory, high bit first, stuffing a 0x00 after every 0xFF
// byte. The first bits it is given may be dropped: they belong to a byte that another writer
// completes.
class TJpegScanWriter
{
public:
    // out must hold the bytes written with their stuffing: at most twice as many as the bits
    // given make whole bytes.
    TJpegScanWriter(std::uint8_t* out, int drop) : FStart(out), FOut(out), FDrop(drop) {}

    // The low count bits of value (count at most 24), highest first.
    void Put(std::uint32_t value, int count)
    {
        if (FDrop > 0) {
            const int dropped = count < FDrop ? count : FDrop;
            FDrop -= dropped;
            count -= dropped;
            value &= count == 0 ? 0 : (1u << count) - 1;
        }
        FBits = (FBits << count) | value;
        FPending += count;
        while (FPending >= 8) {
            FPending -= 8;
            Emit(static_cast<std::uint8_t>(FBits >> FPending));
        }
        FBits &= (1u << FPending) - 1;
    }

    // The data bytes from p to end - 1 of a scan that is stuffed already: the 0x00 behind each
    // 0xFF is skipped, the first byte too when stuffed says it is one. stuffed then tells
    // whether the byte at end is. The bits to drop must be gone by now.
    void PutScan(const std::uint8_t* p, const std::uint8_t* end, bool& stuffed)
    {
        // The state is worked on in locals: stores through the byte pointer could alias the
        // fields, and they would be reloaded after every byte.
        std::uint8_t* out = FOut;
        std::uint64_t bits = FBits;
        const int pending = FPending;
        const std::uint64_t keep = (std::uint64_t{1} << pending) - 1;
        bool skip = stuffed;
        while (p < end) {
            // Eight bytes up to the next 0xFF (most of a scan) go over as one word.
            if (!skip && end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                word = __builtin_bswap64(word);
                const int plain = PlainBytes(word);
                if (plain == 8) {
                    const std::uint64_t shifted =
                        pending == 0 ? word : (bits << (64 - pending)) | (word >> pending);
                    bits = word & keep;
                    p += 8;
                    if (PlainBytes(shifted) == 8) {
                        const std::uint64_t bytes = __builtin_bswap64(shifted);
                        std::memcpy(out, &bytes, 8);
                        out += 8;
                    } else {
                        for (int shift = 56; shift >= 0; shift -= 8)
                            out = Emit(out, static_cast<std::uint8_t>(shifted >> shift));
                    }
                    continue;
                }
                // The bytes before the 0xFF one by one; the 0xFF and its stuffing below.
                for (int i = 0; i < plain; ++i) {
                    bits = (bits << 8) | *p++;
                    out = Emit(out, static_cast<std::uint8_t>(bits >> pending));
                    bits &= keep;
                }
            }
            const std::uint8_t byte = *p++;
            if (skip) {
                skip = false;
                continue;
            }
            bits = (bits << 8) | byte;
            out = Emit(out, static_cast<std::uint8_t>(bits >> pending));
            bits &= keep;
            skip = byte == 0xFF;
        }
        stuffed = skip;
        FOut = out;
        FBits = bits;
    }

    // How many bytes of word, from its highest on, come before the first 0xFF (8: none is).
    static int PlainBytes(std::uint64_t word)
    {
        constexpr std::uint64_t Lows = 0x7F7F7F7F7F7F7F7Fu;
        // The high bit of each byte of ~word that is not 0, exactly (no borrow between bytes).
        const std::uint64_t inverse = ~word;
        const std::uint64_t set = ((inverse & Lows) + Lows) | inverse | Lows;
        const std::uint64_t ffs = ~set;
        return ffs == 0 ? 8 : std::countl_zero(ffs) / 8;
    }

    // Bits waiting for the rest of their byte (0 to 7).
    int Pending() const { return FPending; }
    std::size_t Written() const { return static_cast<std::size_t>(FOut - FStart); }
    // Bytes after the scan, as they are (a marker).
    void PutRaw(std::uint8_t byte) { *FOut++ = byte; }

private:
    void Emit(std::uint8_t byte) { FOut = Emit(FOut, byte); }
    static std::uint8_t* Emit(std::uint8_t* out, std::uint8_t byte)
    {
        *out++ = byte;
        if (byte == 0xFF)
            *out++ = 0x00;
        return out;
    }

    std::uint8_t* FStart;
    std::uint8_t* FOut;
    std::uint64_t FBits = 0; // the pending bits, in the low FPending bits
    int FPending = 0;
    int FDrop;
};
