#pragma once

#include "TJpegBitString.h"
#include "TJpegHuffmanCode.h"

#include <array>
#include <cstdint>

// Huffman coding of the MCUs of a baseline sequential scan, bit for bit as libjpeg codes them:
// each block's DC as the difference from the last DC of its component, then the AC
// coefficients in zigzag order as runs of zeros and magnitudes, ZRL for sixteen zeros and EOB
// for the zeros at the end.
class TJpegMcuCoder
{
public:
    static constexpr int MaxBlocks = 10; // blocks in one MCU
    static constexpr int MaxComponents = 4;
    // One block's quantised coefficients in natural order (row by row).
    using TBlock = std::array<std::int16_t, 64>;
    using TPredictors = std::array<int, MaxComponents>;

    // The component (in scan order) that block number block of an MCU belongs to.
    void SetBlock(int block, int component);
    void SetBlocks(int blocks) { FBlocks = blocks; }
    // The tables of a component (in scan order).
    void SetTables(int component, const TJpegHuffmanCode& dc, const TJpegHuffmanCode& ac);

    int Blocks() const { return FBlocks; }
    int ComponentOf(int block) const { return FComponentOf[static_cast<std::size_t>(block)]; }

    // Appends the coded MCU of Blocks() blocks to bits. Each block's DC is coded against
    // predictors[its component], which then holds that DC. False when a value has no code in
    // the tables (nothing sensible has been appended then).
    bool Encode(const TBlock* blocks, TPredictors& predictors, TJpegBitString& bits) const;

private:
    struct TTables
    {
        TJpegHuffmanCode Dc;
        TJpegHuffmanCode Ac;
    };

    int FBlocks = 0;
    std::array<int, MaxBlocks> FComponentOf{};
    std::array<TTables, MaxComponents> FTables{};
};
