// The cross-fade sprite: the blend of the linked sprite's picture and its own, each composed over
// the screen, at the ends and between; linking and unlinking with the scratch images.
#include "ui/cross_fade_sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "screen_fixture.h"

using namespace testing_support;

namespace {

constexpr DWORD kRed = Rgb(220, 30, 30);
constexpr DWORD kBlue = Rgb(30, 30, 220);
constexpr RECT kArea{50, 50, 70, 70};

// A 20 x 20 picture of one colour, opaque only in a part (alpha drawing on).
void MakeHalf(CSurface& image, DWORD colour, const RECT& opaque)
{
    // ASSERT returns from this helper only, so a caller would go on with the image as it is.
    ASSERT_TRUE(image.Create(20, 20, 0, false));
    image.FillAll(Fill(colour));
    // Clears the alpha of the whole picture first, so that only the rectangle set to 255 is
    // visible once alpha drawing is on.
    image.FillAlpha(0);
    image.FillAlphaRect(255, opaque.left, opaque.top, opaque.right, opaque.bottom);
    image.SetAlphaEnabled(true);
}

class CrossFadeTest : public ::testing::Test {
protected:
    // The left half of one picture and the top half of the other divide the area into four
    // quarters: both at the top left, the new one alone at the top right, the old one alone at the
    // bottom left, and neither at the bottom right. Only the fade sprite is added to the screen,
    // so the old picture can appear through the link alone.
    void SetUp() override
    {
        MakeHalf(m_OldImage, kRed, RECT{0, 0, 10, 20});  // the left half
        MakeHalf(m_NewImage, kBlue, RECT{0, 0, 20, 10});  // the top half
        ASSERT_TRUE(m_Old.SetImage(&m_OldImage));
        m_Old.SetPosition(kArea.left, kArea.top);
        ASSERT_TRUE(m_Fade.SetImage(&m_NewImage));
        m_Fade.SetPosition(kArea.left, kArea.top);
        ASSERT_TRUE(m_Fade.CreateScratch(0, 0));
        m_Screen.Add(&m_Fade);
    }
    // The area as the screen shows it with only one picture drawn plainly over the background.
    std::vector<DWORD> Plain(CSprite& sprite)
    {
        CScreen reference;
        reference.Add(&sprite);
        // Makes the new screen draw its whole area, whether or not the sprite has a change of its
        // own waiting.
        reference.List().InvalidateAll();
        reference.Draw();
        return Pixels(reference);
    }
    static std::vector<DWORD> Pixels(CScreen& screen)
    {
        std::vector<DWORD> out;
        for (int y = kArea.top; y < kArea.bottom; ++y) {
            for (int x = kArea.left; x < kArea.right; ++x) out.push_back(screen.Pixel(x, y));
        }
        return out;
    }

    CScreen m_Screen;
    CSurface m_OldImage, m_NewImage;
    CPatternSprite m_Old;
    CCrossFadePatternSprite m_Fade;
};

// Compares channel by channel, so that a large error in one cannot hide behind the others. The
// casts to int keep the difference signed before abs.
bool Near(DWORD a, DWORD b, int tolerance)
{
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance) return false;
    }
    return true;
}

// The mean of each channel, rounded down: (220, 30, 30) and (30, 30, 220) give (125, 30, 125).
DWORD Mix(DWORD a, DWORD b)
{
    DWORD out = 0;
    for (int shift : {16, 8, 0}) out |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 2) << shift;
    return out;
}

}  // namespace

// Progress 0 is the linked sprite alone and 1024 the new picture alone, both exact to the pixel.
// The references are taken before linking, while the fade sprite still draws as a plain one.
TEST_F(CrossFadeTest, TheEndsShowEitherPictureOverTheBackground)
{
    const std::vector<DWORD> oldPicture = Plain(m_Old);
    const std::vector<DWORD> newPicture = Plain(m_Fade);
    m_Fade.SetLink(&m_Old, 0);
    EXPECT_TRUE(Covers(m_Screen.Draw(), kArea));
    EXPECT_EQ(Pixels(m_Screen), oldPicture);
    m_Fade.SetLink(&m_Old, 1024);
    EXPECT_TRUE(Covers(m_Screen.Draw(), kArea)) << "a new progress redraws the sprite";
    EXPECT_EQ(Pixels(m_Screen), newPicture);
    EXPECT_EQ(m_Old.GetDestRect().left, kArea.left) << "the linked sprite is put back";
    EXPECT_EQ(m_Fade.GetDestRect().left, kArea.left);
    // Drawing through the link must not mark the old sprite as changed, or it would ask for
    // redraws of its own.
    EXPECT_EQ(m_Old.GetDirtyRectCount(), 0);
}

// At 512 of 1024 both sides weigh the same. Where a picture is transparent its side holds the
// background, so one picture alone is mixed with the background, and where neither covers, the
// background comes out exactly.
TEST_F(CrossFadeTest, HalfWayBlendsTheTwoComposedPictures)
{
    m_Fade.SetLink(&m_Old, 512);
    m_Screen.Draw();
    EXPECT_TRUE(Near(m_Screen.Pixel(52, 52), Mix(kRed, kBlue), 3)) << "both opaque";
    EXPECT_TRUE(Near(m_Screen.Pixel(67, 52), Mix(kBackground, kBlue), 3)) << "only the new one";
    EXPECT_TRUE(Near(m_Screen.Pixel(52, 67), Mix(kRed, kBackground), 3)) << "only the old one";
    EXPECT_EQ(m_Screen.Pixel(67, 67), kBackground) << "neither";
}

TEST_F(CrossFadeTest, ALinkedSpriteOutsideTheAreaFadesTheBackgroundInItsPlace)
{
    // This clip ends at 10 while the sprite stands at 50, so nothing of it is left to draw.
    // Progress 0 then has to show plain background, without a trace of the new picture.
    m_Old.SetClip(0, 0, 10, 10);
    m_Fade.SetLink(&m_Old, 0);
    m_Screen.Draw();
    for (DWORD p : Pixels(m_Screen)) ASSERT_EQ(p, kBackground);
}

// Ending a real link frees both scratch images, so they are created again before the next link.
// Unlinking a sprite that has no link keeps them.
TEST_F(CrossFadeTest, LinkingAndUnlinking)
{
    EXPECT_FALSE(m_Fade.IsLinked());
    m_Fade.Unlink();
    EXPECT_TRUE(m_Fade.GetScratch(0)->IsCreated()) << "unlinking an unlinked sprite leaves the scratch alone";
    m_Fade.SetLink(&m_Old, 300);
    EXPECT_TRUE(m_Fade.IsLinked());
    m_Screen.Draw();
    m_Fade.Unlink();
    EXPECT_FALSE(m_Fade.IsLinked());
    EXPECT_FALSE(m_Fade.GetScratch(0)->IsCreated());
    EXPECT_FALSE(m_Fade.GetScratch(1)->IsCreated());
    EXPECT_TRUE(Covers(m_Screen.Draw(), kArea));
    EXPECT_EQ(Pixels(m_Screen), Plain(m_Fade)) << "unlinked, it draws as a cell sprite";

    ASSERT_TRUE(m_Fade.CreateScratch(4, 2));
    // The two arguments are added to the 20 x 20 cell: 20 + 4 wide and 20 + 2 high.
    EXPECT_EQ(m_Fade.GetScratch(1)->GetSize().cx, 24);
    EXPECT_EQ(m_Fade.GetScratch(1)->GetSize().cy, 22);
    m_Fade.SetLink(&m_Old, 300);
    ASSERT_TRUE(m_Fade.SetImage(&m_OldImage));
    EXPECT_FALSE(m_Fade.IsLinked()) << "a new image unlinks";
    EXPECT_FALSE(m_Fade.GetScratch(0)->IsCreated());
}
