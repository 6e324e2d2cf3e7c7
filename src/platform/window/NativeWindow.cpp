/*
 * Turns SDL's window and input events into the program's window messages, held in one queue the
 * main loop reads. Create opens the video subsystem and the window. PeekMessage drains every SDL
 * event through Translate, whose helpers append messages to m_pending, then hands out the oldest
 * one. Key events leave their modifier state in m_modifiers and mouse events the held buttons in
 * m_buttons, and MouseFlags merges both into each mouse message's wParam. Registered messages from
 * other threads arrive as SDL events and join the same queue unchanged.
 */
#include "platform/window/NativeWindow.h"

#include "platform/base/Utf8.h"

#include <SDL.h>

#include <array>
#include <cstdio>

namespace pestrol {

namespace {

// Virtual-key codes by physical key.
std::uint32_t VirtualKey(SDL_Scancode code)
{
    // Letters, digits and function keys lie in the same order in SDL's scancodes and in the
    // virtual-key codes, so each range maps by offset: SDL_SCANCODE_C is two past A and gives
    // 0x43.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return vk::kA + (code - SDL_SCANCODE_A);
    // SDL places the 0 key after 9, so 1 to 9 map from k0 + 1 and 0 gets its own case below;
    // SDL_SCANCODE_3 gives 0x33.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return vk::k0 + 1 + (code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return vk::kF1 + (code - SDL_SCANCODE_F1);
    // The keypad follows the top row: KP_1 to KP_9 become kNumpad0 + 1 to + 9, and KP_0 is handled
    // in the switch.
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return vk::kNumpad0 + 1 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_0: return vk::k0;
    case SDL_SCANCODE_KP_0: return vk::kNumpad0;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return vk::kReturn;
    case SDL_SCANCODE_ESCAPE: return vk::kEscape;
    case SDL_SCANCODE_BACKSPACE: return vk::kBack;
    case SDL_SCANCODE_TAB: return vk::kTab;
    case SDL_SCANCODE_SPACE: return vk::kSpace;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return vk::kShift;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return vk::kControl;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return vk::kMenu;
    case SDL_SCANCODE_PAUSE: return vk::kPause;
    case SDL_SCANCODE_CAPSLOCK: return vk::kCapital;
    case SDL_SCANCODE_PAGEUP: return vk::kPrior;
    case SDL_SCANCODE_PAGEDOWN: return vk::kNext;
    case SDL_SCANCODE_END: return vk::kEnd;
    case SDL_SCANCODE_HOME: return vk::kHome;
    case SDL_SCANCODE_LEFT: return vk::kLeft;
    case SDL_SCANCODE_UP: return vk::kUp;
    case SDL_SCANCODE_RIGHT: return vk::kRight;
    case SDL_SCANCODE_DOWN: return vk::kDown;
    case SDL_SCANCODE_INSERT: return vk::kInsert;
    case SDL_SCANCODE_DELETE: return vk::kDelete;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::kMultiply;
    case SDL_SCANCODE_KP_PLUS: return vk::kAdd;
    case SDL_SCANCODE_KP_MINUS: return vk::kSubtract;
    case SDL_SCANCODE_KP_PERIOD: return vk::kDecimal;
    case SDL_SCANCODE_KP_DIVIDE: return vk::kDivide;
    case SDL_SCANCODE_SEMICOLON: return vk::kOem1;
    case SDL_SCANCODE_EQUALS: return vk::kOemPlus;
    case SDL_SCANCODE_COMMA: return vk::kOemComma;
    case SDL_SCANCODE_MINUS: return vk::kOemMinus;
    case SDL_SCANCODE_PERIOD: return vk::kOemPeriod;
    case SDL_SCANCODE_SLASH: return vk::kOem2;
    case SDL_SCANCODE_GRAVE: return vk::kOem3;
    case SDL_SCANCODE_LEFTBRACKET: return vk::kOem4;
    case SDL_SCANCODE_BACKSLASH: return vk::kOem5;
    case SDL_SCANCODE_RIGHTBRACKET: return vk::kOem6;
    case SDL_SCANCODE_APOSTROPHE: return vk::kOem7;
    // Keys without a code give 0, which TranslateKey drops once it has recorded the modifiers.
    default: return 0;
    }
}

// Keys whose press also types a control character, as on Windows.
std::uint32_t ControlCharacter(std::uint32_t key)
{
    switch (key) {
    case vk::kBack: return 8;
    case vk::kTab: return 9;
    case vk::kReturn: return 13;
    case vk::kEscape: return 27;
    default: return 0;
    }
}

// Buttons other than left, right and middle give no flag, so they neither set nor clear m_buttons.
std::uint32_t ButtonFlag(std::uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return mk::kLButton;
    case SDL_BUTTON_RIGHT: return mk::kRButton;
    case SDL_BUTTON_MIDDLE: return mk::kMButton;
    default: return 0;
    }
}

// Packs a point as the mouse messages' lParam, with x in the low 16 bits and y in the high 16: x =
// 100 and y = 50 give 0x00320064.
std::uint32_t PointParam(std::int32_t x, std::int32_t y)
{
    return (static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF);
}

// Display counter behind ShowCursor. It starts at 0, with the pointer shown, and is kept even
// while video is not initialised.
int g_cursorCount = 0;

}  // namespace

std::unique_ptr<NativeWindow> NativeWindow::Create(const std::wstring& title, Size size,
                                                   bool windowed)
{
    // Each successful Create is matched by the destructor's SDL_QuitSubSystem, and each failure
    // after this point quits the subsystem before it returns.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return nullptr;
    }
    const std::string name = ToUtf8(title);
    SDL_Rect place{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width, size.height};
    Uint32 flags = 0;
    if (!windowed) {
        // Made at the display's bounds: an X server without a window manager would keep a
        // smaller window where it was made. Full screen follows the first picture.
        SDL_GetDisplayBounds(0, &place);
        // m_size keeps the requested logical size even when the window is made at the display's
        // bounds, so the mouse and cursor checks compare logical coordinates.
        flags = SDL_WINDOW_BORDERLESS;
    }
    // The picture changes little and seldom, so it is drawn in software into the window's own
    // pixels: a caret blink then costs the caret's area, where presenting through OpenGL
    // copies the whole window each time (under Mesa's software GL, 5 ms a frame and 60 MB of
    // its compiler). The environment may still ask for another renderer.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    // Both hints use default priority, so an environment variable of the same name wins, and the
    // driver read back below is whichever value won.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software = driver != nullptr && std::string(driver) == "software";
    // Made for OpenGL from the start when that renderer is asked for: otherwise SDL makes
    // the window anew when the renderer starts, which on X11 costs a quarter of a second.
    SDL_Window* window = SDL_CreateWindow(name.c_str(), place.x, place.y, place.w, place.h,
                                          flags | (software ? 0 : SDL_WINDOW_OPENGL));
    // When a window for OpenGL cannot be made, it is tried once more without that flag.
    if (window == nullptr)
        window = SDL_CreateWindow(name.c_str(), place.x, place.y, place.w, place.h, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    // Text input must be on for SDL to send SDL_TEXTINPUT, the only source of typed kChar
    // messages.
    SDL_StartTextInput();
    // A full-screen window starts with m_fullScreenPending set, so FirstPicturePresented switches
    // it to desktop full screen later.
    return std::unique_ptr<NativeWindow>(new NativeWindow(window, size, !windowed));
}

NativeWindow::~NativeWindow()
{
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void NativeWindow::SetIcon(const std::vector<Colour>& argb, Size size)
{
    // The icon needs exactly width times height pixels. A mismatch or an empty vector leaves the
    // current icon as it is.
    if (argb.size() != static_cast<std::size_t>(size.width) * size.height || argb.empty())
        return;
    // The pitch of width * 4 bytes matches tightly packed 32-bit rows; the surface is freed right
    // after it is handed to the window.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Colour*>(argb.data()), size.width, size.height, 32, size.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(m_window, icon);
    SDL_FreeSurface(icon);
}

void NativeWindow::FirstPicturePresented()
{
    // Only the first call for a full-screen window acts. Windowed windows and later calls return
    // at once.
    if (!m_fullScreenPending)
        return;
    m_fullScreenPending = false;
    SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

std::optional<WindowMessage> NativeWindow::PeekMessage()
{
    SDL_Event event;
    // Every waiting SDL event is translated before a message is handed out, so messages keep the
    // order SDL delivered their events in.
    while (SDL_PollEvent(&event))
        Translate(event);
    if (m_pending.empty())
        return std::nullopt;
    const WindowMessage message = m_pending.front();
    m_pending.pop_front();
    return message;
}

void NativeWindow::WaitForInput(int timeoutMs)
{
    // Messages already translated are returned by the next PeekMessage, so sleeping now would hold
    // them back. The waits below pass null, which leaves the event in SDL's queue.
    if (!m_pending.empty())
        return;
    if (timeoutMs < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void NativeWindow::PostQuit()
{
    Post(msg::kQuit, 0, 0);
}

std::optional<Point> NativeWindow::CursorPosition() const
{
    // While the pointer is over another window or no window, there is no position.
    if (SDL_GetMouseFocus() != m_window)
        return std::nullopt;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    float lx = float(x), ly = float(y);
    // With a renderer, window pixels are mapped to logical units, undoing the scale and the
    // letterbox; without one the window coordinates are used as they are.
    if (SDL_Renderer* renderer = SDL_GetRenderer(m_window))
        SDL_RenderWindowToLogical(renderer, x, y, &lx, &ly);
    const Point p{static_cast<std::int32_t>(lx), static_cast<std::int32_t>(ly)};
    if (p.x < 0 || p.y < 0 || p.x >= m_size.width || p.y >= m_size.height)
        return std::nullopt;
    return p;
}

void NativeWindow::Post(MessageId message, std::uint32_t wParam, std::uint32_t lParam)
{
    m_pending.push_back({message, wParam, lParam});
}

std::uint32_t NativeWindow::MouseFlags() const
{
    // Shift and Ctrl come from the modifiers of the last key event, not from the mouse event
    // itself.
    std::uint32_t flags = m_buttons;
    if (m_modifiers & KMOD_SHIFT)
        flags |= mk::kShift;
    if (m_modifiers & KMOD_CTRL)
        flags |= mk::kControl;
    return flags;
}

void NativeWindow::Translate(const SDL_Event& event)
{
    // Registered messages are checked first, since their event types are not among the SDL types
    // below.
    if (auto registered = ReadRegisteredMessage(event)) {
        m_pending.push_back(*registered);
        return;
    }
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event);
        break;
    case SDL_TEXTINPUT:
        // One kChar is posted for each character FromUtf8 yields, with a repeat count of 1 in
        // lParam.
        for (wchar_t c : FromUtf8(event.text.text))
            Post(msg::kChar, static_cast<std::uint32_t>(c), 1);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        TranslateMouse(event);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindow(event);
        break;
    case SDL_QUIT:  // the window's close button, Alt+F4, or SIGTERM and SIGINT
        Post(msg::kClose, 0, 0);
        break;
    default:
        break;
    }
}

void NativeWindow::TranslateKey(const SDL_Event& event)
{
    const SDL_KeyboardEvent& key = event.key;
    // The modifiers are stored before the key is filtered, so Shift and Ctrl reach MouseFlags even
    // for a key without a code.
    m_modifiers = key.keysym.mod;
    const std::uint32_t code = VirtualKey(key.keysym.scancode);
    if (code == 0)
        return;
    const bool down = key.type == SDL_KEYDOWN;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // lParam follows the Windows key-message layout: repeat count 1 in bits 0-15, the scancode's
    // low byte in bits 16-23, Alt in bit 29, the previous state in bit 30 (set for releases and
    // repeats) and release in bit 31. Pressing A without Alt gives 0x00040001.
    std::uint32_t lParam = 1 | (static_cast<std::uint32_t>(key.keysym.scancode & 0xFF) << 16);
    if (alt)
        lParam |= 1u << 29;
    if (!down || key.repeat)
        lParam |= 1u << 30;
    if (!down)
        lParam |= 1u << 31;
    const MessageId message = down ? (alt ? msg::kSysKeyDown : msg::kKeyDown)
                                   : (alt ? msg::kSysKeyUp : msg::kKeyUp);
    Post(message, code, lParam);
    // Backspace, Tab, Enter and Escape also type their control character, except with Alt, and
    // each repeat types it again.
    if (down && !alt)
        if (const std::uint32_t c = ControlCharacter(code))
            Post(msg::kChar, c, lParam);
}

void NativeWindow::TranslateMouse(const SDL_Event& event)
{
    std::int32_t x = 0, y = 0;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        // Motion carries the full button state, so m_buttons is rebuilt from it, while presses and
        // releases change one flag at a time.
        m_buttons = 0;
        if (event.motion.state & SDL_BUTTON_LMASK) m_buttons |= mk::kLButton;
        if (event.motion.state & SDL_BUTTON_RMASK) m_buttons |= mk::kRButton;
        if (event.motion.state & SDL_BUTTON_MMASK) m_buttons |= mk::kMButton;
        x = event.motion.x;
        y = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
        m_buttons |= ButtonFlag(event.button.button);
        x = event.button.x;
        y = event.button.y;
        break;
    case SDL_MOUSEBUTTONUP:
        m_buttons &= ~ButtonFlag(event.button.button);
        x = event.button.x;
        y = event.button.y;
        break;
    case SDL_MOUSEWHEEL:
        x = event.wheel.mouseX;
        y = event.wheel.mouseY;
        break;
    }
    // Points in the letterbox bars are outside the picture.
    if (x < 0 || y < 0 || x >= m_size.width || y >= m_size.height)
        return;
    // Events outside the picture still update m_buttons above but post nothing.
    const std::uint32_t where = PointParam(x, y);
    if (event.type == SDL_MOUSEMOTION) {
        Post(msg::kMouseMove, MouseFlags(), where);
    } else if (event.type == SDL_MOUSEWHEEL) {
        // One wheel notch is 120. The signed delta goes into wParam's high word beside the mouse
        // flags, so one notch down (-1) puts 0xFF88 there.
        const auto delta = static_cast<std::int16_t>(event.wheel.y * 120);
        Post(msg::kMouseWheel, (static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16) | MouseFlags(), where);
    } else {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Only a press with a click count of exactly 2 becomes a double click. A third press is a
        // plain button-down again, and releases stay button-up.
        const bool twice = down && event.button.clicks == 2;
        MessageId message = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            message = twice ? msg::kLButtonDblClk : down ? msg::kLButtonDown : msg::kLButtonUp;
            break;
        case SDL_BUTTON_RIGHT:
            message = twice ? msg::kRButtonDblClk : down ? msg::kRButtonDown : msg::kRButtonUp;
            break;
        case SDL_BUTTON_MIDDLE:
            message = twice ? msg::kMButtonDblClk : down ? msg::kMButtonDown : msg::kMButtonUp;
            break;
        default:
            return;
        }
        Post(message, MouseFlags(), where);
    }
}

void NativeWindow::TranslateWindow(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    // Another output size or display: the picture is drawn anew at its scale.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: Post(msg::kPaint, 0, 0); break;
    // kShowWindow's wParam is 1 when shown and 0 when hidden.
    case SDL_WINDOWEVENT_SHOWN: Post(msg::kShowWindow, 1, 0); break;
    case SDL_WINDOWEVENT_HIDDEN: Post(msg::kShowWindow, 0, 0); break;
    // kSize's wParam is 1 when minimised and 0 when restored or maximised; lParam carries no size.
    case SDL_WINDOWEVENT_MINIMIZED: Post(msg::kSize, 1, 0); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: Post(msg::kSize, 0, 0); break;
    default: break;
    }
}

int ShowCursor(bool show)
{
    // The count moves even without video, so a later call shows or hides by the total: hiding
    // twice and showing once leaves -1, and the pointer hidden.
    g_cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

bool IsControlKeyDown()
{
    // Reads SDL's live modifier state rather than m_modifiers, so the answer does not depend on
    // which key events have been translated.
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

}  // namespace pestrol
