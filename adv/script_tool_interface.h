// The block of memory shared with the external script tool: the tool names the script to run and how
// to start, the game reports the command it is executing and when it ends. Three parties can have a
// view of it: 0 the tool that starts the game, 1 the game, 2 a monitor. Each view marks its party
// present while it exists and offers the fields that party reads or writes. Every access happens
// between Lock and Unlock, which hold the block's named mutex ("<name>MutexName"); the lock waits a
// bounded time, so a stalled peer makes an access do nothing instead of hanging the game.
//
// Layout (little-endian, 544 bytes): 0-2 presence of parties 0-2; 3 flag; 4 scenario path (260,
// zero-terminated); 264 executing scenario command id (int32); 268 game attached; 269 game ended;
// 272 start mode (int32: 0 run the scenario path, else the flow path); 276 flow path (260); 536
// executing flow command id (int32); 540, 541 flags; 542 game ended (second flag).
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "runtime/shared_memory.h"

inline constexpr const char* ScriptToolMappingName = "ScriptToolInterfaceShareMapping";

class CScriptToolInterface {
public:
    static constexpr DWORD BlockSize = 544;
    static constexpr std::size_t PathSize = 260;  // a path is cut to 259 characters and its zero

    struct Offsets {
        static constexpr std::size_t Presence = 0;
        static constexpr std::size_t Flag0 = 3;
        static constexpr std::size_t ScenarioPath = 4;
        static constexpr std::size_t ScenarioCommandId = 264;
        static constexpr std::size_t Attached = 268;
        static constexpr std::size_t Ended = 269;
        static constexpr std::size_t StartMode = 272;
        static constexpr std::size_t FlowPath = 276;
        static constexpr std::size_t FlowCommandId = 536;
        static constexpr std::size_t Flag1 = 540;
        static constexpr std::size_t Flag2 = 541;
        static constexpr std::size_t Ended2 = 542;
    };

    // The mapping name; tests give their own so that runs side by side never meet.
    explicit CScriptToolInterface(const char* name = ScriptToolMappingName) : m_Name(name ? name : "") {}
    virtual ~CScriptToolInterface();

    // Creates, or opens, the named block. A block smaller than 544 bytes (made by something else
    // under the name) is refused: the view then stays closed and every access does nothing.
    bool Create();
    // Takes the mutex (waiting a bounded time) and maps the view; true when it is mapped.
    bool Lock();
    void Unlock();
    bool IsLocked() const { return m_View != nullptr; }
    void Close();

    // Let tests wait less than the normal time-out for a peer that holds the block.
    void SetLockTimeout(DWORD milliseconds) { m_Memory.SetMapLockTimeout(milliseconds); }

    // Presence of party 0, 1 or 2; every view reads them. Every getter answers 0 or "" while the view
    // is not mapped, and every setter then does nothing.
    bool IsPresent(int party) const;

    CScriptToolInterface(const CScriptToolInterface&) = delete;
    CScriptToolInterface& operator=(const CScriptToolInterface&) = delete;

protected:
    // The fields; each view makes public the ones its party may use.
    int GetFlag0() const { return GetByte(Offsets::Flag0); }
    void SetFlag0(int value) { SetByte(Offsets::Flag0, value); }
    int GetScenarioCommandId() const { return GetInt32(Offsets::ScenarioCommandId); }
    void SetScenarioCommandId(int id) { SetInt32(Offsets::ScenarioCommandId, id); }
    int GetAttached() const { return GetByte(Offsets::Attached); }
    void SetAttached(int value) { SetByte(Offsets::Attached, value); }
    int GetEnded() const { return GetByte(Offsets::Ended); }
    void SetEnded(int value) { SetByte(Offsets::Ended, value); }
    int GetStartMode() const { return GetInt32(Offsets::StartMode); }
    void SetStartMode(int mode) { SetInt32(Offsets::StartMode, mode); }
    int GetEnded2() const { return GetByte(Offsets::Ended2); }
    void SetEnded2(int value) { SetByte(Offsets::Ended2, value); }
    int GetFlowCommandId() const { return GetInt32(Offsets::FlowCommandId); }
    void SetFlowCommandId(int id) { SetInt32(Offsets::FlowCommandId, id); }
    int GetFlag1() const { return GetByte(Offsets::Flag1); }
    void SetFlag1(int value) { SetByte(Offsets::Flag1, value); }
    int GetFlag2() const { return GetByte(Offsets::Flag2); }
    void SetFlag2(int value) { SetByte(Offsets::Flag2, value); }
    std::string GetScenarioPath() const { return GetPath(Offsets::ScenarioPath); }
    void SetScenarioPath(const std::string& path) { SetPath(Offsets::ScenarioPath, path); }
    std::string GetFlowPath() const { return GetPath(Offsets::FlowPath); }
    void SetFlowPath(const std::string& path) { SetPath(Offsets::FlowPath, path); }

    // Marks the party present (construction) or absent (destruction), each under the lock.
    void _SetPresence(int party, bool present);

private:
    int GetByte(std::size_t offset) const;
    void SetByte(std::size_t offset, int value);
    int GetInt32(std::size_t offset) const;
    void SetInt32(std::size_t offset, int value);
    std::string GetPath(std::size_t offset) const;
    void SetPath(std::size_t offset, const std::string& path);

    std::string m_Name;
    CSharedMemory m_Memory;
    BYTE* m_View = nullptr;
    bool m_Created = false;
};

// The view of each party: its constructor creates the block and marks the party present, its
// destructor marks it absent and closes the block.
template <int Party>
class CScriptToolPartyInterface : public CScriptToolInterface {
public:
    explicit CScriptToolPartyInterface(const char* name = ScriptToolMappingName) : CScriptToolInterface(name)
    {
        Create();
        _SetPresence(Party, true);
    }
    ~CScriptToolPartyInterface() override
    {
        _SetPresence(Party, false);
        Close();
    }
};

// Party 0: the tool that starts the game. It sets the start mode and the paths; it has no use for
// the flow command id and the flags at 540 and 541.
class CScriptToolHostInterface : public CScriptToolPartyInterface<0> {
public:
    using CScriptToolPartyInterface<0>::CScriptToolPartyInterface;
    using CScriptToolInterface::GetFlag0;
    using CScriptToolInterface::SetFlag0;
    using CScriptToolInterface::GetScenarioCommandId;
    using CScriptToolInterface::SetScenarioCommandId;
    using CScriptToolInterface::GetAttached;
    using CScriptToolInterface::SetAttached;
    using CScriptToolInterface::GetEnded;
    using CScriptToolInterface::SetEnded;
    using CScriptToolInterface::GetStartMode;
    using CScriptToolInterface::SetStartMode;
    using CScriptToolInterface::GetEnded2;
    using CScriptToolInterface::SetEnded2;
    using CScriptToolInterface::GetScenarioPath;
    using CScriptToolInterface::SetScenarioPath;
    using CScriptToolInterface::GetFlowPath;
    using CScriptToolInterface::SetFlowPath;
};

// Party 1: the game. It reads the start mode but never sets it.
class CScriptToolGameInterface : public CScriptToolPartyInterface<1> {
public:
    using CScriptToolPartyInterface<1>::CScriptToolPartyInterface;
    using CScriptToolInterface::GetFlag0;
    using CScriptToolInterface::SetFlag0;
    using CScriptToolInterface::GetScenarioCommandId;
    using CScriptToolInterface::SetScenarioCommandId;
    using CScriptToolInterface::GetAttached;
    using CScriptToolInterface::SetAttached;
    using CScriptToolInterface::GetEnded;
    using CScriptToolInterface::SetEnded;
    using CScriptToolInterface::GetStartMode;
    using CScriptToolInterface::GetEnded2;
    using CScriptToolInterface::SetEnded2;
    using CScriptToolInterface::GetFlowCommandId;
    using CScriptToolInterface::SetFlowCommandId;
    using CScriptToolInterface::GetFlag1;
    using CScriptToolInterface::SetFlag1;
    using CScriptToolInterface::GetFlag2;
    using CScriptToolInterface::SetFlag2;
    using CScriptToolInterface::GetScenarioPath;
    using CScriptToolInterface::SetScenarioPath;
    using CScriptToolInterface::GetFlowPath;
    using CScriptToolInterface::SetFlowPath;
};

// Party 2: a monitor with every field.
class CScriptToolMonitorInterface : public CScriptToolPartyInterface<2> {
public:
    using CScriptToolPartyInterface<2>::CScriptToolPartyInterface;
    using CScriptToolInterface::GetFlag0;
    using CScriptToolInterface::SetFlag0;
    using CScriptToolInterface::GetScenarioCommandId;
    using CScriptToolInterface::SetScenarioCommandId;
    using CScriptToolInterface::GetAttached;
    using CScriptToolInterface::SetAttached;
    using CScriptToolInterface::GetEnded;
    using CScriptToolInterface::SetEnded;
    using CScriptToolInterface::GetStartMode;
    using CScriptToolInterface::SetStartMode;
    using CScriptToolInterface::GetEnded2;
    using CScriptToolInterface::SetEnded2;
    using CScriptToolInterface::GetFlowCommandId;
    using CScriptToolInterface::SetFlowCommandId;
    using CScriptToolInterface::GetFlag1;
    using CScriptToolInterface::SetFlag1;
    using CScriptToolInterface::GetFlag2;
    using CScriptToolInterface::SetFlag2;
    using CScriptToolInterface::GetScenarioPath;
    using CScriptToolInterface::SetScenarioPath;
    using CScriptToolInterface::GetFlowPath;
    using CScriptToolInterface::SetFlowPath;
};
