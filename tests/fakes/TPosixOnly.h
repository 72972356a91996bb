#pragma once

#include <gtest/gtest.h>

// A test of what only POSIX has (fork, permission bits, resource limits, other users, mounts,
// FIFOs) is built on POSIX alone; on Windows its place holds one that is skipped with the
// reason, so the run still lists it. Use in the #else of an #ifndef _WIN32 around the test.
#define KAPTOR_POSIX_ONLY(suite, name, why)                                                        \
    TEST(suite, name)                                                                              \
    {                                                                                              \
        GTEST_SKIP() << "POSIX only: " << why;                                                     \
    }
#define KAPTOR_POSIX_ONLY_F(fixture, name, why)                                                    \
    TEST_F(fixture, name)                                                                          \
    {                                                                                              \
        GTEST_SKIP() << "POSIX only: " << why;                                                     \
    }
