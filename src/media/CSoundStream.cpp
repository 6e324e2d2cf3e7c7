#include "media/CSoundStream.h"

#include "gui/IMTimerHost.h"
#include "media/CSoundSource.h"
#include "media/CSoundSystem.h"
#include "platform/audio/AudioMixer.h"
#include "platform/base/DebugTrace.h"
#include "platform/window/RegisteredMessages.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace pestrol {

namespace {

// Half of one second of the source, in whole sample frames.
std::size_t HalfSecondBytes(const CSoundSource& source)
{
    const std::size_t frame = static_cast<std::size_t>(source.BytesPerFrame());
    const std::size_t second = static_cast<std::size_t>(source.Rate()) * frame;
    return second / 2 - (second / 2) % frame;
}

}  // namespace

CSoundStream::CSoundStream(CSoundSystem& owner, CSoundSource& source, std::uint32_t id)
    : m_owner(owner)
    , m_source(source)
    , m_halfSize(HalfSecondBytes(source))
    , m_buffer(owner.Mixer(), m_guard, source.Channels(), source.Rate(), 2 * m_halfSize)
    , m_decoded(m_halfSize)
    , m_id(id)
{
}

CSoundStream::~CSoundStream()
{
    Stop();
    if (m_worker.joinable())
        m_worker.join();
    RemoveLabelTimers();
}

bool CSoundStream::IsPlaying()
{
    std::lock_guard lock(m_guard);
    return m_state == kPlaying;
}

bool CSoundStream::Play()
{
    if (IsPlaying())
        return false;
    // The worker of the last run has left its loop; let it finish.
    if (m_worker.joinable())
        m_worker.join();
    DebugTrace(L" звук играет\n");
    m_owner.Mixer().Wake();
    if (!Prefill())
        return false;
    StartLabelTimers();
    if (!StartWorker())
        return false;
    PostRegisteredMessage(m_owner.StartedMessage(), m_id, 0);
    return true;
}

// The first half is decoded before the lock is taken: no worker runs now, so the source
// is this thread's, and the output goes on mixing the other streams meanwhile.
bool CSoundStream::Prefill()
{
    if (!m_source.Rewind())
        return false;
    const std::size_t decoded = m_source.ReadPcm(m_decoded.data(), m_halfSize);
    std::lock_guard lock(m_guard);
    m_secondHalfNext = true;
    m_buffer.SetPosition(0);
    if (!CopyDecoded(0, decoded))
        return false;
    // The silence after a short first half is not counted: the worker's halves are.
    m_endCount = 0;
    m_state = kPlaying;
    m_labelsCancelled = false;
    return true;
}

// Where no thread can be made, the sound stays stopped and its labels are dropped.
bool CSoundStream::StartWorker()
{
    try {
        m_worker = std::thread(&CSoundStream::Work, this);
        return true;
    } catch (const std::system_error&) {
        DebugTrace(L" звук не играет: нет потока\n");
    }
    RemoveLabelTimers();
    std::lock_guard lock(m_guard);
    m_state = kStopped;
    return false;
}

// Copies what was decoded into the half at `offset`, with silence after the source's end.
bool CSoundStream::CopyDecoded(std::size_t offset, std::size_t decoded)
{
    std::span<std::uint8_t> part = m_buffer.Lock(offset, m_halfSize);
    if (part.empty())
        return false;
    const auto end = std::copy_n(m_decoded.begin(), decoded, part.begin());
    if (decoded < part.size()) {
        std::fill(end, part.end(), 0);
        ++m_endCount;
    }
    m_buffer.Unlock();
    return true;
}

bool CSoundStream::Stop()
{
    {
        std::lock_guard lock(m_guard);
        if (m_state != kPlaying)
            return false;
        DebugTrace(L" звук стой\n");
        m_buffer.Stop();
        m_command = kStopCommand;
    }
    RemoveLabelTimers();
    m_wake.Set();
    m_worker.join();
    return true;
}

void CSoundStream::AddLabel(std::uint32_t time, const LabelSignal::slot_type& handler)
{
    std::unique_ptr<LabelSignal>& label = m_labels[time];
    if (!label)
        label = std::make_unique<LabelSignal>();
    label->connect(handler);
    if (IsPlaying())
        return;
    auto at = std::lower_bound(m_labelTimes.begin(), m_labelTimes.end(), time);
    if (at == m_labelTimes.end() || *at != time)
        m_labelTimes.insert(at, time);
}

void CSoundStream::FireLabel(std::uint32_t time)
{
    auto it = m_labels.find(time);
    if (it != m_labels.end() && !it->second->empty())
        (*it->second)(m_id, time);
}

void CSoundStream::StartLabelTimers()
{
    RemoveLabelTimers();
    IMTimerHost* window = IMTimerHost::Main();
    if (window == nullptr)
        return;
    for (std::uint32_t time : m_labelTimes) {
        const std::int32_t timer = window->AddTimer(time);
        m_pendingTimers.push_back(timer);
        window->ConnectTimer(timer, [this, timer, time](const IMEvent&) {
            return OnLabelTimer(timer, time);
        });
    }
}

// Timers that outlived a run which ended by itself are removed here too.
void CSoundStream::RemoveLabelTimers()
{
    if (IMTimerHost* window = IMTimerHost::Main()) {
        for (std::int32_t timer : m_pendingTimers)
            window->RemoveTimer(timer);
    }
    m_pendingTimers.clear();
}

// Each label fires once: its timer goes as soon as it has fired.
std::int32_t CSoundStream::OnLabelTimer(std::int32_t timer, std::uint32_t time)
{
    std::erase(m_pendingTimers, timer);
    bool cancelled;
    {
        std::lock_guard lock(m_guard);
        cancelled = m_labelsCancelled;
    }
    if (!cancelled)
        PostRegisteredMessage(m_owner.LabelMessage(), m_id, time);
    IMTimerHost::Main()->RemoveTimer(timer);
    return 0;
}

void CSoundStream::Work()
{
    std::unique_lock lock(m_guard);
    m_buffer.Play();
    for (;;) {
        lock.unlock();
        const bool woken = m_wake.WaitFor(std::chrono::milliseconds(20));
        lock.lock();
        FillDueHalf(lock);
        if (woken && m_command == kStopCommand)
            break;
    }
    m_command = 0;
    m_endCount = 0;
    m_state = kStopped;
    lock.unlock();
    DebugTrace(L" звук остановился\n");
    PostRegisteredMessage(m_owner.EndedMessage(), m_id, 0);
}

// The half behind the play position is the one to fill next.
bool CSoundStream::HalfIsDue() const
{
    const std::size_t position = m_buffer.Position();
    return m_secondHalfNext ? position < m_halfSize : position > m_halfSize;
}

// Decoding half a second can take long; the output mixes every stream under its lock, so
// the lock is let go meanwhile and taken again only to copy the result in.
void CSoundStream::FillDueHalf(std::unique_lock<std::mutex>& lock)
{
    if (!HalfIsDue())
        return;
    // The end count reached 2 when the half after the last data was written; now that
    // the play position has moved on once more, the last data has been played. The label
    // timers belong to the main thread, which drops those still pending when they fire.
    if (m_endCount == 2) {
        m_labelsCancelled = true;
        m_buffer.Stop();
        m_command = kStopCommand;
        m_endCount = 0;
        m_wake.Set();
    }
    const std::size_t offset = m_secondHalfNext ? m_halfSize : 0;
    m_secondHalfNext = !m_secondHalfNext;
    lock.unlock();
    const std::size_t decoded = m_source.ReadPcm(m_decoded.data(), m_halfSize);
    lock.lock();
    CopyDecoded(offset, decoded);
}

}  // namespace pestrol
