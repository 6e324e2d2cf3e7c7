#include "platform/window/PresentRects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pestrol::test {
namespace {

struct Case {
    const char* name;
    std::vector<Rect> areas;  // logical
    float scale;
    Rect picture;  // window pixels
    std::vector<Rect> expected;
};

const Rect kWindow800{0, 0, 800, 600};
const Rect kWindow1024{0, 0, 1024, 768};

class PresentRectsCases : public ::testing::TestWithParam<Case> {};

TEST_P(PresentRectsCases, ScalesOutwardPlacesCutsAndJoins)
{
    const Case& c = GetParam();
    EXPECT_EQ(PresentRects(c.areas, c.scale, c.picture), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, PresentRectsCases,
    ::testing::Values(
        Case{"nothing", {}, 1, kWindow800, {}},
        Case{"one_area_at_scale_1", {{175, 92, 178, 113}}, 1, kWindow800, {{175, 92, 178, 113}}},
        // 175 * 1.28 = 224, 92 * 1.28 = 117.76, 178 * 1.28 = 227.84, 113 * 1.28 = 144.64
        Case{"outward_to_whole_pixels", {{175, 92, 178, 113}}, 1.28f, kWindow1024, {{224, 117, 228, 145}}},
        // 800 x 600 in a 1000 x 600 window: bars of 100 pixels left and right.
        Case{"placed_in_the_letterbox", {{10, 20, 30, 40}}, 1, {100, 0, 900, 600}, {{110, 20, 130, 40}}},
        Case{"cut_to_the_picture", {{-5, 590, 20, 610}}, 1, kWindow800, {{0, 590, 20, 600}}},
        Case{"empty_areas_dropped", {{10, 10, 10, 50}, {900, 0, 950, 10}}, 1, kWindow800, {}},
        Case{"far_apart_kept_apart", {{0, 0, 10, 10}, {500, 500, 510, 510}}, 1, kWindow800,
             {{0, 0, 10, 10}, {500, 500, 510, 510}}},
        Case{"overlapping_joined", {{0, 0, 100, 100}, {50, 50, 150, 150}}, 1, kWindow800,
             {{0, 0, 150, 150}}},
        Case{"touching_after_scaling_joined", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 1.28f, kWindow1024,
             {{0, 0, 26, 13}}},
        // Joined they add 100 x 2 pixels: less than another rectangle costs.
        Case{"nearly_one_joined", {{0, 0, 100, 10}, {0, 12, 100, 22}}, 1, kWindow800,
             {{0, 0, 100, 22}}},
        Case{"a_gap_kept", {{0, 0, 100, 10}, {0, 20, 100, 30}}, 1, kWindow800,
             {{0, 0, 100, 10}, {0, 20, 100, 30}}},
        Case{"whole_picture", {{0, 0, 800, 600}}, 1.28f, kWindow1024, {kWindow1024}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

std::int64_t Pixels(const std::vector<Rect>& rects)
{
    std::int64_t sum = 0;
    for (const Rect& r : rects)
        sum += std::int64_t(r.Width()) * r.Height();
    return sum;
}

// Many small changes scattered over the picture (a hundred letters, say) become a few
// rectangles that still hold every one of them, and no pixel is sent twice.
TEST(PresentRects, ManyScatteredAreasBecomeAFewThatCoverThemAll)
{
    std::vector<Rect> areas;
    for (int i = 0; i < 100; ++i) {
        const int x = (i * 73) % 760, y = (i * 151) % 560;
        areas.push_back({x, y, x + 7, y + 13});
    }
    const std::vector<Rect> rects = PresentRects(areas, 1.28f, kWindow1024);
    EXPECT_LE(rects.size(), kMaxPresentRects);
    for (const Rect& area : areas) {
        const Rect pixels = OutwardToPixels(area, 1.28f);
        bool covered = false;
        for (const Rect& r : rects)
            covered = covered || pixels.Intersect(r) == pixels;
        EXPECT_TRUE(covered) << area.left << ", " << area.top;
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_TRUE(rects[i].Intersect(rects[j]).IsEmpty());
    EXPECT_LE(Pixels(rects), std::int64_t(1024) * 768);
}

// Two pictures of 128 x 128 pixels, `shown` all 0 and `now` with the marked pixels 1.
struct Pictures {
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 128;
    std::vector<std::uint32_t> shown = std::vector<std::uint32_t>(kWidth * kHeight, 0);
    std::vector<std::uint32_t> now = shown;
    void Mark(const Rect& r)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                now[std::size_t(y) * kWidth + x] = 1;
    }
    std::vector<Rect> Changed(const Rect& area) const
    {
        return ChangedRects(area, {now.data(), kWidth}, {shown.data(), kWidth});
    }
};

TEST(ChangedRects, NothingChangedIsNothing)
{
    EXPECT_TRUE(Pictures{}.Changed({0, 0, 128, 128}).empty());
}

TEST(ChangedRects, OnePixelIsOnePixel)
{
    Pictures p;
    p.Mark({10, 11, 11, 12});
    EXPECT_EQ(p.Changed({0, 0, 128, 128}), (std::vector<Rect>{{10, 11, 11, 12}}));
}

// An outline: its top and bottom lines and its two sides, each side one rectangle down the
// bands, the inside left out.
TEST(ChangedRects, AnOutlineIsItsLines)
{
    Pictures p;
    p.Mark({0, 0, 128, 3});
    p.Mark({0, 125, 128, 128});
    p.Mark({0, 0, 3, 128});
    p.Mark({125, 0, 128, 128});
    const std::vector<Rect> changed = p.Changed({0, 0, 128, 128});
    std::int64_t pixels = 0;
    for (const Rect& r : changed)
        pixels += std::int64_t(r.Width()) * r.Height();
    EXPECT_LT(pixels, 128 * 128 / 4);
    const std::vector<Rect> joined = JoinRects(changed);
    EXPECT_LE(joined.size(), 4u);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (p.now[std::size_t(y) * 128 + x] != 0)
                EXPECT_TRUE(std::any_of(changed.begin(), changed.end(),
                                        [&](const Rect& r) { return r.Contains(x, y); }))
                    << x << ", " << y;
}

// Only inside the area asked about, and changes close together in a band go as one.
TEST(ChangedRects, LooksOnlyInTheAreaAndJoinsCloseChanges)
{
    Pictures p;
    p.Mark({2, 2, 4, 4});
    p.Mark({40, 2, 42, 4});
    p.Mark({46, 2, 48, 4});
    EXPECT_EQ(p.Changed({30, 0, 128, 128}), (std::vector<Rect>{{40, 2, 48, 4}}));
}

}  // namespace
}  // namespace pestrol::test
