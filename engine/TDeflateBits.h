#pragma once

#include <cstdint>
#include <cstring>

// The stream's bits, least significant first, stored eight bytes at a time: out has room for
// eight bytes past the last one written.
class TDeflateBits
{
public:
    explicit TDeflateBits(std::uint8_t* out) : FOut(out) {}

    void Put(std::uint64_t code, unsigned length)
    {
        FBuffer |= code << FCount;
        FCount += length;
    }
    // Stores the whole bytes held; at most seven bits stay.
    void Store()
    {
        std::memcpy(FOut, &FBuffer, sizeof FBuffer);
        FOut += FCount >> 3;
        FBuffer = FCount >= 64 ? 0 : FBuffer >> (FCount & ~7u);
        FCount &= 7;
    }
    // Pads with zero bits to the next byte boundary and stores the rest.
    std::uint8_t* End()
    {
        FCount = (FCount + 7) & ~7u;
        Store();
        return FOut;
    }

private:
    std::uint8_t* FOut;
    std::uint64_t FBuffer = 0;
    unsigned FCount = 0;
};
