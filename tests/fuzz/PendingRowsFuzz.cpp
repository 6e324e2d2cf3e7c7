// Pending-rows files as a run's save finds them in the shared folder, planted or damaged by
// anyone: the input is run A's file, with the checksums of its whole frames mended so that
// mutations reach the records. The record of merged rows is left out, so the report's own
// rows decide what A's frames still add.
#include "Checksums.h"
#include "SharedFolder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const pestrol::fuzz::SharedFolder written = pestrol::fuzz::FilesOfMergeWhileARuns("pestrol-pending-fuzz");
    const auto bytes = pestrol::fuzz::WithPendingChecksums(data, size);
    pestrol::fuzz::SharedFolder files = written;
    files.pendingA.assign(bytes.begin(), bytes.end());
    const auto folder = pestrol::fuzz::FreshFolder("pestrol-pending-fuzz");
    pestrol::fuzz::PutSharedFolder(folder, files, false);
    pestrol::fuzz::SaveOfRunC(folder);
    return 0;
}
