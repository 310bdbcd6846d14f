// Compressed blocks: any block either unpacks to exactly the size its trailer gives, or fails.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/pak_format.h"
#include "files/zip_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1 << 20)) return 0;
    std::vector<BYTE> block(data, data + size);
    CZipBuffer zip;
    zip.SetDecompressSource(block.data(), static_cast<DWORD>(block.size()));
    if (zip.Decompress()) {
        ScrambleZipBlock(block.data(), static_cast<DWORD>(block.size()));  // back as it came
        if (zip.GetDecompressedSize() != ReadLe32(block.data() + block.size() - 4)) __builtin_trap();
        volatile BYTE last = zip.GetDecompressedSize() ? zip.GetDecompressedData()[zip.GetDecompressedSize() - 1] : 0;
        (void)last;
    }
    return 0;
}
