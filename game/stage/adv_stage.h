// The story's picture stage: the background, three character pictures, a picture-sized movie and
// the television-noise overlay, shown through the ADV screen, which queues the changes and carries
// them out behind a transition at Commit. The stage records what it shows in the live store, so a
// save rebuilds it (Restore):
//   ints 100-103  slot 0-3 shows a picture (slot 0: 0 means a colour)
//   int 104       the background colour (COLORREF) while int 100 is 0
//   int 105       the noise is shown
//   strings 2-5   the name of slot 0-3 as the script gave it (a file or a "movie@" name)
// The cells describe the requested picture, not the one a running transition shows. Names come
// from scripts and saves: the file layer keeps them inside the game's folders, and one outside
// loads nothing, as a missing file does.
//
// Slot 0 is the background, 1-3 the characters (centre, left, right). A "movie@" name shows the
// movie layer in the screen's overlay 0 whatever the slot; the noise takes the same overlay, so
// the two exclude each other.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "adv/adv_screen.h"
#include "game/stage/movie_layer.h"
#include "game/stage/noise_layer.h"
#include "game/stage/stage_host.h"
#include "game/stage/stage_layer.h"

class CAdvStage : public IDrawable {
public:
    static constexpr int kSlots = 4;

    // The host stays alive as long as the stage.
    explicit CAdvStage(IStageHost* host);
    ~CAdvStage() override;

    CAdvStage(const CAdvStage&) = delete;
    CAdvStage& operator=(const CAdvStage&) = delete;

    // ---- IDrawable: the screen's ----
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int, int, int, int) override {}
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return false; }
    bool IsValid() override;

    // Everything off and committed at once; the movie layer keeps its movie.
    virtual void ClearAll();
    // A picture file or a "movie@MOVIE@STILL@LOOP" name for slot 0-3.
    virtual void SetLayer(int index, const std::string& name);
    virtual void SetMovieLayer(int index, const std::string& movie, const std::string& still, bool loop);
    // Records a new still for the movie playing; it shows once the stage is restored.
    virtual void SetMovieStill(int index, const std::string& still);
    virtual void SetBackgroundColor(COLORREF colour);
    virtual void RemoveLayer(int index);
    virtual void ChangeLayer(int index, const std::string& name);
    virtual void RemoveCharacters();
    virtual void RemoveAll();
    virtual void ShowNoise();
    virtual void HideNoise();
    virtual void Commit(int mode, int frames);
    virtual bool IsInTransition();
    // Rebuilds the picture from the live store (after a load) and commits it at once.
    virtual void Restore();

    CAdvScreen* GetScreen() { return &m_Screen; }
    CMovieLayer* GetMovieLayer() { return &m_Movie; }
    CNoiseLayer* GetNoiseLayer() { return &m_Noise; }

private:
    static bool _ValidSlot(int index) { return index >= 0 && index < kSlots; }
    CSaveStore& _Live();

    IStageHost* m_Host;
    CSaveStore m_OwnLive;  // when the host has no live store
    CAdvScreen m_Screen;
    CNoiseLayer m_Noise;
    bool m_NoiseShown = false;
    CMovieLayer m_Movie;
    bool m_CommitPending = false;
    std::array<std::array<CStageLayer, kSlots>, 2> m_Banks;
    int m_Bank = 0;
    std::array<bool, kSlots> m_Keep{};
};
