// Scripts written in the test (a start node and commands by id) and a game mode that records what
// the translators ask of it, over stores of its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "adv/adv_command.h"
#include "adv/adv_command_control.h"
#include "game/mode/game_mode_scene.h"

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

}  // namespace mode_test
