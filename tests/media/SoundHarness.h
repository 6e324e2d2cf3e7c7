#pragma once

#include "gui/IMTimerHost.h"
#include "media/CSoundSystem.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pestrol::test {

// What the sound system needs of the main window: its timers, fired the way its message
// loop fires them, and the loop itself, handing every registered message to the sounds.
class FakeWindow : public IMTimerHost {
public:
    FakeWindow() { SetMain(this); }
    ~FakeWindow() override { SetMain(nullptr); }
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;

    std::int32_t AddTimer(std::uint32_t interval) override;
    boost::signals2::connection ConnectTimer(std::int32_t id,
                                             const TimerSignal::slot_type& handler) override;
    void RemoveTimer(std::int32_t id) override;
    std::size_t TimerCount() const { return m_timers.size(); }

    // Runs the loop for `duration`, or until `done` says so after a message.
    void Run(CSoundSystem& sounds, std::chrono::milliseconds duration,
             const std::function<bool()>& done = {});

private:
    struct Timer {
        std::uint32_t interval;
        std::chrono::steady_clock::time_point last;
        TimerSignal signal;
    };
    void FireDueTimers();

    std::int32_t m_lastId = 0;
    std::map<std::int32_t, std::unique_ptr<Timer>> m_timers;
    std::vector<std::unique_ptr<Timer>> m_removed;  // kept until their handlers return
};

// What the handlers heard, in order, in seconds since the recorder was made.
class Recorder {
public:
    struct Heard {
        std::string what;
        std::uint32_t id;
        std::uint32_t time;
        double at;
    };

    std::function<std::int32_t(std::uint32_t)> Sound(const std::string& what);
    std::function<std::int32_t(std::uint32_t, std::uint32_t)> Label();

    // Connects to the three signals of the stream, as "started", "ended", "stopped".
    void Listen(CSoundStream& stream);

    double Now() const;
    int Count(const std::string& what) const;
    const Heard* First(const std::string& what) const;
    std::vector<std::string> Order() const;
    const std::vector<Heard>& All() const { return m_heard; }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::vector<Heard> m_heard;
};

// Ogg bytes behind a file whose reads can be held up, the way a slow network share holds
// them: a read made while held waits until the release.
class HeldFile {
public:
    explicit HeldFile(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Unbuffered, so that every read of the decoder comes here; whoever opens a sound
    // on it closes it, before this object goes.
    std::FILE* Open();
    void Hold();
    // Holds the reads at the end of the data made once `when` says so. Until the release,
    // reads at the end fail rather than find the end, which the C library would remember:
    // the decoder comes back to the file for every half it fills.
    void HoldAtEnd(std::function<bool()> when);
    // Whether a read is being held within `limit`.
    bool WaitForHeldRead(std::chrono::milliseconds limit);
    void Release();

private:
    static ssize_t Read(void* self, char* out, std::size_t size);
    static int Seek(void* self, off64_t* offset, int origin);
    bool HoldsThisRead();

    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_position = 0;
    std::mutex m_guard;
    std::condition_variable m_changed;
    bool m_held = false;
    std::function<bool()> m_holdAtEnd;
    bool m_reading = false;
};

}  // namespace pestrol::test
