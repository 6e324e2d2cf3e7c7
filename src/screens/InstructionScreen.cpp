/*
 * Fills the two instruction dialogs. The default page shows two captions and closes itself after
 * five seconds. The closing prompt plays a sound, shows three pictures and makes the space-key
 * picture blink. Each timer and the sound are tied to the dialog's Closed signal, so closing the
 * dialog removes the timers and stops the sound.
 */
#include "screens/InstructionScreen.h"

#include "gfx/IMResourceManager.h"
#include "gui/IMWindow.h"
#include "platform/resources/ResourceLibrary.h"
#include "screens/ScreenParts.h"

#include <boost/bind/bind.hpp>

#include <array>
#include <vector>

namespace pestrol {

namespace {

constexpr std::uint32_t kDefaultPageTime = 5000;
constexpr std::uint32_t kBlinkInterval = 500;
constexpr std::int32_t kPromptLayer = 1000;
constexpr std::array<const wchar_t*, 3> kPromptImages { L"KEYBOARDPIC", L"MOUSE", L"KEYSPACE" };

long ForgetTimer(std::int32_t timer)
{
    // With no main window there is no timer to remove.
    if (IMWindow* window = MainWindow())
        window->RemoveTimer(timer);
    return 0;
}

// Runs on each tick: with 500 ms ticks the mark is shown for half a second and hidden for the
// next.
long Blink(IMPicture* mark)
{
    if (mark->IsHidden())
        mark->Show();
    else
        mark->Hide();
    return 0;
}

// A timer that dies with the dialog, so that a closed instruction leaves no timer
// waking the loop.
std::int32_t AddDialogTimer(IMDialog* dialog, std::uint32_t interval)
{
    const std::int32_t timer = MainWindow()->AddTimer(interval);
    dialog->Closed.connect(boost::bind(&ForgetTimer, timer));
    return timer;
}

void PlayPrompt(IMDialog* dialog)
{
    const ResourceLibrary* library = ResourceLibrary::Current();
    const auto data = library != nullptr ? library->FindNamed(L"ENDHELPSOUND") : std::nullopt;
    // Without a resource library or an ENDHELPSOUND entry the prompt stays silent and nothing is
    // connected.
    if (!data)
        return;
    IMResourceManager* manager = ResourceManager();
    const std::uint32_t sound = manager->CreateSound(
        L"ENDHELPSOUND", data->data(), static_cast<std::uint32_t>(data->size()));
    // Stops the sound when the dialog closes, so it does not play on after the prompt.
    dialog->Closed.connect([manager, sound](const IMEvent&) {
        manager->StopSound(sound);
        return 0L;
    });
    manager->PlaySound(sound);
}

// Answers the names it registered.
std::vector<const wchar_t*> RegisterPromptImages()
{
    std::vector<const wchar_t*> registered;
    const ResourceLibrary* library = ResourceLibrary::Current();
    IMResourceManager* manager = ResourceManager();
    for (const wchar_t* name : kPromptImages) {
        const auto data = library != nullptr ? library->FindNamed(name) : std::nullopt;
        // A result equal to SlotCount() counts as a failed registration; that name is left out and
        // so is never released below.
        if (data
            && manager->RegisterImage(name, data->data(), data->size()) != manager->SlotCount())
            registered.push_back(name);
    }
    return registered;
}

} // namespace

void BuildDefaultInstruction(IMDialog* dialog)
{
    MakeBackground(dialog);
    MakeCentredCaption(dialog, L"Вескодар", { .height = 18 }, 20);
    MakeCentredCaption(dialog, L"Справка", { .height = 24 }, 100);
    const std::int32_t timer = AddDialogTimer(dialog, kDefaultPageTime);
    // After five seconds the dialog closes itself, and that close also removes this timer through
    // the handler AddDialogTimer connected.
    MainWindow()->ConnectTimer(timer, boost::bind(&IMControl::Close, dialog));
}

void BuildClosingPrompt(IMDialog* dialog)
{
    PlayPrompt(dialog);
    const std::vector<const wchar_t*> registered = RegisterPromptImages();
    dialog->CreatePicture(107, 347, L"KEYBOARDPIC", kPromptLayer, kWhite);
    dialog->CreatePicture(500, 209, L"MOUSE", kPromptLayer, kWhite);
    IMPicture* mark = dialog->CreatePicture(237, 502, L"KEYSPACE", kPromptLayer, kWhite);
    // From here on the pictures hold the only references: the images go with the dialog.
    for (const wchar_t* name : registered)
        ResourceManager()->ReleaseTextureByName(name);
    const std::int32_t timer = AddDialogTimer(dialog, kBlinkInterval);
    MainWindow()->ConnectTimer(timer, boost::bind(&Blink, mark));
}

} // namespace pestrol
