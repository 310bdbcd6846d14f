// A movie shown as a picture of the stage: plays an AVI file through the texture movie, rewinds it
// at its end when it loops, and draws the movie's current frame, or, when the player prefers
// still pictures (and no anime replay is running), a still picture that stands for the movie. A
// movie that cannot be opened (also without its extension) shows its still; a still that does
// not load shows nothing.
#pragma once

#include <string>

#include "adv/adv_screen.h"
#include "media/texture_movie.h"
#include "ui/sprite.h"

class IStageHost;

class CMovieLayer : public IDrawable, public IAdvPlaceable {
public:
    // The host answers the movie setting and the replay flag; null plays movies. The size is the
    // screen's, which the layer reports dirty every frame.
    explicit CMovieLayer(IStageHost* host, SIZE screen = SIZE{800, 600});
    ~CMovieLayer() override;

    CMovieLayer(const CMovieLayer&) = delete;
    CMovieLayer& operator=(const CMovieLayer&) = delete;

    // ---- IDrawable ----
    void Update() override;
    // The movie's frame into the target (the rectangle is not used), or the still within it.
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override {}
    void InvalidateAll() override {}
    // Always the whole screen: what lies under a movie is drawn again every frame.
    int GetDirtyRectCount() override { return 1; }
    RECT* GetDirtyRect(RECT* out, int index) override;
    bool IsValid() override { return m_Movie.IsOpen(); }

    // ---- placed by the screen, which the layer ignores ----
    void SetPosition(int, int) override {}
    void SetAlpha(int) override {}
    SIZE GetSize() override { return SIZE{0, 0}; }

    // The same movie again only runs it on (still and loop flag stay as they were). Another movie
    // is opened, or, when it is missing, the name without its last four characters.
    void Open(const std::string& movie, const std::string& still, bool loop);
    void Close();
    void Pause();
    void Resume();
    std::string GetMovieName() const { return m_MovieName; }
    bool IsLooping() const { return m_Loop; }
    bool IsPaused() const { return m_Paused; }
    // Whether Draw shows the movie's frame now (else the still).
    bool IsShowingMovie();
    CTextureMovie* GetMovie() { return &m_Movie; }
    CSprite* GetStill() { return &m_Still; }

private:
    IStageHost* m_Host;
    SIZE m_Screen;
    CTextureMovie m_Movie;
    bool m_Loop = false;
    std::string m_MovieName;
    CSprite m_Still;
    bool m_Paused = false;
};
