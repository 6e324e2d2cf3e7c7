/*
 * Drives the mixer from an SDL audio device, or, where none opens, from a thread that mixes in
 * real time and throws the result away. Output keeps the device, the keeper thread and the running
 * state under one mutex. Wake starts the output on the caller's thread; Keep, on the keeper
 * thread, closes it after idleGrace with nothing playing and no wake in between. Mix and IsPlaying
 * walk the registered buffers under m_buffersGuard, then take each buffer's own guard.
 * SoundBuffers join and leave the list through Add and Remove.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/base/DebugTrace.h"
#include "platform/audio/SoundBuffer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace pestrol {

namespace {

void SDLCALL FillDevice(void* mixer, Uint8* stream, int length)
{
    // SDL gives the length in bytes, and a stereo 16-bit frame takes 4 bytes, so 4096 bytes make
    // 1024 frames.
    static_cast<AudioMixer*>(mixer)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                         static_cast<std::size_t>(length) / 4);
}

}  // namespace

// The SDL device, or the sink where none opens, and the keeper thread that lets either go
// after a while of silence. The keeper sleeps without a time-out while the output is idle.
struct AudioMixer::Output {
    Output(AudioMixer& mixer, std::chrono::milliseconds idleGrace);
    ~Output();
    void Wake();
    bool OpenDevice();
    void CloseDevice();
    void Keep();
    void RunSink(std::unique_lock<std::mutex>& lock);

    AudioMixer& mixer;
    const std::chrono::milliseconds idleGrace;
    bool audio = false;  // SDL's audio subsystem is up
    bool hasDevice = false;  // a device opened when the output first started
    mutable std::mutex guard;
    std::condition_variable changed;
    SDL_AudioDeviceID device = 0;
    bool running = false;
    std::uint64_t wakes = 0;
    bool stopping = false;
    std::thread keeper;
};

AudioMixer::Output::Output(AudioMixer& mixer, std::chrono::milliseconds idleGrace)
    : mixer(mixer), idleGrace(idleGrace)
{
    // When the subsystem does not start, OpenDevice fails and the sink plays instead.
    audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // hasDevice is decided once here, so Wake never tries a device on a machine where the first
    // opening failed.
    hasDevice = OpenDevice();
    if (!hasDevice)
        DebugTrace(L" нет звукового устройства: тихий вывод\n");
    // Set before the thread starts, so the keeper begins by serving the device or the sink rather
    // than waiting.
    running = true;
    keeper = std::thread([this] { Keep(); });
}

AudioMixer::Output::~Output()
{
    {
        std::lock_guard lock(guard);
        // Set under the lock so that the keeper's wait predicates see it. The join comes before
        // CloseDevice, so the keeper cannot be closing the device at the same time.
        stopping = true;
    }
    changed.notify_all();
    keeper.join();
    CloseDevice();
    if (audio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioMixer::Output::OpenDevice()
{
    if (!audio)
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kRate);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = kChannels;
    wanted.samples = 1024;
    wanted.callback = FillDevice;
    // The callback gets the mixer, not the Output, since Mix is all it calls.
    wanted.userdata = &mixer;
    SDL_AudioSpec obtained{};
    // The last argument allows no changes, so SDL converts to the wanted 16-bit stereo format at
    // kRate and Mix's frame size holds.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0)
        return false;
    // SDL opens a device paused; unpausing starts the callbacks.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioMixer::Output::CloseDevice()
{
    if (device != 0)
        SDL_CloseAudioDevice(device);
    // Keep reads a zero device as the sign to run the sink.
    device = 0;
}

// Opened here, on the caller's thread, so that the sound starts at once; a device that
// no longer opens leaves the sink to play.
void AudioMixer::Output::Wake()
{
    {
        std::lock_guard lock(guard);
        // Counting each call lets Keep and RunSink see a wake they slept through by comparing
        // counts.
        ++wakes;
        if (!running) {
            // If reopening fails, device stays 0 and Keep runs the sink.
            if (hasDevice)
                OpenDevice();
            running = true;
        }
    }
    changed.notify_all();
}

void AudioMixer::Output::Keep()
{
    std::unique_lock lock(guard);
    while (!stopping) {
        if (!running) {
            // While idle there is no time-out; only Wake or the destructor end this wait.
            changed.wait(lock, [this] { return stopping || running; });
            continue;
        }
        if (device == 0) {
            RunSink(lock);
            continue;
        }
        // Let go only after a whole grace with nothing playing and no one waking it.
        const std::uint64_t seen = wakes;
        // The predicate checks only `stopping`, so a Wake's notification does not end the wait
        // early; the changed count then makes the loop start a new grace.
        changed.wait_for(lock, idleGrace, [this] { return stopping; });
        if (stopping || wakes != seen)
            continue;
        // The output's guard is released while the mixer takes its own guard and the buffers'
        // guards.
        lock.unlock();
        const bool playing = mixer.IsPlaying();
        lock.lock();
        // A Wake in the unlocked moment bumps `wakes`, and the output then stays running.
        if (!playing && wakes == seen) {
            CloseDevice();
            running = false;
        }
    }
}

// Consumes as many frames as real time has played, in small steps, until a grace passes
// with nothing playing.
void AudioMixer::Output::RunSink(std::unique_lock<std::mutex>& lock)
{
    using Clock = std::chrono::steady_clock;
    // Steps of 441 frames, 10 ms each, bound the scratch buffer.
    constexpr std::size_t kStep = kRate / 100;
    std::vector<std::int16_t> discarded(kStep * kChannels);
    const Clock::time_point start = Clock::now();
    Clock::time_point lastSound = start;
    std::uint64_t consumed = 0;
    std::uint64_t seen = wakes;
    while (!stopping) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Clock::time_point now = Clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start);
        // The frames real time has played since the sink started: after 20,000 µs, 20000 × 44100 /
        // 1000000 = 882.
        const std::uint64_t due = static_cast<std::uint64_t>(elapsed.count()) * kRate / 1000000;
        const bool playing = mixer.IsPlaying();
        while (playing && consumed < due) {
            const std::size_t frames = static_cast<std::size_t>(std::min<std::uint64_t>(due - consumed, kStep));
            mixer.Mix(discarded.data(), frames);
            consumed += frames;
        }
        // In silence `consumed` jumps to `due`. Otherwise a buffer started later would be mixed
        // through all the silent time at once.
        consumed = due;
        lock.lock();
        // A wake counts as sound and restarts the grace.
        if (playing || wakes != seen) {
            lastSound = now;
            seen = wakes;
        } else if (now - lastSound >= idleGrace) {
            // Returns with the lock held, as Keep expects.
            running = false;
            return;
        }
    }
}

bool AudioMixer::IsPlaying()
{
    std::lock_guard lock(m_buffersGuard);
    for (SoundBuffer* buffer : m_buffers) {
        std::lock_guard bufferLock(buffer->m_guard);
        if (buffer->IsPlaying())
            return true;
    }
    return false;
}

AudioMixer::AudioMixer(Drive drive, std::chrono::milliseconds idleGrace)
    : m_output(drive == Drive::Output ? std::make_unique<Output>(*this, idleGrace) : nullptr)
{
}

AudioMixer::~AudioMixer() = default;

bool AudioMixer::HasDevice() const
{
    return m_output && m_output->hasDevice;
}

void AudioMixer::Wake()
{
    if (m_output)
        m_output->Wake();
}

bool AudioMixer::IsRunning() const
{
    if (!m_output)
        return false;
    std::lock_guard lock(m_output->guard);
    return m_output->running;
}

void AudioMixer::Mix(std::int16_t* out, std::size_t frames)
{
    std::lock_guard lock(m_buffersGuard);
    // Sums are 32-bit, so several 16-bit buffers can add up past the 16-bit range before clamping.
    m_sum.assign(frames * kChannels, 0);
    for (SoundBuffer* buffer : m_buffers) {
        std::lock_guard bufferLock(buffer->m_guard);
        if (buffer->IsPlaying())
            buffer->MixInto(m_sum.data(), frames, kRate);
    }
    for (std::size_t i = 0; i < m_sum.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(m_sum[i], -32768, 32767));
}

void AudioMixer::Add(SoundBuffer& buffer)
{
    std::lock_guard lock(m_buffersGuard);
    m_buffers.push_back(&buffer);
}

void AudioMixer::Remove(SoundBuffer& buffer)
{
    std::lock_guard lock(m_buffersGuard);
    // Removes every entry for this buffer.
    std::erase(m_buffers, &buffer);
}

}  // namespace pestrol
