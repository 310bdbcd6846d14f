// The file layer: loads from a 5000-member archive against a loose file, what a directory read on
// every load would cost, and the block codecs beside zlib and memcpy.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/disk_file.h"
#include "files/compress_file.h"
#include "files/file.h"
#include "files/lzss.h"
#include "files/pak_format.h"
#include "files/zip_buffer.h"
#include "platform/kernel/folders.h"
#include "tools/archive/archive_writer.h"

namespace {

// Size of bg.pak. BM_LoadArchiveMember takes its member indices modulo this count, so each name it
// builds exists in that archive.
constexpr int kMembers = 5000;
constexpr int kLoaded = 1000;

// The text depends only on i, so every run packs the same bytes. Member 1 is four lines of 18
// bytes, "ev1, 0, some text" to "ev1, 3, some text" with their newlines, 72 bytes in all.
std::vector<BYTE> MemberContent(int i)
{
    std::string text;
    for (int line = 0; line < 4; ++line) text += "ev" + std::to_string(i) + ", " + std::to_string(line * i) + ", some text\n";
    return std::vector<BYTE>(text.begin(), text.end());
}

// Turns a host path into a drive path with backslashes: "/tmp/a/game/bg.pak" becomes
// "Z:\tmp\a\game\bg.pak". BM_ReadAndParseDirectoryOf5000 needs it because it opens the archive by
// full path instead of through the data folder.
std::string Win(const std::string& host)
{
    std::string windows = "Z:" + host;
    for (char& c : windows) c = c == '/' ? '\\' : c;
    return windows;
}

// Adding 10000 keeps the number at five digits for every count used here (ev10000.txt to
// ev19999.txt), so names have equal length and sort in index order.
std::string MemberName(int i) { return "ev" + std::to_string(10000 + i) + ".txt"; }

// Must hold each count given to BM_LoadArchiveMemberOfSize: the benchmark builds its folder name
// from its argument, and a size without an archive here would fail to load.
constexpr int kArchiveSizes[] = {100, 1000, 10000};

// Returns the archive's bytes as well as writing them, so the fixture can parse the header without
// reading the file back.
std::vector<BYTE> WriteArchive(const std::string& path, int count)
{
    std::vector<CArchiveMember> members;
    for (int i = 0; i < count; ++i) members.push_back({MemberName(i), MemberContent(i)});
    std::vector<BYTE> bytes;
    std::string error;
    BuildPakArchive(members, bytes, error);
    // The stream is a temporary and closes at the end of this statement. The data is then on disk
    // before the time stamp is set back; a later flush would move the stamp to the present again.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(path, past);
    return bytes;
}

// A data folder with bg.pak (5000 members), archives of other sizes and one loose file, made once.
struct Fixture {
    std::string root;
    std::string archive;
    DWORD directorySize = 0;

    Fixture()
    {
        char pattern[] = "/tmp/zt-bench-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/game");
        const std::vector<BYTE> bytes = WriteArchive(root + "/game/bg.pak", kMembers);
        archive = root + "/game/bg.pak";
        // Archives of other sizes, "m<count>.pak", for the member load at any size.
        for (int count : kArchiveSizes) WriteArchive(root + "/game/m" + std::to_string(count) + ".pak", count);
        // Fills directorySize, which BM_ReadAndParseDirectoryOf5000 uses as both its buffer size
        // and its read length.
        ParsePakHeader(bytes.data(), directorySize);
        const std::vector<BYTE> loose = MemberContent(1);
        std::ofstream(root + "/game/loose.txt", std::ios::binary)
            .write(reinterpret_cast<const char*>(loose.data()), static_cast<std::streamsize>(loose.size()));
        // Settled files, as installed game data is.
        const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(archive, past);
        // Creating a file in a folder updates the folder's own time, so this has to come after the
        // last file is written.
        std::filesystem::last_write_time(root + "/game", past);
        platform::SetSaveFolder(root + "/saves");
        platform::SetDataFolder(root + "/game");
        // Folder listings are trusted once their folder has not changed for two seconds (the
        // coarsest file time stamps); installed game data has not, so wait as long.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ~Fixture() { std::filesystem::remove_all(root); }
};

// The fixture is built on the first call and removed at program exit. Benchmarks call this before
// their timing loop, which keeps the archive writing and the 2.5 second wait out of the results; a
// run of the codec benchmarks alone never builds it.
Fixture& Get()
{
    static Fixture fixture;
    return fixture;
}

// One timed load: a fresh CFile each call, so opening and closing count too. The caller's buffer
// is reused, and resize allocates only when a file is larger than those before it.
void LoadAndRead(const std::string& path, std::vector<BYTE>& buffer, benchmark::State& state)
{
    CFile file;
    if (!file.Load(path)) {
        state.SkipWithError("load failed");
        return;
    }
    buffer.resize(file.GetSize());
    file.Read(buffer.data(), file.GetSize(), 1);
    benchmark::DoNotOptimize(buffer.data());
}

void BM_LoadArchiveMember(benchmark::State& state)
{
    Get();
    std::vector<std::string> names;
    // 4999 is -1 modulo 5000, so the indices run 0, 4999, 4998 and on down to 4001: 1000 different
    // members, starting with one jump across the whole archive.
    for (int i = 0; i < kLoaded; ++i) names.push_back("bg\\" + MemberName((i * 4999) % kMembers));
    std::vector<BYTE> buffer;
    size_t i = 0;
    for (auto _ : state) LoadAndRead(names[i++ % names.size()], buffer, state);
}
BENCHMARK(BM_LoadArchiveMember);

// The same from archives of 100 to 10,000 members: the cost of a load does not grow with the archive.
void BM_LoadArchiveMemberOfSize(benchmark::State& state)
{
    Get();
    const int count = static_cast<int>(state.range(0));
    const std::string folder = "m" + std::to_string(count) + "\\";
    std::vector<std::string> names;
    // The same step gives another order for each size. With 100 members it runs 0, 99, 98 and so
    // on, naming each member ten times; with 10,000 it alternates between the halves, 0, 4999,
    // 9998, 4997, and repeats none.
    for (int i = 0; i < kLoaded; ++i) names.push_back(folder + MemberName((i * 4999) % count));
    std::vector<BYTE> buffer;
    size_t i = 0;
    for (auto _ : state) LoadAndRead(names[i++ % names.size()], buffer, state);
}
BENCHMARK(BM_LoadArchiveMemberOfSize)->Arg(100)->Arg(1000)->Arg(10000);

// loose.txt holds the text of member 1, so its size is close to that of an archive member and the
// two loads can be compared.
void BM_LoadLooseFile(benchmark::State& state)
{
    Get();
    std::vector<BYTE> buffer;
    for (auto _ : state) LoadAndRead("loose.txt", buffer, state);
}
BENCHMARK(BM_LoadLooseFile);

void BM_LoadMissingFile(benchmark::State& state)
{
    Get();
    // This is a global shared by the benchmarks in the process, so it is off only for this loop
    // and set back to true below; otherwise later loads would run without the fallback.
    g_CdRomFallback = false;
    for (auto _ : state) {
        CFile file;
        benchmark::DoNotOptimize(file.Load("cfg\\missing.txt"));
    }
    g_CdRomFallback = true;
}
BENCHMARK(BM_LoadMissingFile);

// What every load would add if the directory were read and walked each time.
void BM_ReadAndParseDirectoryOf5000(benchmark::State& state)
{
    // The buffer and the entry list live outside the loop, while the file is opened anew each
    // pass: the timing covers open, seek, read and parse.
    Fixture& f = Get();
    std::vector<BYTE> directory(f.directorySize);
    std::vector<CPakEntry> entries;
    for (auto _ : state) {
        CDiskFile file;
        file.Open(Win(f.archive));
        file.Seek(kPakHeaderSize, 0);
        file.Read(directory.data(), f.directorySize, 1);
        ParsePakDirectory(directory.data(), f.directorySize, entries);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ReadAndParseDirectoryOf5000);

// Repetitive, highly compressible input: a 20-character phrase whose letters shift by 0, 1 or 2
// from one 4096-byte stretch to the next. Byte 4096 falls on the "f" of "fox" and becomes "g". The
// codec rates hold for such data, not for random bytes.
std::vector<BYTE> Block(size_t n)
{
    std::vector<BYTE> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<BYTE>("the quick brown fox "[i % 20] + (i / 4096) % 3);
    return data;
}

void BM_ZipBufferDecompress(benchmark::State& state)
{
    const std::vector<BYTE> data = Block(static_cast<size_t>(state.range(0)));
    CZipBuffer packer;
    packer.SetCompressSource(data.data(), static_cast<DWORD>(data.size()));
    packer.Compress(9);
    // Kept unaltered as the source for repairing work, the copy that Decompress changes. Restoring
    // four bytes per pass relies on Decompress changing no others.
    const std::vector<BYTE> block(packer.GetCompressedData(), packer.GetCompressedData() + packer.GetCompressedSize());
    std::vector<BYTE> work = block;
    for (auto _ : state) {
        std::memcpy(work.data(), block.data(), 4);  // Decompress unscrambles the caller's block
        CZipBuffer zip;
        zip.SetDecompressSource(work.data(), static_cast<DWORD>(work.size()));
        benchmark::DoNotOptimize(zip.Decompress());
    }
    // Counts unpacked bytes, not packed ones, so the rate can be set beside those of zlib and the
    // plain copies.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZipBufferDecompress)->Arg(4096)->Arg(1 << 20);

void BM_ZlibUncompress(benchmark::State& state)
{
    const std::vector<BYTE> data = Block(static_cast<size_t>(state.range(0)));
    std::vector<BYTE> stream(compressBound(static_cast<uLong>(data.size())));
    uLongf length = static_cast<uLongf>(stream.size());
    // length goes in as the buffer's capacity, the worst case from compressBound, and comes out as
    // the real stream size that uncompress needs below.
    compress2(stream.data(), &length, data.data(), static_cast<uLong>(data.size()), 9);
    std::vector<BYTE> out(data.size() + 1);
    for (auto _ : state) {
        // uncompress overwrites this with the number of bytes written, so it is set to the
        // capacity again before each call.
        uLongf outLength = static_cast<uLongf>(data.size());
        benchmark::DoNotOptimize(uncompress(out.data(), &outLength, stream.data(), length));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZlibUncompress)->Arg(4096)->Arg(1 << 20);

void BM_LzssDecode(benchmark::State& state)
{
    const std::vector<BYTE> data = Block(static_cast<size_t>(state.range(0)));
    auto encoder = std::make_unique<CLZSSEncoder>();
    const DWORD n = encoder->Encode(data.data(), static_cast<DWORD>(data.size()));
    auto decoder = std::make_unique<CLZSSDecoder>();
    std::vector<BYTE> out(data.size());
    for (auto _ : state) {
        // The input is read straight from the encoder's own output buffer, so the encoder has to
        // stay alive and must not encode again during the loop.
        benchmark::DoNotOptimize(decoder->Decode(encoder->GetOutput(), n, out.data(), static_cast<DWORD>(out.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LzssDecode)->Arg(1 << 20);

// One encoder serves every pass, so its construction is not timed, and the rate counts input
// bytes.
void BM_LzssEncode(benchmark::State& state)
{
    const std::vector<BYTE> data = Block(static_cast<size_t>(state.range(0)));
    auto encoder = std::make_unique<CLZSSEncoder>();
    for (auto _ : state) benchmark::DoNotOptimize(encoder->Encode(data.data(), static_cast<DWORD>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LzssEncode)->Arg(1 << 20);

void BM_FastMemCopy(benchmark::State& state)
{
    std::vector<BYTE> source = Block(static_cast<size_t>(state.range(0)));
    std::vector<BYTE> destination(source.size());
    for (auto _ : state) {
        FastMemCopy(destination.data(), source.data(), source.size());
        // Makes the compiler assume memory is read here, so it cannot drop the copy as having no
        // effect.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FastMemCopy)->Arg(4096)->Arg(1 << 20)->Arg(64 << 20);

// Baseline for BM_FastMemCopy, with the same data and sizes; the largest, 64 MiB, exceeds the
// caches of most processors.
void BM_Memcpy(benchmark::State& state)
{
    std::vector<BYTE> source = Block(static_cast<size_t>(state.range(0)));
    std::vector<BYTE> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Memcpy)->Arg(4096)->Arg(1 << 20)->Arg(64 << 20);

}  // namespace

BENCHMARK_MAIN();
