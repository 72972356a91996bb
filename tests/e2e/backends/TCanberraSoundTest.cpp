#include "TCanberraSound.h"

#include "TStderrCapture.h"
#include "TTempFolder.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A short WAV file: 16-bit mono PCM, 0.1 s of a square wave.
void WriteWav(const std::string& path)
{
    const std::uint32_t rate = 8000;
    const std::uint32_t samples = 800;
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>((i / 10) % 2 ? 8000 : -8000));
}

// On the test machines there is no audio device: every sound fails, and that must cost
// nothing.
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

// With ALSA's null device (a HOME of the test's own whose .asoundrc says so) sounds really
// start, and the way each name was taken shows.
TEST(CanberraSound, NameIsAnEventThenAFileThenTheDefault)
{
    TTempFolder home;
    std::ofstream(home / ".asoundrc") << "pcm.!default { type null }\n";
    setenv("HOME", home.Path().c_str(), 1);
    WriteWav(home / "chime.wav");
    TCanberraSound sound;
    struct TCase
    {
        std::string Name;
        TSoundOutcome Outcome;
    };
    const TCase cases[] = {
        {"camera-shutter", TSoundOutcome::ThemeEvent},
        {home / "chime.wav", TSoundOutcome::File},
        {"no-such-event", TSoundOutcome::Default},
        {home / "missing.wav", TSoundOutcome::Default},
        {home / ".asoundrc", TSoundOutcome::Default}, // a file, but no sound
        {"../../../usr/share/sounds/freedesktop/stereo/bell", TSoundOutcome::Default},
        {"", TSoundOutcome::Default},
    };
    sound.Play("bell");
    ASSERT_TRUE(sound.WaitIdle(10s));
    if (sound.LastOutcome() == TSoundOutcome::Silent)
        GTEST_SKIP() << "the process's sound context was made before the null device was set "
                        "up; run this test in a process of its own (as ctest does)";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        sound.Play(c.Name);
        ASSERT_TRUE(sound.WaitIdle(10s));
        EXPECT_EQ(sound.LastOutcome(), c.Outcome);
    }
}

// Without a sound device every sound fails, and that is no error: ALSA's account of each
// failed opening must not reach stderr, where the tool's own error lines go.
TEST(CanberraSound, NoSoundDeviceLeavesStderrQuiet)
{
    TTempFolder home;
    // A default device that is not there, whatever cards the machine has.
    std::ofstream(home / ".asoundrc") << "defaults.pcm.card 31\ndefaults.ctl.card 31\n";
    setenv("HOME", home.Path().c_str(), 1);
    WriteWav(home / "chime.wav");
    std::vector<std::string> printed;
    {
        TStderrCapture captured;
        TCanberraSound sound;
        for (const std::string& name : {std::string("bell"), home / "chime.wav", std::string()}) {
            SCOPED_TRACE(name);
            sound.Play(name);
            ASSERT_TRUE(sound.WaitIdle(10s));
            EXPECT_EQ(sound.LastOutcome(), TSoundOutcome::Silent);
        }
        printed = captured.Lines();
    }
    EXPECT_EQ(printed, std::vector<std::string>{});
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
