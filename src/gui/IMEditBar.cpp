/*
 * Builds a framed one-line input box out of pictures: a background, four one-pixel corner pieces
 * and four one-pixel border strips, with a text edit and a hidden hint caption laid over them. The
 * bar's focus is forwarded to the text edit. Each key message from the edit decides again whether
 * the hint shows. It then shifts the edit sideways so that the caret stays inside the frame. The
 * pieces get their places only from SetRect.
 */
#include "gui/IMEditBar.h"

#include "gui/IMTextEdit.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

namespace pestrol {

namespace {
constexpr std::int32_t kRightMargin = 3;
constexpr std::int32_t kLeftMargin = 2;
// Grey that still reads on the field's white: 4.5 : 1.
constexpr Colour kHintColour = 0xFF767676;
}  // namespace

IMEditBar::IMEditBar(IMDialog* parent) : IMDialog(parent, Rect{}, 0)
{
    m_background = new IMPicture(this, 0);
    m_background->SetImage(L"EditBarBackGround");
    // Corners are one-pixel pieces of the same line image that the borders use.
    for (IMPicture*& corner : m_corners) {
        corner = Line();
        corner->SetSize(1, 1);
    }
    for (IMPicture*& border : m_borders)
        border = Line();
    m_hint = new IMCaption(this, 0);
    m_hint->SetColour(kHintColour);
    m_hint->Hide();
    m_text = new IMTextEdit(this);
    m_text->SetColour(kOpaqueBlack);
    using boost::placeholders::_1;
    // Focusing or unfocusing the bar focuses or unfocuses its text edit in step.
    FocusGained.connect(boost::bind(&IMControl::SetFocused, m_text, true));
    FocusLost.connect(boost::bind(&IMControl::SetFocused, m_text, false));
    m_text->KeyMessage.connect(boost::bind(&IMEditBar::OnTextKey, this));
}

IMPicture* IMEditBar::Line()
{
    auto* line = new IMPicture(this, 0);
    line->SetImage(L"EditBarKaretka");
    return line;
}

void IMEditBar::SetRect(const Rect& rect)
{
    IMDialog::SetRect(rect);
    // Until the constructor has made the children there is nothing to lay out.
    if (m_text == nullptr)
        return;
    const std::int32_t w = rect.Width();
    const std::int32_t h = rect.Height();
    const Point corners[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (std::size_t i = 0; i < m_corners.size(); ++i)
        m_corners[i]->MoveTo(corners[i]);
    // Borders fill the gaps between the corners, one pixel thick; for a 100 x 20 bar the right
    // border is {99, 1, 100, 19}.
    m_borders[0]->SetRect({0, 1, 1, h - 1});
    m_borders[1]->SetRect({1, 0, w - 1, 1});
    m_borders[2]->SetRect({w - 1, 1, w, h - 1});
    m_borders[3]->SetRect({1, h - 1, w - 1, h});
    m_background->SetRect({1, 1, w - 1, h - 1});
    m_text->SetRect({3, 2, w - 1, h - 1});
    m_hint->SetRect({3, 2, w - 1, h - 1});
}

void IMEditBar::SetHint(const std::wstring& hint)
{
    m_hint->SetText(hint);
    OnTextKey();
}

long IMEditBar::OnTextKey()
{
    // The hint shows only when it has text and the edit is empty.
    if (m_hint->GetText().empty() || !m_text->GetText().empty())
        m_hint->Hide();
    else
        m_hint->Show();
    return ScrollToCaret();
}

long IMEditBar::ScrollToCaret()
{
    const Rect caret = m_text->GetCaret()->GetRect();
    Rect text = m_text->GetRect();
    const std::int32_t limit = GetWidth() - kRightMargin;
    // With a width of 100 the limit is 97, so a caret ending at 110 shifts the text 13 pixels
    // left, after the text rectangle is widened to reach the caret.
    if (caret.right > limit) {
        text.right = std::max(text.right, caret.right);
        m_text->SetRect(text.Offset(limit - caret.right, 0));
    }
    // A caret starting at -5 moves the text 7 pixels right.
    if (caret.left < 0)
        m_text->SetRect(m_text->GetRect().Offset(kLeftMargin - caret.left, 0));
    return 0;
}

std::wstring IMEditBar::GetText() const
{
    return m_text->GetText();
}

}  // namespace pestrol
