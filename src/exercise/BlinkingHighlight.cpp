#include "exercise/BlinkingHighlight.h"

#include "gui/IMWindow.h"

#include <boost/bind/bind.hpp>

#include <memory>

namespace pestrol {

namespace {

struct Blinking {
    IMPicture* picture;
    int togglesLeft;
    std::uint32_t step;
    std::int32_t timer = 0;
};

long Step(std::shared_ptr<Blinking> blinking, IMPicture* picture);

// A fresh timer for every step; bound to the picture, so a closed picture stops blinking.
void Arm(const std::shared_ptr<Blinking>& blinking)
{
    IMWindow* window = MainWindow();
    blinking->timer = window->AddTimer(blinking->step);
    window->ConnectTimer(blinking->timer, boost::bind(&Step, blinking, blinking->picture));
}

long Step(std::shared_ptr<Blinking> blinking, IMPicture* picture)
{
    MainWindow()->RemoveTimer(blinking->timer);
    blinking->timer = 0;
    if (blinking->togglesLeft == 0) {
        picture->Close();
        return 0;
    }
    --blinking->togglesLeft;
    if (picture->IsHidden())
        picture->Show();
    else
        picture->Hide();
    Arm(blinking);
    return 0;
}

} // namespace

IMPicture* ShowBlinkingHighlight(IMDialog* parent, Point at, std::wstring_view image,
                                 std::int32_t layer, int blinks, std::uint32_t duration)
{
    IMPicture* picture = parent->CreatePicture(at.x, at.y, image, layer, kWhite);
    auto blinking = std::make_shared<Blinking>(
        Blinking { picture, 2 * blinks, duration / static_cast<std::uint32_t>(2 * blinks) });
    // Closed early (with its dialog, say), it leaves no timer waking the loop.
    picture->Closed.connect([blinking](const IMEvent&) {
        if (IMWindow* window = MainWindow())
            window->RemoveTimer(blinking->timer);
        return 0L;
    });
    Arm(blinking);
    return picture;
}

} // namespace pestrol
