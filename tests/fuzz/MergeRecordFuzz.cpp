// The record of merged rows as a run's save finds it in the shared folder, damaged or
// planted by anyone, beside the report and run A's pending rows that our writer left.
#include "SharedFolder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const pestrol::fuzz::SharedFolder written = pestrol::fuzz::FilesOfMergeWhileARuns("pestrol-record-fuzz");
    pestrol::fuzz::SharedFolder files = written;
    files.record.assign(reinterpret_cast<const char*>(data), size);
    const auto folder = pestrol::fuzz::FreshFolder("pestrol-record-fuzz");
    pestrol::fuzz::PutSharedFolder(folder, files, true);
    pestrol::fuzz::SaveOfRunC(folder);
    return 0;
}
