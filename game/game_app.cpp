/*
 * Ties the application framework to the game. Main holds the game object for the whole run, the
 * window hook supplies title and icon, and the close and full-screen hooks reach the live settings
 * through CGameMain::GetInstance().
 */
#include "game/game_app.h"

#include "game/content_tests.h"
#include "game/game_main.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"
#include "runtime/app_instance.h"

namespace {

CGameApp::QuestionFunction g_Question = nullptr;

}  // namespace

void CGameApp::SetQuestionFunction(QuestionFunction function) { g_Question = function; }

void CGameApp::Main()
{
    // A local object, so its destructor saves the stores as soon as Run returns.
    CGameMain game;
    game.Run();
}

std::string CGameApp::WindowTitle()
{
    std::string title = "Zantorie！";
    if (HasAnimePack())
        title += HasAnimeFullPack() ? " Full Motion Edition" : " Motion Edition";
    return title;
}

void CGameApp::OnSetupWindow(CWindowParams& params)
{
    params.m_Title = WindowTitle();
    // Maximising is the switch to full screen.
    params.m_Style |= WS_MAXIMIZEBOX;
    params.m_WndClass.hIcon = LoadIconA(CAppInstance::GetHInstance(), "ID_ICON");
    params.m_WndClass.hIconSm = params.m_WndClass.hIcon;
}

bool CGameApp::CanClose()
{
    CGameMain* game = CGameMain::GetInstance();
    // Only a running game with this setting at 0 skips the question; without a game object it is
    // still asked.
    if (game != nullptr && game->GetSetting(SETTING_ASK) == 0)
        return true;
    QuestionFunction ask = g_Question != nullptr ? g_Question : &MessageBoxA;
    // Any answer but IDYES, a failed box's 0 included, refuses the close.
    return ask(GetHWnd(), "ゲームを終了します。\nよろしいですか？", "終了確認", MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

void CGameApp::OnFullScreenChanged(int bitsPerPixel)
{
    // So that the settings follow a switch made with the window's controls, and the next
    // ApplySettings finds nothing to change.
    if (CGameMain* game = CGameMain::GetInstance())
        game->GetSetting(SETTING_DISPLAY_MODE) = bitsPerPixel;
}
