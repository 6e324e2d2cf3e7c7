#include "gui/IMEditBar.h"
#include "screens/CreditsScreen.h"
#include "screens/ExitMenu.h"
#include "screens/ScreenTestSupport.h"

namespace pestrol::test {
namespace {

// F1, F12 and Ctrl+I on the start screen, pressed and held the way a keyboard sends them.
class FrameKeys : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        m_app->ShowStartScreen();
        Pass();
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        ScreensTest::TearDown();
    }
    // A press, and the auto-repeat while the key stays down.
    void Hold(SDL_Scancode code, int repeats)
    {
        PushKey(code, true);
        for (int i = 0; i < repeats; ++i)
            PushKey(code, true, true);
        Deliver();
    }
    void Let(SDL_Scancode code)
    {
        PushKey(code, false);
        Deliver();
    }
};

TEST_F(FrameKeys, HoldingF1OpensOneInstructionAndTheNextPressClosesIt)
{
    // Counts F1 openings from their value before the test, so only this test's openings are
    // compared.
    const int calls = m_app->ExtraInstructionCount();
    Hold(SDL_SCANCODE_F1, 5);
    EXPECT_EQ(m_app->instructions.size(), 1u);
    EXPECT_TRUE(m_app->IsInstructionActive()) << "the repeats do not close it";
    EXPECT_EQ(m_app->ExtraInstructionCount(), calls + 1);
    Let(SDL_SCANCODE_F1);
    Hold(SDL_SCANCODE_F1, 3);
    EXPECT_FALSE(m_app->IsInstructionActive()) << "a new press does";
    EXPECT_EQ(m_app->instructions.size(), 1u) << "and the repeats open nothing";
    EXPECT_EQ(m_app->ExtraInstructionCount(), calls + 1);
    Let(SDL_SCANCODE_F1);
}

// Closed with the mouse while its key is still held, the menu or the credits stay closed.
TEST_F(FrameKeys, AHeldF12OrCtrlIDoesNotReopenWhatWasClosed)
{
    const struct {
        const char* keys;
        SDL_Scancode code;
        SDL_Keymod mod;
        std::int32_t layer;
        Point close;
    } cases[] = { { "F12", SDL_SCANCODE_F12, KMOD_NONE, kExitMenuLayer, { 332 + 10 + 55, 200 + 140 + 23 } },
        { "Ctrl+I", SDL_SCANCODE_I, KMOD_LCTRL, CreditsScreen::kLayer, { 765, 32 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        SDL_SetModState(c.mod);
        // No repeats: a plain press.
        Hold(c.code, 0);
        ASSERT_EQ(DialogsIn(c.layer).size(), 1u);
        PushClick(c.close.x, c.close.y);
        Deliver();
        ASSERT_EQ(DialogsIn(c.layer).size(), 0u);
        // The key is still down after the mouse closed the dialog, so these repeats must not bring
        // it back.
        for (int i = 0; i < 3; ++i)
            PushKey(c.code, true, true);
        Deliver();
        EXPECT_EQ(DialogsIn(c.layer).size(), 0u) << "the repeats do not open it again";
        Let(c.code);
        Hold(c.code, 0);
        EXPECT_EQ(DialogsIn(c.layer).size(), 1u) << "a new press does";
        // The close click and the release are delivered together, which leaves the key up and the
        // dialog shut before the next case.
        PushClick(c.close.x, c.close.y);
        Let(c.code);
        SDL_SetModState(KMOD_NONE);
    }
}

TEST_F(FrameKeys, AHeldBackspaceStillErasesALetterPerRepeat)
{
    PushText("Зайцева");
    // One press and three repeats erase four letters, taking the seven-letter name down to three.
    Hold(SDL_SCANCODE_BACKSPACE, 3);
    Let(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(Find<IMEditBar>(TopScreen())->GetText(), L"Зай");
}

} // namespace
} // namespace pestrol::test
