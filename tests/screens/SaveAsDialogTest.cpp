/*
 * Drives the save-as dialog on the end screen through clicks and key messages. Each test starts
 * from a pupil who has reached the end screen with a report and opens the dialog with a click. It
 * then edits the path field by backspacing and typing, and clicks the dialog's buttons. The checks
 * cover where the dialog opens and where its caret lands, that a typed path gets a copy of the
 * report while the report keeps its own path, and that an unwritable path leaves the dialog open.
 */
#include "gui/IMEditBar.h"
#include "gui/IMTextEdit.h"
#include "platform/base/Utf8.h"
#include "screens/IMSaveAsDialog.h"
#include "screens/ScreenTestSupport.h"

namespace pestrol::test {
namespace {

class SaveAsTest : public ScreensTest {
protected:
    // The order matters: the start screen must be shown and one pass run before RunToEndScreen
    // types the name into it.
    void SetUp() override
    {
        ScreensTest::SetUp();
        m_app->ShowStartScreen();
        Pass();
        RunToEndScreen(L"Морозов");
    }
    IMSaveAsDialog* OpenSaveAs()
    {
        Click(128 + 74, 490 + 23);
        return dynamic_cast<IMSaveAsDialog*>(TopScreen());
    }
    void ReplacePath(IMSaveAsDialog* dialog, const std::wstring& path)
    {
        // Sends one Backspace per character now in the field. This empties it only because the
        // cursor sits at the end when the dialog opens, which the first test checks.
        for (std::size_t i = dialog->GetText().size(); i > 0; --i)
            Key(vk::kBack);
        Type(path);
    }
    void ClickSaveAs() { Click(220 + 30 + 74, 225 + 79 + 23); }
};

TEST_F(SaveAsTest, OpensOnTheReportsOwnPathWithTheCursorAtTheEnd)
{
    IMSaveAsDialog* dialog = OpenSaveAs();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetRect(), IMSaveAsDialog::kPlace);
    const std::wstring path = m_app->Results().Report()->Path();
    EXPECT_EQ(dialog->GetText(), path);
    IMTextEdit* edit = dialog->GetPathField()->GetTextEdit();
    EXPECT_EQ(edit->GetCursor(), static_cast<std::int32_t>(path.size()));
    EXPECT_TRUE(edit->HasFocus()) << "the caret blinks in the path field";
    const Rect caret = edit->GetCaret()->GetRect();
    EXPECT_GT(caret.left, 0) << "the end of the long path is in view";
    EXPECT_LE(caret.right, dialog->GetPathField()->GetWidth());
}

TEST_F(SaveAsTest, SavesToATypedPathAndOpensAgainOnTheOwnPath)
{
    TempFolder other;
    const std::string copy = other / "копия.xls";
    IMSaveAsDialog* dialog = OpenSaveAs();
    ReplacePath(dialog, FromUtf8(copy));
    ClickSaveAs();
    EXPECT_EQ(dynamic_cast<IMSaveAsDialog*>(TopScreen()), nullptr) << "closed after saving";
    // Saves the report to its own path as well, so the copy and the original can be compared byte
    // for byte.
    m_app->Results().SaveReport();
    EXPECT_EQ(ReadBytes(copy), ReadBytes(ReportPath())) << "the same document";

    const std::string second = other / "second.xls";
    dialog = OpenSaveAs();
    EXPECT_EQ(dialog->GetText(), m_app->Results().Report()->Path()) << "not the last path";
    ReplacePath(dialog, FromUtf8(second));
    ClickSaveAs();
    // The second copy holds the pupil's row with four entries, and the report's own path is
    // unchanged after both saves.
    EXPECT_EQ(SheetRows(second).at(L"Морозов").size(), 4u);
    EXPECT_EQ(m_app->Results().Report()->Path(), FromUtf8(ReportPath())) << "own path kept";
}

TEST_F(SaveAsTest, CloseLeavesWithoutSavingAndAnImpossiblePathKeepsTheDialog)
{
    IMSaveAsDialog* dialog = OpenSaveAs();
    // A path under a folder that does not exist cannot be written, so the dialog stays on top and
    // no file appears.
    ReplacePath(dialog, L"/nonexistent/folder/report.xls");
    ClickSaveAs();
    ASSERT_EQ(TopScreen(), dialog) << "still open, saying so";
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/folder/report.xls"));
    // The dialog's other button closes it without saving anything.
    Click(220 + 221 + 55, 225 + 79 + 23);
    EXPECT_EQ(dynamic_cast<IMSaveAsDialog*>(TopScreen()), nullptr);
}

} // namespace
} // namespace pestrol::test
