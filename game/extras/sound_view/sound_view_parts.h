// The two small drawables of the music room: the elapsed time of the playing track, and the strip
// that names it, sliding in from the right and then scrolling out to the left.
#pragma once

#include <array>
#include <string>

#include "graphics/compose/drawable.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/surface/dirty_rect_list.h"
#include "ui/tween.h"

// Minutes and seconds, "mm:ss", from eleven pictures (the digits 0 to 9 and the separator).
class CPlayTimeDisplay : public IDrawable {
public:
    static constexpr int kDigitY = 530;
    static constexpr int kSeparatorX = 224, kSeparatorY = 535;
    static constexpr int kMinuteTensX = 201, kMinuteUnitsX = 209, kSecondTensX = 233, kSecondUnitsX = 242;
    // Two minute digits show at most 99:59.
    static constexpr int kMaxShownSeconds = 99 * 60 + 59;

    CPlayTimeDisplay();

    // Loads "obj\g_004_000.bmp" to "obj\g_004_010.bmp"; a missing one is not drawn.
    void Load();
    void Release();

    void SetSeconds(int seconds) { m_Seconds = seconds; }
    int GetSeconds() const { return m_Seconds; }
    // The four digits drawn for a time (minute tens, minute units, second tens, second units).
    static std::array<int, 4> Digits(int seconds);

    void Update() override {}
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override { Invalidate(); }
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    bool IsValid() override { return true; }

private:
    RECT _Area();

    std::array<CSurface, 11> m_Images;
    int m_Seconds = 0;
    CDirtyRectList m_DirtyRects;
};

// The caption strip: slides in from x 272 to 24 over 20 frames, rests 73 frames, then scrolls left
// by 8 pixels every 9 frames until its right end has passed x 6, and then stands at x 24 until the
// next track.
class CNowPlayingCaption : public IDrawable {
public:
    enum State {
        kIdle = 0, kStarting, kSliding, kResting, kScrolling, kScrolledOut, kReturning, kStanding,
    };
    static constexpr RECT kArea{16, 552, 256, 568};
    static constexpr int kRestX = 24, kY = 552;

    CNowPlayingCaption();

    // Shows the picture at the next Start; keeps the previous picture when this one cannot be read.
    void SetCaption(const std::string& name);
    void Start();
    // Back to the idle state: nothing drawn.
    void End();
    void Release();

    int GetState() const { return m_State; }
    int GetX() const { return m_X; }
    const std::string& GetName() const { return m_Name; }

    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override { Invalidate(); }
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    bool IsValid() override { return _Image().IsCreated(); }

private:
    CSurface& _Image() { return m_Images[static_cast<size_t>(m_Current)]; }

    std::array<CSurface, 2> m_Images;  // the shown picture and a spare to read the next one into
    int m_Current = 0;
    std::string m_Name;
    int m_State = kIdle;
    int m_Counter = 0;
    int m_X = 0;
    int m_Y = 0;
    CLinearTween m_Slide;
    CDirtyRectList m_DirtyRects;
};
