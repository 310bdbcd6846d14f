// The boot road: the dispatcher shows the first logo, then the second, each pushed over it with
// push-keep, and then changes to the title. The opening movie is a scene of its own that no screen
// of the boot road requests.
#pragma once

#include <memory>
#include <string>

#include "game/game_scene.h"
#include "graphics/compose/render_list.h"
#include "ui/sprite.h"
#include "ui/tween.h"

class CDirectShowMovie;
class CDirectDrawPrimarySurface;

class CBootScene : public CGameScene {
public:
    explicit CBootScene(CGameMain* owner) : CGameScene(owner) {}

    void Enter() override { _Step(); }
    int Update() override
    {
        _Step();
        return 0;
    }
    // The screen shows what the logos left (black).
    void Draw() override {}
    void Invalidate() override {}
    void InvalidateAll() override {}

    int GetStep() const { return m_Step; }

    static constexpr int TitleFadeFrames = 70;

private:
    void _Step();

    int m_Step = 0;
};

// Fades the logo in over 40 frames, holds it 290 (a decide or cancel press cuts the hold short),
// fades it out over 30 and leaves after 20 black frames; no screen transition is used.
class CFirstLogoScene : public CGameScene {
public:
    static constexpr const char* kLogoName = "obj\\a_000_000.bmp";
    static constexpr int FadeInFrames = 40;
    static constexpr int HoldFrames = 290;
    static constexpr int FadeOutFrames = 30;
    static constexpr int BlackFrames = 20;

    explicit CFirstLogoScene(CGameMain* owner) : CGameScene(owner) {}

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override { m_RenderList.InvalidateAll(); }

    int GetPhase() const { return m_Phase; }
    CSprite* GetLogo() { return &m_Logo; }

private:
    int m_Phase = 0;
    int m_Counter = 0;
    CLinearTween m_FadeIn;
    CLinearTween m_FadeOut;
    CRenderList m_RenderList;
    CColorBox m_Black;
    CSprite m_Logo;
};

// Fades in from black through a 40-frame cross-fade, holds the logo 190 frames (a press cuts the
// hold short) and fades to black through another 40-frame cross-fade.
class CSecondLogoScene : public CGameScene {
public:
    static constexpr const char* kLogoName = "obj\\b_000_000.bmp";
    static constexpr int FadeFrames = 40;
    static constexpr int HoldFrames = 190;

    explicit CSecondLogoScene(CGameMain* owner) : CGameScene(owner) {}

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override { m_RenderList.InvalidateAll(); }

    int GetPhase() const { return m_Phase; }
    CSprite* GetLogo() { return &m_Logo; }

private:
    CRenderList m_RenderList;
    CSprite m_Logo;
    int m_Phase = 0;
    int m_Counter = 0;
};

// Plays "mv.dat" over the whole window. The movie player opens files by name, and the movie may sit
// in an archive, so it is copied first into a private file made for this scene alone in the user's
// temporary folder; the file goes with the scene, and at once when the copy or the opening fails.
// The scene leaves (pops) when the movie has ended or does not play, and on a decide or cancel press.
class COpeningMovieScene : public CGameScene {
public:
    static constexpr const char* kMovieName = "mv.dat";

    explicit COpeningMovieScene(CGameMain* owner);
    ~COpeningMovieScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override {}
    void InvalidateAll() override {}

    // The private copy's path (internal form), empty when there is none.
    const std::string& GetTempFile() const { return m_TempFile; }
    CDirectShowMovie* GetMovie() { return m_Movie.get(); }
    bool HasLeft() const { return m_Left; }

    // Makes a new file of a name no other file has in the user's temporary folder, created
    // exclusively (an existing file of that name is never opened); false when none can be made.
    static bool CreatePrivateTempFile(std::string& path, HANDLE& handle);

private:
    bool _CopyMovie();
    void _RemoveTempFile();
    void _Leave();

    HWND m_Window = nullptr;
    bool m_OwnsDirectDraw = false;
    std::unique_ptr<CDirectShowMovie> m_Movie;
    std::unique_ptr<CDirectDrawPrimarySurface> m_Primary;
    std::string m_TempFile;
    bool m_Started = false;
    bool m_Left = false;
};
