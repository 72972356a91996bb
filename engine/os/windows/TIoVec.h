#pragma once

#include <cstddef>

// Buffers written in one call, in the shape of POSIX's struct iovec, which Windows lacks; the
// file writer goes through them one by one.
struct iovec
{
    void* iov_base;
    std::size_t iov_len;
};
