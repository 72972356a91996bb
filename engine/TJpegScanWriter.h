#pragma once

#include <cstddef>
#include <cstdint>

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

    // Eight bits; the bits to drop must be gone by now.
    void PutByte(std::uint8_t byte)
    {
        FBits = (FBits << 8) | byte;
        Emit(static_cast<std::uint8_t>(FBits >> FPending));
        FBits &= (1u << FPending) - 1;
    }

    // Bits waiting for the rest of their byte (0 to 7).
    int Pending() const { return FPending; }
    std::size_t Written() const { return static_cast<std::size_t>(FOut - FStart); }
    // Bytes after the scan, as they are (a marker).
    void PutRaw(std::uint8_t byte) { *FOut++ = byte; }

private:
    void Emit(std::uint8_t byte)
    {
        *FOut++ = byte;
        if (byte == 0xFF)
            *FOut++ = 0x00;
    }

    std::uint8_t* FStart;
    std::uint8_t* FOut;
    std::uint64_t FBits = 0; // the pending bits, in the low FPending bits
    int FPending = 0;
    int FDrop;
};
