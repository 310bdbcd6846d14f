/*
 * Turns the story's requests for backgrounds, characters, movies and noise into changes queued on
 * the ADV screen, and writes each request to the live store as it is made. The changes reach the
 * picture through Commit; the next Update then lets go of what the old picture needed. Movie and
 * noise share overlay 0, so the later call takes it. Restore replays the same setters from the
 * cells, which keeps loading a save and playing the story on one path.
 */
#include "game/stage/adv_stage.h"

#include "game/stage/picture_names.h"

namespace {

SIZE ClientSize(IStageHost* host) { return host != nullptr ? host->GetClientSize() : SIZE{800, 600}; }

}  // namespace

CAdvStage::CAdvStage(IStageHost* host)
    : m_Host(host), m_Noise(ClientSize(host)), m_Movie(host, ClientSize(host))
{
    // The fallback store gets its cells before the first _Live() call below: without a host store,
    // ints 100-105 and strings 2-5 are kept in it.
    m_OwnLive.SetIntCount(1000);
    m_OwnLive.SetStringCount(100);
    const SIZE size = ClientSize(host);
    m_Screen.SetSize(size.cx, size.cy);
    m_Keep.fill(false);
    _Live().GetInt(stage_cells::kLayerShown) = 0;
    _Live().GetInt(stage_cells::kBackgroundColor) = 0;
    m_Screen.SetBackgroundColor(0);
    m_Screen.Commit(0, 0);
    m_CommitPending = true;
    m_Bank ^= 1;
    // Settles the first commit, so m_CommitPending is false again when the constructor ends.
    // Called from here, it is this class's Update that runs, even for a derived stage.
    Update();
}

CAdvStage::~CAdvStage() = default;

// Asks the host on each call, so a store the host provides later takes over from m_OwnLive; values
// already written to m_OwnLive are not carried across.
CSaveStore& CAdvStage::_Live()
{
    CSaveStore* live = m_Host != nullptr ? m_Host->GetLiveStore() : nullptr;
    return live != nullptr ? *live : m_OwnLive;
}

// ---- IDrawable ----

void CAdvStage::Update()
{
    m_Screen.Update();
    if (!m_CommitPending) return;
    m_CommitPending = false;
    // HideNoise leaves the noise picture loaded, since the old picture may need it until the
    // commit; it is let go here.
    if (!m_NoiseShown) m_Noise.Hide();
    for (int slot = 0; slot < kSlots; ++slot) {
        if (m_Keep[slot]) continue;
        for (auto& bank : m_Banks) bank[slot].Release();
    }
}

void CAdvStage::Draw(CSurface* target, int left, int top, int right, int bottom) { m_Screen.Draw(target, left, top, right, bottom); }

void CAdvStage::Invalidate() { m_Screen.Invalidate(); }

void CAdvStage::InvalidateAll() { m_Screen.InvalidateAll(); }

int CAdvStage::GetDirtyRectCount() { return m_Screen.GetDirtyRectCount(); }

RECT* CAdvStage::GetDirtyRect(RECT* out, int index) { return m_Screen.GetDirtyRect(out, index); }

RECT* CAdvStage::GetClip(RECT* out)
{
    *out = RECT{0, 0, 0, 0};
    return out;
}

bool CAdvStage::IsValid() { return m_Screen.IsValid(); }

// ---- pictures ----

void CAdvStage::ClearAll()
{
    m_Screen.ClearAll();
    // The cleanup that Update does after a commit is done below at once, so a pending one is
    // dropped.
    m_CommitPending = false;
    m_NoiseShown = false;
    m_Bank = 0;
    m_Keep.fill(false);
    m_Noise.Hide();
    for (auto& bank : m_Banks)
        for (CStageLayer& layer : bank) layer.Release();
    // Six cells in a row: the shown flags of slots 0-3, the background colour and the noise flag.
    for (int i = 0; i < 6; ++i) _Live().GetInt(stage_cells::kLayerShown + i) = 0;
    for (int i = 0; i < kSlots; ++i) _Live().GetString(stage_cells::kLayerName + i).clear();
}

void CAdvStage::SetLayer(int index, const std::string& name)
{
    if (!_ValidSlot(index)) return;
    // Recorded before the name is tried, so a save keeps the name even when its file is missing.
    _Live().GetInt(stage_cells::kLayerShown + index) = 1;
    _Live().GetString(stage_cells::kLayerName + index) = name;
    m_Keep[index] = false;
    CMovieName movie;
    if (ParseMovieName(name, movie)) {
        // When the movie already shows, its current frame stands for it in the old picture.
        m_Screen.SetOverlayFrozen(0, &m_Movie);
        // Opened after the overlay is frozen: another movie replaces the frame that the old
        // picture still stands on.
        m_Movie.Open(movie.movie, movie.still, movie.loop == "true");
        return;
    }
    // Any picture by name takes the overlay from a movie or the noise (the noise cell stays).
    m_Screen.SetOverlay(0, nullptr);
    m_Screen.SetLayerFile(index, name);
}

void CAdvStage::SetMovieLayer(int index, const std::string& movie, const std::string& still, bool loop)
{
    SetLayer(index, MakeMovieName(ShortenMovieFolder(movie), still, loop));
}

void CAdvStage::SetMovieStill(int index, const std::string& still)
{
    // With the movie name unchanged, CMovieLayer::Open returns before it loads a still. The new
    // one therefore waits in the name cell until Restore, which closes the movie first.
    SetLayer(index, MakeMovieName(m_Movie.GetMovieName(), still, m_Movie.IsLooping()));
}

void CAdvStage::SetBackgroundColor(COLORREF colour)
{
    // Slot 0's name cell keeps its old text; the zero flag alone makes Restore go by the colour.
    _Live().GetInt(stage_cells::kLayerShown) = 0;
    _Live().GetInt(stage_cells::kBackgroundColor) = static_cast<int>(colour);
    m_Keep[0] = false;
    m_Screen.SetBackgroundColor(colour);
}

void CAdvStage::RemoveLayer(int index)
{
    if (!_ValidSlot(index)) return;
    _Live().GetInt(stage_cells::kLayerShown + index) = 0;
    _Live().GetString(stage_cells::kLayerName + index).clear();
    m_Keep[index] = false;
    m_Screen.RemoveLayer(index);
}

void CAdvStage::ChangeLayer(int index, const std::string& name) { SetLayer(index, name); }

void CAdvStage::RemoveCharacters()
{
    for (int slot = 1; slot < kSlots; ++slot) RemoveLayer(slot);
}

void CAdvStage::RemoveAll()
{
    RemoveLayer(0);
    RemoveCharacters();
}

void CAdvStage::ShowNoise()
{
    _Live().GetInt(stage_cells::kNoiseShown) = 1;
    m_Noise.Show();
    m_Screen.SetOverlay(0, &m_Noise);
    m_NoiseShown = true;
}

void CAdvStage::HideNoise()
{
    _Live().GetInt(stage_cells::kNoiseShown) = 0;
    m_Screen.SetOverlay(0, nullptr);
    m_NoiseShown = false;
}

void CAdvStage::Commit(int mode, int frames)
{
    m_Screen.Commit(mode, frames);
    m_CommitPending = true;
    m_Bank ^= 1;
}

bool CAdvStage::IsInTransition() { return m_Screen.IsInTransition(); }

void CAdvStage::Restore()
{
    // Close forgets the movie name. Without it, Open would take a saved movie of the same name for
    // the running one and skip its still and loop flag.
    m_Movie.Close();
    CSaveStore& live = _Live();
    const COLORREF colour = static_cast<COLORREF>(live.GetInt(stage_cells::kBackgroundColor));
    // The cells are copied first because the setters called below write to the same cells.
    bool shown[kSlots];
    std::string names[kSlots];
    for (int slot = 0; slot < kSlots; ++slot) {
        shown[slot] = live.GetInt(stage_cells::kLayerShown + slot) != 0;
        names[slot] = live.GetString(stage_cells::kLayerName + slot);
    }
    const bool noise = live.GetInt(stage_cells::kNoiseShown) != 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (shown[slot]) {
            SetLayer(slot, names[slot]);
        } else if (slot == 0) {
            SetBackgroundColor(colour);
        } else {
            RemoveLayer(slot);
        }
    }
    // Comes after the slots, because SetLayer with a picture file empties overlay 0 and would take
    // the noise off again.
    if (noise) ShowNoise();
    Commit(0, 0);
}
