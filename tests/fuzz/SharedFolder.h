#pragma once

// The shared folder as the fuzz targets of the pending-rows files and of the merge record
// set it up for each input, and as the seeds come from: what our own writer leaves there
// when run B saves while run A, still in the exercise, has rows pending.
#include "report/RunLog.h"
#include "report/SpreadsheetReport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pestrol::fuzz {

namespace fs = std::filesystem;

inline const std::string kRunA = "00000000000000001-fuzz-1-00000000";

struct SharedFolder {
    std::string report;  // the report file after B's save
    std::string pendingA;  // A's pending-rows file
    std::string record;  // the record of merged rows
};

inline std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Memory-backed when there is such a folder: every save flushes its files to the disk.
inline fs::path FreshFolder(const std::string& name)
{
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = base / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

inline fs::path ReportIn(const fs::path& folder)
{
    return folder / "report.xls";
}

inline fs::path PendingFolderIn(const fs::path& folder)
{
    return folder / ".report.xls.pending";
}

// A begins an attempt and matches two attributes; B saves, merging A's first rows; A ends
// its attempt. The same bytes every time: the rows hold no time and A's run id is fixed.
inline SharedFolder MergeWhileARuns(const fs::path& folder)
{
    const std::string path = ReportIn(folder).string();
    RunLog a(path, kRunA);
    std::string error;
    a.Append({ { 1, L"Петров Ваня", ReportRow { L"Время начала работы с упражнением", L"09-December-2008 14:05", L"String" } } }, error);
    a.Append({ { 2, L"Петров Ваня", ReportRow { L"Пол", L"1", L"Number" } },
                 { 3, L"Петров Ваня", ReportRow { L"Одежда \"Ш\" & <>", L"2", L"Number" } } },
        error);
    {
        SpreadsheetReport b(ReportIn(folder).wstring(), L"O'Brien \"Kate\"");
        b.AddRow(L"Ошибок", L"3", L"Number");
        b.AddEmptyRow();
        b.Save();
    }
    a.Append({ { 4, L"Петров Ваня", ReportRow { L"Общее время работы с упражнением. с.", L"65", L"Number" } },
                 { 5, L"Петров Ваня", std::nullopt } },
        error);
    const fs::path pending = PendingFolderIn(folder);
    return { ReadAll(path), ReadAll(pending / (kRunA + std::string(kPendingSuffix))), ReadAll(pending / "merged") };
}

// The files once, for every input of a fuzz target.
inline SharedFolder FilesOfMergeWhileARuns(const std::string& target)
{
    const fs::path folder = FreshFolder(target + "-setup");
    SharedFolder files = MergeWhileARuns(folder);
    fs::remove_all(folder);
    return files;
}

// The folder for one input: the report, A's pending-rows file and the record, each given.
inline void PutSharedFolder(const fs::path& folder, const SharedFolder& files, bool withRecord)
{
    WriteAll(ReportIn(folder), files.report);
    fs::create_directories(PendingFolderIn(folder));
    WriteAll(PendingFolderIn(folder) / (kRunA + std::string(kPendingSuffix)), files.pendingA);
    if (withRecord)
        WriteAll(PendingFolderIn(folder) / "merged", files.record);
}

// C ends: its rows and every run's pending rows are merged into the report.
inline void SaveOfRunC(const fs::path& folder)
{
    SpreadsheetReport c(ReportIn(folder).wstring(), L"Иванова Аня");
    c.AddRow(L"Правильных ответов", L"7", L"Number");
    c.Save();
}

}  // namespace pestrol::fuzz
