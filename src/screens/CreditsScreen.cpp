#include "screens/CreditsScreen.h"

#include "gui/IMButtonBase.h"
#include "platform/window/NativeWindow.h"
#include "screens/ScreenParts.h"

#include <boost/bind/bind.hpp>

#include <array>

namespace pestrol {

namespace {

struct CreditLine {
    const wchar_t* text;
    std::int32_t height;
    std::int32_t top;
};

// A role, then its people 20 pixels apart, then 40 pixels to the next role. Every role is
// the team's; the free programs it is built on are thanked below them.
constexpr std::array<CreditLine, 17> kCredits { {
    { L"Зориана", 25, 18 },
    { L"Авторы:", 21, 90 },
    { L"Команда «Пестроль»", 20, 110 },
    { L"Руководитель проекта:", 21, 150 },
    { L"Команда «Пестроль»", 20, 170 },
    { L"Программисты:", 21, 210 },
    { L"Команда «Пестроль»", 20, 230 },
    { L"Художник:", 21, 270 },
    { L"Команда «Пестроль»", 20, 290 },
    { L"Дизайнер-аниматор:", 21, 330 },
    { L"Команда «Пестроль»", 20, 350 },
    { L"Трёхмерная графика:", 21, 390 },
    { L"Команда «Пестроль»", 20, 410 },
    { L"Тренажёр построен на свободных программах:", 21, 450 },
    { L"SDL 2, FreeType, Fontconfig, Anti-Grain Geometry, Boost, Xerces-C++, libpng,", 20, 470 },
    { L"libjpeg-turbo, Ogg, Vorbis, Theora, CUPS, cairo и синтезатор речи eSpeak NG.", 20, 490 },
    { L"Спасибо их авторам!", 20, 510 },
} };

// Shows the cursor until its display count is at least 2; answers the calls beyond the
// first.
int ShowCursorFirmly()
{
    int extra = 0;
    while (ShowCursor(true) <= 1)
        ++extra;
    return extra;
}

} // namespace

bool CreditsScreen::IsCreditsKey(std::uint32_t wParam)
{
    const std::uint32_t low = wParam & 0xFF;
    return low == 0x49 || low == 0x69 || low == 0xD8 || low == 0xF8;
}

IMDialog* CreditsScreen::Open(IMDialog* window)
{
    if (s_open)
        return nullptr;
    const int extraShows = ShowCursorFirmly();
    s_open = true;
    IMDialog* dialog = window->CreateDialog(0, 0, window->GetWidth(), window->GetHeight(), kLayer);
    MakeBackground(dialog);
    for (const CreditLine& line : kCredits)
        MakeCaption(dialog, line.text, { .height = line.height }, { 22, line.top });
    IMButton* exit = dialog->CreateButton(755, 22, L"ExitButton", L"", L"", L"");
    exit->Clicked.connect(boost::bind(&IMControl::Close, dialog));
    dialog->Closed.connect(boost::bind(&CreditsScreen::OnClosed, extraShows));
    return dialog;
}

long CreditsScreen::OnClosed(int extraShows)
{
    for (int i = 0; i <= extraShows; ++i)
        ShowCursor(false);
    s_open = false;
    return 0;
}

} // namespace pestrol
