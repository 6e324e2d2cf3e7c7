/*
 * Tests the praise that follows an exercise. PraiseIndex maps a random number to one of five
 * praises. The praise is a full-screen dialog with a cloud at the requested point and a cartoon
 * inside it. When the cartoon ends it closes itself, and also the exercise if there is one, after
 * which the end screen appears. PraiseWithExit adds an exit picture that closes another dialog.
 * With damaged cartoons the praise ends at once.
 */
#include "screens/PraiseScreen.h"
#include "gfx/IMResourceManager.h"
#include "screens/EndScreen.h"
#include "screens/ScreenTestSupport.h"

#include <algorithm>

namespace pestrol::test {
namespace {

TEST(PraiseIndex, TheRandomNumberCoversAllFivePairs)
{
    struct Case {
        int random;
        int index;
    };
    // The cases sit on either side of the borders between indices: 6553/6554, 13107/13108 and
    // 26214/26215. 19661 lies just past the border from 2 to 3, and 0 and 32767 are the ends of
    // the range.
    for (const Case& c : { Case { 0, 0 }, Case { 6553, 0 }, Case { 6554, 1 }, Case { 13107, 1 },
                           Case { 13108, 2 }, Case { 19661, 3 }, Case { 26214, 3 },
                           Case { 26215, 4 }, Case { 32767, 4 } })
        EXPECT_EQ(PraiseIndex(c.random), c.index) << c.random;
}

class PraiseTest : public ScreensTest {
protected:
    // The exercise screen of a pupil, as the praise finds it.
    IMDialog* OpenExercise()
    {
        m_app->ShowStartScreen();
        Pass();
        Type(L"Белова");
        Key(vk::kReturn);
        // Name, Enter for the instruction and Escape start the exercise, as in the other screen
        // tests.
        Key(vk::kEscape);
        return m_app->ExerciseDialog();
    }
    // The newest full-screen dialog that holds a cartoon: the praise.
    IMDialog* PraiseDialog() const
    {
        // A dialog in layer 0 that holds an IMVideo counts as the praise. Null when none is open.
        for (IMDialog* dialog : DialogsIn(0))
            if (Find<IMVideo>(dialog) != nullptr)
                return dialog;
        return nullptr;
    }
};

TEST_F(PraiseTest, CloudAndCartoonStandWhereThePraiseIsAskedAndTheCartoonPlays)
{
    OpenExercise();
    m_app->Praise(200, 100);
    Pass();
    IMDialog* praise = PraiseDialog();
    ASSERT_NE(praise, nullptr);
    EXPECT_EQ(praise->GetRect(), (Rect { 0, 0, 800, 600 }));
    const auto& children = praise->Children().at(0);
    ASSERT_EQ(children.size(), 2u);
    auto* cloud = dynamic_cast<IMPicture*>(children[0]);
    ASSERT_NE(cloud, nullptr) << "the cloud comes first, so the cartoon is drawn inside it";
    EXPECT_EQ(cloud->GetRect().left, 200);
    EXPECT_EQ(cloud->GetRect().top, 100);
    auto* video = dynamic_cast<IMVideo*>(children[1]);
    ASSERT_NE(video, nullptr);
    // The cartoon stands at (93, 76) from the cloud's corner (200, 100) and is 320 by 200.
    EXPECT_EQ(video->GetRect(), (Rect { 293, 176, 613, 376 }));
    EXPECT_EQ(video->GetFramePeriod(), 5000);
    EXPECT_TRUE(video->IsPlaying());
    Snapshot("praise");
}

TEST_F(PraiseTest, TheCartoonsEndClosesThePraiseAndTheExerciseAndTheEndScreenComes)
{
    IMDialog* exercise = OpenExercise();
    ASSERT_NE(exercise, nullptr);
    m_app->Praise(200, 100);
    Pass();
    IMVideo* video = Find<IMVideo>(PraiseDialog());
    // Stopping the video acts as the end of the cartoon. Pass lets the closing run.
    video->Stop();
    Pass();
    EXPECT_EQ(PraiseDialog(), nullptr);
    const std::vector<IMDialog*> screens = DialogsIn(0);
    EXPECT_EQ(std::count(screens.begin(), screens.end(), exercise), 0);
    // The exercise is gone, and the one screen left has a button, as the end screen does.
    ASSERT_EQ(screens.size(), 1u) << "the end screen alone";
    EXPECT_NE(Find<IMButton>(screens[0]), nullptr);
}

TEST_F(PraiseTest, WithoutAnExerciseThePraiseOnlyClosesItself)
{
    m_app->ShowStartScreen();
    Pass();
    IMDialog* start = TopScreen();
    m_app->Praise(200, 100);
    Pass();
    Find<IMVideo>(PraiseDialog())->Stop();
    Pass();
    // With no exercise, only the praise closed and the start screen is left alone.
    EXPECT_EQ(DialogsIn(0), (std::vector<IMDialog*> { start }));
}

TEST_F(PraiseTest, TheExitPictureClosesTheGivenDialogNotThePraise)
{
    IMDialog* other = Window().CreateDialog(0, 0, 800, 600);
    m_app->PraiseWithExit(other);
    Pass();
    IMDialog* praise = PraiseDialog();
    ASSERT_NE(praise, nullptr);
    // Without a requested point, the cartoon stands at a fixed place different from the one in the
    // cloud test.
    EXPECT_EQ(Find<IMVideo>(praise)->GetRect(), (Rect { 230, 176, 550, 376 }));
    // Layer 901 holds only the exit picture, visible in the top-right corner.
    const auto& top = praise->Children().at(901);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->GetRect(), (Rect { 740, 10, 780, 50 }));
    EXPECT_FALSE(top[0]->IsHidden());
    // Clicking the middle of the exit picture closes the dialog given to PraiseWithExit and leaves
    // the praise running.
    Click(760, 30);
    EXPECT_EQ(PraiseDialog(), praise) << "the praise goes on";
    const std::vector<IMDialog*> screens = DialogsIn(0);
    EXPECT_EQ(std::count(screens.begin(), screens.end(), other), 0) << "the given dialog closed";
}

// A library whose cartoons are damaged: the praise must not hold the pupil.
class DamagedCartoons : public PraiseTest {
protected:
    void SetUp() override
    {
        PraiseTest::SetUp();
        const auto embedded = EmbeddedResources();
        m_blocks.assign(embedded.begin(), embedded.end());
        // Every block whose name ends in `_video` is replaced by 4096 bytes of one repeated filler
        // value. The blocks and the filler are members, so they live as long as the damaged
        // library built on them.
        for (ResourceBlock& block : m_blocks)
            if (std::wstring_view(block.name).ends_with(L"_video"))
                block = { block.name, m_garbage.data(), m_garbage.size() };
        m_damaged = std::make_unique<ResourceLibrary>(m_blocks, std::filesystem::path {});
    }

    std::vector<std::uint8_t> m_garbage = std::vector<std::uint8_t>(4096, 0x5A);
    std::vector<ResourceBlock> m_blocks;
    std::unique_ptr<ResourceLibrary> m_damaged;
};

TEST_F(DamagedCartoons, ThePraiseEndsAtOnceAndTheEndScreenComes)
{
    IMDialog* exercise = OpenExercise();
    // The damaged library is current only while the praise loads. The intact one is restored
    // before the checks and teardown.
    ResourceLibrary::SetCurrent(m_damaged.get());
    m_app->Praise(200, 100);
    Pass();
    ResourceLibrary::SetCurrent(m_library.get());
    // The praise never stayed open, and the exercise has been replaced by the end screen.
    EXPECT_EQ(PraiseDialog(), nullptr);
    const std::vector<IMDialog*> screens = DialogsIn(0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0], exercise);
    EXPECT_EQ(m_app->ExerciseDialog(), nullptr);
}

} // namespace
} // namespace pestrol::test
