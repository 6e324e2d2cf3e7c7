// fuzz_seeds FOLDER
// Writes each fuzz target's seed corpus into FOLDER/<target>/, made with the project's own
// encoders and writers: small, valid files of each kind the program reads.
#include "OggTone.h"
#include "SharedFolder.h"
#include "TheoraEncoder.h"
#include "gfx/GfxTestSupport.h"
#include "overview/SampleClass.h"
#include "platform/resources/ResourcePack.h"
#include "report/SpreadsheetReport.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using pestrol::Colour;

// A picture with every pixel different, so that the encoders keep some detail.
std::vector<Colour> Gradient(int width, int height, bool opaque = true)
{
    std::vector<Colour> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // When not opaque, alpha ramps across each row: for width 8, x = 4 gives 4 * 255 / 8 =
            // 127.
            const Colour alpha = opaque ? 0xFF : static_cast<Colour>(x * 255 / width);
            // Red steps with x, green with y and blue with x + y, each wrapping at 256. For
            // example, x = 9 gives red 270 % 256 = 14.
            pixels.push_back(alpha << 24 | Colour(x * 30 % 256) << 16 | Colour(y * 30 % 256) << 8
                | Colour((x + y) * 15 % 256));
        }
    return pixels;
}

void Put(const fs::path& folder, const std::string& name, const Bytes& bytes)
{
    // The folder is created here, so each seed function can write into a folder that may not exist
    // yet.
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void PngSeeds(const fs::path& folder)
{
    using pestrol::test::MakePng;
    using pestrol::test::PngOptions;
    // Colour types 3, 0 and 2 are PNG's palette, grey and RGB. The first seed keeps the default
    // options and the gradient's varying alpha.
    Put(folder, "rgba.png", MakePng(8, 8, Gradient(8, 8, false)));
    Put(folder, "palette.png", MakePng(6, 4, Gradient(6, 4), PngOptions { .colourType = 3 }));
    Put(folder, "grey16-gamma.png",
        MakePng(5, 5, Gradient(5, 5), PngOptions { .colourType = 0, .bitDepth = 16, .gamma = 0.45 }));
    Put(folder, "grey-transparent.png",
        MakePng(4, 4, Gradient(4, 4), PngOptions { .colourType = 0, .transparentGrey = 30 }));
    Put(folder, "rgb-background.png",
        MakePng(4, 3, Gradient(4, 3), PngOptions { .colourType = 2, .background = 0xFF204060 }));
}

void JpegSeeds(const fs::path& folder)
{
    using pestrol::test::MakeJpeg;
    Put(folder, "colour.jpg", MakeJpeg(16, 16, Gradient(16, 16)));
    Put(folder, "grey.jpg", MakeJpeg(8, 8, Gradient(8, 8), true));
    Put(folder, "progressive.jpg", MakeJpeg(24, 16, Gradient(24, 16), false, true));
}

void VorbisSeeds(const fs::path& folder)
{
    using pestrol::tools::EncodeTone;
    Put(folder, "mono-8k.ogg", EncodeTone({ .channels = 1, .rate = 8000, .frames = 400 }));
    Put(folder, "stereo-22k.ogg", EncodeTone({ .channels = 2, .rate = 22050, .frames = 3000 }));
}

void TheoraSeeds(const fs::path& folder)
{
    std::vector<Bytes> frames;
    // Each frame is 16 x 16 pixels of four bytes: the colour's low byte first, then the next two,
    // then 0. For example, 0xFF2040C0 gives C0 40 20 00.
    for (Colour colour : { 0xFFFF0000u, 0xFF00FF00u, 0xFF2040C0u }) {
        Bytes frame;
        for (int i = 0; i < 16 * 16; ++i)
            frame.insert(frame.end(), { std::uint8_t(colour), std::uint8_t(colour >> 8),
                                          std::uint8_t(colour >> 16), 0 });
        frames.push_back(frame);
    }
    Put(folder, "three-frames.ogv", pestrol::tools::EncodeTheora(16, 16, 12, frames, 10));
}

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reports as the program writes them: a new one, and one that two pupils have saved into.
void ReportSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    // Each report is written to a work file inside the seed folder and copied out, and the work
    // file is removed at the end. Each report object lives in its own block, so it is gone before
    // its file is read and before the second report opens the same path.
    const fs::path work = folder / "work.xls";
    {
        pestrol::SpreadsheetReport report(work.wstring(), L"Петров Ваня");
        report.AddRow(L"Дата", L"12.12.2026", L"String");
        report.Save();
    }
    Put(folder, "one-pupil.xls", ReadFile(work));
    {
        pestrol::SpreadsheetReport report(work.wstring(), L"O'Brien \"Kate\"");
        report.AddRow(L"Ошибок", L"3", L"Number");
        report.AddEmptyRow();
        report.Save();
    }
    Put(folder, "two-pupils.xls", ReadFile(work));
    fs::remove(work);
}

Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Run A's pending-rows file as our writer leaves it, and frames of rows with texts that
// need escaping, an empty row and a name in two scripts.
void PendingRowsSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    // The run happens in a separate fresh folder, and only the bytes of run A's pending rows are
    // kept.
    const fs::path work = pestrol::fuzz::FreshFolder("pestrol-seeds-pending");
    Put(folder, "run-a.rows", AsBytes(pestrol::fuzz::MergeWhileARuns(work).pendingA));
    fs::remove_all(work);
    using pestrol::PendingRecord;
    using pestrol::ReportRow;
    // Two frames are concatenated. In the first, the second record has no row; the second frame's
    // only record has an empty name and empty cells.
    Put(folder, "texts.rows",
        AsBytes(pestrol::EncodePendingFrame({ PendingRecord { 1, L"Ли Мин 李敏", ReportRow { L"a:b\n", L"😀 & <>", L"String" } },
                    PendingRecord { 2, L"Ли Мин 李敏", std::nullopt } })
            + pestrol::EncodePendingFrame({ PendingRecord { 3, L"", ReportRow { L"", L"", L"" } } })));
}

// Records of merged rows as two merges leave them: B's while A runs, then C's.
void MergeRecordSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    const fs::path work = pestrol::fuzz::FreshFolder("pestrol-seeds-record");
    const pestrol::fuzz::SharedFolder files = pestrol::fuzz::MergeWhileARuns(work);
    Put(folder, "after-b.merged", AsBytes(files.record));
    // Run C's save rewrites the record, which is then read from the pending folder.
    pestrol::fuzz::SaveOfRunC(work);
    Put(folder, "after-c.merged", ReadFile(pestrol::fuzz::PendingFolderIn(work) / "merged"));
    fs::remove_all(work);
}

// A small class as the pupils' programs write it, and the same hand-edited: numbers with a
// decimal comma and spaces, a cell that skips a column.
void OverviewSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    const std::string report = pestrol::test::SampleReport(pestrol::test::SamplePupils(3), 2, { 2026, 12, 13 });
    Put(folder, "class.xls", AsBytes(report));
    std::string edited = report;
    const std::string number = "<Data ss:Type=\"Number\">";
    const auto first = edited.find(number);
    if (first != std::string::npos) {
        // For the first number cell: first ",5" goes before the next '<' after the tag, then the
        // tag becomes a String tag with "1 " in front of the value, so "3" would read "1 3,5".
        // Last, ss:Index goes after the five characters of "<Cell". This order matters: the first
        // search uses first + number.size(), which is valid only before the tag is replaced.
        edited.insert(edited.find('<', first + number.size()), ",5");
        edited.replace(first, number.size(), "<Data ss:Type=\"String\">1 ");
        const auto cell = edited.rfind("<Cell", first);
        edited.insert(cell + 5, " ss:Index=\"2\"");
    }
    Put(folder, "hand-edited.xls", AsBytes(edited));
    // An ended run's pending rows, as its program left them beside the report.
    const fs::path work = pestrol::fuzz::FreshFolder("pestrol-seeds-overview");
    const fs::path path = work / "report.xls";
    std::ofstream(path, std::ios::binary) << report;
    // The seed is written only if adding the ended run succeeds. Each .rows file in the pending
    // folder is saved under the same name, so if there are several, the last one read wins.
    if (pestrol::test::AddEndedRun(path.string(), pestrol::test::SamplePupils(1).front(), { 2026, 12, 13 })) {
        for (const auto& entry : fs::directory_iterator(work / ".report.xls.pending"))
            if (entry.path().extension() == ".rows")
                Put(folder, "ended-run.rows", ReadFile(entry.path()));
    }
    fs::remove_all(work);
}

void PackSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    const fs::path work = folder / "work.pack";
    // Three entries: one with three bytes, one with an empty payload and one with a single zero
    // byte. The same work path is then reused for the empty pack.
    pestrol::ResourcePack::Write(work, { { 111, { 'a', 'b', 'c' } }, { 163, {} }, { 7, { 0 } } });
    Put(folder, "three.pack", ReadFile(work));
    pestrol::ResourcePack::Write(work, {});
    Put(folder, "empty.pack", ReadFile(work));
    fs::remove(work);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        // Exit code 2 signals a wrong argument count; nothing is written.
        return 2;
    }
    const fs::path root = argv[1];
    // Each subfolder is named after the fuzz target whose corpus it holds.
    PngSeeds(root / "PngDecoderFuzz");
    JpegSeeds(root / "JpegDecoderFuzz");
    VorbisSeeds(root / "SoundSourceFuzz");
    TheoraSeeds(root / "TheoraViewFuzz");
    ReportSeeds(root / "ReportFuzz");
    PendingRowsSeeds(root / "PendingRowsFuzz");
    MergeRecordSeeds(root / "MergeRecordFuzz");
    PackSeeds(root / "ResourcePackFuzz");
    OverviewSeeds(root / "OverviewFuzz");
    return 0;
}
