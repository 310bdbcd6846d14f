/*
 * Small helpers behind the rows of the save screen: numbers become digits, slot numbers become
 * pages and file names, and a surface becomes the bytes of a BMP file. They keep no state between
 * calls. Only the thumbnail writer touches the disk, and it has EncodeBmp build the whole file in
 * memory first.
 */
#include "game/saveload/save_slot_view.h"

#include <cstdio>

#include "game/store/store_file.h"
#include "graphics/surface/surface.h"

namespace save_slot {
namespace {

int Digit(int value) { return value >= 0 && value <= 9 ? value : -1; }

// bytes is 2 or 4.
void PutLe(std::string& out, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

std::array<int, 2> TwoDigits(int value)
{
    // A negative value has no digits to show: its truncated quotient and remainder are negative.
    return {Digit(value / 10), Digit(value % 10)};
}

std::array<int, 4> FourDigits(int value)
{
    return {Digit(value / 1000 % 10), Digit(value / 100 % 10), Digit(value / 10 % 10), Digit(value % 10)};
}

int FirstPage(int lastSavedSlot)
{
    if (lastSavedSlot < 0 || lastSavedSlot >= kSlotCount) return 0;
    return lastSavedSlot / kRowsPerPage;
}

std::string CutComment(const std::string& text)
{
    size_t end = 0;
    while (end < text.size()) {
        // A lead byte counts together with its trail byte, but as one byte when the text ends
        // right after it. After 35 single bytes a double-byte character would reach 37, so the cut
        // falls at 35, not 36.
        const size_t width = IsLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + width > static_cast<size_t>(kCommentBytes)) break;
        end += width;
    }
    return text.substr(0, end);
}

std::string SlotFileName(int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "save\\save%02d.sav", slot + 1);
    return name;
}

std::string ThumbnailFileName(int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "save\\image%02d.bmp", slot + 1);
    return name;
}

std::string EncodeBmp(ISurface* surface)
{
    if (surface == nullptr || !surface->IsCreated()) return {};
    const SIZE size = surface->GetSize();
    if (size.cx <= 0 || size.cy <= 0) return {};
    // BMP rows are padded to a multiple of four bytes: a width of 145 needs 435 bytes and gets
    // 436.
    const unsigned pitch = (3u * static_cast<unsigned>(size.cx) + 3u) & ~3u;
    const unsigned bytes = pitch * static_cast<unsigned>(size.cy);
    std::string out = "BM";
    // The pixels start at 54, after a 14-byte file header and a 40-byte info header.
    PutLe(out, 54 + bytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<unsigned>(size.cx), 4);
    PutLe(out, static_cast<unsigned>(size.cy), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, bytes, 4);
    out.append(16, '\0');  // resolution and palette counts
    out.reserve(out.size() + bytes);
    // A positive height in the header means that the bottom row comes first; each pixel is stored
    // blue, green, red.
    for (int y = size.cy - 1; y >= 0; --y) {
        unsigned row = 0;
        for (int x = 0; x < size.cx; ++x, row += 3) {
            const DWORD rgb = surface->GetPixel(x, y);
            out.push_back(static_cast<char>(rgb & 0xFF));
            out.push_back(static_cast<char>(rgb >> 8 & 0xFF));
            out.push_back(static_cast<char>(rgb >> 16 & 0xFF));
        }
        for (; row < pitch; ++row) out.push_back('\0');
    }
    return out;
}

bool WriteThumbnail(const std::string& path, ISurface* surface)
{
    const std::string file = EncodeBmp(surface);
    // A surface without pixels fails here, before the file at path is touched.
    return !file.empty() && store_file::WriteFileSafely(path, file);
}

}  // namespace save_slot
