// The layout of a "TAVOSDK_ADVSCRIPT2" script file: the 18-character magic and its zero byte, the
// record count, then each record (id, grid x, grid y, kind, 32 ints, next id, 16 links, the label
// and 32 strings, each string as an int32 length counting its zero byte, then those bytes).
// Little-endian, no padding, no trailer.
#pragma once

#include <cstddef>

namespace adv_script_format {

inline constexpr char Magic[] = "TAVOSDK_ADVSCRIPT2";
inline constexpr std::size_t MagicSize = sizeof(Magic);  // with its zero byte: 19
inline constexpr std::size_t HeaderSize = MagicSize + 4;  // magic and count: 23
// Id, grid x, grid y, kind, the ints, next id, the links.
inline constexpr std::size_t FixedRecordSize = 4 * 4 + 32 * 4 + 4 + 16 * 4;
// A record whose 33 strings are empty (stored with length 1): 377 bytes.
inline constexpr std::size_t EmptyRecordSize = FixedRecordSize + 33 * 5;
// The least a stored record can take (every length 0); bounds the count a file can hold.
inline constexpr std::size_t MinRecordSize = FixedRecordSize + 33 * 4;

}  // namespace adv_script_format
