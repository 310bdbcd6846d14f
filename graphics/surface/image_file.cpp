// The file side of the image reader and writer: names, and the file layer, so that pictures come
// from folders and archives alike.
#include <cstring>
#include <string>
#include <vector>

#include "files/file.h"
#include "graphics/surface/image_reader.h"
#include "graphics/surface/pixel_rows.h"
#include "graphics/surface/surface.h"
#include "platform/kernel/log.h"
#include "runtime/path.h"
#include "runtime/text.h"

namespace {

// Adapts an open CFile to the reader's source interface. It holds only a reference, so the file
// must outlive it.
class CFileImageSource : public IImageSource {
public:
    explicit CFileImageSource(CFile& file) : m_File(file), m_Size(file.GetSize()) {}
    size_t Read(void* buffer, size_t bytes) override
    {
        // The file layer takes a 32-bit count. Without the limit, a request for exactly 4 GiB
        // would be cast to 0; with it, the request just becomes a shorter read.
        if (bytes > 0xFFFFFFFFu) bytes = 0xFFFFFFFFu;
        return m_File.Read(buffer, 1, static_cast<DWORD>(bytes));
    }
    // The end of the file itself is a valid offset; anything beyond it is refused before the
    // narrowing cast.
    bool Seek(size_t offset) override { return offset <= m_Size && m_File.Seek(static_cast<LONG>(offset), 0); }

private:
    CFile& m_File;
    size_t m_Size;
};

}  // namespace

// The alpha plane lies beside the picture under the same base name: folder art and base tree give
// art\tree.alp.
std::string CDIBImage::AlphaFileName(const char* fileName)
{
    std::string folder, file, base, extension;
    SplitPath(fileName, folder, file);
    SplitFileName(file, base, extension);
    std::string name = folder;
    if (!name.empty()) name += "\\";
    name += base + ".alp";
    return RemoveDoubleBackslash(ToBackslash(name));
}

bool CDIBImage::Load(const char* fileName)
{
    // Comes before the null check, so even a load without a name drops the previous picture.
    Release();
    if (fileName == nullptr) return false;
    CFile image;
    if (!image.Load(fileName)) {
        m_Failure = "the file cannot be opened";
        LogDiagnostic("CDIBImage::Load() %s is refused: %s", fileName, m_Failure.c_str());
        return false;
    }
    CFileImageSource imageSource(image);
    CFile alpha;
    // A missing alpha file is no failure; the picture then loads without a plane.
    if (!alpha.Load(AlphaFileName(fileName))) return _LoadFrom(imageSource, nullptr, fileName);
    CFileImageSource alphaSource(alpha);
    return _LoadFrom(imageSource, &alphaSource, fileName);
}

// Writes a 24-bit bottom-up BMP, whatever the depth of the surface.
bool WriteSurfaceBmp(ISurface* surface, const char* fileName)
{
    if (surface == nullptr || fileName == nullptr || !surface->IsCreated()) return false;
    const SIZE size = surface->GetSize();
    const int width = size.cx, height = size.cy, bpp = surface->GetBpp();
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const size_t pitch = (3 * static_cast<size_t>(width) + 3) & ~size_t{3};
    const size_t bytes = pitch * static_cast<size_t>(height);

    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;  // "BM"
    // 54 is the 14-byte file header plus the 40-byte info header; the pixels follow directly.
    fileHeader.bfSize = static_cast<DWORD>(54 + bytes);
    fileHeader.bfOffBits = 54;
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(bytes);

    // Zero-filled, so the row padding is defined and a depth the switch does not handle comes out
    // black.
    std::vector<BYTE> rows(bytes, 0);
    if (!surface->Lock()) return false;
    const BYTE* bits = surface->GetBits();
    const int srcPitch = surface->GetPitch();
    if (bits == nullptr) {
        // Once Lock has succeeded, each way out has to unlock the surface.
        surface->Unlock();
        return false;
    }
    for (int y = 0; y < height; ++y) {
        // A positive biHeight means the bottom row is stored first, so y = 0 takes the last row of
        // the surface.
        const BYTE* s = bits + static_cast<std::ptrdiff_t>(height - 1 - y) * srcPitch;
        BYTE* d = rows.data() + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x, d += 3) {
            switch (bpp) {
            case 15:
            case 16: {
                WORD w;
                std::memcpy(&w, s + 2 * x, 2);
                const DWORD c = bpp == 15 ? Rgb555To888(w) : Rgb565To888(w);
                // BMP stores blue, green, red, which is the low byte of the converted colour
                // first.
                d[0] = static_cast<BYTE>(c), d[1] = static_cast<BYTE>(c >> 8), d[2] = static_cast<BYTE>(c >> 16);
                break;
            }
            case 24: std::memcpy(d, s + 3 * x, 3); break;
            // Takes the first three bytes and leaves out the fourth, which a 24-bit file has no
            // place for.
            case 32: std::memcpy(d, s + 4 * x, 3); break;
            default: break;
            }
        }
    }
    surface->Unlock();
    // The file is made only once the pixels are in hand: a surface that cannot be read leaves the
    // old file (a save's thumbnail) as it was.
    CFile file;
    if (!file.Create(fileName, true)) return false;
    file.Write(&fileHeader, sizeof fileHeader, 1);
    file.Write(&info, sizeof info, 1);
    if (bytes > 0) file.Write(rows.data(), static_cast<DWORD>(bytes), 1);
    return true;
}
