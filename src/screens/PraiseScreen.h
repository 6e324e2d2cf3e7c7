#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "media/IMAnimationBase.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pestrol {

using IMVideo = IMAnimationBase<IMTheoraView>;

// The controls of a praise that the application object connects.
struct PraiseScreen {
    IMDialog* dialog;   // over the whole screen, so the screens under it get no mouse input
    IMVideo* animation; // the cartoon inside the cloud
    bool playable;      // false when the cartoon could not be opened: end the praise at once
};

// The five words of praise; each has "<word>_sound" and "<word>_video".
inline constexpr std::array<std::wstring_view, 5> kPraiseWords {
    L"bravo", L"gotovo", L"molodec", L"otlichno", L"ura"
};
// 12 frames a second, in 1/60,000 s.
inline constexpr std::int32_t kPraisePeriod = 5000;
inline constexpr Size kPraiseVideoSize { 320, 200 };

// The pair a random number 0 ... kRandMax picks.
int PraiseIndex(int random);

// The cloud at `cloud` with the cartoon of pair `index` at `video`, and its word spoken.
// The cartoon is loaded but not started.
PraiseScreen BuildPraise(IMDialog* window, Point cloud, Point video, int index);

} // namespace pestrol
