/*
 * Implements the screen test fixture. SetUp installs the embedded resources, a temp folder used as
 * the shared report folder through an environment variable, and the app instance with a recording
 * exercise; TearDown undoes these in reverse. The input helpers feed window messages straight into
 * the window procedure and then run one idle pass. The Push functions instead queue SDL events,
 * which Deliver hands to the window procedure. The drawing helpers render the whole window inside
 * a resource-manager frame and read the pixels back.
 */
#include "screens/ScreenTestSupport.h"

#include "exercise/App.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/IMResourceManager.h"

namespace pestrol::test {

// This number and title, together with the instance name given in SetUp, make up the report file
// name that ReportPath expects.
ScreensApp::ScreensApp()
{
    m_resourceNumber = L"00517";
    m_exerciseTitle = L"Тренажер «Пестроль»";
    m_description = L"Короткое описание упражнения.";
}

long ScreensApp::ShowInstruction(IMDialog* dialog)
{
    // Records each instruction before it is shown, so tests can show its closing prompt later.
    instructions.push_back(dialog);
    return IMApp::ShowInstruction(dialog);
}

void ScreensTest::SetUp()
{
    m_library = std::make_unique<ResourceLibrary>(EmbeddedResources(), std::filesystem::path {});
    ResourceLibrary::SetCurrent(m_library.get());
    m_shared = std::make_unique<TempFolder>();
    // The shared-folder variable is set to the temp folder before the app instance is created, so
    // the report is written under it.
    m_environment
        = std::make_unique<ScopedEnvironment>("PESTROL_SHARED_DIR", m_shared->Path().c_str());
    m_app = ScreensApp::Instance(L"00517 Тренажер «Пестроль»", true);
    // Every dialog the exercise opens is recorded; RunToEndScreen closes the last one to solve the
    // exercise.
    m_app->RegisterExercise(
        L"Dialog1", [app = m_app](IMDialog* d) { app->exercises.push_back(d); });
    // Drops the native messages queued while the window was created, then runs one pass.
    while (Window().Native().PeekMessage()) { }
    Pass();
}

void ScreensTest::TearDown()
{
    // Releases in reverse order of SetUp: the app goes first, then the environment variable, the
    // folder and the resource library.
    ScreensApp::Release();
    m_environment.reset();
    m_shared.reset();
    ResourceLibrary::SetCurrent(nullptr);
}

void ScreensTest::Pass()
{
    Window().HandleIdle(IMEvent(&Window(), code::kIdle));
}

void ScreensTest::Key(std::uint32_t key)
{
    Window().WindowProc({ msg::kKeyDown, key, 0 });
    // Only these three keys also get a character message between down and up; any other key sends
    // down and up alone.
    if (key == vk::kReturn || key == vk::kEscape || key == vk::kBack)
        Window().WindowProc({ msg::kChar, key, 0 });
    Window().WindowProc({ msg::kKeyUp, key, 0 });
    Pass();
}

void ScreensTest::Type(const std::wstring& text)
{
    for (wchar_t c : text)
        Window().WindowProc({ msg::kChar, static_cast<std::uint32_t>(c), 1 });
    Pass();
}

void ScreensTest::MoveTo(std::int32_t x, std::int32_t y)
{
    // Packs x into the low 16 bits and y into the high 16 bits; for example, (300, 200) becomes
    // 0x00C8012C.
    const auto at = static_cast<std::uint32_t>(x & 0xFFFF) | static_cast<std::uint32_t>(y) << 16;
    Window().WindowProc({ msg::kMouseMove, 0, at });
}

void ScreensTest::Click(std::int32_t x, std::int32_t y)
{
    // Moves the pointer first, so the window sees it over the point before the button goes down.
    MoveTo(x, y);
    const auto at = static_cast<std::uint32_t>(x & 0xFFFF) | static_cast<std::uint32_t>(y) << 16;
    Window().WindowProc({ msg::kLButtonDown, mk::kLButton, at });
    Window().WindowProc({ msg::kLButtonUp, 0, at });
    Pass();
}

void ScreensTest::Deliver()
{
    while (auto m = Window().Native().PeekMessage())
        Window().WindowProc(*m);
    Pass();
}

void PushKey(SDL_Scancode code, bool down, bool repeat)
{
    SDL_Event e {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    // The key symbol and modifiers come from SDL's current keymap and modifier state, so calling
    // SDL_SetModState before pushing sets the modifiers.
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = SDL_GetModState();
    SDL_PushEvent(&e);
}

void PushText(const char* utf8)
{
    SDL_Event e {};
    e.type = SDL_TEXTINPUT;
    // Text longer than the event's buffer is truncated by SDL_strlcpy.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}

void PushClick(std::int32_t x, std::int32_t y)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    // Motion comes first, then a press and a release at the same point.
    for (const bool down : { true, false }) {
        e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

std::vector<IMDialog*> ScreensTest::DialogsIn(std::int32_t layer) const
{
    std::vector<IMDialog*> dialogs;
    const auto& children = m_app->Window()->Children();
    // A layer with no entry yields an empty list.
    if (auto it = children.find(layer); it != children.end())
        for (IMControl* child : it->second)
            if (auto* dialog = dynamic_cast<IMDialog*>(child))
                dialogs.push_back(dialog);
    return dialogs;
}

IMDialog* ScreensTest::TopScreen() const
{
    const std::vector<IMDialog*> screens = DialogsIn(0);
    // The last dialog added to layer 0 is treated as the topmost.
    return screens.empty() ? nullptr : screens.back();
}

void ScreensTest::ShowExerciseStartScreen()
{
    // Built only to read its description, which must be set before the start screen is shown.
    const pestrol::App exercise; // only for its texts
    m_app->SetDescription(exercise.Description());
    m_app->ShowStartScreen();
    Pass();
}

void ScreensTest::RunToEndScreen(const std::wstring& name, bool clickStart)
{
    Type(name);
    if (clickStart)
        Click(732, 473);
    else
        Key(vk::kReturn);
    // Escape dismisses the instruction, and closing the exercise dialog that was opened solves it.
    // If no exercise was recorded, the assert returns before the close.
    Key(vk::kEscape);
    ASSERT_FALSE(m_app->exercises.empty());
    m_app->exercises.back()->Close();
    Pass();
}

std::string ScreensTest::ReportPath() const
{
    // The report's file name, in the VESK folder under the shared temp folder.
    return *m_shared / "VESK/00517 Тренажер «Пестроль».xls";
}

void ScreensTest::Snapshot(const std::string& name)
{
    IMResourceManager& manager = *ResourceManager();
    Pass();
    manager.BeginFrame();
    Window().HandleDraw(IMEvent(&Window(), code::kDraw));
    std::vector<Colour> pixels;
    // Reads the full 800×600 frame before EndFrame, then writes it as a PNG into SnapshotFolder,
    // which is created if missing.
    ASSERT_TRUE(manager.ReadFramePixels({ 0, 0, 800, 600 }, pixels));
    manager.EndFrame();
    std::filesystem::create_directories(SnapshotFolder());
    ASSERT_TRUE(WritePngFile(SnapshotFolder() / (name + ".png"), 800, 600, pixels));
}

std::filesystem::path SnapshotFolder()
{
    return std::filesystem::current_path() / "screens";
}

} // namespace pestrol::test
