#include "TCanberraSound.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The test machines have no audio device: every sound fails, and that must cost nothing.
TEST(CanberraSound, PlayReturnsAtOnceAndNeverFails)
{
    TCanberraSound sound;
    const auto started = std::chrono::steady_clock::now();
    for (const char* name : {"/no/such/file.wav", "no-such-event", "",
                             "C:\\WINDOWS\\MEDIA\\Chord.wav", "bell", "../../etc/passwd"})
        sound.Play(name);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms);
    ASSERT_TRUE(sound.WaitIdle(10s));
    EXPECT_NE(sound.LastOutcome(), TSoundOutcome::Pending);
}

TEST(CanberraSound, EndsWhilePlaying)
{
    const auto started = std::chrono::steady_clock::now();
    {
        TCanberraSound sound;
        sound.Play("bell");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

} // namespace
