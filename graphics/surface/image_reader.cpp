/*
 * Reads BMP pictures of 8, 24 or 32 bits from an IImageSource into one block of bottom-up rows,
 * with an optional separate alpha plane, and draws them to a device context. The headers and the
 * size are checked before any pixel memory is allocated; 8-bit pictures are expanded to 24 bits
 * through their palette, and missing data is filled with zeros. Each load begins with Release, and
 * a refused one ends with it, keeping only the reason. CImageReader owns one CDIBImage, makes a
 * new one for each Load and forwards the other calls to it.
 */
#include "graphics/surface/image_reader.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/kernel/log.h"
#include "platform/kernel/memory.h"

IImageReader::~IImageReader() = default;
IImageSource::~IImageSource() = default;

size_t CMemoryImageSource::Read(void* buffer, size_t bytes)
{
    // Seek and Read both keep the position within the size, so the subtraction cannot wrap. With
    // 100 bytes and the position at 90, a request for 20 returns 10.
    const size_t n = std::min(bytes, m_Size - m_Position);
    if (n > 0) std::memcpy(buffer, m_Data + m_Position, n);
    m_Position += n;
    return n;
}

bool CMemoryImageSource::Seek(size_t offset)
{
    // A refused seek leaves the position where it was.
    if (offset > m_Size) return false;
    m_Position = offset;
    return true;
}

namespace {

// Blocks are one byte longer than their content, as the readers have always made them.
BYTE* AllocBlock(size_t bytes) { return static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_NOCOMPACT, bytes + 1)); }

// Takes the pointer by reference to null it, so that freeing the same member again does nothing.
void FreeBlock(BYTE*& block)
{
    if (block != nullptr) GlobalFree(block);
    block = nullptr;
}

// Reads what the source holds and clears the rest, so that a truncated file loads the same way
// every time.
void ReadOrClear(IImageSource& source, BYTE* buffer, size_t bytes)
{
    const size_t got = source.Read(buffer, bytes);
    if (got < bytes) std::memset(buffer + got, 0, bytes - got);
}

}  // namespace

CDIBImage::~CDIBImage() { CDIBImage::Release(); }

// Clears the failure text as well, so a caller that wants to report the reason must save it first
// or set it afterwards. The zeroed headers make the dimensions read as 0.
void CDIBImage::Release()
{
    m_Failure.clear();
    FreeBlock(m_Pixels);
    FreeBlock(m_Alpha);
    m_File = BITMAPFILEHEADER{};
    m_Info = BITMAPINFOHEADER{};
}

void CDIBImage::GetDimensions(int* width, int* height)
{
    if (width != nullptr) *width = m_Info.biWidth;
    if (height != nullptr) *height = m_Info.biHeight;
}

// Bytes per row, rounded up to a multiple of 4: a width of 5 gives 8 at 8 bits, 16 at 24 bits and
// 20 at 32 bits. The sum is done in 64 bits; an unsupported depth, a negative result or one beyond
// int gives 0.
int CDIBImage::CalcPitch(int bpp, int width)
{
    long long bytes;
    switch (bpp) {
    case 8: bytes = width; break;
    case 24: bytes = 3LL * width; break;
    case 32: bytes = 4LL * width; break;
    default: return 0;
    }
    bytes = (bytes + 3) & ~3LL;
    return bytes > INT_MAX || bytes < 0 ? 0 : static_cast<int>(bytes);
}

bool CDIBImage::LoadFrom(IImageSource& image, IImageSource* alpha) { return _LoadFrom(image, alpha, nullptr); }

bool CDIBImage::_LoadFrom(IImageSource& image, IImageSource* alpha, const char* fileName)
{
    Release();
    if (!_ReadPixels(image)) {
        LogDiagnostic("CDIBImage::Load() %s is refused: %s", fileName != nullptr ? fileName : "(picture in memory)",
                      m_Failure.c_str());
        // Release would erase the reason, so it is moved out, and put back once the partly loaded
        // picture is gone.
        const std::string reason = std::move(m_Failure);
        Release();
        m_Failure = reason;
        return false;
    }
    if (alpha != nullptr) {
        // One byte per pixel with no row padding, unlike the pixel rows: a 5 by 3 picture needs 15
        // bytes. _ReadPixels has already limited both sides.
        const size_t bytes = static_cast<size_t>(m_Info.biWidth) * static_cast<size_t>(m_Info.biHeight);
        m_Alpha = AllocBlock(bytes);
        // Only a whole plane counts; a short file means no plane.
        if (m_Alpha != nullptr && alpha->Read(m_Alpha, bytes) != bytes) FreeBlock(m_Alpha);
    }
    return true;
}

// Always returns false, so a check can record its reason and leave in one statement. Text beyond
// 255 characters is cut off.
bool CDIBImage::_Refuse(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_Failure = text;
    return false;
}

bool CDIBImage::_ReadPixels(IImageSource& image)
{
    if (image.Read(&m_File, sizeof m_File) != sizeof m_File) return _Refuse("shorter than its 14-byte file header");
    if (image.Read(&m_Info, sizeof m_Info) != sizeof m_Info) return _Refuse("shorter than its 40-byte info header");
    if (m_File.bfType != 0x4D42) return _Refuse("bfType 0x%04X is not \"BM\"", m_File.bfType);
    // Longer, newer info headers are accepted: only their first 40 bytes are read, and headerEnd
    // skips the rest.
    if (m_Info.biSize < sizeof(BITMAPINFOHEADER)) return _Refuse("biSize %u is under 40", static_cast<unsigned>(m_Info.biSize));
    const int bitCount = m_Info.biBitCount;
    if (bitCount != 8 && bitCount != 24 && bitCount != 32) return _Refuse("biBitCount %d is not 8, 24 or 32", bitCount);
    const int width = m_Info.biWidth, height = m_Info.biHeight;
    if (width <= 0 || height <= 0)
        return _Refuse("%dx%d: a width or height of 0 or less (top-down rows) is not read", width, height);
    // Beyond this no surface of the system could hold the picture, and a tiny file claiming such a
    // size would only cost gigabytes and seconds.
    if (width > kLargestImageSide || height > kLargestImageSide || 4LL * width * height >= kImageBytesLimit)
        return _Refuse("%dx%d is larger than a picture can be (at most %d on a side and under %lld MiB at 32 bits)", width,
                       height, kLargestImageSide, kImageBytesLimit >> 20);
    // An 8-bit picture gets the pitch of its expanded 24-bit form: a width of 5 takes 16 bytes per
    // row here, against 8 in the file.
    const long long outPitch = CalcPitch(bitCount == 8 ? 24 : bitCount, width);
    const size_t outBytes = static_cast<size_t>(outPitch) * height;
    const size_t headerEnd = 14 + static_cast<size_t>(m_Info.biSize);

    if (bitCount == 24 || bitCount == 32) {
        // With a 40-byte info header this is 54; three 4-byte colour masks move the pixels to 66.
        size_t offset = headerEnd;
        // Colour masks after a 40-byte header, as some writers store 32-bit files, when the
        // pixel offset agrees.
        if (m_Info.biSize == 40 && m_Info.biCompression == BI_BITFIELDS && m_File.bfOffBits == 66) offset = 66;
        m_Pixels = AllocBlock(outBytes);
        if (m_Pixels == nullptr) return _Refuse("%zu bytes of pixels cannot be allocated", outBytes);
        // A file that ends before its pixels still loads, as an all-zero picture, in line with how
        // a truncated one is treated.
        if (!image.Seek(offset)) {
            std::memset(m_Pixels, 0, outBytes);
            return true;
        }
        ReadOrClear(image, m_Pixels, outBytes);
        return true;
    }

    // 8 bits: the palette right after the info header (whatever its version), then the indices,
    // expanded to 24 bits.
    RGBQUAD palette[256];
    // A full palette is 256 entries of 4 bytes, hence 1024. A 16-colour one after a 40-byte header
    // ends at 54 + 64 = 118, and is taken as short only if bfOffBits says 118 too.
    size_t entries = 256, pixelsAt = headerEnd + 1024;
    // A shorter palette, as other programs write it, when the pixel offset agrees.
    if (m_Info.biClrUsed > 0 && m_Info.biClrUsed < 256 && m_File.bfOffBits == headerEnd + 4 * m_Info.biClrUsed) {
        entries = m_Info.biClrUsed;
        pixelsAt = m_File.bfOffBits;
    }
    // Indices past the stored entries, or a palette cut short, then give black instead of
    // undefined colours.
    std::memset(palette, 0, sizeof palette);
    if (image.Seek(headerEnd)) image.Read(palette, entries * sizeof(RGBQUAD));
    // From here the header describes the expanded block, which is what Draw hands to GDI; the
    // file's own depth stays in bitCount.
    m_Info.biBitCount = 24;
    m_Pixels = AllocBlock(outBytes);
    if (m_Pixels == nullptr) return _Refuse("%zu bytes of pixels cannot be allocated", outBytes);
    const size_t inPitch = static_cast<size_t>(CalcPitch(8, width));
    BYTE* indices = AllocBlock(inPitch * height);
    // The pixel block allocated above is not freed here: _LoadFrom releases it when this returns
    // false.
    if (indices == nullptr) return _Refuse("%zu bytes of palette indices cannot be allocated", inPitch * height);
    if (image.Seek(pixelsAt)) {
        ReadOrClear(image, indices, inPitch * height);
    } else {
        std::memset(indices, 0, inPitch * height);
    }
    for (int y = 0; y < height; ++y) {
        const BYTE* in = indices + y * inPitch;
        BYTE* out = m_Pixels + y * static_cast<size_t>(outPitch);
        for (int x = 0; x < width; ++x, out += 3) {
            // The index is a byte, so it cannot run past the 256 entries.
            const RGBQUAD& c = palette[in[x]];
            out[0] = c.rgbBlue, out[1] = c.rgbGreen, out[2] = c.rgbRed;
        }
        // The row padding is cleared too, so that the block's whole content is defined.
        std::memset(m_Pixels + y * static_cast<size_t>(outPitch) + 3 * static_cast<size_t>(width), 0,
                    static_cast<size_t>(outPitch) - 3 * static_cast<size_t>(width));
    }
    BYTE* temporary = indices;
    FreeBlock(temporary);
    return true;
}

bool CDIBImage::Draw(HDC dc, int x, int y, int srcX, int srcY, int width, int height)
{
    if (m_Pixels == nullptr) return false;
    // Only when both are 0 does the size mean the whole picture.
    if (width == 0 && height == 0) {
        width = m_Info.biWidth;
        height = m_Info.biHeight;
    }
    BITMAPINFO info{};
    info.bmiHeader = m_Info;
    // The file's header may have been longer or named colour masks. The structure passed here
    // holds the 40-byte form and the block holds plain pixels, so both fields are rewritten in the
    // copy.
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biCompression = BI_RGB;
    // For bottom-up rows GDI counts the source y from the bottom, while srcY counts from the top.
    // In a picture 100 high, srcY 10 with height 20 becomes 100 - 10 - 20 = 70.
    return SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), srcX,
                             m_Info.biHeight - srcY - height, 0, static_cast<UINT>(m_Info.biHeight), m_Pixels, &info,
                             DIB_RGB_COLORS) != 0;
}

CImageReader::~CImageReader() { delete m_Impl; }

bool CImageReader::Load(const char* fileName)
{
    // The old picture goes before the new one is tried, so a failed load does not bring it back.
    delete m_Impl;
    m_Impl = new (std::nothrow) CDIBImage;
    if (m_Impl == nullptr) {
        Release();
        return false;
    }
    return m_Impl->Load(fileName);
}

// Empties the picture but keeps the object, so GetDimensions afterwards gives 0 by 0 from the
// cleared header.
void CImageReader::Release()
{
    if (m_Impl != nullptr) m_Impl->Release();
}

void CImageReader::GetDimensions(int* width, int* height)
{
    if (m_Impl != nullptr) {
        m_Impl->GetDimensions(width, height);
        return;
    }
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
}

bool CImageReader::Draw(HDC dc, int x, int y, int srcX, int srcY, int width, int height)
{
    // Before the first Load there is no picture object, and drawing simply reports false.
    return m_Impl != nullptr && m_Impl->Draw(dc, x, y, srcX, srcY, width, height);
}
