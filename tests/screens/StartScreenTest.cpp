/*
 * Tests the start screen through the shared screens fixture. Each test shows the screen and runs
 * the loop once with Pass(). It then drives the screen by keys, clicks or events pushed onto SDL's
 * queue. It checks the app's instructions, exercises and pupil name, and the report read back
 * sheet by sheet with SheetRows. The cases cover where focus starts, how Enter and a click open a
 * pupil's worksheet, closing by the exit picture, the name field's hint after Retry, and the
 * description box's scroll bar.
 */
#include "gui/IMEditBar.h"
#include "gui/IMScroll.h"
#include "screens/ScreenTestSupport.h"

namespace pestrol::test {
namespace {

using StartScreenTest = ScreensTest;

// The box of the description and its scroll bar.
constexpr std::int32_t kBoxHeight = 236;

TEST_F(StartScreenTest, TheNameFieldHasTheFocusAndEnterStartsOncePerPress)
{
    m_app->ShowStartScreen();
    Pass();
    IMDialog* start = TopScreen();
    IMEditBar* name = Find<IMEditBar>(start);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetRect(), (Rect { 135, 460, 655, 480 }));
    EXPECT_TRUE(name->HasFocus());
    // Focus is checked at both levels: the field inside the dialog, and the dialog as the window's
    // focused child.
    EXPECT_EQ(Window().GetFocusedChild(), start);

    // An empty name still replaces the start screen with one instruction screen; it only skips
    // opening a report.
    Key(vk::kReturn);
    EXPECT_EQ(m_app->instructions.size(), 1u);
    EXPECT_TRUE(m_app->IsInstructionActive());
    EXPECT_EQ(m_app->Results().Report(), nullptr) << "an empty name opens no report";
    EXPECT_EQ(TopScreen(), m_app->instructions[0]) << "the start screen has gone";
    EXPECT_EQ(DialogsIn(0).size(), 1u);
    // The second press reaches the instruction now on top, so the instruction count must stay at
    // one.
    Key(vk::kReturn);
    EXPECT_EQ(m_app->instructions.size(), 1u);
}

TEST_F(StartScreenTest, StartWithANameOpensThatPupilsWorksheet)
{
    m_app->ShowStartScreen();
    Pass();
    Type(L"Иванов");
    // This point is on the name field's row, right of its rect, which ends at x 655. The click
    // opens the report under the typed name.
    Click(732, 473);
    ASSERT_NE(m_app->Results().Report(), nullptr);
    EXPECT_EQ(m_app->Results().Report()->WorksheetName(), L"Иванов");
    EXPECT_EQ(m_app->PupilName(), L"Иванов");
    ASSERT_EQ(m_app->instructions.size(), 1u);
    Key(vk::kEscape);
    ASSERT_EQ(m_app->exercises.size(), 1u) << "Esc started the exercise";
    // The exercise is closed and the loop run before saving, so its start row reaches the saved
    // sheet.
    m_app->exercises[0]->Close();
    Pass();
    m_app->Results().SaveReport();
    const auto sheets = SheetRows(ReportPath());
    ASSERT_EQ(sheets.count(L"Иванов"), 1u);
    EXPECT_EQ(sheets.at(L"Иванов")[0][0], L"Время начала работы с упражнением");
}

TEST_F(StartScreenTest, TheExitPictureClosesTheWindowAndSavesTheReport)
{
    // A report and an attempt exist beforehand, so closing the window has something to save.
    m_app->Results().OpenReport(L"Петров");
    m_app->Results().BeginAttempt();
    m_app->ShowStartScreen();
    Pass();
    Click(765, 32);
    EXPECT_FALSE(SheetRows(ReportPath()).empty()) << "saved through the window's Closed";
    bool quit = false;
    // Every queued native message is read, since the quit message may come among others.
    while (auto m = Window().Native().PeekMessage())
        quit = quit || m->message == msg::kQuit;
    EXPECT_TRUE(quit);
}

// After Retry the field is empty and its hint names whose worksheet an empty Enter goes on
// with; whatever the next pupil types replaces the hint, never joins that name. Input comes
// as the desktop sends it, through SDL's queue.
TEST_F(StartScreenTest, AfterRetryTheNextPupilsNameIsTheirOwn)
{
    const std::wstring first = L"Аня Первая";
    // Each case gives what is typed after Retry and the pupil whose worksheet should get the new
    // start row.
    const struct {
        const char* what;
        std::vector<const char*> typed;  // text, or "\b" for Backspace
        std::wstring pupil;
    } cases[] = {
        { "a new pupil types a name", { "Борис ", "Второй" }, L"Борис Второй" },
        { "Enter alone goes on with the pupil", {}, first },
        { "a letter typed and taken back", { "Б", "\b" }, first },
        { "Backspace on the empty field", { "\b", "\b" }, first },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case gives a new app and an empty report, so the sheet counts below
        // see only this case.
        TearDown();
        SetUp();
        m_app->ShowStartScreen();
        Pass();
        // The full run leaves four rows on the first pupil's worksheet, which the value of before
        // below relies on.
        RunToEndScreen(first);
        PushClick(535 + 54, 490 + 23);  // Retry
        Deliver();
        auto* name = Find<IMEditBar>(TopScreen());
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->GetText(), L"");
        EXPECT_FALSE(name->GetHint()->IsHidden());
        EXPECT_EQ(name->GetHint()->GetText(), first + L" — Enter, чтобы продолжить");
        // (300, 470) lies inside the name field's rect (135..655, 460..480), so the typed input
        // goes to the field.
        PushClick(300, 470);
        for (const char* typed : c.typed) {
            // Backspace goes as a scancode press and release, while text goes as a text-input
            // event.
            if (std::string_view(typed) == "\b") {
                PushKey(SDL_SCANCODE_BACKSPACE, true);
                PushKey(SDL_SCANCODE_BACKSPACE, false);
            } else {
                PushText(typed);
            }
        }
        Deliver();
        // The hint shows exactly while the field is empty: after "Б" and then Backspace it shows
        // again.
        EXPECT_EQ(name->GetHint()->IsHidden(), !name->GetText().empty());
        PushKey(SDL_SCANCODE_RETURN, true);
        PushKey(SDL_SCANCODE_RETURN, false);
        Deliver();
        Key(vk::kEscape);  // the instruction ends, the exercise writes its start row
        m_app->Results().SaveReport();

        EXPECT_EQ(m_app->PupilName(), c.pupil);
        const auto sheets = SheetRows(ReportPath());
        // A new name adds a worksheet beside the first pupil's, while going on with the first
        // pupil keeps a single sheet.
        const std::size_t sheetCount = c.pupil == first ? 1u : 2u;
        EXPECT_EQ(sheets.size(), sheetCount) << "no worksheet under a glued name";
        ASSERT_EQ(sheets.count(c.pupil), 1u);
        const Rows& rows = sheets.at(c.pupil);
        // For example, "Борис Второй" expects 0 + 1 rows, and going on with the first pupil
        // expects 4 + 1.
        const std::size_t before = c.pupil == first ? 4u : 0u;
        ASSERT_EQ(rows.size(), before + 1) << "one start row more";
        EXPECT_EQ(rows.back()[0], L"Время начала работы с упражнением");
    }
}

// The first start screen has no hint: there is no pupil to go on with.
TEST_F(StartScreenTest, TheFirstStartScreenHasNoHint)
{
    m_app->ShowStartScreen();
    Pass();
    auto* name = Find<IMEditBar>(TopScreen());
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->GetHint()->IsHidden());
    // Three spaces count as no name: the pupil name stays empty and no report opens.
    Type(L"   ");
    Key(vk::kReturn);
    EXPECT_EQ(m_app->PupilName(), L"");
    EXPECT_EQ(m_app->Results().Report(), nullptr);
}

// A description of `lines` lines of the box's font.
std::wstring Lines(int lines)
{
    std::wstring text;
    for (int i = 0; i < lines; ++i)
        text += L"Строка описания номер " + std::to_wstring(i + 1) + L"\n";
    return text;
}

TEST_F(StartScreenTest, TheScrollBarShowsOnlyForADescriptionTallerThanItsBox)
{
    struct Case {
        int lines;
        bool scrollable;
    };
    // 12 lines still fit the 236-pixel box and 13 do not, so these cases bracket the point where
    // the bar appears.
    for (const Case c :
        { Case { 1, false }, Case { 12, false }, Case { 13, true }, Case { 40, true } }) {
        SCOPED_TRACE(c.lines);
        m_app->SetDescription(Lines(c.lines));
        m_app->ShowStartScreen();
        Pass();
        IMDialog* start = TopScreen();
        auto* scroll = Find<IMScroll>(start);
        ASSERT_NE(scroll, nullptr);
        // The bar spans 187..427 whether it is hidden or shown.
        EXPECT_EQ(scroll->GetRect(), (Rect { 712, 187, 726, 427 }));
        // The caption sits two dialogs deep: in the text dialog, which sits in the box.
        auto* caption = Find<IMCaption>(Find<IMDialog>(Find<IMDialog>(start)));
        ASSERT_NE(caption, nullptr);
        const std::int32_t height = caption->GetRect().Height();
        EXPECT_EQ(height > kBoxHeight, c.scrollable) << height;
        EXPECT_EQ(scroll->IsHidden(), !c.scrollable);
        // The range is the caption's full height with a page of one box, so the bar travels height
        // - 236.
        EXPECT_EQ(scroll->GetMaximum(), height);
        EXPECT_EQ(scroll->GetPage(), kBoxHeight);
        // The start screen is closed and the loop run once, so the next case's screen is the one
        // on top.
        start->Close();
        Pass();
    }
}

TEST_F(StartScreenTest, ScrollingMovesTheTextUpInsideTheBox)
{
    m_app->SetDescription(Lines(30));
    m_app->ShowStartScreen();
    Pass();
    IMDialog* start = TopScreen();
    auto* scroll = Find<IMScroll>(start);
    IMDialog* box = Find<IMDialog>(start);
    IMDialog* text = Find<IMDialog>(box);
    // The box is 236 pixels tall (187..423), the same as kBoxHeight.
    EXPECT_EQ(box->GetRect(), (Rect { 119, 187, 712, 423 }));
    const std::int32_t bottom = text->GetRect().bottom;
    // At value 100 the text's top goes to -100, while its bottom keeps the value read before.
    scroll->SetValue(100);
    EXPECT_EQ(text->GetRect().top, -100);
    EXPECT_EQ(text->GetRect().bottom, bottom);
    // A value past the range is held so the top stops at -(bottom - 236). With bottom at 600, the
    // top goes no higher than -364.
    scroll->SetValue(100000);
    EXPECT_EQ(text->GetRect().top, -(bottom - kBoxHeight)) << "the last line stays in the box";
}

} // namespace
} // namespace pestrol::test
