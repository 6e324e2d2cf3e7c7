// exercise_picture OUTPUT.png
// Draws the exercise screen as a pupil first sees it (the girl, the control panel at the
// top, the target frame left out: the instruction shows the real target over this) with
// the program's own code on SDL's offscreen driver, and writes it as an 800 x 600 RGB PNG.
// The instruction's background picture is made with it.
#include "exercise/App.h"
#include "gfx/IMResourceManager.h"
#include "platform/resources/ResourceLibrary.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using pestrol::Colour;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// RGB only, and no chunk but the pixels: the program's pictures carry no gamma or background.
bool WriteRgbPng(const char* path, const std::vector<Colour>& argb)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row(kWidth * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Colour c = argb[y * kWidth + x];
            row[x * 3] = static_cast<png_byte>(c >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace pestrol;
    if (argc != 2) {
        std::fprintf(stderr, "usage: exercise_picture OUTPUT.png\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    ResourceLibrary resources(EmbeddedResources(), {});
    ResourceLibrary::SetCurrent(&resources);
    App* app = App::Instance(L"00517 Тренажер «Пестроль»", true);
    app->SelectExercise(L"Dialog1");
    app->RunNextExercise();
    app->TargetFrame()->Hide();
    IMWindow& window = *app->Window();
    window.HandleIdle(IMEvent(&window, code::kIdle));

    IMResourceManager& manager = *ResourceManager();
    manager.BeginFrame();
    window.HandleDraw(IMEvent(&window, code::kDraw));
    std::vector<Colour> pixels;
    const bool read = manager.ReadFramePixels({0, 0, kWidth, kHeight}, pixels);
    manager.EndFrame();
    App::Release();
    ResourceLibrary::SetCurrent(nullptr);
    if (!read || !WriteRgbPng(argv[1], pixels)) {
        std::fprintf(stderr, "exercise_picture: could not draw or write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
