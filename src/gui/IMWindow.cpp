#include "gui/IMWindow.h"

#include "gfx/IMResourceManager.h"
#include "gfx/ImageDecoder.h"
#include "gui/IMLoopPace.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugTrace.h"
#include "platform/window/NativeWindow.h"
#include "platform/resources/ResourceLibrary.h"

#include <cstdio>
#include <cstdlib>

namespace pestrol {

namespace {

constexpr Size kPicture{800, 600};
constexpr std::uint32_t kSizeMinimized = 1;

IMWindow* g_window = nullptr;

std::int16_t Low(std::uint32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }
std::int16_t High(std::uint32_t v) { return static_cast<std::int16_t>(v >> 16); }

void SetWindowIcon(NativeWindow& window)
{
    const ResourceLibrary* library = ResourceLibrary::Current();
    if (library == nullptr)
        return;
    if (auto bytes = library->FindNumbered(500))
        if (auto icon = DecodePng(bytes->bytes()))
            window.SetIcon(icon->pixels, {icon->width, icon->height});
}

// A still screen sleeps until its next timer or the next input; a moving one comes back
// every millisecond.
int LoopWait(std::optional<std::uint32_t> nextTimer)
{
    if (TakeFastPassRequest())
        return 1;
    return nextTimer ? static_cast<int>(std::min<std::uint32_t>(*nextTimer, 1000000)) : -1;
}

// Where the picture changed since the last frame, in the window's coordinates: for each
// control marked for drawing, where it was drawn and where it is now; where children of a
// dialog came or went. A dialog marked itself (moved, say) stands for everything in it.
void CollectDamage(IMControl& control, Point origin, std::vector<Rect>& damage)
{
    const Rect rect = control.GetRect().Offset(origin.x, origin.y);
    auto* dialog = dynamic_cast<IMDialog*>(&control);
    if (dialog == nullptr || dialog->IMEmptyView::IsDirty()) {
        if (control.IsDirty()) {
            damage.push_back(control.DrawnRect());
            damage.push_back(rect);
        }
        return;
    }
    damage.insert(damage.end(), dialog->ChangedAreas().begin(), dialog->ChangedAreas().end());
    for (const auto& [layer, list] : dialog->Children())
        for (IMControl* child : list)
            CollectDamage(*child, {rect.left, rect.top}, damage);
}

bool Touch(const Rect& a, const Rect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The damage inside `bounds`, overlapping and touching areas joined (each area is drawn
// once, and none twice). On a scaled output a control's pixels may reach a pixel past its
// rectangle (positions snap to whole output pixels, thin lines keep their thickness), so
// each area takes in that margin, and what was drawn there is drawn again.
std::vector<Rect> Merged(const std::vector<Rect>& damage, const Rect& bounds)
{
    std::vector<Rect> areas;
    for (const Rect& rect : damage) {
        // Nothing drawn (a control hidden in the last frame) is no damage at the origin.
        if (rect.IsEmpty())
            continue;
        Rect area = rect.Inflate(kSnapMargin).Intersect(bounds);
        if (area.IsEmpty())
            continue;
        for (auto it = areas.begin(); it != areas.end();) {
            if (Touch(*it, area)) {
                area = it->BoundingWith(area);
                areas.erase(it);
                it = areas.begin();
            } else {
                ++it;
            }
        }
        areas.push_back(area);
    }
    return areas;
}

}  // namespace

IMWindow::IMWindow(std::unique_ptr<NativeWindow> native)
    : IMDialog(nullptr, std::nullopt, 0), m_native(std::move(native))
{
    g_window = this;
    IMTimerHost::SetMain(this);
}

IMWindow::~IMWindow()
{
    FlushRemovals();
    DestroyRenderer();
    g_window = nullptr;
    IMTimerHost::SetMain(nullptr);
    m_timers.clear();
    // The desktop window goes last, after the tree that draws into it.
}

long IMWindow::Detach()
{
    m_native->PostQuit();
    return 0;
}

long IMWindow::Update()
{
    const std::optional<Point> cursor = m_native->CursorPosition();
    if (cursor && !IsMouseOver())
        HandleMouseEnter(IMMouseEvent(this, code::kMouseEntered, 0, cursor->x, cursor->y));
    else if (!cursor && IsMouseOver())
        HandleMouseLeave(IMMouseEvent(this, code::kMouseLeft, 0, 0, 0));
    return 0;
}

long IMWindow::Render()
{
    IMResourceManager* manager = ResourceManager();
    if (m_inactive || manager == nullptr)
        return 0;
    const std::vector<Rect> areas = IsDirty() ? DamagedAreas(*manager) : std::vector<Rect>{};
    if (areas.empty()) {
        manager->CountIdlePass();
        SetDirty(false);
        return 0;
    }
    for (const Rect& area : areas)
        DrawArea(*manager, area);
    manager->EndFrame(areas);
    SetDirty(false);
    if (manager->PresentedFrames() == 1) {
        TraceStartPhase("first frame");
        m_native->FirstPicturePresented();
    }
    return 0;
}

std::vector<Rect> IMWindow::DamagedAreas(IMResourceManager& manager)
{
    if (!manager.StartFrame())
        return {GetRect()};
    std::vector<Rect> damage;
    CollectDamage(*this, {0, 0}, damage);
    return Merged(damage, GetRect());
}

void IMWindow::DrawArea(IMResourceManager& manager, const Rect& area)
{
    const Rect viewport = manager.GetViewport();
    manager.SetViewport(area);
    manager.ClearViewport();
    HandleDraw(IMEvent(this, code::kDraw));
    manager.SetViewport(viewport);
}

long IMWindow::WindowProc(const WindowMessage& m)
{
    IMResourceManager* manager = ResourceManager();
    if (manager != nullptr && manager->HandleSoundMessage(m.message, m.wParam, m.lParam))
        return 0;
    switch (m.message) {
    case msg::kKeyDown:
    case msg::kKeyUp:
    case msg::kChar:
    case msg::kSysKeyDown:
    case msg::kSysKeyUp:
        HandleKey(IMKeyboardEvent(this, m.message, m.wParam, m.lParam));
        break;
    case msg::kMouseMove:
        if (manager == nullptr || !manager->IsDeviceLost())
            HandleMouseMove(IMMouseEvent(this, m.message, m.wParam, Low(m.lParam), High(m.lParam)));
        break;
    case msg::kLButtonDown:
    case msg::kLButtonUp:
    case msg::kLButtonDblClk:
    case msg::kRButtonDown:
    case msg::kRButtonUp:
    case msg::kMButtonDown:
    case msg::kMButtonUp:
    case msg::kMouseWheel:
        HandleMouseButton(IMMouseEvent(this, m.message, m.wParam, Low(m.lParam), High(m.lParam)));
        break;
    case msg::kClose:
        HandleClose(IMEvent(this, code::kClose));
        break;
    case msg::kDestroy:
        m_native->PostQuit();
        break;
    case msg::kPaint:
        if (manager != nullptr && manager->IsDeviceLost() && !manager->RestoreDevice())
            break;
        SetDirty(true);
        break;
    case msg::kShowWindow:
        m_inactive = m.wParam == 0;
        break;
    case msg::kSize:
        m_inactive = m.wParam == kSizeMinimized;
        break;
    case msg::kEnterSizeMove:
        m_inactive = true;
        break;
    case msg::kExitSizeMove:
        m_inactive = false;
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t IMWindow::AddTimer(std::uint32_t interval)
{
    auto timer = std::make_shared<Timer>();
    timer->interval = interval;
    timer->lastFiring = static_cast<std::int64_t>(PerformanceCounter());
    m_timers[++m_lastTimerId] = std::move(timer);
    return m_lastTimerId;
}

IMConnection IMWindow::ConnectTimer(std::int32_t id, const TimerSignal::slot_type& handler)
{
    auto it = m_timers.find(id);
    if (id == 0 || it == m_timers.end())
        return {};
    return it->second->signal.connect(handler);
}

void IMWindow::RemoveTimer(std::int32_t id)
{
    auto it = m_timers.find(id);
    if (id == 0 || it == m_timers.end())
        return;
    it->second->signal.disconnect_all_slots();
    m_timers.erase(it);
}

std::optional<std::uint32_t> IMWindow::FireTimers()
{
    if (m_timers.empty())
        return std::nullopt;
    const auto now = static_cast<std::int64_t>(PerformanceCounter());
    const auto frequency = static_cast<std::int64_t>(PerformanceFrequency());
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        const std::int32_t id = it->first;
        const std::shared_ptr<Timer> timer = it->second;
        // A timer added by a handler in this pass started after `now`: not yet due (its
        // negative age would otherwise wrap round, fire it at once, and a handler that
        // adds a timer each time would keep the pass going for ever).
        const std::int64_t age = std::max<std::int64_t>(0, now - timer->lastFiring);
        const auto elapsed = static_cast<std::uint32_t>(age * 1000 / frequency);
        if (elapsed >= timer->interval) {
            timer->lastFiring = static_cast<std::int64_t>(PerformanceCounter());
            Raise(timer->signal, IMEvent(this, code::kStateChange), this);
        }
        // The handler may have removed its own timer and added others.
        it = m_timers.upper_bound(id);
    }
    return NextTimerDue();
}

std::optional<std::uint32_t> IMWindow::NextTimerDue() const
{
    if (m_timers.empty())
        return std::nullopt;
    const auto now = static_cast<std::int64_t>(PerformanceCounter());
    const auto frequency = static_cast<std::int64_t>(PerformanceFrequency());
    std::uint32_t wait = UINT32_MAX;
    for (const auto& [id, timer] : m_timers) {
        const std::int64_t elapsed = (now - timer->lastFiring) * 1000 / frequency;
        const std::int64_t left = static_cast<std::int64_t>(timer->interval) - elapsed;
        wait = std::min<std::uint32_t>(wait, left > 0 ? static_cast<std::uint32_t>(left) : 0);
    }
    return wait;
}

IMWindow* CreateMainWindow(std::optional<Rect> rect, const std::wstring& title, bool windowed)
{
    const Size size = rect ? Size{rect->Width(), rect->Height()} : kPicture;
    std::unique_ptr<NativeWindow> native = NativeWindow::Create(title, size, windowed);
    if (!native)
        std::exit(1);
    SetWindowIcon(*native);
    TraceStartPhase("window");
    CreateRenderer(native->Handle(), windowed);
    TraceStartPhase("renderer and skin");
    return new IMWindow(std::move(native));
}

int RunMessageLoop(IMWindow& window)
{
    NativeWindow& native = window.Native();
    for (;;) {
        if (const std::optional<WindowMessage> m = native.PeekMessage()) {
            if (m->message == msg::kQuit)
                return 0;
            window.WindowProc(*m);
            continue;
        }
        // Timers first: whatever they change is drawn in this pass, not when the loop next
        // wakes, which for a still screen is the next timer, a second or more later.
        window.FireTimers();
        IMResourceManager* manager = ResourceManager();
        if (manager == nullptr || !manager->IsDeviceLost()) {
            window.HandleIdle(IMEvent(&window, code::kIdle));
            window.Render();
        }
        native.WaitForInput(LoopWait(window.NextTimerDue()));
    }
}

IMWindow* MainWindow()
{
    return g_window;
}

}  // namespace pestrol
