// The video view and its animation control on the real software renderer, with clips of our
// own encoder and the program's praise videos; time comes from a clock the test sets.
#include "OggTone.h"
#include "gfx/GfxTestSupport.h"
#include "gui/IMDialogBase.h"
#include "gui/IMLoopPace.h"
#include "media/IMAnimationBase.h"
#include "media/VideoClips.h"
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <list>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace pestrol::test {
namespace {

// One colour per frame of the test clip, far apart; white is the backdrop, never a frame.
const std::vector<Colour> kFrameColours = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
    0xFFFF00FF, 0xFF00FFFF, 0xFF808080, 0xFFFF8000, 0xFF000000, 0xFF8000FF };
// Must equal the number of entries in kFrameColours, since FrameOf indexes that table up to it.
constexpr int kFrames = 10;
// Both markers are negative, so neither can be mistaken for a frame index.
constexpr int kBlank = -1; // the backdrop shows through
constexpr int kUnknown = -2;
// Any two frame colours differ by at least 127 in some channel, so a tolerance of 12 can match at
// most one of them.
constexpr int kTolerance = 12;
// The centre of the default 32 x 32 rect placed at (100, 100).
constexpr Point kInside { 116, 116 };

bool Near(Colour a, Colour b, int tolerance = kTolerance)
{
    // Compares the channels one by one and ignores alpha.
    return std::abs(RedOf(a) - RedOf(b)) <= tolerance
        && std::abs(GreenOf(a) - GreenOf(b)) <= tolerance
        && std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
}

int FrameOf(Colour colour)
{
    // White is tested first and with a tighter tolerance. A faint tint over the backdrop then
    // counts as unknown, not as blank.
    if (Near(colour, kWhite, 2))
        return kBlank;
    for (int i = 0; i < kFrames; ++i)
        if (Near(colour, kFrameColours[i]))
            return i;
    // A colour that is neither white nor near any frame colour, such as a blend of two frames or a
    // wrong conversion.
    return kUnknown;
}

// Time in 1/60,000 s, set by the test.
class ClockedAnimation : public IMAnimationBase<IMTheoraView> {
public:
    using IMAnimationBase::IMAnimationBase;
    std::uint64_t now = 0;

protected:
    // The animation's time comes only from `now`, so a pass changes nothing unless the test has
    // moved the clock.
    std::uint64_t ReadCounter() const override { return now; }
    // At 60,000 ticks a second, a period of 5000 is 1/12 s and the default of 2400 is 1/25 s.
    std::uint64_t CounterFrequency() const override { return 60000; }
};

class Video : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Animations are created as children of this dialog and are never deleted by the test
        // itself.
        m_root = std::make_unique<IMDialog>(nullptr, Rect { 0, 0, 800, 600 }, 0);
        // A 1 x 1 white image, stretched over the whole frame by Shown.
        const auto png = MakePng(1, 1, { kWhite });
        m_backdrop = Manager().RegisterImage(L"backdrop", png.data(), png.size());
    }
    void TearDown() override
    {
        // The dialog and the views it holds go before the renderer is torn down, so they still
        // have a texture manager to release their textures to.
        m_root.reset();
        RendererTest::TearDown();
    }

    // A std::list keeps each clip at the same address as more are added, so the returned
    // references stay valid until the test ends.
    const Bytes& Keep(Bytes clip) { return m_clips.emplace_back(std::move(clip)); }
    static const Bytes& TestClip()
    {
        // Encoded once per process and shared by every test.
        static const Bytes clip = SolidClip(kFrameColours);
        return clip;
    }

    // Opened, placed at (100, 100) and joined to the tree.
    template <class Animation = ClockedAnimation>
    Animation& Animate(
        const std::uint8_t* data, std::size_t size, Rect rect = { 100, 100, 132, 132 })
    {
        // The animation belongs to m_root's tree from here on, which is why there is no matching
        // delete.
        auto* animation = new Animation(m_root.get(), 0);
        animation->Open(data, size);
        animation->SetRect(rect);
        // The new view has had one loop pass before the test's first step.
        Pass();
        return *animation;
    }
    ClockedAnimation& Animate(const Bytes& clip) { return Animate(clip.data(), clip.size()); }

    void Pass() { m_root->HandleIdle(IMEvent(m_root.get(), code::kIdle)); }
    void At(ClockedAnimation& animation, std::uint64_t time)
    {
        // Sets the clock, then runs one pass, so the animation sees exactly that time.
        animation.now = time;
        Pass();
    }
    // What the view shows at `point` over a white backdrop.
    Colour Shown(IMView& view, Point point = kInside)
    {
        // Each reading is a fresh frame: the white backdrop first, then only this view over it.
        Manager().BeginFrame();
        Manager().DrawTexture(m_backdrop, { 0, 0, 800, 600 }, nullptr, kWhite, 0);
        view.Draw();
        return PixelAt(point.x, point.y);
    }
    int ShownFrame(IMView& view) { return FrameOf(Shown(view)); }
    static int CountFinished(ClockedAnimation& animation, int& count)
    {
        // The handler captures `count` by reference, so the counter must outlive the animation's
        // playback.
        animation.OnFinished([&count](const IMEvent&) { return long(++count); });
        return 0;
    }

    std::unique_ptr<IMDialog> m_root;
    TextureIndex m_backdrop = 0;
    std::list<Bytes> m_clips;
};

// --- Playback by time ---------------------------------------------------------------------

TEST_F(Video, AtTwelveFramesASecondEachIndexShowsItsFrameAfterABlankFirstPeriod)
{
    ClockedAnimation& animation = Animate(TestClip());
    // 5000 ticks is 1/12 s, so ten frames take 50,000 ticks.
    animation.SetFramePeriod(5000);
    int finished = 0;
    CountFinished(animation, finished);
    int frameNotices = 0;
    animation.FrameChanged.connect([&](const IMEvent&) { return long(++frameNotices); });
    // A start that is not zero checks that elapsed time is measured from Play, not from the
    // clock's zero.
    const std::uint64_t start = 7777;
    animation.now = start;
    animation.Play();
    std::set<int> shown;
    // A pass every 1/60 s; index = elapsed / 5000.
    for (std::uint64_t t = 0; t < 5000 * kFrames; t += 1000) {
        At(animation, start + t);
        const int index = int(t / 5000);
        // Index 0 shows the backdrop, index 1 shows frame 0, and every later index n shows frame
        // n. For example, t = 7000 gives index 1 and frame 0, and t = 10000 gives index 2 and
        // frame 2.
        const int expected = index == 0 ? kBlank : index == 1 ? 0 : index;
        SCOPED_TRACE("index " + std::to_string(index));
        ASSERT_EQ(ShownFrame(animation), expected);
        EXPECT_EQ(animation.GetCurrentFrame(), index);
        shown.insert(expected);
    }
    EXPECT_EQ(shown.count(1), 0u) << "frame 1 is decoded but never shown";
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(animation.IsPlaying());
    // Exactly 50,000 ticks after Play, the first pass at the last frame's end.
    At(animation, start + 5000 * kFrames);
    EXPECT_EQ(finished, 1) << "stops at the first pass after the last frame's time";
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_EQ(ShownFrame(animation), kFrames - 1) << "the last frame stays";
    At(animation, start + 5000 * kFrames + 60000);
    EXPECT_EQ(finished, 1) << "once";
    // One notice at Play, plus one for each of frames 2 to 9, plus the frame shown at index 1: ten
    // in all.
    EXPECT_EQ(frameNotices, kFrames) << "one at Play, one per frame shown after it";
    EXPECT_EQ(animation.GetLastFrame(), kFrames - 1);
    EXPECT_EQ(animation.GetFrameCount(), kFrames);
}

TEST_F(Video, TheFramePeriodSetsThePace)
{
    struct Case {
        std::int32_t period; // 0: the default
        std::uint64_t finishedAt; // 1/60,000 s after Play, passes every 1/60 s
    };
    // With the default period of 2400, ten frames end at 24,000 ticks. The loop reaches that time
    // only in steps of 1000, so passes at 23,000 must not yet finish.
    for (const Case c : { Case { 5000, 50000 }, Case { 0, 24000 } }) {
        SCOPED_TRACE("period " + std::to_string(c.period));
        ClockedAnimation& animation = Animate(TestClip());
        if (c.period == 0)
            EXPECT_EQ(animation.GetFramePeriod(), 2400) << "25 frames a second";
        else
            animation.SetFramePeriod(c.period);
        int finished = 0;
        CountFinished(animation, finished);
        animation.Play();
        for (std::uint64_t t = 0; t < c.finishedAt; t += 1000)
            At(animation, t);
        EXPECT_EQ(finished, 0);
        At(animation, c.finishedAt);
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(Video, TwoPassesInOnePeriodConvertNothing)
{
    ClockedAnimation& animation = Animate(TestClip());
    animation.SetFramePeriod(5000);
    animation.Play();
    // 10000 ticks is index 2. The next two passes stay inside index 2 (up to 14,999), and 15,000
    // starts index 3.
    At(animation, 10000);
    const int converted = animation.GetConvertedCount();
    const TextureIndex texture = animation.GetTextureIndex();
    At(animation, 12000);
    At(animation, 14999);
    EXPECT_EQ(animation.GetConvertedCount(), converted);
    EXPECT_EQ(animation.GetTextureIndex(), texture);
    EXPECT_EQ(animation.GetCurrentFrame(), 2);
    At(animation, 15000);
    // Entering a new period converts exactly one frame.
    EXPECT_EQ(animation.GetConvertedCount(), converted + 1);
}

TEST_F(Video, FramesSkippedByASlowProgramAreDecodedButNotConverted)
{
    ClockedAnimation& animation = Animate(TestClip());
    animation.SetFramePeriod(5000);
    animation.Play();
    At(animation, 5000);
    // Index 7 is reached straight from index 1.
    At(animation, 35000); // six periods late
    EXPECT_EQ(animation.GetCurrentFrame(), 7);
    EXPECT_EQ(animation.GetConvertedCount(), 3) << "frame 0 by Open, 2, then 8";
    At(animation, 40000);
    // Frame 8 was converted at 35,000 ticks. Frames 3 to 7 were decoded on the way to it but never
    // converted.
    EXPECT_EQ(ShownFrame(animation), 8);
}

TEST_F(Video, StopEndsPlaybackWithFinished)
{
    ClockedAnimation& animation = Animate(TestClip());
    int finished = 0;
    CountFinished(animation, finished);
    animation.SetFramePeriod(5000);
    animation.Play();
    // Clears any request left from before, so each check below sees only the request made by that
    // pass.
    TakeFastPassRequest();
    for (std::uint64_t t = 0; t <= 15000; t += 1000) {
        At(animation, t);
        ASSERT_TRUE(TakeFastPassRequest()) << "a playing animation keeps the loop's waits short";
    }
    animation.Stop();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(animation.IsPlaying());
    const int converted = animation.GetConvertedCount();
    for (std::uint64_t t = 16000; t <= 60000; t += 1000)
        At(animation, t);
    EXPECT_FALSE(TakeFastPassRequest());
    // Stop came at 15,000 ticks, which is index 3, and later passes move nothing.
    EXPECT_EQ(animation.GetCurrentFrame(), 3);
    EXPECT_EQ(ShownFrame(animation), 3);
    EXPECT_EQ(animation.GetConvertedCount(), converted);
    EXPECT_EQ(finished, 1);
}

TEST_F(Video, PlayingAgainRewindsAndReplays)
{
    ClockedAnimation& animation = Animate(TestClip());
    int finished = 0;
    CountFinished(animation, finished);
    animation.SetFramePeriod(5000);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Rewinds the test clock as well, so the second round's times count from its own Play.
        animation.now = 0;
        animation.Play();
        for (std::uint64_t t = 0; t <= 5000 * kFrames; t += 1000) {
            At(animation, t);
            const int index = int(t / 5000);
            // Indexes 0 and 1 are not checked here; the first test covers what they show.
            if (index >= 2 && index < kFrames) {
                ASSERT_EQ(ShownFrame(animation), index);
            }
        }
        EXPECT_EQ(finished, round);
    }
}

TEST_F(Video, ShowingAnEarlierFrameRewindsTheDecoder)
{
    IMTheoraView view;
    view.Open(TestClip().data(), TestClip().size());
    view.SetRect({ 100, 100, 132, 132 });
    for (int n = 0; n < 6; ++n) {
        view.ShowFrame(n);
        ASSERT_EQ(ShownFrame(view), n) << "shown one after another, each frame comes in turn";
    }
    view.ShowFrame(0); // shows what was prepared (frame 6) and goes back for frame 1
    EXPECT_EQ(ShownFrame(view), 6);
    for (int n = 1; n < 4; ++n) {
        view.ShowFrame(n);
        ASSERT_EQ(ShownFrame(view), n);
    }
}

TEST_F(Video, PlaysOnTheRealClock)
{
    auto& animation = Animate<IMAnimationBase<IMTheoraView>>(TestClip().data(), TestClip().size());
    bool finished = false;
    animation.OnFinished([&](const IMEvent&) { return long(finished = true); });
    animation.Play(); // 25 frames a second: ten frames take 0.4 s
    const auto start = std::chrono::steady_clock::now();
    while (!finished && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        Pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(finished);
    // Allows 5 ms below the nominal 0.4 s. The upper bound leaves room for a slow machine.
    EXPECT_GE(took, std::chrono::milliseconds(395));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
}

// --- Pictures -----------------------------------------------------------------------------

TEST_F(Video, ColoursConvertFromVideoRangeWithEachQuadrantInPlace)
{
    // Top-left, top-right, bottom-left and bottom-right, in the order of `centres` below.
    const Colour quadrants[4] = { kWhite, 0xFFE02020, 0xFF20C040, 0xFF3040E0 };
    const Bytes& clip = Keep(QuadrantClip(64, 32, quadrants));
    IMTheoraView view;
    view.Open(clip.data(), clip.size());
    // A 64 x 32 picture at (100, 100), so each quadrant's centre lies 16 px into it.
    view.SetRect({ 100, 100, 164, 132 });
    view.ShowFrame(0);
    const Point centres[4] = { { 116, 108 }, { 148, 108 }, { 116, 124 }, { 148, 124 } };
    for (int q = 0; q < 4; ++q) {
        const Colour got = Shown(view, centres[q]);
        // A tolerance of 6 covers rounding in the conversion from video range.
        EXPECT_TRUE(Near(got, quadrants[q], 6)) << q << ": " << std::hex << got;
        EXPECT_EQ(AlphaOf(got), 0xFF);
    }
}

// Beyond a picture narrower and lower than its texture lie a copy of its last column and
// row, so that filtering across its edges when it is scaled keeps its own colours there.
TEST_F(Video, TheTextureRepeatsThePicturesEdgesBeyondThem)
{
    const Colour quadrants[4] = { kWhite, 0xFFE02020, 0xFF20C040, 0xFF3040E0 };
    const Bytes& clip = Keep(QuadrantClip(48, 48, quadrants));
    IMTheoraView view;
    view.Open(clip.data(), clip.size());
    view.ShowFrame(0);
    // A 48-wide picture in a 64-wide texture leaves columns 48 to 63 beyond the picture.
    ASSERT_EQ(Manager().GetTextureSize(view.GetTextureIndex()).width, 64);
    struct Case {
        Rect source;
        Colour expected;
    };
    const Case cases[] = {
        { { 48, 0, 49, 24 }, quadrants[1] }, // the column right of the picture, top half
        { { 48, 24, 49, 48 }, quadrants[3] }, // and bottom half
        { { 0, 48, 24, 49 }, quadrants[2] }, // the row below it, left half
        { { 48, 48, 49, 49 }, quadrants[3] }, // the corner
    };
    for (const Case& c : cases) {
        Manager().BeginFrame();
        Manager().DrawTexture(m_backdrop, { 0, 0, 800, 600 }, nullptr, kWhite, 0);
        // Squeezes the one-pixel-wide strip of each source rect into the single pixel at (200,
        // 200), so the reading is that strip's colour.
        Manager().DrawTexture(view.GetTextureIndex(), { 200, 200, 201, 201 }, &c.source, kWhite, 0);
        const Colour got = PixelAt(200, 200);
        EXPECT_TRUE(Near(got, c.expected, 6)) << c.source.left << "," << c.source.top << ": "
                                              << std::hex << got;
    }
}

TEST_F(Video, EveryPraiseVideoPlaysToItsEndWithItsWhiteCornersAtItsLength)
{
    struct Case {
        const wchar_t* name;
        int frames;
    };
    for (const Case c :
        { Case { L"bravo_video", 42 }, Case { L"gotovo_video", 36 }, Case { L"molodec_video", 36 },
            Case { L"otlichno_video", 36 }, Case { L"ura_video", 48 } }) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        const auto bytes = PraiseVideo(c.name);
        // A 320 x 240 rect. (519, 339) is its last pixel inside.
        ClockedAnimation& animation = Animate(bytes.data(), bytes.size(), { 200, 100, 520, 340 });
        animation.SetFramePeriod(5000);
        int finished = 0;
        CountFinished(animation, finished);
        animation.Play();
        const std::uint64_t length = 5000 * std::uint64_t(c.frames);
        for (std::uint64_t t = 0; t < length; t += 1000) {
            At(animation, t);
            // 5000 ticks is index 1, where frame 0 is shown.
            if (t != 5000) // frame 0
                continue;
            for (Point corner : { Point { 200, 100 }, Point { 519, 339 } })
                EXPECT_TRUE(Near(Shown(animation, corner), kWhite, 3));
        }
        EXPECT_EQ(finished, 0);
        At(animation, length);
        EXPECT_EQ(finished, 1) << "finished at the video's length";
        EXPECT_EQ(animation.GetFrameCount(), c.frames);
        EXPECT_EQ(animation.GetLastFrame(), c.frames - 1);
        // After Close, the pass lets the dialog delete the animation before the next case builds
        // another.
        animation.Close();
        Pass();
    }
}

// The praise's arrangement: the cloud at (200, 100), the video squeezed into 320 x 200 over
// its middle, half-way through the cartoon.
TEST_F(Video, RendersAPreviewOfAPraiseFrameInTheCloud)
{
    const auto cloud = PraiseVideo(L"oblako_png");
    const TextureIndex cloudTexture
        = Manager().RegisterImage(L"oblako_png", cloud.data(), cloud.size());
    const auto bytes = PraiseVideo(L"bravo_video");
    IMTheoraView view;
    view.Open(bytes.data(), bytes.size());
    view.SetRect({ 293, 176, 613, 376 });
    // Shown in turn from 0, each call brings its own frame (see
    // ShowingAnEarlierFrameRewindsTheDecoder), so frame 20 ends up shown, about half of
    // bravo_video's 42.
    for (int n = 0; n <= 20; ++n)
        view.ShowFrame(n);
    Manager().BeginFrame();
    Manager().DrawTexture(
        Manager().FindTexture(L"DefaultBackGround"), { 0, 0, 800, 600 }, nullptr, kWhite, 0);
    Manager().DrawTexture(
        cloudTexture, Manager().GetImageRect(cloudTexture).Offset(200, 100), nullptr, kWhite, 0);
    view.Draw();
    const auto frame = Frame();
    // The picture is written out so it can be looked at; only the pixel below is checked.
    ASSERT_TRUE(WritePngFile("video_preview.png", 800, 600, frame));
    // The pixel at (294, 177), one inside the video's top-left corner.
    EXPECT_TRUE(Near(frame[800 * 177 + 294], kWhite, 3)) << "the video's white meets the cloud's";
}

// --- Textures -----------------------------------------------------------------------------

std::wstring Name(int which, std::uint32_t number)
{
    // For example, Name(1, 7) gives L"IMTheoraView17".
    return L"IMTheoraView" + std::to_wstring(which) + std::to_wstring(number);
}

TEST_F(Video, EachOpenNamesATexturePairAndTheViewReleasesIt)
{
    auto first = std::make_unique<IMTheoraView>();
    auto second = std::make_unique<IMTheoraView>();
    first->Open(TestClip().data(), TestClip().size());
    second->Open(TestClip().data(), TestClip().size());
    std::uint32_t n = 0;
    // The numbers are shared by every view opened earlier in the process, so the first view's
    // number is searched for rather than assumed.
    while (n < 100000 && Manager().FindTexture(Name(1, n)) != first->GetTextureIndex())
        ++n;
    ASSERT_LT(n, 100000u) << "the first view shows its \"IMTheoraView1\" texture";
    // FindTexture returns SlotCount() for a name it does not know, so this checks that the pair's
    // second texture exists.
    EXPECT_NE(Manager().FindTexture(Name(2, n)), Manager().SlotCount());
    // The second view's pair takes the next number.
    EXPECT_EQ(Manager().FindTexture(Name(1, n + 1)), second->GetTextureIndex());
    EXPECT_NE(Manager().FindTexture(Name(2, n + 1)), Manager().SlotCount());
    EXPECT_EQ(Manager().GetImageRect(first->GetTextureIndex()), (Rect { 0, 0, 32, 32 }));
    EXPECT_EQ(first->GetSourceRect(), (Rect { 0, 0, 32, 32 }));

    const TextureIndex front = Manager().FindTexture(Name(1, n));
    const TextureIndex back = Manager().FindTexture(Name(2, n));
    // Before any frame is shown, the front texture is the one on display.
    EXPECT_EQ(Manager().GetRefCount(front), 2) << "the view's own and the shown picture's";
    EXPECT_EQ(Manager().GetRefCount(back), 1);
    first->ShowFrame(0);
    // Showing a frame swaps the roles: the back texture becomes the one shown and takes the second
    // reference.
    EXPECT_EQ(first->GetTextureIndex(), back);
    EXPECT_EQ(Manager().GetRefCount(front), 1);
    EXPECT_EQ(Manager().GetRefCount(back), 2);

    first.reset();
    second.reset();
    for (int which : { 1, 2 })
        for (std::uint32_t number : { n, n + 1 })
            EXPECT_EQ(Manager().FindTexture(Name(which, number)), Manager().SlotCount());
}

TEST_F(Video, AClosedAnimationReleasesItsTexturesWhenTheDialogDeletesIt)
{
    ClockedAnimation& animation = Animate(TestClip());
    const TextureIndex front = animation.GetTextureIndex();
    animation.ShowFrame(0);
    const TextureIndex back = animation.GetTextureIndex();
    // Read before Close. Releasing the pair must bring the count back to this value.
    const TextureIndex others = Manager().SlotCount();
    animation.Close();
    Pass();
    EXPECT_EQ(Manager().GetRefCount(front), 0);
    EXPECT_EQ(Manager().GetRefCount(back), 0);
    EXPECT_EQ(Manager().SlotCount(), others);
}

TEST_F(Video, TheBlankFirstTextureLetsTheBackgroundShowThrough)
{
    ClockedAnimation& animation = Animate(TestClip());
    EXPECT_EQ(Shown(animation), kWhite);
    EXPECT_FALSE(animation.HitTest(116, 116)) << "a video answers no clicks";
}

// --- Bad data -----------------------------------------------------------------------------

std::vector<OggPacketCopy> TestPackets()
{
    // Built once. It is returned by value, so each caller edits its own copy.
    static const auto packets = OggPackets(SolidClip(kFrameColours));
    return packets;
}

// The test clip with each packet on its own page, changed by `edit` first.
template <class Edit> Bytes Repaged(Edit edit, int serial = 517)
{
    auto packets = TestPackets();
    edit(packets);
    // Page n then holds packet n, which WithoutPage and FirstPages depend on below.
    return Join(PagePerPacket(packets, serial));
}

Bytes Cut(const Bytes& bytes, std::size_t size)
{
    // Cutting at or past the end returns the whole input.
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(size, bytes.size())));
}

Bytes FirstPages(const Bytes& ogg, std::size_t count)
{
    auto pages = OggPages(ogg);
    pages.resize(std::min(count, pages.size()));
    return Join(pages);
}

Bytes WithoutPage(const Bytes& ogg, std::size_t index)
{
    auto pages = OggPages(ogg);
    // `index` must be less than the page count.
    pages.erase(pages.begin() + std::ptrdiff_t(index));
    return Join(pages);
}

Bytes RandomBytes(std::size_t size)
{
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(517);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = std::uint8_t(random());
    return bytes;
}

// Frame 0 packet (after the three headers) and frame 3's, as the first stream counts them.
constexpr std::size_t kFirstFramePacket = 3;

TEST_F(Video, DataThatIsNotOggTheoraThrowsItsMessage)
{
    // The unedited clip, repaged: FirstPages(headersOnly, 2) ends right after the comment header,
    // and WithoutPage(headersOnly, 1) drops exactly that header.
    const Bytes headersOnly = Repaged([](auto&) {});
    struct Case {
        const char* what;
        Bytes data;
        const char* message;
    };
    const Case cases[] = {
        { "empty", {}, "eof searched, terminate..." },
        { "random bytes", RandomBytes(50000), "eof searched, terminate..." },
        { "an Ogg Vorbis sound", tools::EncodeTone({ .frames = 20000 }),
            "error during ogg_stream_pagein" },
        { "the identification page alone", FirstPages(TestClip(), 1),
            "eof searched, terminate..." },
        { "cut inside the second page", Cut(TestClip(), OggPages(TestClip())[0].size() + 40),
            "eof searched, terminate..." },
        { "cut after the comment header", FirstPages(headersOnly, 2),
            "eof searched. terminate..." },
        { "the comment header's page lost", WithoutPage(headersOnly, 1),
            "error during ogg_stream_packetout" },
        { "a damaged setup header", Repaged([](auto& p) { p[2].bytes.resize(20); }),
            "error during theora_decode_header (corrupt stream)" },
        { "a frame larger than any texture",
            Repaged([](auto& p) { p[0].bytes[10] = 0x01, p[0].bytes[11] = 0x01; }),
            "error during theora_decode_header (corrupt stream)" },
        { "a header where frame 0 belongs",
            Repaged([](auto& p) { p[kFirstFramePacket].bytes = p[1].bytes; }),
            "error during theora_decode_packetin..." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IMTheoraView view;
        try {
            view.Open(c.data.data(), c.data.size());
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& error) {
            // Messages are compared byte for byte, so punctuation differences between the cases
            // matter.
            EXPECT_STREQ(error.what(), c.message);
        }
        // A view whose Open threw must still accept ShowFrame without throwing and must hold no
        // texture.
        EXPECT_NO_THROW(view.ShowFrame(1)) << "a view that failed to open shows nothing";
        EXPECT_FALSE(view.HasTexture());
    }
    IMTheoraView view;
    // Null data with a nonzero size must throw too.
    EXPECT_THROW(view.Open(nullptr, 100), std::runtime_error);
}

TEST_F(Video, OtherStreamsAroundTheVideoAreIgnored)
{
    // A sound's pages first and between the video's, each stream under its own serial number.
    const auto sound = OggPages(tools::EncodeTone({ .frames = 40000 }));
    const auto video = OggPages(Repaged([](auto&) {}, 99));
    // Both streams' first pages come first, then the two streams' later pages alternate.
    std::vector<Bytes> pages { sound[0], video[0] };
    for (std::size_t i = 1; i < std::max(sound.size(), video.size()); ++i) {
        if (i < sound.size())
            pages.push_back(sound[i]);
        if (i < video.size())
            pages.push_back(video[i]);
    }
    const Bytes& both = Keep(Join(pages));
    ClockedAnimation& animation = Animate(both);
    animation.SetFramePeriod(5000);
    animation.Play();
    for (std::uint64_t t = 0; t <= 5000 * kFrames; t += 1000) {
        At(animation, t);
        const int index = int(t / 5000);
        if (index >= 2 && index < kFrames) {
            ASSERT_EQ(ShownFrame(animation), index);
        }
    }
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_EQ(animation.GetFrameCount(), kFrames);
}

TEST_F(Video, DamageInsideTheVideoEndsItThere)
{
    const Bytes& damaged
        = Keep(Repaged([](auto& p) { p[kFirstFramePacket + 4].bytes = p[1].bytes; }));
    ClockedAnimation& animation = Animate(damaged);
    int finished = 0;
    CountFinished(animation, finished);
    animation.SetFramePeriod(5000);
    animation.Play();
    for (std::uint64_t t = 0; t <= 5000 * kFrames; t += 1000)
        ASSERT_NO_THROW(At(animation, t));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(animation.GetCurrentFrame(), 3) << "showing frame 3 asked for the damaged frame 4";
    EXPECT_NO_THROW(animation.ShowFrame(5)) << "and nothing comes after";
}

// Damaged copies of a clip: bytes changed under the pages' checksums (pages lost), packets
// changed under fresh checksums (the decoder sees the damage), and cuts anywhere.
TEST_F(Video, DamagedVideosNeverCrashOrHang)
{
    // A four-frame clip keeps the 600 rounds short.
    const Bytes clip = SolidClip({ kFrameColours.begin(), kFrameColours.begin() + 4 });
    const auto packets = OggPackets(clip);
    std::mt19937 random(2024);
    int opened = 0;
    for (int round = 0; round < 600; ++round) {
        Bytes data;
        // The three kinds of damage take turns, 200 rounds each.
        switch (round % 3) {
        case 0:
            data = clip;
            for (int n = 1 + int(random() % 8); n > 0; --n)
                data[random() % data.size()] = std::uint8_t(random());
            break;
        case 1: {
            auto copy = packets;
            for (int n = 1 + int(random() % 8); n > 0; --n) {
                Bytes& bytes = copy[random() % copy.size()].bytes;
                // Empty packets are skipped, since the modulo would divide by zero.
                if (!bytes.empty())
                    bytes[random() % bytes.size()] = std::uint8_t(random());
            }
            data = Join(PagePerPacket(copy, 517));
            break;
        }
        default:
            // Cuts between 0 and one byte short of the clip, never the whole clip.
            data = Cut(clip, random() % clip.size());
        }
        IMTheoraView view;
        view.SetRect({ 0, 0, 32, 32 });
        try {
            view.Open(data.data(), data.size());
            ++opened;
            for (int frame = 0; frame < 8; ++frame)
                view.ShowFrame(frame % 6);
            view.Draw();
        } catch (const std::runtime_error&) {
        }
    }
    // At least 100 of the 600 damaged copies must open.
    EXPECT_GT(opened, 100) << "most damage leaves a playable video";
}

} // namespace
} // namespace pestrol::test
