// The game's link to the external script tool. The tool starts the game with the argument
// "SCRIPT_TOOL_EXECUTE" after filling in the shared block; the game then runs the script the block
// names and reports the commands it executes. Without that argument the link stays detached and
// every operation does nothing, though the game's view of the block exists (and marks the game
// present) for as long as the link does.
#pragma once

#include <string>

#include "adv/script_tool_interface.h"

class CScriptToolLink {
public:
    static constexpr const char* ExecuteArgument = "SCRIPT_TOOL_EXECUTE";

    explicit CScriptToolLink(const char* mappingName = ScriptToolMappingName) : m_Interface(mappingName) {}
    // When attached, marks the game ended; the view then marks the game absent.
    virtual ~CScriptToolLink();

    // Attached when command-line argument 1 is "SCRIPT_TOOL_EXECUTE" and the block can be locked;
    // the block's attached byte is then set.
    void Attach();
    bool IsAttached() const { return m_Attached != 0; }

    // While detached these answer 0 or "" and the setters do nothing; a lock that fails (the tool
    // holding the block past the time-out) makes one access do nothing.
    int GetStartMode();
    std::string GetScenarioPath();
    std::string GetFlowPath();
    // Sets both "ended" flags.
    void NotifyEnd();
    void SetScenarioCommandId(int id);
    void SetFlowCommandId(int id);
    void SetScenarioPath(const std::string& path);
    void SetFlowPath(const std::string& path);

    // The game's view, for callers that make several accesses under one lock.
    CScriptToolGameInterface& GetInterface() { return m_Interface; }

    CScriptToolLink(const CScriptToolLink&) = delete;
    CScriptToolLink& operator=(const CScriptToolLink&) = delete;

private:
    CScriptToolGameInterface m_Interface;
    BYTE m_Attached = 0;
};

// The game-wide link, built on first use and destroyed at exit (which tells the tool the game ended).
CScriptToolLink* GetScriptToolLink();
