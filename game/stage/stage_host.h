// What the picture stage and its movie layer need of the game main object, given at construction:
// the live store (where the stage records what it shows), the settings store (item 15: still
// pictures instead of movies), the anime-replay flag (movies play even when item 15 asks for
// stills) and the size of the application window's client area.
#pragma once

#include "game/store/save_store.h"
#include "platform/types.h"

class IStageHost {
public:
    // Either store may be null: the stage then records into a store of its own, and movies play.
    virtual CSaveStore* GetLiveStore() = 0;
    virtual CSaveStore* GetSettingsStore() = 0;
    virtual bool IsAnimeReplay() const = 0;
    virtual SIZE GetClientSize() = 0;
    virtual ~IStageHost() = default;
};

// A host over plain pointers and values, for tools and tests (and for a game object that would
// rather hand over its members than implement the interface).
class CStageHost : public IStageHost {
public:
    CStageHost(CSaveStore* live, CSaveStore* settings, SIZE clientSize = SIZE{800, 600})
        : m_Live(live), m_Settings(settings), m_ClientSize(clientSize)
    {
    }

    CSaveStore* GetLiveStore() override { return m_Live; }
    CSaveStore* GetSettingsStore() override { return m_Settings; }
    bool IsAnimeReplay() const override { return m_AnimeReplay != nullptr && *m_AnimeReplay; }
    SIZE GetClientSize() override { return m_ClientSize; }

    // The flag is read at each movie frame, so the owner keeps it where it lives.
    void SetAnimeReplayFlag(const bool* flag) { m_AnimeReplay = flag; }

private:
    CSaveStore* m_Live;
    CSaveStore* m_Settings;
    SIZE m_ClientSize;
    const bool* m_AnimeReplay = nullptr;
};

// The fixed cells the stage uses.
namespace stage_cells {
inline constexpr int kLayerShown = 100;       // ints 100-103: slot 0-3 shows a picture (slot 0: else a colour)
inline constexpr int kBackgroundColor = 104;  // COLORREF while int 100 is 0
inline constexpr int kNoiseShown = 105;
inline constexpr int kLayerName = 2;          // strings 2-5: the name of slot 0-3
inline constexpr int kStillsForMovies = 15;   // settings item
}  // namespace stage_cells
