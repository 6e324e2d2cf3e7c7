/*
 * Holds 16-bit PCM frames at their own rate and channel count, and stays on the mixer's list for
 * its whole lifetime. While it plays, it adds itself into the mixer's stereo sum, interpolating
 * between neighbouring frames and looping to the start at the end. m_phase measures the way to the
 * next frame in units of 1/outRate, so resampling needs no floating point. Lock hands out one
 * writable span at a time.
 */
#include "platform/audio/SoundBuffer.h"

#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cstring>

namespace pestrol {

namespace {

// The right front channel in Vorbis's channel order (3 channels: L C R; 5 and more:
// FL C FR ...; 4: FL FR RL RR).
int RightFront(int channels)
{
    // For mono input the left and right outputs both take channel 0.
    if (channels == 1)
        return 0;
    return channels == 3 || channels >= 5 ? 2 : 1;
}

}  // namespace

SoundBuffer::SoundBuffer(AudioMixer& mixer, std::mutex& guard, int channels, int rate,
                         std::size_t bytes)
    : m_mixer(mixer)
    , m_guard(guard)
    , m_channels(std::max(channels, 1))
    , m_rate(std::max(rate, 1))
    , m_rightChannel(RightFront(m_channels))
    , m_bytes(std::max(bytes - bytes % FrameBytes(), FrameBytes()), 0)
{
    // From here on the output may mix this buffer.
    m_mixer.Add(*this);
}

SoundBuffer::~SoundBuffer()
{
    m_mixer.Remove(*this);
}

void SoundBuffer::Play()
{
    m_playing = true;
}

void SoundBuffer::Stop()
{
    m_playing = false;
}

void SoundBuffer::SetPosition(std::size_t offset)
{
    // Offsets past the end fall on the last frame; clearing the phase starts playback exactly on a
    // frame.
    m_frame = std::min(offset / FrameBytes(), Frames() - 1);
    m_phase = 0;
}

std::span<std::uint8_t> SoundBuffer::Lock(std::size_t offset, std::size_t length)
{
    // The length is compared with the room left after `offset`, so offset + length is never
    // computed and cannot overflow.
    if (m_locked || offset > m_bytes.size() || length > m_bytes.size() - offset)
        return {};
    m_locked = true;
    return std::span<std::uint8_t>(m_bytes).subspan(offset, length);
}

void SoundBuffer::Unlock()
{
    m_locked = false;
}

std::int32_t SoundBuffer::Sample(std::size_t frame, int channel) const
{
    std::int16_t value;
    std::memcpy(&value, &m_bytes[frame * FrameBytes() + static_cast<std::size_t>(channel) * 2],
                sizeof value);
    return value;
}

std::int32_t SoundBuffer::Interpolated(int channel, std::uint32_t outRate) const
{
    const std::int32_t here = Sample(m_frame, channel);
    if (m_phase == 0)
        return here;
    // The next frame wraps to frame 0 at the end, just as Advance loops.
    const std::int32_t next = Sample((m_frame + 1) % Frames(), channel);
    return here + static_cast<std::int32_t>(static_cast<std::int64_t>(next - here) * m_phase /
                                            outRate);
}

void SoundBuffer::Advance(std::uint32_t outRate)
{
    // At 22050 Hz into 44100 the phase goes 22050, then 44100, which moves one frame on. So each
    // source frame fills two output frames, the second interpolated halfway.
    m_phase += static_cast<std::uint32_t>(m_rate);
    while (m_phase >= outRate) {
        m_phase -= outRate;
        m_frame = (m_frame + 1) % Frames();
    }
}

void SoundBuffer::MixInto(std::int32_t* out, std::size_t frames, std::uint32_t outRate)
{
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] += Interpolated(0, outRate);
        out[2 * i + 1] += Interpolated(m_rightChannel, outRate);
        Advance(outRate);
    }
}

}  // namespace pestrol
