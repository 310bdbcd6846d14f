/*
 * Connects the running game to the script tool through the game's view of the shared block. Attach
 * decides once, from the command line, whether the link is live. The other operations then check
 * that state, take the lock for one short access and release it before returning.
 */
#include "adv/script_tool_link.h"

#include "runtime/app_instance.h"
#include "runtime/lock.h"

CScriptToolLink::~CScriptToolLink()
{
    // The body runs before m_Interface is destroyed, so the ended flags are written while the game
    // is still marked present.
    if (IsAttached()) NotifyEnd();
}

void CScriptToolLink::Attach()
{
    // Cleared first, so a repeated Attach that fails leaves the link detached.
    m_Attached = 0;
    if (CAppInstance::GetArg(1) != ExecuteArgument) return;
    if (!m_Interface.Lock()) return;
    m_Interface.SetAttached(1);
    m_Interface.Unlock();
    m_Attached = 1;
}

int CScriptToolLink::GetStartMode()
{
    if (!IsAttached() || !m_Interface.Lock()) return 0;
    const int mode = m_Interface.GetStartMode();
    m_Interface.Unlock();
    return mode;
}

std::string CScriptToolLink::GetScenarioPath()
{
    if (!IsAttached() || !m_Interface.Lock()) return std::string();
    // Copied into a local string before Unlock, because the getter reads the mapped view.
    std::string path = m_Interface.GetScenarioPath();
    m_Interface.Unlock();
    return path;
}

std::string CScriptToolLink::GetFlowPath()
{
    if (!IsAttached() || !m_Interface.Lock()) return std::string();
    std::string path = m_Interface.GetFlowPath();
    m_Interface.Unlock();
    return path;
}

void CScriptToolLink::NotifyEnd()
{
    if (!IsAttached() || !m_Interface.Lock()) return;
    // Both flags are written under one lock, so a peer that also locks sees both or neither.
    m_Interface.SetEnded(1);
    m_Interface.SetEnded2(1);
    m_Interface.Unlock();
}

void CScriptToolLink::SetScenarioCommandId(int id)
{
    if (!IsAttached() || !m_Interface.Lock()) return;
    m_Interface.SetScenarioCommandId(id);
    m_Interface.Unlock();
}

void CScriptToolLink::SetFlowCommandId(int id)
{
    if (!IsAttached() || !m_Interface.Lock()) return;
    m_Interface.SetFlowCommandId(id);
    m_Interface.Unlock();
}

void CScriptToolLink::SetScenarioPath(const std::string& path)
{
    if (!IsAttached() || !m_Interface.Lock()) return;
    m_Interface.SetScenarioPath(path);
    m_Interface.Unlock();
}

void CScriptToolLink::SetFlowPath(const std::string& path)
{
    if (!IsAttached() || !m_Interface.Lock()) return;
    m_Interface.SetFlowPath(path);
    m_Interface.Unlock();
}

CScriptToolLink* GetScriptToolLink() { return CLazySingleton<CScriptToolLink>::GetInstance(); }
