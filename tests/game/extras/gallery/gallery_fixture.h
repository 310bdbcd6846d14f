// The galleries in a game of the test's own (the music room's fixture: scratch folders, a window,
// the game main object with its scene factory, the main loop's frame with injected input), with
// pictures of known colours under every name the gallery screen, its grid and its viewers load,
// and list files, thumbnails, flow charts and scenarios written by the test.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/extras/gallery/gallery_scene.h"
#include "game/extras/gallery/gallery_views.h"
#include "game/mode/game_mode_scene.h"
#include "platform/user/input.h"
#include "tests/game/extras/music_room_fixture.h"
#include "tests/game/mode/mode_test_support.h"

namespace gallery_test {

using music_test::Rgb;

inline constexpr DWORD kFrameColour = Rgb(40, 50, 90);
inline DWORD DigitColour(int d) { return Rgb(200, 20 + 20 * d, 30); }  // d = 10: the separator
inline DWORD PercentColour(int d) { return Rgb(20 + 20 * d, 30, 200); }
inline constexpr DWORD kPictureColour = Rgb(10, 200, 120);
inline constexpr int kDigitWidth = 14, kDigitHeight = 16;

class GalleryTest : public music_test::MusicRoomTest {
protected:
    void SetUp() override
    {
        music_test::MusicRoomTest::SetUp();
        PutGalleryPictures();
        // The content probe: with "cfg.pak" the CG and replay modes are offered.
        Put("cfg.pak", "");
        ResetContentTests();
    }

    static std::string Name(const char* format, int n)
    {
        char name[64];
        std::snprintf(name, sizeof name, format, n);
        return name;
    }
    void Button(const std::string& name, int width, int height, DWORD normal) const
    {
        Picture(name, width, {normal, Rgb(250, 250, 250), Rgb(255, 0, 0), Rgb(128, 0, 128), Rgb(90, 90, 90)}, height);
    }
    void PutGalleryPictures() const
    {
        Picture("obj\\e_001_000.bmp", 160, {kFrameColour}, 152);
        for (int d = 0; d <= 10; ++d) Picture(Name("obj\\e_002_%03d.bmp", d), kDigitWidth, {DigitColour(d)}, kDigitHeight);
        for (int i = 0; i < 5; ++i) Button(Name("obj\\e_003_%03d.bmp", i), 48, 40, Rgb(30, 100 + 20 * i, 30));
        for (int i = 5; i < 8; ++i) Button(Name("obj\\e_003_%03d.bmp", i), 24, 24, Rgb(30, 30, 100 + 20 * i));
        Button("obj\\e_003_011.bmp", 48, 40, Rgb(100, 60, 20));
        Button("obj\\e_003_012.bmp", 48, 40, Rgb(110, 60, 20));
        Button("obj\\e_007_001.bmp", 48, 40, Rgb(120, 60, 20));
        Button("obj\\d_003_008.bmp", 58, 40, Rgb(130, 60, 20));
        for (const char* help : {"obj\\e_006_000.bmp", "obj\\e_006_001.bmp", "obj\\e_006_002.bmp", "obj\\e_007_002.bmp"})
            Picture(help, 200, {Rgb(240, 240, 200)}, 26);
        Picture("obj\\e_000_000.bmp", 244, {Rgb(230, 200, 40)}, 44);
        Picture("obj\\e_000_001.bmp", 244, {Rgb(230, 210, 40)}, 44);
        Picture("obj\\e_007_000.bmp", 432, {Rgb(230, 220, 40)}, 44);
        Picture("obj\\e_004_000.bmp", 204, {Rgb(20, 30, 60)}, 40);
        Picture("obj\\e_005_005.bmp", 100, {Rgb(200, 200, 255)}, 16);
        Picture("obj\\e_005_006.bmp", 100, {Rgb(200, 210, 255)}, 16);
        for (int i = 0; i < 5; ++i) Picture(Name("obj\\e_005_%03d.bmp", i), 150, {Rgb(255, 230, 10 * i)}, 14);
        for (int d = 0; d < 10; ++d) Picture(Name("obj\\e_005_%03d.bmp", 7 + d), 10, {PercentColour(d)}, 16);
        Picture("obj\\e_005_017.bmp", 12, {Rgb(255, 255, 255)}, 16);
    }
    // A thumbnail of alternating lines of two colours (so that its mosaic shows), and the picture.
    void PutPicture(const std::string& name, DWORD a, DWORD b) const
    {
        std::vector<DWORD> lines;
        for (int i = 0; i < 108; ++i) lines.push_back(i % 2 ? b : a);
        Picture("obj\\small\\" + name, 144, lines, 1);
        Picture(name, 800, {kPictureColour}, 600);
    }
    // A CG list of entries, each entry the ids of its rows, with pictures "ev\cNNN.bmp" (NNN the id).
    void PutCgList(int category, const std::vector<std::vector<int>>& entries) const
    {
        std::string text;
        for (const auto& entry : entries) {
            text += "#p -\r\n";
            for (int id : entry) text += Name("%d ", id) + Name("ev\\c%03d.bmp\r\n", id);
            text += "## -\r\n";
        }
        Put(Name("cfg\\cgview%d.txt", category + 1), text);
    }
    static std::string CgPicture(int id) { return Name("ev\\c%03d.bmp", id); }
    void See(std::initializer_list<int> ids)
    {
        for (int id : ids) Game().GetSetting(SETTING_CG_SEEN + id) = 1;
    }

    CGalleryScene* Gallery() { return dynamic_cast<CGalleryScene*>(Manager()->GetCurrentScene()); }
    // The gallery pushed over the title menu, as the menu pushes it, its first page at rest.
    void Open(int scene)
    {
        Game();
        Manager()->RequestChange(GAMESCENE_TITLE_MENU);
        Frame();
        Manager()->RequestPush(scene);
        Frame();
        ASSERT_NE(Gallery(), nullptr);
        Frames(60);
    }
    // The screen point inside the thumbnail of cell n of a page.
    static POINT CellPoint(int n) { return POINT{(n % 5) * 160 + 8 + 40, (n / 5) * 152 + 82 + 40}; }
    void ClickCell(int n)
    {
        const POINT at = CellPoint(n);
        ClickAt(at.x, at.y);
    }
    void ClickButton(int index)
    {
        CButton* button = Gallery()->GetButton(index);
        ASSERT_NE(button, nullptr);
        const POINT at = button->GetPosition();
        const SIZE size = button->GetSize();
        ClickAt(at.x + size.cx / 2, at.y + size.cy / 2);
    }
    void Cancel() { KeyFrame(VK_ESCAPE); }
};

}  // namespace gallery_test
