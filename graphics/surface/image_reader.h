// Reading game pictures: BMP files of 8 (palette), 24 or 32 bits per pixel with an optional
// ".alp" file of the same folder and base name (width x height opacity bytes, rows top-down).
//
// Pixels are delivered as stored, rows bottom-up at GetPitch(); 8-bit pictures arrive expanded to
// 24 bits. Refused: no "BM" magic, a file shorter than its headers, an info header under 40 bytes,
// a width or height of 0 or less (top-down files), other bit counts, pixels that do not fit in
// memory or larger than any surface can be (more than 16384 on a side, or 256 MiB or more at 32
// bits: 8192 x 8192 is refused). An 8-bit file's palette follows its info header, whatever the
// header's version. Pixel rows a truncated file does not hold read as 0. A short ".alp" means no
// alpha plane. Why a file was refused is logged and kept (GetFailure).
// Not supported: compressed (RLE) data, which is read as if uncompressed.
#pragma once

#include <cstddef>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/types.h"

class IImageReader {
public:
    virtual bool Load(const char* fileName) = 0;
    virtual void Release() = 0;
    virtual BYTE* GetBits() = 0;
    virtual BYTE* GetAlphaBits() = 0;
    virtual int GetBpp() = 0;
    virtual SIZE GetSize() = 0;
    virtual void GetDimensions(int* width, int* height) = 0;
    virtual int GetPitch() = 0;
    virtual int GetAlphaPitch() = 0;
    virtual bool Draw(HDC dc, int x, int y, int srcX, int srcY, int width, int height) = 0;
    virtual ~IImageReader();
};

// The source of the bytes of one file; the reader reads it front to back, seeking forward.
class IImageSource {
public:
    // Bytes copied into buffer (fewer at the end of the data).
    virtual size_t Read(void* buffer, size_t bytes) = 0;
    // Moves to an offset from the start; false past the end.
    virtual bool Seek(size_t offset) = 0;
    virtual ~IImageSource();
};

// A source over bytes in memory (not copied).
class CMemoryImageSource : public IImageSource {
public:
    CMemoryImageSource(const void* data, size_t size) : m_Data(static_cast<const BYTE*>(data)), m_Size(size) {}
    size_t Read(void* buffer, size_t bytes) override;
    bool Seek(size_t offset) override;

private:
    const BYTE* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// BMP files.
class CDIBImage : public IImageReader {
public:
    CDIBImage() = default;
    ~CDIBImage() override;

    // Reads the file and its ".alp" file through CFile, so from archives too.
    bool Load(const char* fileName) override;
    // The same over sources of the two files (alpha null: no ".alp" file).
    bool LoadFrom(IImageSource& image, IImageSource* alpha);
    void Release() override;
    BYTE* GetBits() override { return m_Pixels; }
    BYTE* GetAlphaBits() override { return m_Alpha; }
    int GetBpp() override { return m_Info.biBitCount; }
    SIZE GetSize() override { return SIZE{m_Info.biWidth, m_Info.biHeight}; }
    void GetDimensions(int* width, int* height) override;
    int GetPitch() override { return CalcPitch(m_Info.biBitCount, m_Info.biWidth); }
    int GetAlphaPitch() override { return m_Alpha != nullptr ? CalcAlphaPitch(m_Info.biWidth) : 0; }
    bool Draw(HDC dc, int x, int y, int srcX, int srcY, int width, int height) override;

    // Bytes of a stored row: width for 8 bits, 3 x width for 24, 4 x width for 32, rounded up to 4;
    // 0 for other depths.
    static int CalcPitch(int bpp, int width);
    static int CalcAlphaPitch(int width) { return width; }

    // The ".alp" name of a picture: its folder, a backslash, its base name and ".alp".
    static std::string AlphaFileName(const char* fileName);

    // Why the last Load refused the file (the header field or the size at fault); empty after a
    // load that succeeded.
    const std::string& GetFailure() const { return m_Failure; }

    static constexpr int kLargestImageSide = 16384;
    static constexpr long long kImageBytesLimit = 256LL << 20;  // at 4 bytes a pixel: this or more is refused

private:
    bool _LoadFrom(IImageSource& image, IImageSource* alpha, const char* fileName);
    bool _ReadPixels(IImageSource& image);
    bool _Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

    BITMAPFILEHEADER m_File{};
    BITMAPINFOHEADER m_Info{};
    BYTE* m_Pixels = nullptr;
    BYTE* m_Alpha = nullptr;
    std::string m_Failure;
};

// The proxy the surfaces read through: one implementation, a CDIBImage whatever the extension.
class CImageReader : public IImageReader {
public:
    CImageReader() = default;
    ~CImageReader() override;

    bool Load(const char* fileName) override;
    void Release() override;
    BYTE* GetBits() override { return m_Impl ? m_Impl->GetBits() : nullptr; }
    BYTE* GetAlphaBits() override { return m_Impl ? m_Impl->GetAlphaBits() : nullptr; }
    int GetBpp() override { return m_Impl ? m_Impl->GetBpp() : 0; }
    SIZE GetSize() override { return m_Impl ? m_Impl->GetSize() : SIZE{0, 0}; }
    void GetDimensions(int* width, int* height) override;
    int GetPitch() override { return m_Impl ? m_Impl->GetPitch() : 0; }
    int GetAlphaPitch() override { return m_Impl ? m_Impl->GetAlphaPitch() : 0; }
    bool Draw(HDC dc, int x, int y, int srcX, int srcY, int width, int height) override;

    CImageReader(const CImageReader&) = delete;
    CImageReader& operator=(const CImageReader&) = delete;

private:
    IImageReader* m_Impl = nullptr;
};
