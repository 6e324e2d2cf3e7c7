/*
 * Tests what the mixer actually sends to the device by selecting SDL's disk driver, which writes
 * every played sample to a scratch file the test reads back as interleaved 16-bit stereo. Played
 * destroys the sound system first, so reading the file always follows the device's close. The
 * tests compare output against decoded data sample for sample, check the levels of two mixed
 * tones, check that sounds end in real time with no device, that the device closes after silence
 * and reopens for the next sound, and that a decoder blocked on its file leaves the output
 * running.
 */
#include "media/CSoundSource.h"
#include "platform/audio/AudioMixer.h"
#include "media/SoundTestBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace pestrol::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// The disk driver writes everything the device plays, as 16-bit stereo frames.
class SoundOutput : public SoundTestBase {
protected:
    void StartOnDisk()
    {
        // Set before Start so the device it opens goes to disk; kept as members so they last the
        // whole test.
        m_driver.emplace("SDL_AUDIODRIVER", "disk");
        m_file.emplace("SDL_DISKAUDIOFILE", Scratch("played.raw").string());
        Start();
        ASSERT_TRUE(sounds->HasAudioDevice());
    }
    // Closes the device and reads back what it played.
    std::vector<std::int16_t> Played()
    {
        // Destroying the sound system closes the device, so the file is complete before it is
        // read.
        sounds.reset();
        std::ifstream in(Scratch("played.raw"), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // An odd trailing byte is dropped; samples are copied in host byte order.
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // What the device has written so far.
    std::uintmax_t PlayedBytes() const { return std::filesystem::file_size(Scratch("played.raw")); }

    std::optional<ScopedEnv> m_driver;
    std::optional<ScopedEnv> m_file;
};

std::size_t FirstSound(const std::vector<std::int16_t>& samples)
{
    std::size_t i = 0;
    // Counts samples, not frames; returns the size when every sample is zero.
    while (i < samples.size() && samples[i] == 0)
        ++i;
    return i;
}

// The level of [from, from + count) samples, full scale = 1.
double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    // Example: a constant 16384 gives 0.5.
    return std::sqrt(sum / static_cast<double>(count)) / 32768.0;
}

TEST_F(SoundOutput, TheDevicePlaysExactlyTheDecodedFramesOfAResource)
{
    StartOnDisk();
    const std::uint32_t id = sounds->CreateSound(L"167");
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    PlayToEnd(id, heard, 4000ms);
    ASSERT_EQ(heard.Order(), (Strings{"started", "ended"}));
    const std::vector<std::int16_t> played = Played();
    const std::vector<std::int16_t> decoded = DecodeAll(ResourceTone());
    ASSERT_EQ(decoded.size(), 200000u);

    // 96472 frames of two channels, 192944 samples out of the 200000 decoded; the rest must never
    // reach the device.
    constexpr std::size_t kPlayable = 96472 * 2;
    const std::size_t lead = FirstSound(decoded);
    ASSERT_LT(lead, 64u);
    // The first non-zero samples of both are lined up, which works only because the decoded lead
    // is under 64 samples.
    const std::size_t start = FirstSound(played) - lead;
    // An odd start would pair a right sample with the next left one.
    ASSERT_EQ(start % 2, 0u) << "frames stay whole";
    // 2048 samples of room past the playable frames, where silence is checked.
    ASSERT_GE(played.size(), start + kPlayable + 2048);
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + kPlayable, played.begin() + start));
    EXPECT_TRUE(std::all_of(played.begin() + start + kPlayable, played.end(),
                            [](std::int16_t s) { return s == 0; }))
        << "silence after the playable frames, the trimmed tail never plays";
}

TEST_F(SoundOutput, TwoStreamsAreMixedAndAMonoStreamIsResampledToBothSides)
{
    StartOnDisk();
    const auto low = EncodeTone({1, 22050, 22050, 300.0, 0.3});
    const auto high = EncodeTone({2, 44100, 44100, 1000.0, 0.3});
    const std::uint32_t a = FromMemory(L"low", low);
    const std::uint32_t b = FromMemory(L"high", high);
    Recorder heard;
    sounds->OnSoundEnd(a, heard.Sound("ended"));
    sounds->OnSoundEnd(b, heard.Sound("ended"));
    ASSERT_TRUE(sounds->PlaySound(a));
    ASSERT_TRUE(sounds->PlaySound(b));
    window.Run(*sounds, 4000ms, [&] { return heard.Count("ended") == 2; });
    ASSERT_EQ(heard.Count("ended"), 2);
    const std::vector<std::int16_t> played = Played();

    // Rounded down to an even index so the loop below starts on a left sample.
    const std::size_t start = FirstSound(played) & ~std::size_t{1};
    std::vector<std::int16_t> left, right;
    for (std::size_t i = start; i + 1 < played.size(); i += 2) {
        left.push_back(played[i]);
        right.push_back(played[i + 1]);
    }
    // Two sines of amplitude 0.3: each alone has a level of 0.212, both together 0.3.
    const double each = 0.3 / std::sqrt(2.0);
    const double both = std::sqrt(2 * each * each);
    for (const auto* side : {&left, &right}) {
        // Frames 4410 to 35280, 0.1 s to 0.8 s at 44100 per second, keep the onsets and ends out
        // of the measure.
        EXPECT_NEAR(Rms(*side, 4410, 30870), both, 0.02);
        EXPECT_LT(Rms(*side, 50000, 10000), 0.001) << "both over after a second";
    }
    std::size_t last = played.size();
    while (last > 0 && played[last - 1] == 0)
        --last;
    // From the first to the last non-zero sample, in frames at 44100 per second, must span one
    // second to within 30 ms.
    EXPECT_NEAR(static_cast<double>(last - start) / 2 / 44100, 1.0, 0.03);
}

TEST_F(SoundOutput, WithoutADeviceTheSilentSinkStillEndsSoundsInRealTime)
{
    // A driver name SDL cannot open, so there is no device and the silent sink takes over.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Start();
    EXPECT_FALSE(sounds->HasAudioDevice());
    const std::uint32_t id = FromMemory(L"short", ShortTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    sounds->AddLabel(id, 200, heard.Label());
    const double played = heard.Now();
    PlayToEnd(id, heard);
    ASSERT_EQ(heard.Order(), (Strings{"started", "label", "ended"}));
    // The end must still wait on real time even though nothing is played.
    const double afterData = heard.First("ended")->at - played - 0.3;
    EXPECT_GE(afterData, 0.5);
    EXPECT_LE(afterData, 1.0 * kLateness);

    // After the first sound has ended, another can still be started, and stopping it while it
    // plays succeeds.
    const std::uint32_t second = FromMemory(L"long", LongTone());
    ASSERT_TRUE(sounds->PlaySound(second));
    window.Run(*sounds, 300ms);
    EXPECT_TRUE(sounds->StopSound(second));
}

// A still screen costs nothing for sound: a while after the last sound the device is
// closed, so its thread no longer wakes for every buffer of silence; the next sound opens
// it again and is heard whole.
TEST_F(SoundOutput, TheDeviceClosesWhenAllIsSilentAndTheNextSoundOpensIt)
{
    StartOnDisk();
    AudioMixer& mixer = sounds->Mixer();
    // Polls for up to ten seconds, 100 tries of 100 ms.
    for (int i = 0; i < 100 && mixer.IsRunning(); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(mixer.IsRunning()) << "closed within ten seconds of silence";
    // Snapshot of the file size; an unchanged size 300 ms later shows the device thread is no
    // longer writing.
    const std::uintmax_t closed = PlayedBytes();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(PlayedBytes(), closed) << "nothing more is written";

    const std::uint32_t id = FromMemory(L"short", ShortTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    PlayToEnd(id, heard);
    ASSERT_EQ(heard.Order(), (Strings{"started", "ended"}));
    EXPECT_TRUE(mixer.IsRunning());
    const std::vector<std::int16_t> played = Played();
    const std::vector<std::int16_t> decoded = DecodeAll(ShortTone());
    // Lining up the first non-zero samples finds where the sound begins in the output.
    const std::size_t start = FirstSound(played) - FirstSound(decoded);
    ASSERT_GE(played.size(), start + decoded.size());
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), played.begin() + start))
        << "the whole sound, from its first frame";
}

// A decoder waiting on its file (a slow network share) holds up only its own sound: the
// device goes on mixing meanwhile, whether the wait comes in Play or in the worker.
TEST_F(SoundOutput, ASlowDecoderDoesNotHoldUpTheOutput)
{
    StartOnDisk();
    // The same check runs once with the decoder blocked in the worker and once with it blocked
    // inside Play.
    for (const bool inPlay : {false, true}) {
        SCOPED_TRACE(inPlay ? "decoding in Play" : "decoding in the worker");
        HeldFile file(LongTone());
        std::unique_ptr<CSoundSource> source = CSoundSource::OpenFile(file.Open());
        ASSERT_TRUE(source);
        CSoundStream stream(*sounds, *source, 1000);
        if (!inPlay) {
            // Playing before the hold lets the worker make its next read against a held file.
            ASSERT_TRUE(stream.Play());
        }
        file.Hold();
        std::thread player;
        if (inPlay)
            player = std::thread([&stream] { stream.Play(); });
        const bool held = file.WaitForHeldRead(5000ms);
        // Counting starts only after a read is known to be blocked, so the bytes measured are
        // written while the decoder waits.
        const std::uintmax_t before = PlayedBytes();
        std::this_thread::sleep_for(500ms);
        const std::uintmax_t during = PlayedBytes() - before;
        // Released before the join, since the player thread cannot return while its read is held.
        file.Release();
        if (player.joinable())
            player.join();
        EXPECT_TRUE(held) << "the decoder read the file";
        EXPECT_TRUE(stream.Stop());
        // Half a second is 88,200 bytes at the device's pace; a quarter of that is plenty.
        EXPECT_GE(during, 22050u) << "the device kept playing while the decoder waited";
    }
}

}  // namespace
}  // namespace pestrol::test
