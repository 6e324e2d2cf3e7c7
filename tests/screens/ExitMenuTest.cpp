/*
 * Tests the exit menu that F12 opens over the screens. Only one menu can be open at a time, its
 * veil takes the mouse, and Retry closes only the menu outside an exercise but ends the attempt
 * during one. Focus returns to the name field afterwards, and Close saves the report. The click
 * helpers aim at the button middles, measured from the menu's top-left corner at (332, 200).
 */
#include "screens/ExitMenu.h"
#include "gui/IMEditBar.h"
#include "platform/window/NativeWindow.h"
#include "screens/ScreenTestSupport.h"

namespace pestrol::test {
namespace {

class ExitMenuTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        m_app->ShowStartScreen();
        Pass();
    }
    std::size_t Menus() const { return DialogsIn(kExitMenuLayer).size(); }
    // The menu's buttons in their dialog's middle (332, 200).
    void ClickRetry() { Click(332 + 10 + 54, 200 + 20 + 23); }
    void ClickClose() { Click(332 + 10 + 55, 200 + 80 + 23); }
    void ClickCancel() { Click(332 + 10 + 55, 200 + 140 + 23); }
};

TEST_F(ExitMenuTest, F12TwiceOpensOneMenuAndCancelLetsTheNextF12OpenAFreshOne)
{
    // Reads the cursor's show count without changing it: one call up minus one, then one call
    // down.
    const int cursor = ShowCursor(true) - 1;
    ShowCursor(false);
    Key(vk::kF12);
    ASSERT_EQ(Menus(), 1u);
    IMDialog* first = DialogsIn(kExitMenuLayer)[0];
    EXPECT_EQ(Find<IMDialog>(first)->GetRect(), (Rect { 332, 200, 468, 400 }));
    Key(vk::kF12);
    EXPECT_EQ(Menus(), 1u);
    // The second F12 found the menu open, so the count rose only once.
    EXPECT_EQ(ShowCursor(true) - 1, cursor + 1) << "one show call per opening";
    ShowCursor(false);

    ClickCancel();
    EXPECT_EQ(Menus(), 0u);
    Key(vk::kF12);
    ASSERT_EQ(Menus(), 1u);
    ClickCancel();
    EXPECT_EQ(Menus(), 0u) << "the fresh menu works as the first";
}

TEST_F(ExitMenuTest, TheVeilKeepsTheMouseAwayFromTheScreenUnderneath)
{
    Key(vk::kF12);
    // The point lies under the veil, so the start button does not get the click and no instruction
    // begins.
    Click(732, 473); // the start button under the veil
    EXPECT_TRUE(m_app->instructions.empty());
    EXPECT_EQ(Window().GetMouseOverChild(), DialogsIn(kExitMenuLayer)[0]);
}

TEST_F(ExitMenuTest, RetryOutsideTheExerciseClosesOnlyTheMenu)
{
    IMDialog* start = TopScreen();
    Key(vk::kF12);
    ClickRetry();
    EXPECT_EQ(Menus(), 0u);
    EXPECT_EQ(DialogsIn(0), std::vector<IMDialog*> { start });
}

TEST_F(ExitMenuTest, RetryDuringTheExerciseEndsTheAttemptAndShowsTheStartScreenOnTop)
{
    // The name, then Enter for the instruction, then Escape, which starts the exercise.
    Type(L"Лебедев");
    Key(vk::kReturn);
    Key(vk::kEscape);
    ASSERT_EQ(m_app->exercises.size(), 1u);
    Key(vk::kF12);
    ClickRetry();
    EXPECT_EQ(Menus(), 0u);
    EXPECT_EQ(m_app->ExerciseDialog(), nullptr);
    EXPECT_EQ(m_app->CurrentExercise(), L"Dialog1");
    const std::vector<IMDialog*> screens = DialogsIn(0);
    // Retry during the exercise leaves the end screen underneath and the fresh start screen on
    // top, with the focus on the start screen.
    ASSERT_EQ(screens.size(), 2u) << "the end screen, then the start screen above it";
    EXPECT_EQ(Window().GetFocusedChild(), screens[1]);
    m_app->Results().SaveReport();
    // The ended attempt's four rows are in the report.
    EXPECT_EQ(SheetRows(ReportPath()).at(L"Лебедев").size(), 4u) << "the final rows";
}

// A click in the menu takes the keyboard; when the menu goes, whether by Cancel or by a Retry
// that only closes it, typing goes on in the name field and Enter starts.
TEST_F(ExitMenuTest, TheNameFieldHasTheKeyboardAgainAfterTheMenu)
{
    // The Cancel and Retry click points in the menu, using the same offsets as the helpers.
    const struct {
        const char* button;
        Point at;
    } cases[] = { { "Cancel", { 332 + 10 + 55, 200 + 140 + 23 } },
        { "Retry", { 332 + 10 + 54, 200 + 20 + 23 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case opens a fresh start screen, so its field starts empty and must end with "Ли"
        // from before F12 plus "са" from after the menu.
        m_app->ShowStartScreen();
        Pass();
        auto* name = Find<IMEditBar>(TopScreen());
        PushText("Ли");
        PushKey(SDL_SCANCODE_F12, true);
        PushKey(SDL_SCANCODE_F12, false);
        Deliver();
        ASSERT_EQ(Menus(), 1u);
        PushClick(c.at.x, c.at.y);
        Deliver();
        ASSERT_EQ(Menus(), 0u);
        PushText("са");
        Deliver();
        EXPECT_EQ(name->GetText(), L"Лиса");
    }
    // The Enter goes to the second case's start screen, whose field now holds the whole name.
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_RETURN, false);
    Deliver();
    EXPECT_EQ(m_app->instructions.size(), 1u) << "Enter in the field starts";
    EXPECT_EQ(m_app->PupilName(), L"Лиса");
}

TEST_F(ExitMenuTest, CloseSavesTheReportAndEndsTheProgram)
{
    Type(L"Соколова");
    Key(vk::kReturn);
    Key(vk::kEscape);  // the exercise starts: its start row is written
    Key(vk::kF12);
    ClickClose();
    // The pupil's sheet exists in the saved report, so Close wrote the start row before the
    // program ended.
    EXPECT_EQ(SheetRows(ReportPath()).count(L"Соколова"), 1u);
}

} // namespace
} // namespace pestrol::test
