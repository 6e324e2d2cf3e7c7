#include "media/SoundTestBase.h"
#include "platform/AudioMixer.h"
#include "platform/RegisteredMessages.h"

#include <pthread.h>

#include <thread>

namespace pestrol::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

class SoundThreads : public SoundTestBase {
protected:
    // Spins until the output is (or is no longer) playing anything, at most three seconds.
    bool WaitForOutput(bool playing)
    {
        const auto limit = Clock::now() + 3s;
        while (sounds->Mixer().IsPlaying() != playing) {
            if (Clock::now() > limit)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
};

// While it lives, no thread can be made: each asks for a stack larger than any address space.
class NoNewThreads {
public:
    NoNewThreads()
    {
        pthread_getattr_default_np(&m_saved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~NoNewThreads()
    {
        pthread_setattr_default_np(&m_saved);
        pthread_attr_destroy(&m_saved);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

private:
    pthread_attr_t m_saved;
};

// The worker stops the output's buffer the moment it finds the sound over; Stop then comes
// at once or a little later, while the worker is on its way out. Whichever wins, the sound
// ends once, is stopped when Stop returns, and plays again.
TEST_F(SoundThreads, StopAtTheNaturalEndEndsTheSoundOnce)
{
    Start();
    const std::uint32_t id = FromMemory(L"short", ShortTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    const std::chrono::microseconds delays[] = {0us, 0us, 200us, 1000us, 5000us, 30000us};
    int runs = 0;
    for (const auto delay : delays) {
        SCOPED_TRACE("Stop " + std::to_string(delay.count()) + " µs after the end");
        ASSERT_TRUE(sounds->PlaySound(id));
        ++runs;
        ASSERT_TRUE(WaitForOutput(true));
        ASSERT_TRUE(WaitForOutput(false));
        std::this_thread::sleep_for(delay);
        sounds->StopSound(id);
        EXPECT_FALSE(sounds->FindStream(id)->IsPlaying());
        window.Run(*sounds, 500ms, [&] { return heard.Count("ended") == runs; });
        EXPECT_EQ(heard.Count("ended"), runs);
    }
    window.Run(*sounds, 200ms);
    EXPECT_EQ(heard.Count("started"), runs);
    EXPECT_EQ(heard.Count("ended"), runs) << "one end per run, never two";
}

// Streams playing from every kind of source, with labels pending, as the program ends in
// the middle of a narration; with a device and with the silent sink.
TEST_F(SoundThreads, DestroyingTheSystemWhileSoundsPlayStopsThemAll)
{
    const MessageQueue events;  // the program's window keeps the queue beyond the sounds
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        ScopedEnv env("SDL_AUDIODRIVER", driver);
        sounds = std::make_unique<CSoundSystem>();
        Start();
        const std::uint32_t ids[] = {FromMemory(L"long", LongTone()), sounds->CreateSound(L"167"),
                                     sounds->CreateSound(L"300"), FromMemory(L"short", ShortTone())};
        for (std::uint32_t id : ids) {
            sounds->AddLabel(id, 400, [](std::uint32_t, std::uint32_t) { return 0; });
            ASSERT_TRUE(sounds->PlaySound(id));
        }
        window.Run(*sounds, 150ms);
        ASSERT_EQ(window.TimerCount(), std::size(ids));
        sounds.reset();
        EXPECT_EQ(window.TimerCount(), 0u) << "no label outlives its sound";
    }
    // The next system hears nothing of the old one's streams.
    sounds = std::make_unique<CSoundSystem>();
    Start();
    const std::uint32_t id = FromMemory(L"short", ShortTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    window.Run(*sounds, 600ms);
    EXPECT_TRUE(heard.Order().empty());
}

TEST_F(SoundThreads, WhenNoWorkerCanBeMadePlayFailsAndTheSoundStaysStopped)
{
    Start();
    const std::uint32_t id = FromMemory(L"long", LongTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    sounds->AddLabel(id, 100, heard.Label());
    {
        NoNewThreads refused;
        EXPECT_FALSE(sounds->PlaySound(id));
    }
    EXPECT_FALSE(sounds->FindStream(id)->IsPlaying());
    EXPECT_FALSE(sounds->StopSound(id)) << "nothing to stop";
    EXPECT_EQ(window.TimerCount(), 0u) << "its labels went with it";
    window.Run(*sounds, 300ms);
    EXPECT_TRUE(heard.Order().empty());

    ASSERT_TRUE(sounds->PlaySound(id)) << "it plays once threads can be made again";
    window.Run(*sounds, 500ms, [&] { return heard.Count("label") > 0; });
    EXPECT_TRUE(sounds->StopSound(id));
    window.Run(*sounds, 300ms, [&] { return heard.Count("ended") > 0; });
    EXPECT_EQ(heard.Order(), (Strings{"started", "label", "ended"}));
}

}  // namespace
}  // namespace pestrol::test
