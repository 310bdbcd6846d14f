// Scripts written in the test (a start node and commands by id) and a game mode that records what
// the translators ask of it, over stores of its own.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adv/adv_command.h"
#include "adv/adv_command_control.h"
#include "game/mode/game_mode_scene.h"
#include "game/mode/message_scene.h"
#include "runtime/keyboard.h"
#include "runtime/mouse.h"

namespace mode_test {

struct Command {
    int kind = 0;
    std::uint32_t id = 0;
    std::uint32_t next = 0;
    std::vector<std::string> strings = {};
    std::vector<int> ints = {};
    std::uint32_t link0 = 0;
};

inline CAdvCommand MakeCommand(const Command& c)
{
    CAdvCommand command;
    command.m_Kind = c.kind;
    command.m_Id = c.id;
    command.m_NextId = c.next;
    for (size_t i = 0; i < c.strings.size(); ++i)
        command.SetString(static_cast<int>(i), c.strings[i]);
    for (size_t i = 0; i < c.ints.size(); ++i)
        command.SetInt(static_cast<int>(i), c.ints[i]);
    command.SetLink(0, c.link0);
    return command;
}

// A start node (id 1) going on to the first id given, then the commands.
inline void Fill(CAdvCommandControl& control, std::uint32_t first, const std::vector<Command>& commands)
{
    control.Reset();
    CAdvCommand start;
    start.m_NextId = first;
    control.AddStartCommand(start);
    for (const Command& c : commands)
        control.AddCommand(MakeCommand(c));
    control.SetCurrent(CAdvCommand::StartId);
}

// The script file image.
inline std::string Script(std::uint32_t first, const std::vector<Command>& commands)
{
    CAdvCommandControl control;
    Fill(control, first, commands);
    return control.SaveToMemory();
}

// Records the sub-scene changes, scenario loads and layer resets; the real ones still happen.
class CRecordingGameMode : public CGameModeScene {
public:
    CRecordingGameMode() { Reinit(); }
    void ChangeSubScene(int number) override
    {
        m_SubScenes.push_back(number);
        CGameModeScene::ChangeSubScene(number);
    }
    void LoadScenario(const std::string& path, bool record) override
    {
        m_Loads.emplace_back(path, record);
        CGameModeScene::LoadScenario(path, record);
    }
    void ResetLayers() override
    {
        ++m_Resets;
        CGameModeScene::ResetLayers();
    }

    std::vector<int> m_SubScenes;
    std::vector<std::pair<std::string, bool>> m_Loads;
    int m_Resets = 0;
};

// The input of one frame as the test sets it: the buttons and keys pressed in this frame and held,
// and the wheel steps (negative: away from the player).
class CFakeMouse : public IMouse {
public:
    bool Update() override { return true; }
    bool SetCursorPos(const POINT& point) override
    {
        m_Cursor = point;
        return true;
    }
    bool SetCursorPos(int x, int y) override { return SetCursorPos(POINT{x, y}); }
    POINT* GetCursorPos(POINT* point) override
    {
        *point = m_Cursor;
        return point;
    }
    void GetCursorPos(int& x, int& y) override
    {
        x = m_Cursor.x;
        y = m_Cursor.y;
    }
    bool IsLeftHeld() override { return m_Left || m_LeftHeld; }
    bool IsRightHeld() override { return m_Right || m_RightHeld; }
    bool IsMiddleHeld() override { return false; }
    bool IsLeftPressed() override { return m_Left; }
    bool IsRightPressed() override { return m_Right; }
    bool IsMiddlePressed() override { return false; }
    bool IsLeftReleased() override { return false; }
    bool IsRightReleased() override { return false; }
    bool IsMiddleReleased() override { return false; }
    int GetWheel() override { return m_Wheel; }
    void LockMs(DWORD) override {}
    void LockFrames(DWORD) override {}
    bool IsLocked() override { return false; }
    bool IsValid() override { return true; }

    void Clear()
    {
        m_Left = m_Right = m_LeftHeld = m_RightHeld = false;
        m_Wheel = 0;
    }

    POINT m_Cursor{-1, -1};
    bool m_Left = false, m_Right = false, m_LeftHeld = false, m_RightHeld = false;
    int m_Wheel = 0;
};

class CFakeKeyboard : public IKeyboard {
public:
    bool Update() override { return true; }
    bool IsHeld(int key) override { return m_Held.count(key) != 0 || m_Pressed.count(key) != 0; }
    bool IsPressed(int key) override { return m_Pressed.count(key) != 0; }
    bool IsReleased(int) override { return false; }
    void LockMs(DWORD) override {}
    void LockFrames(DWORD) override {}
    bool IsLocked() override { return false; }
    bool IsValid() override { return true; }

    void Clear()
    {
        m_Held.clear();
        m_Pressed.clear();
    }

    std::set<int> m_Held;
    std::set<int> m_Pressed;
};

// A game mode whose message scene reads the test's mouse and keyboard.
class CDrivenGameMode : public CRecordingGameMode {
public:
    CDrivenGameMode() { Drive(); }
    // Again after every Init, which makes a new message scene.
    void Drive() { GetMessageScene()->SetInput(&m_Mouse, &m_Keyboard); }

    CFakeMouse m_Mouse;
    CFakeKeyboard m_Keyboard;
};

}  // namespace mode_test
