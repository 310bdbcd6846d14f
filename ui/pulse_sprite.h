// A one-colour rectangle whose brightness pulses: every frame its colour moves along a sine wave
// around a base colour, all three channels by the same amount (at most 38, a full swing in 128
// frames). The grid selector's hover and selection highlights are two of them, their images given
// a translucent alpha plane.
#pragma once

#include "ui/sprite.h"

class CPulseSprite : public IDrawable {
public:
    static constexpr int kAmplitude = 38;
    static constexpr int kPhaseStep = 4;  // of 512 per turn

    CPulseSprite() = default;
    ~CPulseSprite() override;

    CPulseSprite(const CPulseSprite&) = delete;
    CPulseSprite& operator=(const CPulseSprite&) = delete;

    // The pulse step, then the sprite's.
    void Update() override;
    // Refills the image when the colour has changed, then the sprite's.
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override;
    bool IsValid() override;

    virtual void SetPosition(int x, int y);
    virtual void _SetPosition(int x, int y);
    virtual void SetAlpha(int alpha);
    virtual SIZE GetSize();
    virtual void GetSize(int* width, int* height);
    virtual POINT GetPosition();
    virtual void GetPosition(int* x, int* y);
    virtual int GetAlpha();
    // An image of its own filled with the colour (0x00RRGGBB), which becomes the base colour.
    virtual bool Create(int width, int height, DWORD colour, int bpp, bool needDC);
    // An image loaded from a BMP; the base colour is its middle pixel.
    virtual bool Load(const char* name, int bpp, bool needDC);
    virtual void Release();
    virtual ISurface* GetImage();

    // The largest change of a channel (the default kAmplitude); a highlight that should barely
    // breathe takes 1.
    void SetAmplitude(int amplitude) { m_Amplitude = amplitude; }
    int GetAmplitude() const { return m_Amplitude; }
    DWORD GetBaseColor() const { return m_BaseColor; }
    DWORD GetColor() const { return m_Color; }
    CSprite* GetSprite() { return &m_Sprite; }

private:
    void _Fill(DWORD colour);

    CSprite m_Sprite;
    DWORD m_BaseColor = 0;    // 0x00RRGGBB; the top byte is carried along
    DWORD m_Color = 0;        // computed by the last Update
    DWORD m_FilledColor = 0;  // the image's colour
    int m_Amplitude = kAmplitude;
    int m_PhaseStep = kPhaseStep;
    int m_Phase = 0;
    int m_LastAlpha = 0;
};
