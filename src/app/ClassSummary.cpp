/*
 * Produces the class overview without a display. AllReportsExist checks the reports named on the
 * command line, and ClassReader reads the reports as one class, refreshed for today. The attempts
 * are then filtered by the command line's period and pupil, laid out as pages and written as a
 * PDF, followed by up to two CSV files. Each writer puts its failure on `err`, and WriteSummary
 * turns any failure into exit code 1.
 */
#include "app/ClassSummary.h"

#include "overview/ClassCsv.h"
#include "overview/ClassReader.h"
#include "overview/OverviewPages.h"
#include "platform/base/Utf8.h"
#include "platform/pages/PageCanvas.h"
#include "report/ReportFile.h"
#include "report/ReportFolder.h"

#include <cstdio>
#include <sys/stat.h>

namespace pestrol {
namespace {

// "out.csv" gives "out.attributes.csv" for the attribute times.
std::string AttributesCsvPath(const std::string& csv)
{
    const std::string suffix = ".csv";
    // The name must be longer than ".csv" to lose it: "out.csv" gives "out.attributes.csv",
    // "out.txt" gives "out.txt.attributes.csv", and a bare ".csv" gives ".csv.attributes.csv".
    const bool hasSuffix = csv.size() > suffix.size() && csv.ends_with(suffix);
    return (hasSuffix ? csv.substr(0, csv.size() - suffix.size()) : csv) + ".attributes.csv";
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::ostream& err)
{
    std::string error;
    if (WriteFileAtomically(path, bytes, error))
        return true;
    err << "pestrol: cannot write " << path << ": " << error << '\n';
    return false;
}

bool WritePdfOutput(const std::vector<Page>& pages, const std::string& path, std::ostream& err)
{
    // Drawn beside the target and renamed over it: a failure leaves no half file.
    const std::string partial = path + ".partial";
    std::string error;
    // The partial file is removed whether drawing or renaming failed. When only the rename fails,
    // `error` stays empty and the message carries no reason.
    if (WritePdf(pages, partial, error) && std::rename(partial.c_str(), path.c_str()) == 0)
        return true;
    std::remove(partial.c_str());
    err << "pestrol: cannot write " << path << (error.empty() ? "" : ": " + error) << '\n';
    return false;
}

}  // namespace

bool AllReportsExist(const std::vector<std::string>& reports, std::ostream& err)
{
    for (const std::string& report : reports) {
        struct stat info {};
        // Any stat failure counts as a missing report, and checking stops at the first one.
        if (::stat(report.c_str(), &info) != 0) {
            err << "pestrol: " << report << ": no such report\n";
            return false;
        }
    }
    return true;
}

std::vector<std::string> OverviewReports(const CommandLine& line)
{
    // Explicit reports are used as given; otherwise there is one path per existing report folder,
    // named after the exercise.
    if (!line.reports.empty())
        return line.reports;
    std::vector<std::string> reports;
    for (const std::wstring& folder : ExistingReportFolders())
        reports.push_back(ToUtf8(ReportFilePath(folder, kExerciseTitle)));
    return reports;
}

OverviewFilter FilterOf(const CommandLine& line)
{
    OverviewFilter filter;
    // A non-empty date has already passed CommandLine's Check, since that is what makes the action
    // Summary.
    if (!line.from.empty())
        filter.from = ParseDate(line.from);
    if (!line.to.empty())
        filter.to = ParseDate(line.to);
    if (line.pupil)
        filter.pupil = FromUtf8(*line.pupil);
    return filter;
}

CivilDate LessonDay(const std::vector<ClassAttempt>& attempts, const OverviewFilter& filter,
    const CivilDate& today)
{
    std::optional<CivilDate> last;
    // Attempts without a start, or starting after today, are skipped. For example, with attempts
    // on the 10th and 12th, today the 11th gives the 10th, and today the 13th gives the 12th.
    for (const ClassAttempt& attempt : filter.Select(attempts))
        if (attempt.start && attempt.start->date <= today && (!last || *last < attempt.start->date))
            last = attempt.start->date;
    return last.value_or(today);
}

int WriteSummary(const CommandLine& line, std::ostream& err)
{
    // Only reports named on the command line are checked here; with none named, this passes.
    if (!AllReportsExist(line.reports, err))
        return 1;
    const CivilDate today = Today();
    ClassReader reader(OverviewReports(line));
    reader.Refresh(today);
    const ClassData& data = reader.Data();
    const OverviewFilter filter = FilterOf(line);
    const OverviewRequest request { kOverviewTitle, filter, LessonDay(data.attempts, filter, today),
        line.rank ? PupilOrder::NeedsHelp : PupilOrder::ClassList };
    // The PDF comes first, so a failed PDF means no CSV is tried. If the attributes CSV then
    // fails, the attempts CSV stays written.
    if (!WritePdfOutput(OverviewPages(data, request).pages, line.summaryPdf, err))
        return 1;
    if (line.csv.empty())
        return 0;
    // The CSV files use the same filter as the pages, so both show the same attempts.
    const std::vector<ClassAttempt> selected = filter.Select(data.attempts);
    if (!WriteOutput(line.csv, AttemptsCsv(selected), err)
        || !WriteOutput(AttributesCsvPath(line.csv), AttributeTimesCsv(selected), err))
        return 1;
    return 0;
}

}  // namespace pestrol
