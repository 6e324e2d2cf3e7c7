/*
 * Implements the container control, which holds its children in layers: each layer is a list in
 * insertion order, and layers are walked from the lowest up. The layer lists change only in
 * FlushRemovals, in the merge in HandleIdle and in the destructor, because AddChild and
 * RemoveChild only fill queues. Mouse input is turned into the dialog's own coordinates and passed
 * to the child last found under the pointer, and keys go to the focused child. Drawing clips the
 * viewport to the dialog and moves the origin to its corner. The areas of added and removed
 * children stay in m_changedAreas, which keeps the dialog dirty until it is drawn.
 */
#include "gui/IMDialogBase.h"

#include "gfx/IMResourceManager.h"
#include "gui/IMButtonBase.h"
#include "gui/IMStaticPictureBase.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

namespace pestrol {

namespace {

constexpr Rect kDefaultScreen{0, 0, 800, 600};

Rect WholeScreen()
{
    if (IMResourceManager* manager = ResourceManager()) {
        const Size size = manager->GetBackBufferSize();
        if (size.width > 0 && size.height > 0)
            return {0, 0, size.width, size.height};
    }
    return kDefaultScreen;
}

bool Contains(const std::vector<IMControl*>& list, const IMControl* control)
{
    return std::find(list.begin(), list.end(), control) != list.end();
}

}  // namespace

template <class View>
IMDialogBase<View>::IMDialogBase(IMDialog* parent, std::optional<Rect> rect, std::int32_t layer)
    : IMViewControl<View>(parent, layer)
{
    // Focusable so that OnChildFocus can give the dialog focus when a child takes it; SetFocused
    // ignores controls that are not focusable.
    this->m_focusable = true;
    this->SetRect(rect.value_or(WholeScreen()));
}

template <class View>
IMDialogBase<View>::~IMDialogBase()
{
    // Queued children are deleted first. Each list is then swapped out before its controls are
    // deleted, so the dialog never holds a pointer to a deleted control during the loop.
    FlushRemovals();
    // Children that were never closed go with their dialog.
    for (Layers* layers : {&m_pendingAdditions, &m_children}) {
        Layers doomed;
        doomed.swap(*layers);
        for (auto& [layer, list] : doomed)
            for (IMControl* control : list)
                delete control;
    }
}

template <class View>
IMDialog* IMDialogBase<View>::CreateDialog(std::int32_t x, std::int32_t y, std::int32_t width,
                                           std::int32_t height, std::int32_t layer)
{
    // The size becomes a far corner: x 10, y 20, width 100 and height 50 give {10, 20, 110, 70}.
    return new IMDialog(this, Rect{x, y, x + width, y + height}, layer);
}

template <class View>
IMButton* IMDialogBase<View>::CreateButton(std::int32_t x, std::int32_t y,
                                           const std::wstring& normal,
                                           const std::wstring& disabled,
                                           const std::wstring& hover,
                                           const std::wstring& pressed, std::int32_t layer)
{
    auto* button = new IMButton(this, layer);
    button->SetButtonImages(normal, disabled, hover, pressed);
    button->MoveTo(x, y);
    return button;
}

template <class View>
IMPicture* IMDialogBase<View>::CreatePicture(std::int32_t x, std::int32_t y,
                                             std::wstring_view image, std::int32_t layer,
                                             Colour colour)
{
    auto* picture = new IMPicture(this, layer);
    picture->SetPictureImage(image);
    picture->MoveTo(x, y);
    picture->colour = colour;
    picture->SetDirty(true);
    return picture;
}

template <class View>
IMCaption* IMDialogBase<View>::CreateText(std::int32_t x, std::int32_t y, std::wstring_view text,
                                          std::int32_t layer)
{
    auto* caption = new IMCaption(this, layer);
    caption->SetText(text);
    caption->SetRect(caption->GetSourceRect());
    caption->MoveTo(x, y);
    return caption;
}

template <class View>
void IMDialogBase<View>::AddChild(IMControl* control, std::int32_t layer)
{
    if (this->IsFrozen())
        return;
    for (const auto& entry : m_children)
        if (Contains(entry.second, control))
            return;
    m_pendingAdditions[layer].push_back(control);
    using boost::placeholders::_1;
    // Both focus signals go to OnChildFocus, which tells gain from loss by the event code; Detach
    // leaves these handlers connected.
    control->FocusGained.connect(boost::bind(&IMDialogBase::OnChildFocus, this, _1));
    control->FocusLost.connect(boost::bind(&IMDialogBase::OnChildFocus, this, _1));
}

template <class View>
void IMDialogBase<View>::RemoveChild(IMControl* control)
{
    // A merged child is queued only once, however often it is removed, and it is deleted at the
    // next FlushRemovals.
    for (const auto& entry : m_children) {
        if (Contains(entry.second, control)) {
            if (!Contains(m_pendingRemovals, control))
                m_pendingRemovals.push_back(control);
            return;
        }
    }
    // Added and closed within one pass: it never took part, so it goes at once.
    for (auto it = m_pendingAdditions.begin(); it != m_pendingAdditions.end(); ++it) {
        auto& list = it->second;
        auto found = std::find(list.begin(), list.end(), control);
        if (found == list.end())
            continue;
        list.erase(found);
        // An emptied layer is erased at once; the return right after keeps the loop from advancing
        // the erased iterator.
        if (list.empty())
            m_pendingAdditions.erase(it);
        delete control;
        return;
    }
}

template <class View>
void IMDialogBase<View>::FlushRemovals()
{
    while (!m_pendingRemovals.empty()) {
        IMControl* control = m_pendingRemovals.back();
        m_pendingRemovals.pop_back();
        // LayerOf answers 0 for a control in no layer; the search then finds nothing, and only the
        // redraw and the delete happen.
        auto layer = m_children.find(LayerOf(control));
        if (layer != m_children.end()) {
            auto& list = layer->second;
            auto found = std::find(list.begin(), list.end(), control);
            if (found != list.end()) {
                // Both routing pointers are cleared before the delete, so neither mouse nor key
                // input can reach the deleted control.
                if (m_mouseOverChild == control)
                    m_mouseOverChild = nullptr;
                if (m_focusedChild == control)
                    m_focusedChild = nullptr;
                list.erase(found);
                if (list.empty())
                    m_children.erase(layer);
            }
        }
        // What it last drew is drawn anew, without it.
        if (!control->DrawnRect().IsEmpty())
            m_changedAreas.push_back(control->DrawnRect());
        delete control;
    }
}

template <class View>
std::int32_t IMDialogBase<View>::LayerOf(const IMControl* control) const
{
    for (const auto& [layer, list] : m_children)
        if (Contains(list, control))
            return layer;
    return 0;
}

template <class View>
IMControl* IMDialogBase<View>::FindChildAt(std::int32_t x, std::int32_t y) const
{
    // Searches the highest layer first and, within a layer, the last added child first. This
    // reverses the drawing order, so the control drawn on top is the one hit.
    for (auto layer = m_children.rbegin(); layer != m_children.rend(); ++layer)
        for (auto child = layer->second.rbegin(); child != layer->second.rend(); ++child)
            if ((*child)->HitTest(x, y))
                return *child;
    return nullptr;
}

template <class View>
long IMDialogBase<View>::UpdateMouseOver(const IMMouseEvent& e)
{
    IMControl* sender = e.m_sender;
    // Only the dialog's own mouse moves, a child under the point, or the child currently marked as
    // under the mouse can change the mark. Coordinates are in the dialog's own space.
    if (sender != this && !sender->HitTest(e.m_x, e.m_y) && sender != m_mouseOverChild)
        return 0;
    IMControl* found = FindChildAt(e.m_x, e.m_y);
    IMControl* previous = m_mouseOverChild;
    // The new child gets its enter before the old one gets its leave. When no child is found, only
    // the second branch runs and the mark becomes null.
    if (found != nullptr && found != previous) {
        m_mouseOverChild = found;
        found->HandleMouseEnter(IMMouseEvent(this, code::kMouseEntered, e.m_wParam, e.m_x, e.m_y));
    }
    if (previous != nullptr && previous != found) {
        m_mouseOverChild = found;
        previous->HandleMouseLeave(IMMouseEvent(this, code::kMouseLeft, e.m_wParam, e.m_x, e.m_y));
    }
    return 0;
}

template <class View>
long IMDialogBase<View>::OnChildFocus(const IMEvent& e)
{
    IMControl* child = e.m_sender;
    // The dialog first takes focus itself, so its own FocusGained reaches its parent the same way.
    // The old child's SetFocused(false) comes back here as a focus-out while it is still
    // m_focusedChild and clears the pointer, so the assignment below must come after it.
    if (e.Is(code::kFocusIn) && child != m_focusedChild) {
        this->SetFocused(true);
        if (m_focusedChild != nullptr)
            m_focusedChild->SetFocused(false);
        m_focusedChild = child;
    } else if (e.Is(code::kFocusOut) && child == m_focusedChild) {
        m_focusedChild = nullptr;
    }
    return 0;
}

template <class View>
template <class F>
void IMDialogBase<View>::ForEachChild(F f) const
{
    for (const auto& [layer, list] : m_children)
        for (IMControl* child : list)
            f(child);
}

template <class View>
Point IMDialogBase<View>::WindowOrigin() const
{
    Point origin{};
    // The dialog's own corner is included, so the sum is where its own coordinate space starts in
    // the window: a dialog at (10, 20) inside one at (100, 0) inside one at (0, 0) gives (110,
    // 20).
    for (const IMControl* c = this; c != nullptr; c = c->GetParent()) {
        origin.x += c->GetRect().left;
        origin.y += c->GetRect().top;
    }
    return origin;
}

template <class View>
void IMDialogBase<View>::SetDirty(bool dirty)
{
    IMViewControl<View>::SetDirty(dirty);
    if (!dirty) {
        m_changedAreas.clear();
        ForEachChild([](IMControl* child) { child->SetDirty(false); });
    }
}

template <class View>
bool IMDialogBase<View>::IsDirty() const
{
    if (View::IsDirty() || !m_changedAreas.empty() || !m_pendingAdditions.empty()
        || !m_pendingRemovals.empty())
        return true;
    for (const auto& [layer, list] : m_children)
        for (IMControl* child : list)
            if (child->IsDirty())
                return true;
    return false;
}

template <class View>
bool IMDialogBase<View>::HitTest(std::int32_t x, std::int32_t y)
{
    return !this->IsHidden() && this->GetRect().Contains(x, y);
}

template <class View>
IMMouseEvent IMDialogBase<View>::ToOwnSpace(const IMMouseEvent& e)
{
    const Rect rect = this->GetRect();
    IMMouseEvent own = e;
    own.m_sender = this;
    // For example, a point (150, 80) on a dialog at (100, 50) becomes (50, 30), and m_lastMouse
    // keeps that value.
    own.m_x = e.m_x - rect.left;
    own.m_y = e.m_y - rect.top;
    m_lastMouse = {own.m_x, own.m_y};
    return own;
}

template <class View>
long IMDialogBase<View>::HandleMouseMove(const IMMouseEvent& e)
{
    IMControl::HandleMouseMove(e);
    const IMMouseEvent own = ToOwnSpace(e);
    UpdateMouseOver(own);
    if (m_mouseOverChild != nullptr)
        m_mouseOverChild->HandleMouseMove(own);
    return 0;
}

template <class View>
long IMDialogBase<View>::HandleMouseButton(const IMMouseEvent& e)
{
    IMControl::HandleMouseButton(e);
    const IMMouseEvent own = ToOwnSpace(e);
    // The button goes to the child found by the last mouse move, with no new hit test.
    IMControl* target = m_mouseOverChild;
    if (target != nullptr && own.IsCode(msg::kLButtonDown) && target != m_focusedChild &&
        target->IsFocusable()) {
        if (m_focusedChild != nullptr)
            m_focusedChild->SetFocused(false);
        target->SetFocused(true);
    }
    if (m_mouseOverChild != nullptr)
        m_mouseOverChild->HandleMouseButton(own);
    return 0;
}

template <class View>
long IMDialogBase<View>::HandleMouseLeave(const IMMouseEvent& e)
{
    IMControl::HandleMouseLeave(e);
    if (IMControl* child = m_mouseOverChild) {
        m_mouseOverChild = nullptr;
        IMMouseEvent leave = e;
        leave.m_sender = this;
        child->HandleMouseLeave(leave);
    }
    return 0;
}

template <class View>
long IMDialogBase<View>::HandleKey(const IMKeyboardEvent& e)
{
    IMControl::HandleKey(e);
    if (m_focusedChild != nullptr) {
        IMKeyboardEvent own = e;
        own.m_sender = this;
        m_focusedChild->HandleKey(own);
    }
    return 0;
}

template <class View>
long IMDialogBase<View>::HandleDraw(const IMEvent& e)
{
    IMResourceManager* manager = ResourceManager();
    if (!this->IsHidden() && manager != nullptr) {
        const Rect viewport = manager->GetViewport();
        const Point origin = manager->GetOrigin();
        // With origin (0, 0), rect {700, 500, 900, 700} and viewport {0, 0, 800, 600}, the result
        // is {700, 500, 800, 600}; an empty result skips the whole draw.
        const Rect screen = this->GetRect().Offset(origin.x, origin.y).Intersect(viewport);
        if (!screen.IsEmpty()) {
            manager->SetViewport(screen);
            const Rect rect = this->GetRect();
            manager->SetOrigin({origin.x + rect.left, origin.y + rect.top});
            IMEvent own = e;
            own.m_sender = this;
            ForEachChild([&](IMControl* child) { child->HandleDraw(own); });
            // Origin and viewport are restored before the dialog's own NoteDrawn and DrawView, so
            // the dialog is measured in its parent's space and drawn after its children.
            manager->SetOrigin(origin);
            manager->SetViewport(viewport);
            this->NoteDrawn();
            this->DrawView();
            SetDirty(false);
            this->RaiseState(this->Drawn, code::kDraw);
        }
    }
    // Also runs for a hidden dialog or one outside the viewport, so neither stays dirty.
    SetDirty(false);
    return 0;
}

template <class View>
long IMDialogBase<View>::HandleIdle(const IMEvent& e)
{
    FlushRemovals();
    const Point origin = WindowOrigin();
    for (auto& [layer, list] : m_pendingAdditions) {
        auto& target = m_children[layer];
        // New children go after the existing ones in their layer, so they draw above them. The
        // area of each visible one is marked changed in window coordinates, like DrawnRect.
        target.insert(target.end(), list.begin(), list.end());
        for (IMControl* control : list)
            if (!control->IsHidden())
                m_changedAreas.push_back(control->GetRect().Offset(origin.x, origin.y));
    }
    m_pendingAdditions.clear();
    this->Update();
    this->RaiseState(this->Idled, code::kIdle);
    IMEvent own = e;
    own.m_sender = this;
    // Children idled here may close or create controls. Only the queues change: closings are
    // applied by the flush below, creations at the next pass.
    ForEachChild([&](IMControl* child) { child->HandleIdle(own); });
    FlushRemovals();
    return 0;
}

template <class View>
long IMDialogBase<View>::HandleClose(const IMEvent& e)
{
    IMEvent own = e;
    own.m_sender = this;
    // Each child detaches and is queued for deletion at the next flush or with the dialog. Closed
    // is not raised here, because Close raises it before calling this.
    ForEachChild([&](IMControl* child) { child->HandleClose(own); });
    this->Detach();
    return 0;
}

template <class View>
long IMDialogBase<View>::HandleFocusOut(const IMEvent& e)
{
    IMControl::HandleFocusOut(e);
    // Cleared before the children are told, so the FocusLost they send to OnChildFocus changes
    // nothing. Every focusable child raises FocusLost, including one that had no focus.
    m_focusedChild = nullptr;
    IMEvent own = e;
    own.m_sender = this;
    ForEachChild([&](IMControl* child) { child->HandleFocusOut(own); });
    return 0;
}

template class IMDialogBase<IMEmptyView>;

}  // namespace pestrol
