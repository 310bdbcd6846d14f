// The settings screen's pictures: the seven tabs, the six page panels with their row captions,
// the back and end-replay buttons, the choice buttons of the system, mouse, text and screen pages,
// the sound page's bar segment and arrows, and the two-column stills picture. Every button is a
// column of five state cells; a chosen value shows the pressed cell, drawn here as "selected".
#include <string>
#include <vector>

#include "tools/content/pieces.h"
#include "tools/content/recipe.h"

namespace {

using namespace content;

constexpr int kTabWidth = 100, kTabHeight = 40;
constexpr int kRowHeight = 36;

// Buttons that stay pressed: the pressed cells are the selected look, so a chosen value stands out.
CButtonTheme ChoiceTheme(int labelSize)
{
    CButtonTheme theme = MenuButtonTheme();
    theme.cells[kCellPressed] = theme.cells[kCellSelected];
    theme.radius = 8;
    theme.labelSize = labelSize;
    return theme;
}

CButtonTheme CommandTheme(int labelSize)
{
    CButtonTheme theme = MenuButtonTheme();
    theme.radius = 8;
    theme.labelSize = labelSize;
    return theme;
}

struct CCaption {
    const char* text;
    int x, y;  // the caption's left and its row's centre, in the panel
};

// A page panel: a title strip at the top and the captions of its rows.
CCanvas Page(int width, int height, const char* title, const std::vector<CCaption>& captions)
{
    CCanvas panel = MakePanel(width, height, 0x22345A, 0x0C1428, 0x90A8E0, 16, 235);
    panel.FillRoundRect(10, 10, width - 20, 34, 10, 0xFFFFFF, 28);
    CTextSpec head;
    head.size = 20;
    head.color = 0xFFE6A0;
    head.shadowOffset = 1;
    DrawTextCentered(panel, title, width / 2.0, 28, head);
    CTextSpec caption;
    caption.size = 14;
    caption.weight = 400;
    caption.color = 0xD0DCFF;
    for (const CCaption& c : captions) {
        const CCanvas text = RenderText(c.text, caption);
        panel.Draw(text, c.x, c.y - text.Height() / 2);
    }
    return panel;
}

// The sound page's bar segment: one of the ten steps of a volume.
CCanvas Segment()
{
    CCanvas segment(8, 20, 0x000000);
    segment.VerticalRamp(0, 0, 8, 20, {{0, 0xFFE890}, {1, 0xE08A1E}});
    segment.FillRect(7, 0, 1, 20, 0x6A3A08);
    return segment;
}

// The stills picture: column 0 "still pictures", column 1 "movies", five state cells each.
CCanvas Stills(int width)
{
    const CButtonTheme theme = ChoiceTheme(13);
    const CCanvas still = MakeButtonColumn(width, kRowHeight, "静止画 STILL", theme);
    const CCanvas movie = MakeButtonColumn(width, kRowHeight, "动画 MOVIE", theme);
    CCanvas both(2 * width, still.Height(), 0);
    both.EnableAlpha(0);
    both.Paste(still, 0, 0);
    both.Paste(movie, width, 0);
    return both;
}

bool MakeSettingsPictures(CContentOutput& out)
{
    // ---- tabs ----
    const char* tabs[7] = {"系统 SYSTEM", "鼠标 MOUSE", "声音 SOUND", "文字 TEXT", "画面 SCREEN", "存读 SAVE", "返回 BACK"};
    const CButtonTheme tabTheme = ChoiceTheme(14);
    for (int i = 0; i < 7; ++i)
        out.SavePicture("obj\\i_000_00" + std::to_string(i) + ".bmp", MakeButtonColumn(kTabWidth, kTabHeight, tabs[i], tabTheme));

    // ---- page panels (their sizes reach below each page's last row) ----
    out.SavePicture("obj\\i_001_000.bmp", Page(290, 196, "系统 SYSTEM", {}));
    out.SavePicture("obj\\i_001_001.bmp", Page(290, 280, "右键 RIGHT CLICK", {}));
    out.SavePicture("obj\\i_001_002.bmp",
                    Page(462, 284, "音量 VOLUME",
                         {{"音乐 BGM", 14, 73}, {"AOI", 14, 117}, {"MIO", 14, 161}, {"语音 VOICE", 14, 205},
                          {"音效 SE", 226, 73}, {"KEI", 226, 117}, {"RIN", 226, 161}}));
    out.SavePicture("obj\\i_001_003.bmp",
                    Page(366, 230, "文字 TEXT", {{"速度 SPEED", 14, 74}, {"自动 AUTO", 14, 118}, {"跳过 SKIP", 14, 162}}));
    out.SavePicture("obj\\i_001_004.bmp",
                    Page(366, 322, "画面 SCREEN",
                         {{"显示 MODE", 14, 76}, {"色深 DEPTH", 14, 120}, {"特效 EFFECTS", 14, 164}, {"确认 ASK", 14, 208},
                          {"影片 FILMS", 14, 252}}));
    out.SavePicture("obj\\i_001_005.bmp", Page(208, 196, "存读 SAVE / LOAD", {}));

    // ---- command buttons (act on their release) ----
    const CButtonTheme command = CommandTheme(15);
    out.SavePicture("obj\\i_002_000.bmp", MakeButtonColumn(230, kRowHeight, "返回标题 TITLE", command));
    out.SavePicture("obj\\i_002_001.bmp", MakeButtonColumn(230, kRowHeight, "结束游戏 QUIT", command));
    out.SavePicture("obj\\i_002_002.bmp", MakeButtonColumn(148, kRowHeight, "返回 BACK", command));
    out.SavePicture("obj\\i_007_000.bmp", MakeButtonColumn(148, kRowHeight, "存档 SAVE", command));
    out.SavePicture("obj\\i_007_001.bmp", MakeButtonColumn(148, kRowHeight, "读档 LOAD", command));
    out.SavePicture("obj\\i_009_000.bmp", MakeButtonColumn(76, kRowHeight, "结束回想", CommandTheme(13)));

    // ---- mouse page: the right button's action in the story ----
    const CButtonTheme choice = ChoiceTheme(14);
    out.SavePicture("obj\\i_003_000.bmp", MakeButtonColumn(230, kRowHeight, "隐藏文字窗 HIDE", choice));
    out.SavePicture("obj\\i_003_001.bmp", MakeButtonColumn(230, kRowHeight, "按住快进 SKIP", choice));
    out.SavePicture("obj\\i_003_002.bmp", MakeButtonColumn(100, kRowHeight, "存档 SAVE", choice));
    out.SavePicture("obj\\i_003_003.bmp", MakeButtonColumn(230, kRowHeight, "设定画面 CONFIG", choice));
    out.SavePicture("obj\\i_003_004.bmp", MakeButtonColumn(100, kRowHeight, "读档 LOAD", choice));

    // ---- text page ----
    const CButtonTheme small = ChoiceTheme(13);
    out.SavePicture("obj\\i_005_000.bmp", MakeButtonColumn(70, kRowHeight, "慢 SLOW", small));
    out.SavePicture("obj\\i_005_001.bmp", MakeButtonColumn(70, kRowHeight, "中 MID", small));
    out.SavePicture("obj\\i_005_002.bmp", MakeButtonColumn(70, kRowHeight, "快 FAST", small));
    out.SavePicture("obj\\i_005_003.bmp", MakeButtonColumn(110, kRowHeight, "全部 ALL", small));
    out.SavePicture("obj\\i_005_004.bmp", MakeButtonColumn(110, kRowHeight, "已读 READ", small));

    // ---- screen page ----
    out.SavePicture("obj\\i_006_000.bmp", MakeButtonColumn(110, kRowHeight, "全屏 FULL", choice));
    out.SavePicture("obj\\i_006_001.bmp", MakeButtonColumn(110, kRowHeight, "窗口 WINDOW", choice));
    out.SavePicture("obj\\i_006_002.bmp", MakeButtonColumn(48, kRowHeight, "16", small));
    out.SavePicture("obj\\i_006_003.bmp", MakeButtonColumn(48, kRowHeight, "24", small));
    out.SavePicture("obj\\i_006_004.bmp", MakeButtonColumn(48, kRowHeight, "32", small));
    out.SavePicture("obj\\i_006_005.bmp", MakeButtonColumn(48, kRowHeight, "开 ON", small));
    out.SavePicture("obj\\i_006_006.bmp", MakeButtonColumn(48, kRowHeight, "关 OFF", small));
    out.SavePicture("obj\\i_010_000.bmp", Stills(78));

    // ---- sound page ----
    out.SavePicture("obj\\i_004_001.bmp", Segment());
    const CButtonTheme arrow = ChoiceTheme(16);
    out.SavePicture("obj\\i_004_002.bmp", MakeButtonColumn(18, 20, "-", arrow));
    out.SavePicture("obj\\i_004_003.bmp", MakeButtonColumn(18, 20, "+", arrow));
    return !out.Failed();
}

const CRecipeEntry s_Settings{{"settings", "the settings screen's tabs, pages and buttons", &MakeSettingsPictures}};

}  // namespace
