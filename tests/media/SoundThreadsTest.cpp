#include "media/SoundTestBase.h"
#include "platform/audio/AudioMixer.h"
#include "platform/window/RegisteredMessages.h"

#include "media/CSoundSource.h"

#include <ogg/ogg.h>
#include <pthread.h>

#include <cstring>
#include <string_view>
#include <thread>

namespace pestrol::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

class SoundThreads : public SoundTestBase {};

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

// The same Ogg data with its last page claiming `extra` more frames than it holds: its
// decoder reads the file again at the end of the data for every half it fills.
std::vector<std::uint8_t> LongerThanItsData(std::vector<std::uint8_t> bytes, std::int64_t extra)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::uint8_t* page = bytes.data() + text.rfind("OggS");
    const long header = 27 + page[26];
    long body = 0;
    for (int i = 0; i < page[26]; ++i)
        body += page[27 + i];
    std::int64_t granule;
    std::memcpy(&granule, page + 6, sizeof granule);
    granule += extra;
    std::memcpy(page + 6, &granule, sizeof granule);
    ogg_page sealed{page, header, page + header, body};
    ogg_page_checksum_set(&sealed);
    return bytes;
}

// How many of the messages queued within `duration` are `message` for `id`.
int CountQueued(MessageId message, std::uint32_t id, std::chrono::milliseconds duration)
{
    int count = 0;
    for (const auto end = Clock::now() + duration; Clock::now() < end;)
        if (auto m = WaitRegisteredMessage(1))
            count += m->message == message && m->wParam == id;
    return count;
}

// The worker has found the sound over and stopped its buffer, but has not left yet (it is
// held in its last read) when Stop comes: Stop waits for it, and the sound ends once.
TEST_F(SoundThreads, StopWhileTheWorkerEndsTheSoundWaitsForItAndTheSoundEndsOnce)
{
    Start();
    const std::vector<std::uint8_t> bytes = LongerThanItsData(EncodeTone({2, 44100, 52920, 440.0, 0.5}), 44100);
    HeldFile file(bytes);
    std::unique_ptr<CSoundSource> source = CSoundSource::OpenFile(file.Open());
    ASSERT_TRUE(source);
    CSoundStream stream(*sounds, *source, 1000);
    // Reads at the end come for every silent half, and once more after the worker has
    // decided that the sound is over and stopped the buffer.
    file.HoldAtEnd([this] { return !sounds->Mixer().IsPlaying(); });
    ASSERT_TRUE(stream.Play());
    ASSERT_TRUE(file.WaitForHeldRead(3000ms));
    EXPECT_TRUE(stream.IsPlaying()) << "the worker has not ended the sound yet";
    std::thread release([&file] {
        std::this_thread::sleep_for(100ms);
        file.Release();
    });
    EXPECT_TRUE(stream.Stop());
    EXPECT_FALSE(stream.IsPlaying()) << "Stop returned after the worker";
    release.join();
    EXPECT_EQ(CountQueued(sounds->EndedMessage(), 1000, 300ms), 1);

    ASSERT_TRUE(stream.Play()) << "it plays again";
    EXPECT_TRUE(stream.Stop());
    EXPECT_EQ(CountQueued(sounds->EndedMessage(), 1000, 100ms), 1);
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
