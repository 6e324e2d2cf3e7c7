/*
 * Shows one texture from the resource manager as a tinted view that can be rotated, and holds
 * exactly one reference to it: Show takes the new reference before Drop returns the old one.
 * HitTest maps a point back through the rotation and the source size to one texel, then compares
 * that texel's alpha with hitThreshold.
 */
#include "gfx/IMTextureView.h"

#include "gfx/IMResourceManager.h"

#include <cmath>

namespace pestrol {

IMTextureView::~IMTextureView()
{
    Drop();
}

void IMTextureView::SetImage(std::wstring_view name)
{
    IMResourceManager& manager = *ResourceManager();
    // LoadImage returns an index that already holds a reference. SlotCount() means there is no
    // picture, and the view is then cleared.
    const TextureIndex index = manager.LoadImage(name);
    if (index == manager.SlotCount()) {
        Drop();
        SetDirty(true);
        return;
    }
    Show(index);
    // Show took its own reference, or already had one, so the reference taken by loading is given
    // back.
    manager.ReleaseTexture(index);
}

void IMTextureView::SetImageIndex(TextureIndex index)
{
    if (ResourceManager()->GetRefCount(index) == 0) {
        Drop();
        SetDirty(true);
        return;
    }
    Show(index);
}

void IMTextureView::Show(TextureIndex index)
{
    if (m_hasTexture && index == m_texture)
        return;
    IMResourceManager& manager = *ResourceManager();
    // The new reference is taken before the old texture is released, so the new texture stays
    // alive while the old one goes.
    manager.AddTextureRef(index);
    Drop();
    m_texture = index;
    m_hasTexture = true;
    SetSourceRect(manager.GetImageRect(index));
    SetDirty(true);
}

void IMTextureView::Drop()
{
    if (m_hasTexture && ResourceManager() != nullptr)
        ResourceManager()->ReleaseTexture(m_texture);
    m_hasTexture = false;
}

void IMTextureView::Draw()
{
    if (m_hasTexture) {
        const Rect source = GetSourceRect();
        ResourceManager()->DrawTexture(m_texture, GetRect(), &source, colour, angle);
    }
    SetDirty(false);
}

bool IMTextureView::HitTest(Point point)
{
    const Rect source = GetSourceRect();
    const Rect dest = GetRect();
    const float cx = float(dest.left + (dest.right - dest.left) / 2);
    const float cy = float(dest.top + (dest.bottom - dest.top) / 2);
    const float c = std::cos(-angle);
    const float s = std::sin(-angle);
    const float dx = float(point.x) - cx;
    const float dy = float(point.y) - cy;
    // Turns the point by -angle about the centre. This undoes the view's rotation, so the point
    // can be tested against the unrotated rectangle.
    const auto x = static_cast<std::int32_t>(cx + c * dx - s * dy);
    const auto y = static_cast<std::int32_t>(cy + s * dx + c * dy);
    if (!dest.Contains(x, y) || !m_hasTexture)
        return false;
    // Scales the offset to the source size: a 200-wide rectangle showing 100 source pixels maps
    // offset 50 to u = 25.
    const std::int32_t u = source.Width() * (x - dest.left) / dest.Width();
    const std::int32_t v = source.Height() * (y - dest.top) / dest.Height();
    if (!source.Contains(u, v))
        return false;
    return (AlphaOf(colour) / 255) * ResourceManager()->GetTextureAlpha(m_texture, u, v)
        >= hitThreshold;
}

} // namespace pestrol
