/*
 * Fills a window parameter record with defaults for a centred, framed window of 800 by 600, or
 * empties it. A new record names a class and can go to Create, whereas a reset one has no class
 * name or size and stands for no window.
 */
#include "runtime/app_instance.h"
#include "runtime/app_interfaces.h"

CWindowParams::CWindowParams()
{
    Reset();
    // Reset zeroes the structure, and RegisterClassExA refuses one without its size.
    m_WndClass.cbSize = sizeof(WNDCLASSEXA);
    m_WndClass.style = 0;
    m_WndClass.lpfnWndProc = nullptr;  // Create fills in the system's class procedure
    m_WndClass.hInstance = CAppInstance::GetHInstance();
    m_WndClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    m_WndClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    m_WndClass.hbrBackground = platform::GetStockBrush(platform::StockBlackBrush);
    m_WndClass.lpszMenuName = nullptr;
    m_WndClass.lpszClassName = "Application";
    m_WndClass.hIconSm = nullptr;
    m_Title = "Application";
    m_Style = kDefaultWindowStyle;
    m_ExStyle = 0;
    m_X = 0;
    m_Y = 0;
    m_Width = 800;
    m_Height = 600;
    m_hParent = nullptr;
    m_Center = true;
    m_ClientSize = true;
    m_Focus = false;
    m_hMenu = nullptr;
}

void CWindowParams::Reset()
{
    m_WndClass = WNDCLASSEXA{};
    m_Title.clear();
    m_Style = 0;
    m_ExStyle = 0;
    m_X = 0;
    m_Y = 0;
    m_Width = 0;
    m_Height = 0;
    m_hParent = nullptr;
    m_Center = false;
    m_ClientSize = false;
    m_Focus = false;
    m_hMenu = nullptr;
}
