#include "game/stage/movie_layer.h"

#include "game/stage/picture_names.h"
#include "game/stage/stage_host.h"

CMovieLayer::CMovieLayer(IStageHost* host, SIZE screen) : m_Host(host), m_Screen(screen) {}

CMovieLayer::~CMovieLayer() { Close(); }

RECT* CMovieLayer::GetDirtyRect(RECT* out, int)
{
    *out = RECT{0, 0, m_Screen.cx, m_Screen.cy};
    return out;
}

void CMovieLayer::Open(const std::string& movie, const std::string& still, bool loop)
{
    m_Paused = false;
    if (movie == m_MovieName) {
        m_Movie.Run();
        return;
    }
    // The second try below drops four characters, so "mov\a.avi" becomes "mov\a"; a name of four
    // characters or fewer gets no second try.
    m_MovieName = movie;
    // The movie player keeps every name inside the game's folders; a name outside them is missing.
    if (!m_Movie.Open(movie.c_str()) && movie.size() > 4) m_Movie.Open(movie.substr(0, movie.size() - 4).c_str());
    m_Movie.Run();
    m_Loop = loop;
    m_Still.LoadImage(StripHighFolder(still).c_str(), 0, false);
}

void CMovieLayer::Close()
{
    m_Paused = false;
    // An empty name lets the next Open load the same movie afresh.
    m_MovieName.clear();
    m_Movie.Stop();
    m_Movie.Close();
    m_Still.Release();
}

void CMovieLayer::Pause()
{
    if (!m_Paused) m_Movie.Pause();
    m_Paused = true;
}

void CMovieLayer::Resume()
{
    if (m_Paused) m_Movie.Run();
    m_Paused = false;
}

void CMovieLayer::Update()
{
    // A movie without the loop flag is left at its end.
    if (m_Loop && m_Movie.IsOpen() && m_Movie.GetDuration() <= m_Movie.GetPosition()) m_Movie.SetPosition(0.0);
}

bool CMovieLayer::IsShowingMovie()
{
    if (!m_Movie.IsOpen()) return false;
    if (m_Host == nullptr) return true;
    CSaveStore* settings = m_Host->GetSettingsStore();
    const bool stills = settings != nullptr && settings->GetInt(stage_cells::kStillsForMovies) != 0;
    // An anime replay shows the movie even when the setting asks for stills.
    return !stills || m_Host->IsAnimeReplay();
}

void CMovieLayer::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (target == nullptr) return;
    if (IsShowingMovie()) {
        m_Movie.CopyToSurface(target);
    } else {
        m_Still.Draw(target, left, top, right, bottom);
    }
}
