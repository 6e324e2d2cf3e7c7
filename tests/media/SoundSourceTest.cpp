/*
 * Checks CSoundSource, which opens Ogg sound data from memory, a resource library or a file and
 * hands out interleaved PCM in whole frames. Each test opens a fixture tone or a damaged copy of
 * one and reads it to the end with ReadAll. It then compares the byte count with what the header
 * states, and repeats the read after Rewind where the source allows it.
 */
#include "fuzz/Checksums.h"
#include "media/CSoundSource.h"
#include "media/SoundFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace pestrol::test {
namespace {

// Sums the bytes until ReadPcm returns 0; a source that is already exhausted gives 0 at once, as
// the second ReadAll below checks.
std::size_t ReadAll(CSoundSource& source)
{
    // 22050 is not a multiple of the 4-byte stereo frame, so each full call returns 22048 bytes,
    // the largest whole-frame count that fits.
    std::vector<std::uint8_t> chunk(22050);
    std::size_t total = 0;
    while (std::size_t got = source.ReadPcm(chunk.data(), chunk.size()))
        total += got;
    return total;
}

TEST(SoundSource, ReadsTheWholeStreamAgainAfterRewinding)
{
    const auto& bytes = ResourceTone();
    auto source = CSoundSource::OpenMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Channels(), 2);
    EXPECT_EQ(source->Rate(), 44100);
    EXPECT_EQ(source->BytesPerFrame(), 4);
    // From memory nothing is cut, so the tone gives all 100,000 frames of 4 bytes.
    EXPECT_EQ(ReadAll(*source), 400000u);
    EXPECT_EQ(ReadAll(*source), 0u);
    ASSERT_TRUE(source->Rewind());
    // 4003 bytes hold 1000 whole frames, so 4000 bytes come back and 3 stay unused; the rest,
    // 400,000 - 4,000, is the 396,000 checked next.
    std::vector<std::uint8_t> odd(4003);
    EXPECT_EQ(source->ReadPcm(odd.data(), odd.size()), 4000u) << "whole frames only";
    EXPECT_EQ(ReadAll(*source), 396000u);
}

TEST(SoundSource, ResourcesStopBeforeTheirTail)
{
    // The same tone registered as resource "167"; read through a library it loses its tail and
    // yields 96,472 frames, not the 100,000 that the memory read gave.
    const ResourceBlock blocks[] = {{L"167", ResourceTone().data(), ResourceTone().size()}};
    const ResourceLibrary library(blocks, {});
    auto source = CSoundSource::Open(L"167", &library);
    ASSERT_TRUE(source);
    EXPECT_EQ(ReadAll(*source), 96472u * 4);
    // Without a library, or for a name the library lacks, Open returns nothing.
    EXPECT_FALSE(CSoundSource::Open(L"167", nullptr));
    EXPECT_FALSE(CSoundSource::Open(L"168", &library));
}

// An empty block of memory or resource (the pack may hold one) has no data pointer to read
// from: it opens nothing, and the reader never touches the pointer.
TEST(SoundSource, NoBytesOpenNothing)
{
    const std::vector<std::uint8_t> none;
    EXPECT_FALSE(CSoundSource::OpenMemory(nullptr, 0));
    EXPECT_FALSE(CSoundSource::OpenMemory(none.data(), none.size()));
    const ResourceBlock blocks[] = {{L"167", nullptr, 0}};
    const ResourceLibrary library(blocks, {});
    EXPECT_FALSE(CSoundSource::Open(L"167", &library));
}

// Damaged copies of a sound: flipped bytes, cut ends, doubled pages. Each one either
// fails to open or decodes to at most its stated length, and nothing runs away.
TEST(SoundSource, DamagedDataDecodesSafely)
{
    const auto good = EncodeTone({2, 22050, 8000, 700.0, 0.6});
    // The seed is fixed, so every run applies the same damage in its 400 rounds, 100 of each kind.
    std::mt19937 random(517);
    int opened = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> bytes = good;
        switch (round % 4) {
        // Flips 1 to 8 bytes; the XOR value is 1 to 255, so each chosen byte really changes.
        case 0:
            for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n)
                bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
            break;
        case 1:
            // Cuts the data to a random length below the original, possibly to zero bytes.
            bytes.resize(random() % bytes.size());
            break;
        case 2: {
            // Inserts the good data from `from` to its end at a random position, doubling those
            // pages.
            const std::size_t from = random() % bytes.size();
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(random() % bytes.size()),
                         good.begin() + static_cast<std::ptrdiff_t>(from), good.end());
            break;
        }
        default:
            // Overwrites bytes from a random start, stepping 1 to 97 bytes at a time.
            for (std::size_t i = random() % bytes.size(); i < bytes.size(); i += 1 + random() % 97)
                bytes[i] = static_cast<std::uint8_t>(random());
        }
        auto source = CSoundSource::OpenMemory(bytes.data(), bytes.size());
        if (!source)
            continue;
        ++opened;
        ASSERT_GE(source->Channels(), 1);
        ASSERT_LE(source->Channels(), 8);
        // The stated length is the frames the header claims times the bytes per frame; no read may
        // return more, even after Rewind.
        const auto limit = static_cast<std::size_t>(source->TotalFrames()) *
                           static_cast<std::size_t>(source->BytesPerFrame());
        EXPECT_LE(ReadAll(*source), limit) << "round " << round;
        if (source->Rewind()) {
            EXPECT_LE(ReadAll(*source), limit);
        }
    }
    // If every round failed to open, none of the read checks above would have run.
    EXPECT_GT(opened, 0) << "some damage leaves the sound playable";
}

// Inputs the fuzzer found, replayed as its harness plays them (checksums mended, read whole,
// rewound, read again): each one opens nothing or decodes within its stated length.
TEST(SoundSource, FuzzFindsDecodeSafely)
{
    const std::filesystem::path folder = PESTROL_TEST_DIR "/fuzz/regressions/SoundSourceFuzz";
    int cases = 0;
    // directory_iterator throws if the folder is missing, and the count check at the end fails on
    // an empty folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> found{std::istreambuf_iterator<char>(file), {}};
        // The checksums are mended as the fuzz harness mends them, so each input reaches the
        // decoder as it did when it was found.
        const auto bytes = fuzz::WithOggChecksums(found.data(), found.size());
        ++cases;
        auto source = CSoundSource::OpenMemory(bytes.data(), bytes.size());
        if (!source)
            continue;
        const auto limit = static_cast<std::size_t>(source->TotalFrames()) *
                           static_cast<std::size_t>(source->BytesPerFrame());
        EXPECT_LE(ReadAll(*source), limit);
        if (source->Rewind()) {
            EXPECT_LE(ReadAll(*source), limit);
        }
    }
    EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace pestrol::test
