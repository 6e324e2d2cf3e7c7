/*
 * Gives every control its flags, its input handling and its signals: handlers update the control's
 * own flags where it has any and raise the matching signal with the control as sender. The parent
 * is reached only through AddChild at construction, UpdateMouseOver when the control turns dirty
 * and RemoveChild when it detaches. A click is built across messages from m_pressed. Closing
 * raises Closed while handlers are still connected and then detaches, after which the parent may
 * already have deleted the control.
 */
#include "gui/IMControl.h"

#include "gfx/IMResourceManager.h"
#include "gui/IMDialogBase.h"

namespace pestrol {

namespace {
// One counter shared by all controls numbers them in construction order, starting at 0.
std::int32_t g_nextId = 0;

bool ButtonHeld(std::uint32_t flags)
{
    return (flags & (mk::kLButton | mk::kRButton | mk::kMButton)) != 0;
}
}  // namespace

IMControl::IMControl(IMDialog* parent, std::int32_t layer) : m_parent(parent), m_id(g_nextId++)
{
    // The parent only queues the control, so it joins the tree at the parent's next idle pass.
    if (m_parent != nullptr)
        m_parent->AddChild(this, layer);
}

IMControl::~IMControl() = default;

long IMControl::RaiseState(IMSignal<IMEvent>& signal, std::uint32_t code)
{
    return Raise(signal, IMEvent(this, code), this);
}

long IMControl::SetFocused(bool focused)
{
    if (!m_focusable || focused == m_focused)
        return 0;
    return focused ? HandleFocusIn(IMEvent(this, code::kFocusIn))
                   : HandleFocusOut(IMEvent(this, code::kFocusOut));
}

long IMControl::Disable()
{
    // The signal is raised before the flag changes, so a handler still sees the old state; Enable,
    // Hide and Show keep the same order.
    RaiseState(Disabled, code::kStateChange);
    m_enabled = false;
    return 0;
}

long IMControl::Enable()
{
    RaiseState(Enabled, code::kStateChange);
    m_enabled = true;
    return 0;
}

long IMControl::Hide()
{
    RaiseState(Hidden, code::kStateChange);
    m_hidden = true;
    return 0;
}

long IMControl::Show()
{
    RaiseState(Shown, code::kStateChange);
    m_hidden = false;
    return 0;
}

long IMControl::Close()
{
    const IMEvent e(this, code::kClose);
    // Closed goes out before HandleClose, whose Detach disconnects it.
    Raise(Closed, e, this);
    return HandleClose(e);
}

void IMControl::SetDirty(bool dirty)
{
    if (!dirty)
        return;
    RaiseState(Invalidated, code::kStateChange);
    // A control shown, hidden or moved under a still mouse gets its enter or leave.
    if (m_parent != nullptr) {
        const Point mouse = m_parent->GetLastMousePosition();
        m_parent->UpdateMouseOver(IMMouseEvent(this, msg::kMouseMove, 0, mouse.x, mouse.y));
    }
}

long IMControl::SetFocusable(bool focusable)
{
    m_focusable = focusable;
    return 0;
}

long IMControl::HandleMouseMove(const IMMouseEvent& e)
{
    return Raise(MouseMoved, e, this);
}

long IMControl::HandleMouseButton(const IMMouseEvent& e)
{
    const bool up = e.IsCode(msg::kLButtonUp) || e.IsCode(msg::kRButtonUp) ||
                    e.IsCode(msg::kMButtonUp);
    // m_pressed still holds the previous message's state: a left down with m_wParam kLButton sets
    // it, and a left up with m_wParam 0 then raises kLeftClick and clears it.
    if (m_pressed && up) {
        const std::uint32_t click = e.IsCode(msg::kLButtonUp)   ? code::kLeftClick
                                    : e.IsCode(msg::kRButtonUp) ? code::kRightClick
                                                                : code::kMiddleClick;
        if (m_enabled)
            Raise(Clicked, IMMouseEvent(this, click, e.m_wParam, e.m_x, e.m_y), this);
    }
    if (e.IsCode(msg::kMouseWheel)) {
        // Only the low 16 bits carry button flags here, and they must equal a single button flag;
        // left plus right counts as not pressed.
        const std::uint32_t low = e.m_wParam & 0xFFFF;
        m_pressed = low == mk::kLButton || low == mk::kRButton || low == mk::kMButton;
    } else {
        m_pressed = ButtonHeld(e.m_wParam);
    }
    if (m_enabled)
        Raise(MouseButton, e, this);
    if (m_enabled && e.IsCode(msg::kLButtonDblClk))
        Raise(DoubleClicked, e, this);
    return 0;
}

long IMControl::RaiseClick(const IMMouseEvent& e)
{
    // Skips the pressed and enabled checks that HandleMouseButton applies.
    return Raise(Clicked, e, this);
}

long IMControl::HandleMouseEnter(const IMMouseEvent& e)
{
    m_mouseOver = true;
    return Raise(MouseEntered, e, this);
}

long IMControl::HandleMouseLeave(const IMMouseEvent& e)
{
    m_mouseOver = false;
    return Raise(MouseLeft, e, this);
}

long IMControl::HandleKey(const IMKeyboardEvent& e)
{
    if (e.IsCode(msg::kKeyDown) || e.IsCode(msg::kSysKeyDown))
        Raise(KeyDown, e, this);
    else if (e.IsCode(msg::kKeyUp) || e.IsCode(msg::kSysKeyUp))
        Raise(KeyUp, e, this);
    return Raise(KeyMessage, e, this);
}

bool IMControl::NoteDrawn()
{
    const IMResourceManager* manager = ResourceManager();
    // Without a resource manager the control counts as drawn, and m_drawnRect keeps its old value.
    if (manager == nullptr)
        return true;
    const Point origin = manager->GetOrigin();
    m_drawnRect = IsHidden() ? Rect{} : GetRect().Offset(origin.x, origin.y);
    // A control's pixels may reach past its rectangle on a scaled output (see kSnapMargin).
    return !m_drawnRect.Inflate(2 * kSnapMargin).Intersect(manager->GetViewport()).IsEmpty();
}

long IMControl::HandleDraw(const IMEvent&)
{
    // Dirt is cleared even when drawing is skipped, so an unseen control does not keep its dialog
    // dirty.
    if (!NoteDrawn()) {
        SetDirty(false);
        return 0;
    }
    DrawView();
    SetDirty(false);
    return RaiseState(Drawn, code::kDraw);
}

long IMControl::HandleIdle(const IMEvent&)
{
    Update();
    return RaiseState(Idled, code::kIdle);
}

long IMControl::HandleClose(const IMEvent&)
{
    Detach();
    return 0;
}

long IMControl::HandleFocusIn(const IMEvent&)
{
    if (!m_focusable)
        return 0;
    m_focused = true;
    // The parent hears FocusGained and FocusLost through the handlers that AddChild connected.
    return RaiseState(FocusGained, code::kFocusIn);
}

long IMControl::HandleFocusOut(const IMEvent&)
{
    if (!m_focusable)
        return 0;
    m_focused = false;
    return RaiseState(FocusLost, code::kFocusOut);
}

long IMControl::Detach()
{
    // The focus notifications stay, so that the parent still hears of a closing child's
    // focus; every other handler goes, so a control cannot be closed twice with effect.
    for (auto* signal : {&Drawn, &Closed, &Idled, &Disabled, &Enabled, &Hidden, &Shown,
                         &Invalidated})
        signal->disconnect_all_slots();
    for (auto* signal : {&MouseMoved, &MouseButton, &Clicked, &MouseEntered, &MouseLeft,
                         &DoubleClicked})
        signal->disconnect_all_slots();
    for (auto* signal : {&KeyMessage, &KeyDown, &KeyUp})
        signal->disconnect_all_slots();
    // RemoveChild may delete this control at once when it was added in the current pass, so
    // nothing may touch it afterwards.
    if (m_parent != nullptr)
        m_parent->RemoveChild(this);
    return 0;
}

}  // namespace pestrol
