// What the picture tests share: a scratch data folder of the test's own (pictures are read from the
// data folder only), pictures written into it as the game reads them (a BMP file with an optional
// ".alp" opacity file), and a screen image composed the way a scene composes it: the drawable in a
// render list, drawn through its dirty rectangles.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "graphics/compose/render_list.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/surface/tables/blend_tables.h"
#include "platform/kernel/folders.h"
#include "platform/types.h"

namespace picture_test {

// 0x00RRGGBB, as pixel reads answer.
constexpr DWORD Rgb(int r, int g, int b) { return static_cast<DWORD>(r << 16 | g << 8 | b); }
// COLORREF order (red lowest), as fills and the background colour take it.
constexpr COLORREF Colorref(DWORD rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// Equal to within one step a channel: the alpha blend of an opaque pixel may round one step down.
inline ::testing::AssertionResult Near(DWORD actual, DWORD expected)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>(actual >> shift & 0xFF), e = static_cast<int>(expected >> shift & 0xFF);
        if (a - e > 1 || e - a > 1) return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// The blend tables are built at start-up by the application; tests build them once.
class CBlendTablesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { BuildBlendTables(); }
};

class ScratchData : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zt-stage-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        data = root + "/game";
        std::filesystem::create_directories(data);
        platform::SetCdRomFolder("");
        platform::SetSaveFolder(root + "/saves");
        platform::SetDataFolder(data);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

public:
    // Writes a picture below the data folder ("bg\\a.bmp" or "bg/a.bmp"), with an ".alp" file when
    // alpha is given. Pixels as 0x00RRGGBB, rows top-down.
    void Picture(const std::string& name, int width, int height, const std::function<DWORD(int, int)>& pixel,
                 const std::function<BYTE(int, int)>& alpha = {}) const
    {
        PictureAt(data, name, width, height, pixel, alpha);
    }
    static void PictureAt(const std::string& folder, const std::string& name, int width, int height,
                          const std::function<DWORD(int, int)>& pixel, const std::function<BYTE(int, int)>& alpha = {})
    {
        std::string relative = name;
        for (char& c : relative) c = c == '\\' ? '/' : c;
        const std::filesystem::path path = std::filesystem::path(folder) / relative;
        std::filesystem::create_directories(path.parent_path());
        const int pitch = (width * 3 + 3) & ~3;
        std::vector<BYTE> bytes(54 + static_cast<std::size_t>(pitch) * height, 0);
        auto put32 = [&](std::size_t at, DWORD v) {
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
        };
        bytes[0] = 'B', bytes[1] = 'M';
        put32(2, static_cast<DWORD>(bytes.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<DWORD>(width));
        put32(22, static_cast<DWORD>(height));
        bytes[26] = 1, bytes[28] = 24;
        for (int y = 0; y < height; ++y) {
            BYTE* row = &bytes[54 + static_cast<std::size_t>(height - 1 - y) * pitch];
            for (int x = 0; x < width; ++x) {
                const DWORD v = pixel(x, y);
                row[3 * x] = static_cast<BYTE>(v), row[3 * x + 1] = static_cast<BYTE>(v >> 8), row[3 * x + 2] = static_cast<BYTE>(v >> 16);
            }
        }
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!alpha) return;
        std::vector<BYTE> plane(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) plane[static_cast<std::size_t>(y) * width + x] = alpha(x, y);
        std::filesystem::path alp = path;
        alp.replace_extension(".alp");
        std::ofstream(alp, std::ios::binary).write(reinterpret_cast<const char*>(plane.data()), static_cast<std::streamsize>(plane.size()));
    }
    void Solid(const std::string& name, int width, int height, DWORD rgb) const
    {
        Picture(name, width, height, [rgb](int, int) { return rgb; });
    }

    std::string root;
    std::string data;
};

// A screen image with the drawable in its render list. Frame() is one frame of the game's loop:
// the update, then the drawing of what is dirty.
class CComposedScreen {
public:
    CComposedScreen(IDrawable* drawable, int width = 800, int height = 600)
    {
        m_Image.Create(width, height, 0, false);
        m_Image.FillAll(Colorref(Rgb(1, 2, 3)));
        m_List.Add(drawable, 0);
    }

    void Draw()
    {
        m_Image.GetDirtyRectList()->Clear();
        m_List.DrawAll(&m_Image);
    }
    void Frame()
    {
        m_List.Update();
        Draw();
    }
    DWORD Pixel(int x, int y) { return m_Image.GetPixel(x, y) & 0xFFFFFF; }
    CDirtySurface& Image() { return m_Image; }
    // The rectangles the last drawing touched.
    std::vector<RECT> Drawn()
    {
        std::vector<RECT> out;
        CDirtyRectList* list = m_Image.GetDirtyRectList();
        for (int i = 0; i < list->GetCount(); ++i) {
            RECT r;
            out.push_back(*list->GetRect(&r, i));
        }
        return out;
    }
    // The first pixel where the two images differ, as text; empty when they are the same.
    static std::string Difference(CSurface& a, CSurface& b)
    {
        int wa = 0, ha = 0, wb = 0, hb = 0;
        a.GetDimensions(&wa, &ha);
        b.GetDimensions(&wb, &hb);
        if (wa != wb || ha != hb) return "the sizes differ";
        for (int y = 0; y < ha; ++y)
            for (int x = 0; x < wa; ++x)
                if ((a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF))
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return "";
    }

private:
    CDirtySurface m_Image;
    CRenderList m_List;
};

}  // namespace picture_test
