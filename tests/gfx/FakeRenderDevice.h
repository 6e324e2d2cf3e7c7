/*
 * Render device for tests that keeps texture pixels in plain memory and draws nothing. The device
 * and each texture share one counter of textures still allowed: creating a texture takes one,
 * destroying it gives one back, and at zero creation throws std::bad_alloc.
 */
#pragma once

#include "platform/window/RenderDevice.h"

#include <memory>
#include <new>
#include <vector>

namespace pestrol::test {

// A device of plain memory with room for a fixed number of textures: the only way to run
// a registry out of texture memory on purpose.
class FakeRenderDevice final : public RenderDevice {
public:
    explicit FakeRenderDevice(int textureBudget)
        : m_budget(std::make_shared<int>(textureBudget))
    {
    }

    std::optional<Size> Open(SDL_Window*, bool, Size requested) override { return requested; }
    bool IsLost() const override { return false; }
    std::unique_ptr<DeviceTexture> CreateTexture(int width, int height) override
    {
        // With a budget of 2, a third live texture is refused, and destroying either of the first
        // two lets the next request through.
        if (*m_budget == 0)
            throw std::bad_alloc();
        return std::make_unique<Texture>(width, height, m_budget);
    }
    float OutputScale() const override { return 1; }
    bool BeginFrame() override { return true; }
    void Clear(Colour) override { }
    void Present(std::span<const Rect>) override { }
    void SetClip(const Rect&) override { }
    void Draw(DeviceTexture&, const Rect&, const QuadF&, Colour, double) override { }
    bool ReadPixels(const Rect&, std::vector<Colour>&) override { return false; }

private:
    class Texture final : public DeviceTexture {
    public:
        Texture(int width, int height, std::shared_ptr<int> budget)
            : m_width(width)
            , m_height(height)
            , m_pixels(std::size_t(width) * height * 4)
            , m_budget(std::move(budget))
        {
            --*m_budget;
        }
        ~Texture() override { ++*m_budget; }
        int Width() const override { return m_width; }
        int Height() const override { return m_height; }
        bool Lock(std::uint8_t*& pixels, int& pitch) override
        {
            pixels = m_pixels.data();
            // Four bytes per pixel with no row padding, so a width of 3 gives a pitch of 12.
            pitch = m_width * 4;
            return true;
        }
        void Unlock() override { }

    private:
        int m_width;
        int m_height;
        std::vector<std::uint8_t> m_pixels;
        // Shared ownership means a texture that outlives its device still returns its slot to a
        // counter that exists.
        std::shared_ptr<int> m_budget;
    };

    std::shared_ptr<int> m_budget;
};

} // namespace pestrol::test
