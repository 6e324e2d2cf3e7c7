// The record of merged rows as a run's save finds it in the shared folder, damaged or
// planted by anyone, beside the report and run A's pending rows that our writer left.
#include "SharedFolder.h"

#include <cstddef>
#include <cstdint>

namespace {

pestrol::fuzz::SharedFolder g_files;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const auto folder = pestrol::fuzz::FreshFolder("pestrol-record-fuzz-setup");
    g_files = pestrol::fuzz::MergeWhileARuns(folder);
    std::filesystem::remove_all(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pestrol::fuzz::SharedFolder files = g_files;
    files.record.assign(reinterpret_cast<const char*>(data), size);
    const auto folder = pestrol::fuzz::FreshFolder("pestrol-record-fuzz");
    pestrol::fuzz::PutSharedFolder(folder, files, true);
    pestrol::fuzz::SaveOfRunC(folder);
    return 0;
}
