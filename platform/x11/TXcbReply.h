#pragma once

#include <cstdlib>
#include <memory>

// xcb hands replies, errors and events over as malloc'ed blocks that the caller frees.
struct TXcbFree
{
    void operator()(void* block) const noexcept { std::free(block); }
};

// One reply, error or event of xcb, freed when it goes.
template <typename T> using TXcbReply = std::unique_ptr<T, TXcbFree>;
