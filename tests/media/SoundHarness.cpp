/*
 * Provides the test doubles the sound tests drive: a window whose timers are fired and whose
 * registered messages are handed to the sound system only inside Run, on the thread that calls it;
 * a recorder that turns handler calls into entries stamped in seconds; and a stdio stream over a
 * byte buffer whose reads the test thread can block. HeldFile's position and hold flags are shared
 * between the reading thread and the test thread under one mutex, and one condition variable wakes
 * both ways. Read announces that it is blocked so WaitForHeldRead can see it, and Release lets it
 * go on.
 */
#include "media/SoundHarness.h"

#include "platform/window/RegisteredMessages.h"

#include <algorithm>
#include <cerrno>

namespace pestrol::test {

using Clock = std::chrono::steady_clock;

std::int32_t FakeWindow::AddTimer(std::uint32_t interval)
{
    auto timer = std::make_unique<Timer>();
    timer->interval = interval;
    timer->last = Clock::now();
    // Ids start at 1 and only grow, so an id is never reused after its timer is removed.
    m_timers.emplace(++m_lastId, std::move(timer));
    return m_lastId;
}

boost::signals2::connection FakeWindow::ConnectTimer(std::int32_t id,
                                                     const TimerSignal::slot_type& handler)
{
    auto it = m_timers.find(id);
    // An unknown id yields a default connection, which is connected to nothing.
    return it == m_timers.end() ? boost::signals2::connection() : it->second->signal.connect(handler);
}

void FakeWindow::RemoveTimer(std::int32_t id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->signal.disconnect_all_slots();
    // A handler may remove its own timer while FireDueTimers is calling it, so the Timer is parked
    // here instead of being destroyed in the middle of its signal.
    m_removed.push_back(std::move(it->second));
    m_timers.erase(it);
}

void FakeWindow::FireDueTimers()
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        // Taken before firing, because a handler that removes the current timer erases this map
        // entry.
        auto next = std::next(it);
        Timer& timer = *it->second;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - timer.last);
        // Whole milliseconds since the last firing; last is reset to the firing time rather than
        // advanced by the interval, so a timer of 100 fires no sooner than 100 ms after its
        // previous firing.
        if (static_cast<std::uint32_t>(elapsed.count()) >= timer.interval) {
            timer.last = Clock::now();
            if (!timer.signal.empty())
                timer.signal(IMEvent(nullptr, 0));
        }
        it = next;
    }
    // Parked timers are freed only once no handler of this pass can still be running.
    m_removed.clear();
}

void FakeWindow::Run(CSoundSystem& sounds, std::chrono::milliseconds duration,
                     const std::function<bool()>& done)
{
    const Clock::time_point end = Clock::now() + duration;
    while (Clock::now() < end) {
        FireDueTimers();
        if (auto message = WaitRegisteredMessage(1)) {
            sounds.HandleSoundMessage(message->message, message->wParam, message->lParam);
            // done is asked only after a handled message, so a condition reached by timers alone
            // ends the loop no earlier than the next message or the end of duration.
            if (done && done())
                return;
        }
    }
}

std::function<std::int32_t(std::uint32_t)> Recorder::Sound(const std::string& what)
{
    // The lambda keeps this, so the recorder must outlive every connection made with it.
    return [this, what](std::uint32_t id) {
        // Sounds carry a time of 0; only labels record one.
        m_heard.push_back({what, id, 0, Now()});
        return 0;
    };
}

std::function<std::int32_t(std::uint32_t, std::uint32_t)> Recorder::Label()
{
    return [this](std::uint32_t id, std::uint32_t time) {
        m_heard.push_back({"label", id, time, Now()});
        return 0;
    };
}

void Recorder::Listen(CSoundStream& stream)
{
    stream.Started().connect(Sound("started"));
    stream.Ended().connect(Sound("ended"));
    stream.Stopped().connect(Sound("stopped"));
}

double Recorder::Now() const
{
    return std::chrono::duration<double>(Clock::now() - m_start).count();
}

int Recorder::Count(const std::string& what) const
{
    int n = 0;
    for (const Heard& h : m_heard)
        n += h.what == what;
    return n;
}

const Recorder::Heard* Recorder::First(const std::string& what) const
{
    for (const Heard& h : m_heard) {
        if (h.what == what)
            return &h;
    }
    return nullptr;
}

std::vector<std::string> Recorder::Order() const
{
    std::vector<std::string> order;
    for (const Heard& h : m_heard)
        order.push_back(h.what);
    return order;
}

std::FILE* HeldFile::Open()
{
    m_position = 0;
    // No write or close function: closing the FILE leaves this object and its bytes as they are,
    // and every Open starts again at 0.
    const cookie_io_functions_t functions{Read, nullptr, Seek, nullptr};
    std::FILE* file = fopencookie(this, "rb", functions);
    if (file != nullptr)
        std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

void HeldFile::Hold()
{
    std::lock_guard lock(m_guard);
    m_held = true;
}

void HeldFile::HoldAtEnd(std::function<bool()> when)
{
    std::lock_guard lock(m_guard);
    m_holdAtEnd = std::move(when);
}

bool HeldFile::HoldsThisRead()
{
    // Once the position has passed the data and the predicate agrees, the hold stays set until
    // Release.
    if (m_holdAtEnd && m_position >= m_bytes.size() && m_holdAtEnd())
        m_held = true;
    return m_held;
}

bool HeldFile::WaitForHeldRead(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_guard);
    // True as soon as a Read is blocked; false if limit passes first.
    return m_changed.wait_for(lock, limit, [this] { return m_reading; });
}

void HeldFile::Release()
{
    std::lock_guard lock(m_guard);
    m_held = false;
    // Clearing the end hold as well means later reads at the end return 0, which the C library
    // takes as end of file.
    m_holdAtEnd = nullptr;
    m_changed.notify_all();
}

ssize_t HeldFile::Read(void* self, char* out, std::size_t size)
{
    auto& file = *static_cast<HeldFile*>(self);
    std::unique_lock lock(file.m_guard);
    // Set only when this read is about to block, and announced before the wait.
    file.m_reading = file.HoldsThisRead();
    file.m_changed.notify_all();
    file.m_changed.wait(lock, [&file] { return !file.m_held; });
    file.m_reading = false;
    // Reached at the end while the end hold is set but its predicate is still false, so the read
    // fails with EIO instead of returning 0.
    if (file.m_holdAtEnd && file.m_position >= file.m_bytes.size()) {
        errno = EIO;
        return -1;
    }
    // At the end this is 0, the end-of-file result.
    const std::size_t count = std::min(size, file.m_bytes.size() - file.m_position);
    std::copy_n(file.m_bytes.begin() + static_cast<std::ptrdiff_t>(file.m_position), count, out);
    file.m_position += count;
    return static_cast<ssize_t>(count);
}

int HeldFile::Seek(void* self, off64_t* offset, int origin)
{
    auto& file = *static_cast<HeldFile*>(self);
    std::lock_guard lock(file.m_guard);
    // Example: with 1000 bytes, offset -10 and SEEK_END give 990; a target past the size is
    // refused, unlike a real file.
    const off64_t base = origin == SEEK_SET ? 0
                       : origin == SEEK_CUR ? static_cast<off64_t>(file.m_position)
                                            : static_cast<off64_t>(file.m_bytes.size());
    const off64_t target = base + *offset;
    if (target < 0 || target > static_cast<off64_t>(file.m_bytes.size()))
        return -1;
    file.m_position = static_cast<std::size_t>(target);
    *offset = target;
    return 0;
}

}  // namespace pestrol::test
