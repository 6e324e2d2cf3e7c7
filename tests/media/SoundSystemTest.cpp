/*
 * Exercises CSoundSystem end to end. Sounds are created by name from resources, the pack, files or
 * memory, get ids counting from 1, and play on a worker thread. Events come back as registered
 * messages that FakeWindow::Run pumps into each stream's signals. A Recorder notes each event with
 * its time so that order and timing can be checked. Labels run as timers on the fake window, so
 * TimerCount shows whether any are left, and Start must come before a sound can get a stream.
 */
#include "media/CSoundSource.h"
#include "media/SoundTestBase.h"
#include "platform/window/RegisteredMessages.h"

#include "platform/base/Utf8.h"

#include <algorithm>
#include <fstream>

namespace pestrol::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class SoundSystem : public SoundTestBase {};

TEST_F(SoundSystem, AShortSoundStartsAtOnceAndEndsAfterItsSilentHalves)
{
    Start();
    const std::uint32_t id = FromMemory(L"short", ShortTone());
    ASSERT_NE(id, 0u);
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    // Timing is measured from here, just before PlayToEnd calls PlaySound.
    const double played = heard.Now();
    PlayToEnd(id, heard);
    // Another 200 ms after the end, so any stray event after "ended" would show in the order
    // check.
    window.Run(*sounds, 200ms);

    ASSERT_EQ(heard.Order(), (Strings{"started", "ended"}));
    EXPECT_EQ(heard.First("started")->id, id);
    // "started" must arrive within 0.1 s of play, scaled by kLateness on slow builds.
    EXPECT_LT(heard.First("started")->at - played, 0.1 * kLateness);
    // 0.3 s is taken as the tone's data; "ended" must come 0.5 s to 1.0 s (times kLateness) after
    // it, the time the silent halves take to play out.
    const double afterData = heard.First("ended")->at - played - 0.3;
    EXPECT_GE(afterData, 0.5);
    EXPECT_LE(afterData, 1.0 * kLateness);
    EXPECT_FALSE(sounds->FindStream(id)->IsPlaying());
}

TEST_F(SoundSystem, PlayOnAPlayingStreamIsRefusedAndPostsNothing)
{
    Start();
    const std::uint32_t id = FromMemory(L"short", ShortTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    ASSERT_TRUE(sounds->PlaySound(id));
    // A second play while the first is still running is refused and adds no second "started".
    EXPECT_FALSE(sounds->PlaySound(id));
    window.Run(*sounds, 3000ms, [&] { return heard.Count("ended") > 0; });
    EXPECT_EQ(heard.Order(), (Strings{"started", "ended"}));
    // Id 0 and an id never handed out are refused as well.
    EXPECT_FALSE(sounds->PlaySound(0));
    EXPECT_FALSE(sounds->PlaySound(id + 1));
}

TEST_F(SoundSystem, StopReturnsOnceTheWorkerEndedAndTheEndFollows)
{
    Start();
    const std::uint32_t id = FromMemory(L"long", LongTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    // Stopping a stream that has not been played returns false.
    EXPECT_FALSE(sounds->StopSound(id)) << "not playing yet";
    ASSERT_TRUE(sounds->PlaySound(id));
    window.Run(*sounds, 300ms);
    EXPECT_TRUE(sounds->StopSound(id));
    // IsPlaying is already false when StopSound returns, so a second stop finds nothing to stop.
    EXPECT_FALSE(sounds->FindStream(id)->IsPlaying());
    EXPECT_FALSE(sounds->StopSound(id));
    const double stopped = heard.Now();
    window.Run(*sounds, 500ms, [&] { return heard.Count("ended") > 0; });
    ASSERT_EQ(heard.Order(), (Strings{"started", "ended"}));
    // "ended" must arrive within 0.05 s of StopSound returning, because it was posted before the
    // return.
    EXPECT_LT(heard.First("ended")->at - stopped, 0.05 * kLateness) << "posted before StopSound returned";

    // A stopped stream can be played again and gives a second "started".
    ASSERT_TRUE(sounds->PlaySound(id)) << "a stopped stream plays again";
    window.Run(*sounds, 300ms, [&] { return heard.Count("started") > 1; });
    EXPECT_EQ(heard.Count("started"), 2);
    EXPECT_FALSE(sounds->StopSound(0));
}

TEST_F(SoundSystem, LabelsFireOnceEachAtTheirTimes)
{
    Start();
    const std::uint32_t id = FromMemory(L"long", LongTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    // Label times are milliseconds from the start of play, as the 2.5 s and 8.96 s checks below
    // show.
    sounds->AddLabel(id, 2500, heard.Label());
    sounds->AddLabel(id, 8960, heard.Label());
    const double played = heard.Now();
    // The limit is 12 s rather than the default 3 s, since the long tone runs past its 8960 ms
    // label.
    PlayToEnd(id, heard, 12000ms);

    ASSERT_EQ(heard.Order(), (Strings{"started", "label", "label", "ended"}));
    const auto& all = heard.All();
    EXPECT_EQ(all[1].time, 2500u);
    EXPECT_EQ(all[2].time, 8960u);
    EXPECT_EQ(all[1].id, id);
    EXPECT_NEAR(all[1].at - played, 2.5, 0.1 * kLateness);
    EXPECT_NEAR(all[2].at - played, 8.96, 0.1 * kLateness);
    // No label timer remains once the sound has ended.
    EXPECT_EQ(window.TimerCount(), 0u);
}

TEST_F(SoundSystem, AStopBeforeALabelCancelsIt)
{
    Start();
    const std::uint32_t id = FromMemory(L"long", LongTone());
    Recorder heard;
    sounds->AddLabel(id, 2500, heard.Label());
    sounds->AddLabel(id, 8960, heard.Label());
    ASSERT_TRUE(sounds->PlaySound(id));
    // After 4000 ms the 2500 ms label has fired and the 8960 ms one is still pending.
    window.Run(*sounds, 4000ms);
    ASSERT_TRUE(sounds->StopSound(id));
    // Stopping removes the pending timer at once.
    EXPECT_EQ(window.TimerCount(), 0u);
    // 4000 + 5500 = 9500 ms is past 8960, so a timer that survived the stop would have fired by
    // now.
    window.Run(*sounds, 5500ms);
    ASSERT_EQ(heard.Count("label"), 1);
    EXPECT_EQ(heard.First("label")->time, 2500u);
}

TEST_F(SoundSystem, LabelsAfterTheNaturalEndDoNotFire)
{
    Start();
    const std::uint32_t id = FromMemory(L"short", ShortTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    // The short tone ends before 1600 ms, so only the 200 ms label fires, and the late label's
    // timer goes with the end.
    sounds->AddLabel(id, 200, heard.Label());
    sounds->AddLabel(id, 1600, heard.Label());
    ASSERT_TRUE(sounds->PlaySound(id));
    window.Run(*sounds, 2000ms);
    EXPECT_EQ(heard.Order(), (Strings{"started", "label", "ended"}));
    EXPECT_EQ(window.TimerCount(), 0u);
}

TEST_F(SoundSystem, WithoutAMainWindowLabelsAreSkippedAndTheSoundStillPlays)
{
    Start();
    const std::uint32_t id = FromMemory(L"short", ShortTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    sounds->AddLabel(id, 100, heard.Label());
    // With no main timer host the label cannot be scheduled; it is skipped while the sound plays
    // and ends as usual.
    IMTimerHost::SetMain(nullptr);
    PlayToEnd(id, heard);
    // Restores the window so that the code after this sees it again.
    IMTimerHost::SetMain(&window);
    EXPECT_EQ(heard.Order(), (Strings{"started", "ended"}));
}

TEST_F(SoundSystem, TheSameNameGivesTheSameStreamAndCutsItsEndHandlers)
{
    Start();
    const std::uint32_t id = sounds->CreateSound(L"163");
    ASSERT_NE(id, 0u);
    Recorder heard;
    sounds->OnSoundEnd(id, heard.Sound("first end"));
    sounds->FindStream(id)->Started().connect(heard.Sound("started"));

    // The same name returns the existing id without opening the source again, so the use count
    // stays at 1.
    EXPECT_EQ(sounds->CreateSound(L"163"), id);
    EXPECT_EQ(sounds->SourceUseCount(L"163"), 1u);
    // This handler replaces "first end", so only "second end" is heard.
    sounds->OnSoundEnd(id, heard.Sound("second end"));
    PlayToEnd(id, heard, 3000ms, "second end");
    // An extra 100 ms would catch a late "first end".
    window.Run(*sounds, 100ms);
    EXPECT_EQ(heard.Order(), (Strings{"started", "second end"}));

    // A new name gets the next id.
    EXPECT_EQ(FromMemory(L"a", ShortTone()), id + 1);
    // A name already known returns its id even when it comes with other data.
    EXPECT_EQ(FromMemory(L"a", LongTone()), id + 1) << "the name decides, not the data";
    EXPECT_EQ(FromMemory(L"b", ShortTone()), id + 2);
    EXPECT_EQ(sounds->SourceUseCount(L"b"), 1u);
    EXPECT_EQ(sounds->SourceUseCount(L"c"), 0u);
}

TEST_F(SoundSystem, WithoutOutputNoStreamIsMadeButTheSourceIsCounted)
{
    // Before Start there is no output: CreateSound returns 0 but still counts the source on each
    // call.
    EXPECT_EQ(sounds->CreateSound(L"163"), 0u);
    EXPECT_EQ(sounds->SourceUseCount(L"163"), 1u);
    EXPECT_EQ(sounds->CreateSound(L"163"), 0u);
    EXPECT_EQ(sounds->SourceUseCount(L"163"), 2u);
    Start();
    // After Start the first stream gets id 1 and the source is counted once more; the repeat
    // reuses that stream and leaves the count at 3.
    EXPECT_EQ(sounds->CreateSound(L"163"), 1u);
    EXPECT_EQ(sounds->SourceUseCount(L"163"), 3u);
    EXPECT_EQ(sounds->CreateSound(L"163"), 1u);
    EXPECT_EQ(sounds->SourceUseCount(L"163"), 3u);
}

TEST_F(SoundSystem, ResourcesLoseTheirTailAndOtherSourcesDoNot)
{
    Start();
    // The resource tone's bytes written to a file, to show that a file source keeps its whole
    // length.
    const auto file = Scratch("tone.ogg");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(ResourceTone().data()),
               static_cast<std::streamsize>(ResourceTone().size()));
    struct Case {
        std::wstring name;
        std::int64_t frames;
    };
    // Resources lose the tail whether they are built in or come from the pack, and the short tone
    // loses the same 3528 frames as the long one; a file loses nothing.
    const Case cases[] = {
        {L"167", 96472},                 // 100,000 - 44,100 x 2 x 2 x 0.02
        {L"163", 13230 - 3528},
        {L"300", 13230 - 3528},          // from the pack
        {file.wstring(), 100000},
    };
    for (const Case& c : cases) {
        const std::uint32_t id = sounds->CreateSound(c.name);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(sounds->FindStream(id)->Source().TotalFrames(), c.frames);
    }
    const std::uint32_t memory = FromMemory(L"167 in memory", ResourceTone());
    EXPECT_EQ(sounds->FindStream(memory)->Source().TotalFrames(), 100000);

    // One channel gives 2 bytes per frame, where two channels gave 4.
    const auto mono = EncodeTone({1, 22050, 10000, 440.0, 0.5});
    auto source = CSoundSource::OpenMemory(mono.data(), mono.size());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->BytesPerFrame(), 2);
    EXPECT_EQ(source->Rate(), 22050);
}

TEST_F(SoundSystem, BadDataAndMissingSoundsGiveNoStream)
{
    Start();
    const std::vector<std::uint8_t>& good = ShortTone();
    std::vector<std::uint8_t> random(4000);
    // Fills the buffer with scrambled bytes that no decoder should accept.
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    // Keeps only the first 60 bytes of a valid sound.
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 60);
    std::vector<std::uint8_t> badSetup = good;
    // Corrupts bytes 100 to 399 while leaving the start of the data intact.
    for (std::size_t i = 100; i < 400 && i < badSetup.size(); ++i)
        badSetup[i] ^= 0x5A;
    std::vector<std::uint8_t> otherOgg = good;
    std::copy_n("\x80theora", 7, otherOgg.begin() + 28);  // the first packet names another codec
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t>* bad[] = {&random, &headerOnly, &badSetup, &otherOgg, &empty};

    Recorder heard;
    for (const auto* bytes : bad)
        EXPECT_EQ(FromMemory(L"bad", *bytes), 0u) << bytes->size() << " bytes";
    // A null data pointer with a nonzero size also gives 0.
    EXPECT_EQ(sounds->CreateSound(L"null", nullptr, 1000), 0u);

    const auto text = Scratch("notes.txt");
    std::ofstream(text) << "not a sound\n";
    // A resource number with no entry, a missing file, a text file, the scratch folder itself and
    // an empty name all give 0.
    for (const std::wstring& name : {std::wstring(L"999"), Scratch("missing.ogg").wstring(),
                                     text.wstring(), Scratch("").wstring(), std::wstring()})
        EXPECT_EQ(sounds->CreateSound(name), 0u);

    // No failed create used up an id, so this first success gets 1.
    EXPECT_EQ(sounds->CreateSound(L"163"), 1u) << "failures use up no id";
    // For id 0 and an unused id, handlers and labels are dropped and nothing is posted, as the
    // empty record shows.
    for (std::uint32_t id : {0u, 7u}) {
        sounds->OnSoundEnd(id, heard.Sound("ended"));
        sounds->AddLabel(id, 10, heard.Label());
        EXPECT_FALSE(sounds->PlaySound(id));
        EXPECT_FALSE(sounds->StopSound(id));
    }
    window.Run(*sounds, 100ms);
    EXPECT_TRUE(heard.All().empty());
}

TEST_F(SoundSystem, ATruncatedSoundPlaysWhatThereIsAndEnds)
{
    Start();
    // The first half of the bytes: TotalFrames comes out below 100,000, yet playback still reaches
    // "ended".
    const std::vector<std::uint8_t> half(ResourceTone().begin(),
                                         ResourceTone().begin() + ResourceTone().size() / 2);
    const std::uint32_t id = FromMemory(L"half", half);
    ASSERT_NE(id, 0u);
    EXPECT_LT(sounds->FindStream(id)->Source().TotalFrames(), 100000);
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    PlayToEnd(id, heard);
    EXPECT_EQ(heard.Order(), (Strings{"started", "ended"}));
}

TEST_F(SoundSystem, EachMessageRaisesItsStreamsSignal)
{
    Start();
    const std::uint32_t id = FromMemory(L"short", ShortTone());
    Recorder heard;
    heard.Listen(*sounds->FindStream(id));
    // The labels give the label message something to match: lParam 8960 names one, while 100 names
    // none.
    sounds->AddLabel(id, 2500, heard.Label());
    sounds->AddLabel(id, 8960, heard.Label());
    struct Case {
        const wchar_t* name;
        std::uint32_t wParam;
        std::uint32_t lParam;
        Strings heard;
    };
    // Each row sends a message straight to HandleSoundMessage and lists the events it should
    // raise; an unknown lParam or id is still handled (returns true) but raises nothing.
    const Case cases[] = {
        {L"WM_IM_ONSOUNDPLAY", id, 0, {"started"}},
        {L"WM_IM_ONSOUNDPOUSE", id, 0, {"ended"}},
        {L"WM_IM_ONSOUNDSTOP", id, 0, {"stopped"}},
        {L"WM_IM_ONLABEL", id, 8960, {"label"}},
        {L"WM_IM_ONLABEL", id, 100, {}},
        {L"WM_IM_ONSOUNDPLAY", id + 1, 0, {}},
    };
    for (const Case& c : cases) {
        const std::size_t before = heard.All().size();
        EXPECT_TRUE(sounds->HandleSoundMessage(RegisterMessage(c.name), c.wParam, c.lParam));
        Strings now;
        for (std::size_t i = before; i < heard.All().size(); ++i)
            now.push_back(heard.All()[i].what);
        EXPECT_EQ(now, c.heard) << ToUtf8(c.name);
    }
    // The label event carries the time that came in lParam.
    EXPECT_EQ(heard.All().back().time, 8960u);
    // Messages other than the registered sound ones are not handled and return false.
    EXPECT_FALSE(sounds->HandleSoundMessage(msg::kKeyDown, id, 0));
    EXPECT_FALSE(sounds->HandleSoundMessage(0, id, 0));

    std::vector<MessageId> numbers;
    for (const wchar_t* name : {L"WM_IM_ONSOUNDPLAY", L"WM_IM_ONSOUNDPOUSE", L"WM_IM_ONSOUNDSTOP",
                                L"WM_IM_ONLABEL"})
        numbers.push_back(RegisterMessage(name));
    // The four registered numbers must be distinct and above every fixed message.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_GT(numbers.front(), msg::kMouseLeave) << "apart from the fixed messages";
}

}  // namespace
}  // namespace pestrol::test
