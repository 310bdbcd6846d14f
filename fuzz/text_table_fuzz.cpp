// The text table reader on any text: the first byte sets the options and the field count; every
// line is handed out and the reader ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/text_table_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1 << 16)) return 0;
    const std::uint8_t options = data[0];
    CTextTableReader reader;
    reader.SetBlankSeparator(options & 1);
    reader.SetCommaSeparator(options & 2);
    reader.SetCompactBlanks(options & 4);
    reader.SetCompactCommas(options & 8);
    const int n = options >> 4;
    char* buffer = reader.Allocate(static_cast<DWORD>(size - 1));
    if (buffer == nullptr) return 0;
    std::memcpy(buffer, data + 1, size - 1);
    std::vector<std::string> fields(static_cast<size_t>(n) + 1);
    size_t lines = 0;
    while (!reader.IsEnd()) {
        if (!reader.ReadLine(n, fields.data())) break;
        if (++lines > size) __builtin_trap();  // every line read consumes input
    }
    reader.SeekLine(static_cast<int>(lines));
    return 0;
}
