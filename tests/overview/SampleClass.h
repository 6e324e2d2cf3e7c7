#pragma once

// A class's report as the pupils' programs write it, made up deterministically: for the
// overview's tests, the pictures of its pages and the benchmarks.

#include "overview/StartTime.h"

#include <string>
#include <vector>

namespace pestrol::test {

// Names in Cyrillic, Kazakh, Chinese, Arabic and with an emoji among Russian ones.
std::vector<std::wstring> SamplePupils(int count);

// The workbook text: `attempts` attempts per pupil spread over the days before `lastDay`
// (the last of them on that day), each pupil getting faster, times near 0 ms where an
// attribute was right from the start.
std::string SampleReport(const std::vector<std::wstring>& pupils, int attempts, const CivilDate& lastDay);

// The sample report written to `path` as merges leave a report: with the merge record that
// knows it, so that readers trust the record. False when it could not be written.
bool WriteSampleReport(const std::string& path, const std::vector<std::wstring>& pupils, int attempts,
    const CivilDate& lastDay);

// A pending-rows file beside the report, of a run that ended before merging: one whole
// attempt of the pupil dated `day`. False when it could not be written.
bool AddEndedRun(const std::string& reportPath, const std::wstring& pupil, const CivilDate& day);

}  // namespace pestrol::test
