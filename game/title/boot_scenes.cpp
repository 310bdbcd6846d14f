/*
 * Runs the screens before the title as small state machines: each Update does the work of one step
 * or phase and leaves the next to a later call. The dispatcher pushes the two logos over itself
 * one after the other and then changes to the title. A logo ends by asking the scene manager to
 * pop it, which gives control back to the dispatcher. The movie scene works apart from them: it
 * copies the movie to a temporary file, lets the player open the copy and draws its frames
 * straight onto the primary surface.
 */
#include "game/title/boot_scenes.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "adv/scene_manager.h"
#include "files/file.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "graphics/surface/direct_draw.h"
#include "media/direct_show_movie.h"
#include "platform/kernel/error.h"
#include "platform/kernel/file.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/time.h"
#include "platform/user/window.h"
#include "runtime/random.h"

namespace {

constexpr int kCrossFade = 1;

bool DecideOrCancel(CGameMain* owner) { return owner->IsDecidePressed() || owner->IsCancelPressed(); }

SIZE ClientSize(CGameMain* owner)
{
    RECT client{0, 0, 0, 0};
    if (owner->GetHWnd() != nullptr) GetClientRect(owner->GetHWnd(), &client);
    if (client.right > client.left && client.bottom > client.top)
        return SIZE{client.right - client.left, client.bottom - client.top};
    // Without a window the screen image tells the size.
    if (CSurface* target = owner->GetScreenTransition()->GetDrawTarget()) return target->GetSize();
    return SIZE{0, 0};
}

}  // namespace

// ---- boot dispatcher ----

void CBootScene::_Step()
{
    // One call makes one request: with m_Step starting at 0, Enter asks for the first logo, the
    // next Update for the second and the one after that for the title. The step must move on with
    // each request, or the same logo would be pushed again.
    CSceneManager* manager = m_Owner->GetSceneManager();
    switch (m_Step) {
    case 0: manager->RequestPushKeep(GAMESCENE_FIRST_LOGO); break;
    case 1: manager->RequestPushKeep(GAMESCENE_SECOND_LOGO); break;
    default:
        manager->RequestChange(GAMESCENE_TITLE);
        m_Owner->GetScreenTransition()->Start(kCrossFade, TitleFadeFrames);
        break;
    }
    ++m_Step;
}

// ---- first logo ----

void CFirstLogoScene::Enter()
{
    const SIZE client = ClientSize(m_Owner);
    m_Black.SetColor(0);
    m_Black.SetRect(0, 0, client.cx, client.cy);
    m_RenderList.Add(&m_Black, 0);
    // A missing logo leaves the sprite empty: the screen stays black for the same time.
    m_Logo.LoadImage(kLogoName, 0, false);
    m_Logo.SetPosition(0, 0);
    m_Logo.SetAlpha(0);
    m_RenderList.Add(&m_Logo, 10);
}

int CFirstLogoScene::Update()
{
    // Tested before the switch, so a press during the hold starts the fade-out in this same
    // update; presses in the other phases are ignored.
    if (m_Phase == 2 && DecideOrCancel(m_Owner)) m_Phase = 3;
    switch (m_Phase) {
    case 0:
        m_FadeIn.Set(0, 256, FadeInFrames);
        m_Phase = 1;
        break;
    case 1:
        m_FadeIn.Next();
        m_Logo.SetAlpha(m_FadeIn.GetValue());
        if (m_FadeIn.IsEnd()) {
            m_Logo.SetAlpha(256);
            // The count starts with the next update: 290 updates bring it to 0, and the one after
            // them sets up the fade-out.
            m_Counter = HoldFrames;
            m_Phase = 2;
        }
        break;
    case 2:
        if (--m_Counter <= 0) m_Phase = 3;
        break;
    case 3:
        m_FadeOut.Set(256, 0, FadeOutFrames);
        m_Phase = 4;
        break;
    case 4:
        m_FadeOut.Next();
        m_Logo.SetAlpha(m_FadeOut.GetValue());
        if (m_FadeOut.IsEnd()) {
            m_Logo.SetAlpha(0);
            m_Counter = BlackFrames;
            m_Phase = 5;
        }
        break;
    case 5:
        if (--m_Counter <= 0) m_Phase = 6;
        break;
    case 6:
        m_Owner->GetSceneManager()->RequestPop();
        m_Phase = 7;  // asked once
        break;
    default: break;
    }
    m_RenderList.Update();
    return 0;
}

void CFirstLogoScene::Draw()
{
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget()) m_RenderList.DrawAll(target);
}

// ---- second logo ----

void CSecondLogoScene::Enter()
{
    CScreenTransition* transition = m_Owner->GetScreenTransition();
    // The target is blackened before Start and the logo is drawn only after it, so the cross-fade
    // runs from black to the logo. The list has no black box here, so the target has to be cleared
    // by hand.
    if (CSurface* target = transition->GetDrawTarget()) target->FillAll(0);
    transition->Start(kCrossFade, FadeFrames);
    m_Logo.LoadImage(kLogoName, 0, false);
    m_Logo.SetPosition(0, 0);
    m_Logo.SetAlpha(256);
    m_RenderList.Add(&m_Logo, 10);
}

int CSecondLogoScene::Update()
{
    CScreenTransition* transition = m_Owner->GetScreenTransition();
    if (m_Phase == 2 && DecideOrCancel(m_Owner)) m_Phase = 3;
    switch (m_Phase) {
    case 0:
        if (!transition->IsActive()) m_Phase = 1;
        break;
    case 1:
        // Falling through counts this update too: 190 becomes 189 at once, and the 190th update of
        // the hold moves on to phase 3.
        m_Counter = HoldFrames;
        m_Phase = 2;
        [[fallthrough]];
    case 2:
        if (--m_Counter <= 0) m_Phase = 3;
        break;
    case 3:
        // The reverse order of Enter: Start comes while the target still holds the logo, and only
        // then is the target blackened, so the fade runs from the logo to black.
        transition->Start(kCrossFade, FadeFrames);
        m_Logo.SetAlpha(0);
        if (CSurface* target = transition->GetDrawTarget()) target->FillAll(0);
        m_Phase = 4;
        break;
    case 4:
        if (!transition->IsActive()) {
            m_Owner->GetSceneManager()->RequestPop();
            m_Phase = 5;  // asked once
        }
        break;
    default: break;
    }
    m_RenderList.Update();
    return 0;
}

void CSecondLogoScene::Draw()
{
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget()) m_RenderList.DrawAll(target);
}

// ---- opening movie ----

COpeningMovieScene::COpeningMovieScene(CGameMain* owner) : CGameScene(owner)
{
    m_Window = owner != nullptr ? owner->GetHWnd() : nullptr;
    // The device is this scene's only when it made it; one the window had stays with its maker.
    if (m_Window != nullptr) m_OwnsDirectDraw = CDirectDrawManager::Initialize(m_Window);
}

COpeningMovieScene::~COpeningMovieScene()
{
    // The order matters: the surface and the player go before a DirectDraw made by this scene is
    // finalized, and the player is gone before its file is deleted, since Windows refuses to
    // delete a file held open without delete sharing.
    m_Primary.reset();
    m_Movie.reset();
    if (m_OwnsDirectDraw) CDirectDrawManager::Finalize(m_Window);
    _RemoveTempFile();
}

bool COpeningMovieScene::CreatePrivateTempFile(std::string& path, HANDLE& handle)
{
    // Both results hold their failure values from here on, so a false return leaves an empty path
    // and an invalid handle. On true the caller must close the handle and delete the file.
    handle = INVALID_HANDLE_VALUE;
    path.clear();
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder) return false;
    CRandom random;
    random.SetSeed(GetTickCount() ^ static_cast<DWORD>(reinterpret_cast<uintptr_t>(&path)));
    for (int attempt = 0; attempt < 64; ++attempt) {
        char name[64];
        snprintf(name, sizeof name, "zantorie-movie-%08lx%08lx.avi", static_cast<unsigned long>(random.Next()),
                 static_cast<unsigned long>(random.Next()));
        const std::string candidate = std::string(folder) + name;
        // CREATE_NEW never opens what exists: a file or link planted under the name only costs a
        // new try.
        HANDLE file = CreateFileA(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            path = candidate;
            handle = file;
            return true;
        }
        // Only a taken name is worth another try; another error, such as a folder that cannot be
        // written, would meet the next name too.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

bool COpeningMovieScene::_CopyMovie()
{
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!CreatePrivateTempFile(m_TempFile, file)) return false;
    bool copied = false;
    CFile movie;
    if (movie.Load(kMovieName)) {
        const DWORD size = movie.GetSize();
        std::vector<BYTE> bytes(size);
        if (size > 0 && movie.Read(bytes.data(), 1, size) == size) {
            DWORD written = 0;
            copied = WriteFile(file, bytes.data(), size, &written, nullptr) && written == size;
        }
    }
    // The file was opened with no sharing, so it must be closed before it can be deleted here or
    // opened by name in the player.
    CloseHandle(file);
    if (!copied) _RemoveTempFile();
    return copied;
}

void COpeningMovieScene::_RemoveTempFile()
{
    if (m_TempFile.empty()) return;
    DeleteFileA(m_TempFile.c_str());
    m_TempFile.clear();
}

void COpeningMovieScene::Enter()
{
    CDirectDraw* directDraw = m_Window != nullptr ? CDirectDrawManager::GetDirectDraw(m_Window) : nullptr;
    if (directDraw == nullptr) {
        _Leave();
        return;
    }
    // A missing or unreadable movie plays nothing: the screen stays black until the scene leaves.
    if (_CopyMovie()) {
        m_Movie = std::make_unique<CDirectShowMovie>();
        if (m_Movie->Open(m_TempFile.c_str()) && m_Movie->Play()) {
            m_Started = true;
        } else {
            m_Movie.reset();
            _RemoveTempFile();
        }
    }
    m_Primary = std::make_unique<CDirectDrawPrimarySurface>(directDraw);
    m_Primary->Create(0, 0, 0, false);
}

void COpeningMovieScene::_Leave()
{
    if (m_Left) return;
    m_Left = true;
    m_Owner->GetSceneManager()->RequestPop();
}

int COpeningMovieScene::Update()
{
    if (m_Left) return 0;
    if (m_Movie != nullptr && m_Movie->IsPlaying()) m_Movie->Update();
    // Asked again after the player's update, so an end reached in it makes the scene leave at
    // once. A paused movie still counts as playing.
    const bool playing = m_Movie != nullptr && (m_Movie->IsPlaying() || m_Movie->IsPaused());
    if (!m_Started || !playing || m_Owner->IsDecidePressed() || m_Owner->IsCancelPressed()) _Leave();
    return 0;
}

void COpeningMovieScene::Draw()
{
    // The screen image must not overwrite the movie on the window.
    if (IPresenter* presenter = m_Owner->GetPresenter()) presenter->GetDirtyRectList()->Clear();
    // Without a window or its DirectDraw, Enter left before making the surface, so m_Window is not
    // null past this point.
    if (m_Primary == nullptr || !m_Primary->IsCreated()) return;
    IDirectDrawSurface7* primary = m_Primary->GetInterface();
    if (m_Movie == nullptr || !m_Movie->IsPlaying()) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = 0;
        primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    if (m_Movie == nullptr) return;
    const SIZE size = m_Movie->GetSize();
    RECT client{0, 0, 0, 0};
    GetClientRect(m_Window, &client);
    // The primary surface is addressed in screen coordinates, so the client corners are converted:
    // an 800 by 600 client area whose corner is at (100, 50) gives {100, 50, 900, 650}. The whole
    // frame is stretched over it, whatever its proportions.
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(m_Window, &topLeft);
    ClientToScreen(m_Window, &bottomRight);
    RECT dest{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    RECT source{0, 0, size.cx, size.cy};
    if (IDirectDrawSurface4* frame = m_Movie->GetSurface()) primary->Blt(&dest, frame, &source, DDBLT_WAIT, nullptr);
}
