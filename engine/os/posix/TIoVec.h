#pragma once

// Buffers written in one call: POSIX's own struct iovec.
#include <sys/uio.h>
