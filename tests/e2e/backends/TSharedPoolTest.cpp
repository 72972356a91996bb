// The PNG encoder and the row copy of a screen grab share the process's one worker pool: they
// start no threads of their own, in a forked child neither (threads started there can wait for
// ever on a lock held at the fork).
#include "TParallelCopy.h"
#include "TPngEncoder.h"
#include "TWorkerPool.h"

#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> GThreadsStarted{0};

} // namespace

// Every thread of this test program starts here: counted, then handed to the real one.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) noexcept
{
    using TReal = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<TReal>(dlsym(RTLD_NEXT, "pthread_create"));
    ++GThreadsStarted;
    return real(thread, attributes, start, argument);
}

namespace {

// A screen-sized encode and copy, each large enough to be shared out; true when both gave
// their result.
bool EncodeAndCopy()
{
    TPicture picture(3840, 2160, TPixelFormat::Bgrx32);
    picture.SetPixelRgb(5, 7, 0x123456);
    const bool encoded = !TPngEncoder::Encode(picture).empty();
    const std::size_t rowBytes = 3840 * 4;
    std::vector<std::uint8_t> target(picture.ByteSize());
    TParallelCopy::CopyRowsReversed(target.data(), picture.Data(), rowBytes, 2160);
    return encoded && target[(2160 - 1) * rowBytes] == picture.Data()[0];
}

TEST(SharedPool, ThePngEncoderAndTheRowCopyStartNoThreadsOfTheirOwn)
{
    TWorkerPool::Shared(); // its workers start once, here
    const int before = GThreadsStarted;
    ASSERT_TRUE(EncodeAndCopy());
    EXPECT_EQ(GThreadsStarted - before, 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(60); // a child that hangs ends all the same
        const int inChild = GThreadsStarted;
        const bool done = EncodeAndCopy();
        _exit(done && GThreadsStarted == inChild ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child started threads or failed";
}

} // namespace
