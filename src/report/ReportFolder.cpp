/*
 * Finds the folder that report files are written to and the folders reports are read from. The
 * shared location is PESTROL_SHARED_DIR or /var/lib, and the user location is XDG_DATA_HOME or the
 * home folder's .local/share. ReportFolder tries the shared "VESK" first and falls back, with a
 * warning, to UserReportFolder. ExistingReportFolders only looks and never creates. A folder
 * counts only if it is a directory this process can write and search.
 */
#include "report/ReportFolder.h"

#include "platform/base/Utf8.h"
#include "report/ReportFile.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace pestrol {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderName = "VESK";

std::string Environment(const char* name)
{
    // An unset variable and an empty one both give "", so either one takes the default.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

fs::path SharedDataFolder()
{
    const std::string shared = Environment("PESTROL_SHARED_DIR");
    return shared.empty() ? fs::path("/var/lib") : fs::path(shared);
}

fs::path HomeFolder()
{
    const std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    // Without HOME, the real user's password entry is asked; if it has no home either, the empty
    // path makes callers drop the user folder.
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? fs::path(user->pw_dir) : fs::path();
}

// Relative values are to be ignored, as the base directory rules say.
fs::path UserDataFolder()
{
    // An unset variable gives an empty path, which is not absolute, so it also takes the home
    // fallback.
    const fs::path data = Environment("XDG_DATA_HOME");
    if (data.is_absolute())
        return data;
    const fs::path home = HomeFolder();
    return home.empty() ? fs::path() : home / ".local" / "share";
}

bool Writable(const fs::path& folder)
{
    std::error_code error;
    return fs::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The shared folder is created one level deep only: its parent belongs to the machine.
bool MakeSharedFolder(const fs::path& folder)
{
    std::error_code error;
    // The error code is not looked at: Writable decides whether what is there, new or old, can be
    // used.
    fs::create_directory(folder, error);
    return Writable(folder);
}

bool MakeUserFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    return Writable(folder);
}

}  // namespace

std::wstring UserReportFolder()
{
    const fs::path data = UserDataFolder();
    if (data.empty() || !MakeUserFolder(data / kFolderName))
        return {};
    return FromUtf8((data / kFolderName).string());
}

std::wstring ReportFolder()
{
    const fs::path shared = SharedDataFolder() / kFolderName;
    if (MakeSharedFolder(shared))
        return FromUtf8(shared.string());
    const std::wstring user = UserReportFolder();
    ReportWarning("the report folder " + shared.string() + " cannot be created or written; "
        + (user.empty() ? std::string("the report goes to the current folder")
                        : "the report goes to " + ToUtf8(user)));
    return user;
}

std::vector<std::wstring> ExistingReportFolders()
{
    std::vector<std::wstring> folders;
    std::error_code error;
    const fs::path shared = SharedDataFolder() / kFolderName;
    // The shared folder is listed even when it does not exist, so readers must cope with a missing
    // folder.
    folders.push_back(FromUtf8(shared.string()));
    const fs::path data = UserDataFolder();
    if (!data.empty() && fs::is_directory(data / kFolderName, error))
        folders.push_back(FromUtf8((data / kFolderName).string()));
    return folders;
}

std::wstring ReportFilePath(const std::wstring& folder, const std::wstring& windowTitle)
{
    // For example, folder "/var/lib/VESK" and title "Test" give "/var/lib/VESK/Test.xls"; an empty
    // folder gives "Test.xls", relative to the current folder.
    const std::wstring name = windowTitle + L".xls";
    return folder.empty() ? name : folder + L"/" + name;
}

}  // namespace pestrol
