#include "gfx/IMResourceManager.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pestrol::test {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// The real message loop on the real window: when does a change reach the frame that is
// presented? Each frame is read back as it is about to be presented.
class MessageLoop : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_picture = m_window->CreatePicture(100, 100, L"ExitButton", 0, kWhite);
        m_window->Drawn.connect([this](const IMEvent&) { ReadBack(); return 0L; });
        m_start = Clock::now();
    }

    // Runs `change` once, `after` ms from the start, from a timer of its own.
    void At(int after, std::function<void()> change)
    {
        const std::int32_t id = m_window->AddTimer(static_cast<std::uint32_t>(after));
        m_window->ConnectTimer(id, [this, id, change](const IMEvent&) {
            m_window->RemoveTimer(id);
            change();
            return 0L;
        });
    }

    // When each frame whose picture showed the mark in another state than the frame before
    // was drawn, in ms from the start.
    std::vector<int> m_changes;
    IMPicture* m_picture = nullptr;
    Clock::time_point m_start;

private:
    void ReadBack()
    {
        std::vector<Colour> pixel;
        ASSERT_TRUE(ResourceManager()->ReadFramePixels({110, 110, 111, 111}, pixel));
        const bool shown = pixel.at(0) != kOpaqueBlack;
        if (m_frames++ > 0 && shown != m_shown)
            m_changes.push_back(static_cast<int>(
                std::chrono::duration_cast<Ms>(Clock::now() - m_start).count()));
        m_shown = shown;
    }

    int m_frames = 0;
    bool m_shown = false;
};

TEST_F(MessageLoop, WhatTimersAndInputChangeIsPresentedBeforeTheLoopSleeps)
{
    std::thread worker;
    At(150, [&] { m_picture->Hide(); });
    At(400, [&] {
        m_picture->Show();
        // A key pressed from another thread 250 ms later hides it again.
        worker = std::thread([] {
            std::this_thread::sleep_for(Ms(250));
            Key(SDL_SCANCODE_A, true);
        });
    });
    m_window->KeyDown.connect([&](const IMKeyboardEvent&) { m_picture->Hide(); return 0L; });
    // A still screen: nothing else wakes the loop before the window closes.
    At(1000, [&] { m_window->Close(); });
    EXPECT_EQ(RunMessageLoop(*m_window), 0);
    worker.join();
    ASSERT_EQ(m_changes.size(), 3u) << "hidden, shown, hidden again";
    const int due[] = {150, 400, 650};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GE(m_changes[i], due[i]) << i;
        EXPECT_LE(m_changes[i], due[i] + 20) << "change " << i << " came late";
    }
}

}  // namespace
}  // namespace pestrol::test
