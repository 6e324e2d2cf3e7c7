/*
 * Gives names process-wide message numbers from SDL's user event range and carries posted messages
 * as SDL user events. A mutex-guarded registry maps each name to its number and keeps the set of
 * numbers, so posting and reading accept only registered numbers. NativeWindow::Translate turns
 * such events into queued messages through ReadRegisteredMessage.
 */
#include "platform/window/RegisteredMessages.h"

#include <SDL.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace pestrol {

namespace {

struct Registry {
    std::mutex guard;
    // std::less<> lets a wstring_view name be looked up without first building a wstring.
    std::map<std::wstring, MessageId, std::less<>> byName;
    std::set<MessageId> numbers;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

bool IsRegistered(MessageId message)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.guard);
    return registry.numbers.count(message) != 0;
}

}  // namespace

MessageId RegisterMessage(std::wstring_view name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.guard);
    if (auto it = registry.byName.find(name); it != registry.byName.end())
        return it->second;
    const Uint32 number = SDL_RegisterEvents(1);
    // SDL answers (Uint32)-1 once its event numbers are used up. 0 is returned then and nothing is
    // recorded, so a later call for the same name tries again.
    if (number == static_cast<Uint32>(-1))
        return 0;
    registry.byName.emplace(name, number);
    registry.numbers.insert(number);
    return number;
}

bool PostRegisteredMessage(MessageId message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (!IsRegistered(message))
        return false;
    SDL_Event event{};
    event.user.type = message;
    event.user.timestamp = SDL_GetTicks();
    // The two parameters ride in the user event's pointer fields and are cut back to 32 bits on
    // reading.
    event.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(wParam));
    event.user.data2 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(lParam));
    return SDL_PushEvent(&event) == 1;
}

std::optional<WindowMessage> ReadRegisteredMessage(const SDL_Event& event)
{
    if (!IsRegistered(event.type))
        return std::nullopt;
    return WindowMessage{
        event.type,
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event.user.data1)),
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event.user.data2))};
}

std::optional<WindowMessage> WaitRegisteredMessage(std::uint32_t timeoutMs)
{
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeoutMs)) != 1)
        return std::nullopt;
    return ReadRegisteredMessage(event);
}

void DiscardRegisteredMessages(std::span<const MessageId> messages)
{
    for (MessageId message : messages) {
        // 0 is skipped, because it is the number a failed registration returns.
        if (message != 0)
            SDL_FlushEvent(message);
    }
}

MessageQueue::MessageQueue() : m_running(SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {}

MessageQueue::~MessageQueue()
{
    // Only a successful init is undone, which keeps SDL's count for the subsystem balanced.
    if (m_running)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace pestrol
