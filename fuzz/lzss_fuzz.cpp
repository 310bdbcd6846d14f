// The LZSS decoder: the first four bytes give the destination size, the rest is the stream. It
// never writes past the destination, and agrees with the unbounded decode.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "files/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || size > (1 << 16)) return 0;
    DWORD wanted;
    std::memcpy(&wanted, data, 4);
    wanted %= (1 << 20);
    const BYTE* stream = data + 4;
    const auto streamSize = static_cast<DWORD>(size - 4);
    auto decoder = std::make_unique<CLZSSDecoder>();
    std::vector<BYTE> destination(wanted);
    const int n = decoder->Decode(stream, streamSize, destination.data(), wanted);
    const DWORD all = decoder->DecodeToBlock(stream, streamSize);
    if (n >= 0) {
        if (static_cast<DWORD>(n) != wanted || all != wanted) __builtin_trap();
        if (wanted && std::memcmp(destination.data(), decoder->GetOutput(), wanted) != 0) __builtin_trap();
    } else if (all == wanted) {
        __builtin_trap();
    }
    return 0;
}
