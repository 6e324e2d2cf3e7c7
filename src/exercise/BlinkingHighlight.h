#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"

#include <cstdint>
#include <string_view>

namespace pestrol {

// A picture that draws the pupil's eye: it appears, blinks `blinks` times within
// `duration` ms (hidden, shown, ...), and closes one step after its last blink.
IMPicture* ShowBlinkingHighlight(IMDialog* parent, Point at, std::wstring_view image,
                                 std::int32_t layer, int blinks = 3,
                                 std::uint32_t duration = 1500);

} // namespace pestrol
