/*
 * Builds a praise: a full-screen dialog with a cloud picture and, over it, a cartoon whose word is
 * spoken at once. Sound, cartoon and cloud bytes are looked up by name in the current resource
 * library. A missing library or entry quietly leaves that part out. PraiseIndex turns a random
 * number into the word index that BuildPraise then takes.
 */
#include "screens/PraiseScreen.h"

#include "gfx/IMResourceManager.h"
#include "platform/base/DebugTrace.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/base/Utf8.h"

#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace pestrol {

namespace {

constexpr const wchar_t* kCloud = L"oblako_png";

std::optional<std::span<const std::uint8_t>> FindData(const std::wstring& name)
{
    const ResourceLibrary* library = ResourceLibrary::Current();
    if (library == nullptr)
        return std::nullopt;
    return library->FindNamed(name);
}

void AddCloud(IMDialog* dialog, Point at)
{
    IMResourceManager* manager = ResourceManager();
    const auto data = FindData(kCloud);
    // Registered only when the bytes were found and RegisterImage did not answer SlotCount(). The
    // picture is created either way, and only an image registered here is released.
    const bool registered = data
        && manager->RegisterImage(kCloud, data->data(), data->size()) != manager->SlotCount();
    dialog->CreatePicture(at.x, at.y, kCloud, 0, kWhite);
    // The picture holds the only reference now: the image goes with the praise.
    if (registered)
        manager->ReleaseTextureByName(kCloud);
}

void Speak(const std::wstring& name)
{
    const auto data = FindData(name);
    if (!data)
        return;
    IMResourceManager* manager = ResourceManager();
    manager->PlaySound(
        manager->CreateSound(name, data->data(), static_cast<std::uint32_t>(data->size())));
}

bool Load(IMVideo* animation, const std::wstring& name)
{
    const auto data = FindData(name);
    if (!data)
        return false;
    try {
        // Only std::runtime_error is caught. A missing entry and a failed Open both give false,
        // which BuildPraise stores as playable.
        animation->Open(data->data(), data->size());
    } catch (const std::runtime_error& error) {
        DebugTrace(L"Praise: " + FromUtf8(error.what()) + L"\n");
        return false;
    }
    return true;
}

} // namespace

int PraiseIndex(int random)
{
    // Maps 0 ... 32767 onto 0 ... 4 by truncation: 0 gives 0, 16384 gives 2 (from 2.5), 32767
    // gives 4 (from 4.9998).
    return static_cast<int>(random * (1 / 32768.0) * 5);
}

PraiseScreen BuildPraise(IMDialog* window, Point cloud, Point video, int index)
{
    PraiseScreen praise {};
    praise.dialog = new IMDialog(window, std::nullopt, 0);
    // Children of one layer are drawn in the order they came: the cloud first, so that the
    // cartoon lies inside it rather than under it.
    AddCloud(praise.dialog, cloud);
    praise.animation = new IMVideo(praise.dialog, 0);
    // at() throws std::out_of_range for an index outside 0 ... 4. The word's sound starts playing
    // on the next line, before the cartoon is loaded.
    const std::wstring word(kPraiseWords.at(static_cast<std::size_t>(index)));
    Speak(word + L"_sound");
    praise.playable = Load(praise.animation, word + L"_video");
    praise.animation->SetFramePeriod(kPraisePeriod);
    praise.animation->SetRect({ video.x, video.y, video.x + kPraiseVideoSize.width,
                                video.y + kPraiseVideoSize.height });
    return praise;
}

} // namespace pestrol
