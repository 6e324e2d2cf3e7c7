#include "report/RunLog.h"

#include <gtest/gtest.h>

namespace pestrol {
namespace {

std::vector<PendingRecord> ThreeRecords()
{
    return {
        { 1, L"Иванов", ReportRow { L"Пол", L"1500", L"Number" } },
        { 2, L"Иванов", std::nullopt },
        { 3, L"Пётр \"Ш\"\n:7:", ReportRow { L"", L"😀 & <>", L"String" } },
    };
}

// Two appends: the first two records, then the third.
std::string Encoded(const std::vector<PendingRecord>& records)
{
    return EncodePendingFrame({ records[0], records[1] }) + EncodePendingFrame({ records[2] });
}

TEST(RunLog, RecordsReadBackAsWritten)
{
    EXPECT_EQ(FlatRecords(DecodePendingFile(Encoded(ThreeRecords())).frames), ThreeRecords());
}

// A crash or a power cut may leave any prefix of the last append: the whole appends before
// the cut are read, and nothing of the torn one.
TEST(RunLog, ATornTailIsNeverRead)
{
    const std::string whole = Encoded(ThreeRecords());
    const std::size_t lastStart = whole.size() - EncodePendingFrame({ ThreeRecords()[2] }).size();
    for (std::size_t cut = lastStart; cut < whole.size(); ++cut) {
        const PendingFile file = DecodePendingFile(std::string_view(whole).substr(0, cut));
        EXPECT_FALSE(file.damaged) << "cut at " << cut;
        const auto records = FlatRecords(file.frames);
        ASSERT_EQ(records.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(records[1], ThreeRecords()[1]);
    }
}

// Every single damaged byte loses at most its own append, whole; later appends still read,
// and the file is known to be damaged.
TEST(RunLog, ADamagedAppendIsSkippedWholeAndTheRestRead)
{
    const std::string whole = Encoded(ThreeRecords());
    const std::vector<PendingRecord> all = ThreeRecords();
    const std::size_t first = EncodePendingFrame({ all[0], all[1] }).size();
    const std::vector<PendingRecord> rest { all[2] };
    for (std::size_t at = 0; at < first; ++at) {
        std::string damaged = whole;
        damaged[at] ^= 0x20;
        const PendingFile file = DecodePendingFile(damaged);
        EXPECT_TRUE(file.damaged) << "byte " << at;
        EXPECT_EQ(FlatRecords(file.frames), rest) << "byte " << at;
    }
}

TEST(RunLog, RunIdsAreUniqueAndSortByTheirStart)
{
    const std::string first = NewRunId();
    const std::string second = NewRunId();
    EXPECT_NE(first, second);
    EXPECT_LT(first.substr(0, 17), second.substr(0, 17) + "~");
    EXPECT_EQ(first.find('/'), std::string::npos);
}

}  // namespace
}  // namespace pestrol
