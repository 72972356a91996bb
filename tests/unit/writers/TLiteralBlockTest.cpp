#include "TLiteralBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::uint8_t KCanary = 0xA5;

// A small generator of our own: the standard distributions differ between libraries, and the
// cases must be the same bytes on every build.
class TRandom
{
public:
    explicit TRandom(std::uint64_t seed) : FState(seed) {}
    std::uint32_t Next()
    {
        FState = FState * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(FState >> 33);
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

private:
    std::uint64_t FState;
};

void Shuffle(TBytes& bytes, TRandom& random)
{
    for (std::size_t i = bytes.size(); i > 1; --i)
        std::swap(bytes[i - 1], bytes[random.Below(static_cast<std::uint32_t>(i))]);
}

// counts[k] bytes of value first + k: those of the values seen fewer than eight times first, side
// by side, so that stores meet runs of the longest codes, the rest in random order; then the most
// frequent value up to size, which adds to the largest count and leaves the longest codes as
// they are.
TBytes Counted(const std::vector<std::uint64_t>& counts, std::uint8_t first, std::size_t size)
{
    TBytes rare;
    TBytes rest;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        TBytes& part = counts[k] < 8 ? rare : rest;
        part.insert(part.end(), counts[k], static_cast<std::uint8_t>(first + k));
    }
    TRandom random(7);
    Shuffle(rest, random);
    TBytes bytes = rare;
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    const auto most = std::max_element(counts.begin(), counts.end()) - counts.begin();
    if (bytes.size() < size)
        bytes.resize(size, static_cast<std::uint8_t>(first + most));
    bytes.resize(size);
    return bytes;
}

TBytes Run(std::size_t size)
{
    return TBytes(size, 0x7F);
}

// Every value equally often.
TBytes Even(std::size_t size)
{
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    TRandom random(3);
    Shuffle(bytes, random);
    return bytes;
}

TBytes Noise(std::size_t size)
{
    TBytes bytes(size);
    TRandom random(5);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random.Next());
    return bytes;
}

// Fibonacci counts over 24 values and three values once: unlimited, the code would be 23 bits
// deep, so its longest codes are cut to the most the code builder allows (13 bits with ISA-L
// 2.30, 15 at most in the format).
TBytes Fibonacci(std::size_t size)
{
    std::vector<std::uint64_t> counts = {1, 1};
    while (counts.size() < 24)
        counts.push_back(counts[counts.size() - 1] + counts[counts.size() - 2]);
    counts.insert(counts.end(), {1, 1, 1});
    return Counted(counts, 100, size);
}

// What a filter leaves of a photo: small differences around zero, triangular over -24..24.
TBytes Photo(std::size_t size)
{
    TBytes bytes(size);
    TRandom random(11);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(static_cast<int>(random.Below(25)) - 12 +
                                         static_cast<int>(random.Below(25)) - 12);
    return bytes;
}

enum class TKind
{
    Stored,
    Coded,
};

struct TCase
{
    std::string Name;
    TBytes (*Make)(std::size_t);
    std::size_t Size;
    TKind Kind;
    unsigned Longest = 0;  // the longest code of a byte present reaches this at least
    double MaxShare = 1.0; // the output's size at most, as a share of the input's
};

std::ostream& operator<<(std::ostream& out, const TCase& c)
{
    return out << c.Name;
}

// The Fibonacci counts' sum, a multiple of 12: the sizes after it leave every tail of the loops
// that put three or four codes a store.
constexpr std::size_t KFibonacci = 121392;

const TCase KCases[] = {
    {"Empty", Run, 0, TKind::Stored},
    {"OneByte", Run, 1, TKind::Stored},
    {"RunOfOneValue", Run, 1000, TKind::Coded, 0, 0.25},
    {"RunOfOneValueTail", Run, 1003, TKind::Coded, 0, 0.25},
    {"EveryValueEquallyOften", Even, 256 * 64, TKind::Stored},
    {"NoiseOneStoredBlock", Noise, 65535, TKind::Stored},
    {"NoiseOneByteIntoASecond", Noise, 65536, TKind::Stored},
    {"NoiseManyStoredBlocks", Noise, 200000, TKind::Stored},
    {"DeepCodes", Fibonacci, KFibonacci, TKind::Coded, 13, 0.5},
    {"DeepCodesTail1", Fibonacci, KFibonacci + 1, TKind::Coded, 13, 0.5},
    {"DeepCodesTail2", Fibonacci, KFibonacci + 2, TKind::Coded, 13, 0.5},
    {"DeepCodesTail3", Fibonacci, KFibonacci + 3, TKind::Coded, 13, 0.5},
    {"PhotoRows", Photo, 128 * 1024, TKind::Coded, 0, 0.75},
    {"PhotoRowsTail1", Photo, 10001, TKind::Coded, 0, 0.75},
    {"PhotoRowsTail2", Photo, 10002, TKind::Coded, 0, 0.75},
    {"PhotoRowsTail3", Photo, 10003, TKind::Coded, 0, 0.75},
};

// Writes data into a buffer of MaxBytes and more, and checks that nothing past MaxBytes changed.
TBytes Write(const TBytes& data, bool final)
{
    const std::size_t room = TLiteralBlock::MaxBytes(data.size());
    TBytes out(room + 64, KCanary);
    const std::size_t written = TLiteralBlock::Write(data.data(), data.size(), final, out.data());
    EXPECT_LE(written, room);
    const auto changed = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(room), out.end(),
                                      [](std::uint8_t b) { return b != KCanary; });
    EXPECT_EQ(changed, out.end()) << "written at MaxBytes + " << (changed - out.begin()) - room;
    out.resize(std::min(written, room));
    return out;
}

struct TInflated
{
    int Result = Z_OK;
    std::size_t Unread = 0; // input bytes left after the stream's end
    TBytes Bytes;
};

// zlib's raw inflate, a decoder other than the writer.
TInflated Inflate(const TBytes& stream, std::size_t expected)
{
    TInflated inflated;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        inflated.Result = Z_MEM_ERROR;
        return inflated;
    }
    TBytes input = stream; // zlib's next_in is not const on every build
    inflated.Bytes.resize(expected + 1024);
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = inflated.Bytes.data();
    z.avail_out = static_cast<uInt>(inflated.Bytes.size());
    inflated.Result = inflate(&z, Z_FINISH);
    inflated.Unread = z.avail_in;
    inflated.Bytes.resize(z.total_out);
    inflateEnd(&z);
    return inflated;
}

void ExpectInflatesTo(const TBytes& stream, const TBytes& data)
{
    const TInflated inflated = Inflate(stream, data.size());
    EXPECT_EQ(inflated.Result, Z_STREAM_END);
    EXPECT_EQ(inflated.Unread, 0u) << "the size returned is the stream's";
    EXPECT_EQ(inflated.Bytes.size(), data.size());
    EXPECT_TRUE(inflated.Bytes == data);
}

// Reads a dynamic block's head (the first block of stream) for its literal code lengths.
class THead
{
public:
    explicit THead(const TBytes& stream) : FStream(stream) {}

    // The block's type: 0 stored, 1 fixed, 2 dynamic.
    unsigned Type()
    {
        Bits(1);
        return Bits(2);
    }

    // After Type() said dynamic: the code lengths of the 256 literals (0: no code).
    std::vector<unsigned> LiteralLengths()
    {
        const unsigned literals = Bits(5) + 257;
        const unsigned distances = Bits(5) + 1;
        const unsigned lengthCodes = Bits(4) + 4;
        static constexpr unsigned KOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::vector<unsigned> lengthLengths(19, 0);
        for (unsigned k = 0; k < lengthCodes; ++k)
            lengthLengths[KOrder[k]] = Bits(3);
        const TCode lengthCode(lengthLengths);
        std::vector<unsigned> lengths;
        while (lengths.size() < literals + distances) {
            const unsigned symbol = lengthCode.Decode(*this);
            if (symbol > 18)
                return {};
            if (symbol < 16) {
                lengths.push_back(symbol);
            } else if (symbol == 16) {
                if (lengths.empty())
                    return {};
                lengths.insert(lengths.end(), 3 + Bits(2), lengths.back());
            } else {
                lengths.insert(lengths.end(), symbol == 17 ? 3 + Bits(3) : 11 + Bits(7), 0u);
            }
        }
        lengths.resize(256);
        return lengths;
    }

private:
    // A canonical code, decoded a bit at a time.
    class TCode
    {
    public:
        explicit TCode(const std::vector<unsigned>& lengths) : FCounts(16, 0)
        {
            for (unsigned length = 1; length < 16; ++length)
                for (unsigned symbol = 0; symbol < lengths.size(); ++symbol)
                    if (lengths[symbol] == length) {
                        ++FCounts[length];
                        FSymbols.push_back(symbol);
                    }
        }
        unsigned Decode(THead& head) const
        {
            unsigned code = 0, first = 0, index = 0;
            for (unsigned length = 1; length < 16; ++length) {
                code |= head.Bits(1);
                if (code - first < FCounts[length])
                    return FSymbols[index + code - first];
                index += FCounts[length];
                first = (first + FCounts[length]) << 1;
                code <<= 1;
            }
            return 99; // no such code
        }

    private:
        std::vector<unsigned> FCounts;
        std::vector<unsigned> FSymbols;
    };

    unsigned Bits(unsigned count)
    {
        unsigned value = 0;
        for (unsigned k = 0; k < count; ++k, ++FAt) {
            const std::size_t byte = FAt >> 3;
            const unsigned bit = byte < FStream.size() ? (FStream[byte] >> (FAt & 7)) & 1 : 0;
            value |= bit << k;
        }
        return value;
    }

    const TBytes& FStream;
    std::size_t FAt = 0;
};

class LiteralBlock : public ::testing::TestWithParam<TCase>
{
protected:
    // The first block's type, and for a coded block its longest literal code and size.
    void CheckBlock(const TBytes& data, const TBytes& stream)
    {
        const TCase& c = GetParam();
        THead head(stream);
        const unsigned type = head.Type();
        if (c.Kind == TKind::Stored) {
            EXPECT_EQ(type, 0u) << "bytes no code shortens are stored";
            return;
        }
        ASSERT_EQ(type, 2u) << "a block with a code of its own";
        const std::vector<unsigned> lengths = head.LiteralLengths();
        ASSERT_EQ(lengths.size(), 256u) << "a head that reads";
        unsigned longest = 0;
        for (const std::uint8_t byte : data) {
            ASSERT_GT(lengths[byte], 0u) << "byte " << unsigned{byte} << " has no code";
            longest = std::max(longest, lengths[byte]);
        }
        EXPECT_GE(longest, c.Longest) << "the case no longer reaches the code's deepest lengths";
        EXPECT_LT(static_cast<double>(stream.size()),
                  c.MaxShare * static_cast<double>(data.size()));
    }
};

TEST_P(LiteralBlock, FinalBlockInflatesToItsBytes)
{
    const TBytes data = GetParam().Make(GetParam().Size);
    const TBytes stream = Write(data, true);
    CheckBlock(data, stream);
    ExpectInflatesTo(stream, data);
}

// A block that is not the last ends on a byte boundary with the sync flush's marker, so that the
// next block can be written after it: the two inflate as one stream to both blocks' bytes.
TEST_P(LiteralBlock, BlockNotLastIsFollowedByTheNext)
{
    const TBytes data = GetParam().Make(GetParam().Size);
    TBytes stream = Write(data, false);
    CheckBlock(data, stream);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_TRUE(TBytes(stream.end() - 4, stream.end()) == (TBytes{0, 0, 0xFF, 0xFF}));

    const TBytes second = Photo(3000);
    const TBytes next = Write(second, true);
    stream.insert(stream.end(), next.begin(), next.end());
    TBytes both = data;
    both.insert(both.end(), second.begin(), second.end());

    ExpectInflatesTo(stream, both);
}

INSTANTIATE_TEST_SUITE_P(Inputs, LiteralBlock, ::testing::ValuesIn(KCases),
                         [](const auto& test) { return test.param.Name; });

// Around the size where a code starts to pay for its head, the choice between a coded and a
// stored block is closest: each size still fits in MaxBytes and reads back, either way.
TEST(LiteralBlockSizes, EverySizeAroundTheBreakEvenFitsAndReadsBack)
{
    const TBytes photo = Photo(400);
    int stored = 0;
    int coded = 0;
    for (std::size_t size = 1; size <= photo.size(); ++size) {
        SCOPED_TRACE(size);
        const TBytes data(photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(size));
        for (const bool final : {true, false}) {
            TBytes stream = Write(data, final);
            ASSERT_FALSE(stream.empty());
            ++((stream[0] >> 1 & 3) == 0 ? stored : coded);
            EXPECT_LE(stream.size(), size + 5 + (final ? 0 : 5)) << "no longer than stored";
            if (!final) {
                const TBytes last = Write({}, true);
                stream.insert(stream.end(), last.begin(), last.end());
            }
            ExpectInflatesTo(stream, data);
        }
    }
    EXPECT_GT(stored, 0);
    EXPECT_GT(coded, 0);
}

} // namespace
