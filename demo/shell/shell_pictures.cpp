// The pictures of the game shell: the two boot logos, the title backdrop's three frames, the
// title logo, strip and prompt (and their variants for the optional animation packs), the title
// menu's buttons, the confirm dialog's questions, buttons and mask, and the rule image of the
// title's transition. Sizes and places follow the screens that show them: each picture is drawn
// to fit where its screen puts it on the 800x600 window.
#include "demo/shell/shell_content.h"

#include <cmath>

#include "tools/content/pieces.h"

namespace shell_content {

using namespace content;

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// ---- boot logos ----

CCanvas FirstLogo()
{
    CCanvas logo(kScreenWidth, kScreenHeight, 0x000000);
    logo.Glow(400, 250, 360, 0x1A2A5A, 255);
    logo.Glow(400, 250, 150, 0x3A4C90, 120);
    DrawEmblem(logo, 400, 240, 96, 0xF2C14E, 0xD89A2A);
    CTextSpec name;
    name.size = 44;
    name.color = 0xFFE6A0;
    name.colorBottom = 0xD08A20;
    name.outline = 2;
    name.outlineColor = 0x2A1800;
    name.spacing = 6;
    DrawTextCentered(logo, "ZANTORIE WORKS", 400, 392, name);
    CTextSpec chinese;
    chinese.size = 26;
    chinese.color = 0xC8D0F0;
    chinese.spacing = 10;
    DrawTextCentered(logo, "赞托莉工作室", 400, 446, chinese);
    return logo;
}

CCanvas SecondLogo()
{
    CCanvas logo(kScreenWidth, kScreenHeight);
    logo.VerticalRamp(0, 0, kScreenWidth, kScreenHeight, {{0, 0xF4F6FA}, {0.55, 0xE2E8F2}, {1, 0xC6D0E2}});
    // A blue band across the middle with a light sweeping over it.
    logo.FillRect(0, 236, kScreenWidth, 128, 0x1E4FA8);
    logo.HorizontalRamp(0, 236, kScreenWidth, 8, {{0, 0x1E4FA8}, {0.5, 0x7FB2FF}, {1, 0x1E4FA8}});
    logo.FillPolygon({{470, 236}, {560, 236}, {500, 364}, {410, 364}}, 0xFFFFFF, 40);
    logo.FillRoundRect(170, 262, 76, 76, 14, 0xFFFFFF);
    logo.FillRoundRect(182, 274, 52, 52, 8, 0x1E4FA8);
    logo.FillEllipse(208, 300, 14, 14, 0xFFC83C);
    CTextSpec engine;
    engine.size = 40;
    engine.color = 0xFFFFFF;
    engine.spacing = 4;
    DrawText(logo, "ZT ENGINE", 276, 266, engine);
    CTextSpec line;
    line.size = 22;
    line.weight = 400;
    line.color = 0x2A3550;
    DrawTextCentered(logo, "本游戏使用 ZT 引擎制作", 400, 420, line);
    DrawTextCentered(logo, "Powered by the ZT engine", 400, 452, line);
    return logo;
}

// ---- the title side ----

CCanvas TitleBackdrop()
{
    // Three frames of one landscape: dawn, day and dusk; the backdrop cross-fades between them.
    CCanvas backdrop(3 * kScreenWidth, kScreenHeight);
    CLandscape dawn;
    dawn.sky = {{0, 0x2B2F6B}, {0.45, 0xB0608A}, {0.8, 0xF2A06A}, {1, 0xFFD9A0}};
    dawn.sun = 0xFFE0A0;
    dawn.sunX = 0.22;
    dawn.sunY = 0.55;
    dawn.sunRadius = 38;
    dawn.farHills = 0x6A4A78;
    dawn.nearHills = 0x3A2A50;
    dawn.ground = {{0, 0x3A2A50}, {1, 0x1A1228}};
    dawn.seed = 11;
    CLandscape day;
    day.sky = {{0, 0x1E5AB4}, {0.6, 0x68A8E8}, {1, 0xCFE8FF}};
    day.sun = 0xFFFBE8;
    day.sunX = 0.62;
    day.sunY = 0.2;
    day.sunRadius = 34;
    day.farHills = 0x5A88A8;
    day.nearHills = 0x3C7A48;
    day.ground = {{0, 0x3C7A48}, {1, 0x1E4A28}};
    day.seed = 11;
    CLandscape dusk;
    dusk.sky = {{0, 0x060A24}, {0.55, 0x2A1E5A}, {0.85, 0x8A3A5A}, {1, 0xE07040}};
    dusk.sun = 0xFFF2D0;
    dusk.sunX = 0.8;
    dusk.sunY = 0.22;
    dusk.sunRadius = 22;
    dusk.stars = 260;
    dusk.farHills = 0x2A2040;
    dusk.nearHills = 0x140E24;
    dusk.ground = {{0, 0x140E24}, {1, 0x06040C}};
    dusk.seed = 11;
    DrawLandscape(backdrop, 0, 0, kScreenWidth, kScreenHeight, dawn);
    DrawLandscape(backdrop, kScreenWidth, 0, kScreenWidth, kScreenHeight, day);
    DrawLandscape(backdrop, 2 * kScreenWidth, 0, kScreenWidth, kScreenHeight, dusk);
    return backdrop;
}

struct CLogoLook {
    DWORD plate, plateEdge, nameTop, nameBottom, outline, subtitle;
    const char* edition;  // a line under the name; null: none
};

// The title logo, 176 x 128 at (312, 24): a soft plate, the maker's mark, the name and the
// Chinese name, alpha soft at the plate's edge and opaque in the letters.
CCanvas TitleLogo(const CLogoLook& look)
{
    CCanvas logo(kTitleLogoWidth, kTitleLogoHeight, look.plate);
    logo.VerticalRamp(0, 0, kTitleLogoWidth, kTitleLogoHeight, {{0, look.plate}, {1, look.plateEdge}});
    DrawEmblem(logo, 88, 26, 20, look.nameTop, look.subtitle);
    CTextSpec name;
    name.size = 30;
    name.color = look.nameTop;
    name.colorBottom = look.nameBottom;
    name.outline = 2;
    name.outlineColor = look.outline;
    DrawTextCentered(logo, "ZANTORIE", 88, 66, name);
    CTextSpec chinese;
    chinese.size = 20;
    chinese.color = look.subtitle;
    chinese.spacing = 6;
    DrawTextCentered(logo, "赞托莉", 88, look.edition ? 94 : 102, chinese);
    if (look.edition) {
        CTextSpec edition;
        edition.size = 14;
        edition.color = look.nameTop;
        DrawTextCentered(logo, look.edition, 88, 115, edition);
    }
    logo.EnableAlpha(0);
    logo.AlphaRoundRect(2, 2, kTitleLogoWidth - 4, kTitleLogoHeight - 4, 18, 14, 255);
    return logo;
}

// The lower strip, 800 x 32 at (0, 568): a band whose top edge fades in, and a line of text.
CCanvas Strip(DWORD band, DWORD line, DWORD text, const char* words)
{
    CCanvas strip(kScreenWidth, kStripHeight);
    strip.VerticalRamp(0, 0, kScreenWidth, kStripHeight, {{0, ScaleColor(band, 1.5)}, {1, band}});
    strip.FillRect(0, 4, kScreenWidth, 1, line);
    CTextSpec spec;
    spec.size = 16;
    spec.weight = 400;
    spec.color = text;
    DrawTextCentered(strip, words, 400, 19, spec);
    strip.EnableAlpha(0);
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) strip.SetAlpha(x, y, static_cast<BYTE>(y < 8 ? y * 32 : 255));
    return strip;
}

// The blinking prompt, 256 x 32 at (272, 512): text only, its alpha the glyphs'.
CCanvas Prompt()
{
    CCanvas prompt(kPromptWidth, kPromptHeight, 0xFFFFFF);
    prompt.EnableAlpha(0);
    CTextSpec spec;
    spec.size = 20;
    spec.color = 0xFFFFFF;
    spec.colorBottom = 0xFFE08A;
    spec.outline = 2;
    spec.outlineColor = 0x301800;
    const CCanvas text = RenderText("点击开始  CLICK TO START", spec);
    prompt.Paste(text, (kPromptWidth - text.Width()) / 2, (kPromptHeight - text.Height()) / 2);
    return prompt;
}

// ---- the confirm dialog ----

CCanvas Question(const char* chinese, const char* latin)
{
    CCanvas question = MakePanel(kQuestionWidth, kQuestionHeight, 0x2A3A66, 0x101830, 0xB0C0F0, 14);
    CTextSpec line;
    line.size = 22;
    line.color = 0xFFFFFF;
    line.shadowOffset = 1;
    DrawTextCentered(question, chinese, kQuestionWidth / 2.0, 24, line);
    CTextSpec small;
    small.size = 14;
    small.weight = 400;
    small.color = 0xB8C8F0;
    DrawTextCentered(question, latin, kQuestionWidth / 2.0, 48, small);
    // The dents the yes and no buttons sit in.
    question.FillRoundRect(kYesInQuestionX - 2, kButtonsInQuestionY - 2, kDialogButtonWidth + 4,
                           kDialogButtonCellHeight + 4, 8, 0x0A1020, 200);
    question.FillRoundRect(kNoInQuestionX - 2, kButtonsInQuestionY - 2, kDialogButtonWidth + 4,
                           kDialogButtonCellHeight + 4, 8, 0x0A1020, 200);
    return question;
}

// A yes or no button: five cells on the colour key, hard edges (the dialog makes its alpha from
// the key).
CCanvas DialogButton(const char* label)
{
    CButtonTheme theme = MenuButtonTheme();
    theme.radius = 8;
    theme.feather = 1;
    theme.labelSize = 16;
    for (CButtonFace& face : theme.cells) face.opacity = 255;
    CCanvas button = MakeButtonColumn(kDialogButtonWidth, kDialogButtonCellHeight, label, theme);
    button.ToColorKey(kColorKey);
    return button;
}

}  // namespace

bool MakePictures(CContentOutput& out)
{
    out.SavePicture("obj\\a_000_000.bmp", FirstLogo());
    out.SavePicture("obj\\b_000_000.bmp", SecondLogo());
    out.SavePicture("obj\\c_000_000.bmp", TitleBackdrop());

    out.SavePicture("obj\\c_001_000.bmp", TitleLogo({0x1A2448, 0x0C1024, 0xFFE6A0, 0xE09A30, 0x2A1800, 0xC8D4FF, nullptr}));
    out.SavePicture("obj\\c_003_000.bmp", TitleLogo({0x0E3A3A, 0x041A1C, 0xA8FFF0, 0x30C8B0, 0x002420, 0xD0FFF8, "动画版 ANIME"}));
    out.SavePicture("obj\\c_003_001.bmp", TitleLogo({0x4A1040, 0x20061C, 0xFFC8F0, 0xE050B0, 0x300020, 0xFFE0F4, "完全版 COMPLETE"}));
    out.SavePicture("obj\\c_001_001.bmp", Strip(0x101830, 0x8090C0, 0xD0D8F0, "2026 赞托莉制作组 · Zantorie demo"));
    out.SavePicture("obj\\c_003_002.bmp", Strip(0x103030, 0x50C8B0, 0xC0FFF0, "动画鉴赏版 · Anime gallery edition"));
    out.SavePicture("obj\\c_003_003.bmp", Strip(0x301030, 0xD070C0, 0xFFD8F4, "动画完全收录 · With the anime pack"));
    out.SavePicture("obj\\c_001_002.bmp", Prompt());

    const CButtonTheme theme = MenuButtonTheme();
    for (const CMenuButton& b : MenuButtons())
        out.SavePicture(b.picture, MakeButtonColumn(b.width, kMenuCellHeight, b.label, theme));

    out.SavePicture("obj\\d_007_000.bmp", Question("结束游戏吗？", "Quit the game?"));
    out.SavePicture("obj\\d_007_002.bmp", Question("覆盖这个存档吗？", "Overwrite this save?"));
    out.SavePicture("obj\\d_007_004.bmp", Question("返回标题画面吗？", "Back to the title?"));
    out.SaveRuleImage("obj\\d_007_001.bmp", MakeRadialRamp(kQuestionWidth, kQuestionHeight, false));
    out.SavePicture("obj\\d_009_000.bmp", DialogButton("是 YES"));
    out.SavePicture("obj\\d_009_001.bmp", DialogButton("否 NO"));

    out.SaveRuleImage("effect\\effect03.bmp", MakeRuleRamp(kScreenWidth, kScreenHeight, 28, 0.06));
    return !out.Failed();
}

const std::vector<CMenuButton>& MenuButtons()
{
    // Each button is as wide as its place leaves it to stand centred on the window. The anime
    // gallery's stands at x 274 as the reduced menu's first button and at 334 in the extras menu:
    // it is as wide as keeps it equally near the middle in both.
    static const std::vector<CMenuButton> buttons = {
        {"obj\\c_002_000.bmp", 2 * (400 - 329), "开始 START"},
        {"obj\\c_002_001.bmp", 2 * (400 - 276), "路线一 · 黎明之章 ROUTE A"},
        {"obj\\c_002_002.bmp", 2 * (400 - 330), "路线二 ROUTE B"},
        {"obj\\c_002_003.bmp", 2 * (400 - 329), "读取 LOAD"},
        {"obj\\c_002_004.bmp", 2 * (400 - 348), "特典 EXTRA"},
        {"obj\\c_002_005.bmp", 2 * (400 - 334), "CG 鉴赏"},
        {"obj\\c_002_006.bmp", 2 * (400 - 331), "回想 REPLAY"},
        {"obj\\c_002_007.bmp", 2 * (400 - 329), "音乐 MUSIC"},
        {"obj\\c_002_008.bmp", 2 * (400 - 330), "设定 CONFIG"},
        {"obj\\c_002_009.bmp", 2 * (400 - 317), "结束游戏 QUIT"},
        {"obj\\c_003_004.bmp", 2 * (400 - 304), "动画鉴赏 ANIME"},
    };
    return buttons;
}

}  // namespace shell_content
