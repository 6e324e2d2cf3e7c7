#include "exercise/ExerciseScreenFixture.h"
#include "gfx/IMResourceManager.h"
#include "gfx/OutputImage.h"
#include "gui/IMWindow.h"
#include "platform/window/NativeWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace pestrol::test {
namespace {

struct Display {
    Size size;
    const char* name;
    friend void PrintTo(const Display& d, std::ostream* os) { *os << d.name; }
};

// The exercise on a display of another size, written to screens/ for looking at.
class ScaledExerciseScreen : public ExerciseScreen, public ::testing::WithParamInterface<Display> {
protected:
    OutputImage Capture()
    {
        IMResourceManager& manager = *ResourceManager();
        manager.BeginFrame();
        Window().HandleDraw(IMEvent(&Window(), code::kDraw));
        OutputImage image = ReadOutput(Window().Native().Handle());
        manager.EndFrame();
        return image;
    }
};

// Mean luminance of each 10 x 10 block of the logical picture, read where the letterbox
// puts that block.
std::vector<double> BlockMeans(const OutputImage& image, const Letterbox& box)
{
    std::vector<double> means;
    for (int by = 0; by < 600; by += 10)
        for (int bx = 0; bx < 800; bx += 10) {
            const Rect block = box.Map({ bx, by, bx + 10, by + 10 });
            double sum = 0;
            for (int y = block.top; y < block.bottom; ++y)
                for (int x = block.left; x < block.right; ++x) {
                    const Colour c = image.At(x, y);
                    sum += 0.299 * RedOf(c) + 0.587 * GreenOf(c) + 0.114 * BlueOf(c);
                }
            means.push_back(sum / std::max(1, block.Width() * block.Height()));
        }
    return means;
}

// The picture fills the letterbox, the bars beside it stay black, and block by block it
// is as light or dark as the picture drawn at 800 x 600: the layout stays where it was.
TEST_P(ScaledExerciseScreen, FillsTheLetterboxWithTheSameLayout)
{
    Open();
    OutputImage plain;
    plain.width = 800;
    plain.height = 600;
    plain.pixels = Render();
    ShowOnDisplay(Window().Native().Handle(), GetParam().size);
    const OutputImage shown = Capture();
    shown.Write(std::filesystem::current_path() / "screens"
        / (std::string("exercise-") + GetParam().name + ".png"));

    const Letterbox box = Letterbox::Of(GetParam().size);
    const Rect picture = box.Map({ 0, 0, 800, 600 });
    for (int y = 0; y < shown.height; y += 7)
        for (int x = 0; x < shown.width; x += 7)
            ASSERT_TRUE(picture.Contains(x, y) || (shown.At(x, y) & 0xFFFFFF) == 0)
                << "the bar is black at " << x << ", " << y;
    const std::vector<double> expected = BlockMeans(plain, Letterbox {});
    const std::vector<double> seen = BlockMeans(shown, box);
    double worst = 0;
    double total = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        worst = std::max(worst, std::abs(seen[i] - expected[i]));
        total += std::abs(seen[i] - expected[i]);
    }
    std::printf("exercise at %s against 800 x 600: blocks differ by %.2f on average, %.1f at most\n",
        GetParam().name, total / double(seen.size()), worst);
    EXPECT_LT(total / double(seen.size()), 3.0);
    EXPECT_LT(worst, 40.0);
}

INSTANTIATE_TEST_SUITE_P(Displays, ScaledExerciseScreen,
    ::testing::Values(Display { { 1920, 1080 }, "1920x1080" }, Display { { 640, 480 }, "640x480" }),
    [](const auto& info) { return std::string("at") + info.param.name; });

} // namespace
} // namespace pestrol::test
