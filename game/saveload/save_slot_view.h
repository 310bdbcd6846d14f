// The small pieces of the save/load screen that need no window: the digits a slot row shows, the
// page the screen opens on, the comment's length limit, and the thumbnail's file.
#pragma once

#include <array>
#include <string>

class ISurface;

namespace save_slot {

inline constexpr int kSlotCount = 20;
inline constexpr int kRowsPerPage = 4;
inline constexpr int kPageCount = kSlotCount / kRowsPerPage;
// The comment's line length in bytes.
inline constexpr int kCommentBytes = 36;
inline constexpr int kThumbnailWidth = 145, kThumbnailHeight = 109;

// The tens and units digit of a two-digit value; a digit outside 0 to 9 (a value below 0 or of
// 100 or more) comes back as -1 and is not drawn.
std::array<int, 2> TwoDigits(int value);
// The four digits of a year, under the same rule.
std::array<int, 4> FourDigits(int value);
// The page that holds the slot saved last; a slot number outside the slots gives the first page.
int FirstPage(int lastSavedSlot);
// The comment cut to the line length, never in the middle of a double-byte character.
std::string CutComment(const std::string& text);
// "save\saveNN.sav" and "save\imageNN.bmp" of slot 0 to 19 (numbered from 1).
std::string SlotFileName(int slot);
std::string ThumbnailFileName(int slot);
// The surface as a 24-bit bottom-up BMP file; empty when it holds no pixels.
std::string EncodeBmp(ISurface* surface);
// Writes the surface as a BMP without ever leaving a half-written file.
bool WriteThumbnail(const std::string& path, ISurface* surface);

}  // namespace save_slot
