/*
 * Holds start-up and shut-down callbacks in two lists of holders and runs each list as one batch.
 * A callback given to CAppInstance is wrapped in a holder first, and the list then keeps that
 * reference until the batch has run or the lists are destroyed.
 */
#include "runtime/app_instance.h"

#include <new>

#include "runtime/lock.h"

CAppCallbacks::~CAppCallbacks()
{
    for (CCallbackHolder* holder : m_Startup) holder->Release();
    for (CCallbackHolder* holder : m_Shutdown) holder->Release();
}

void CAppCallbacks::AddStartup(CCallbackHolder* holder) { m_Startup.push_back(holder); }
void CAppCallbacks::AddShutdown(CCallbackHolder* holder) { m_Shutdown.push_back(holder); }

void CAppCallbacks::_Run(std::vector<CCallbackHolder*>& list)
{
    // The swap empties the member list first, so a callback that adds another cannot disturb the
    // iteration.
    std::vector<CCallbackHolder*> running;
    running.swap(list);
    for (CCallbackHolder* holder : running) holder->Invoke();
    for (CCallbackHolder* holder : running) holder->Release();
}

void CAppCallbacks::RunStartup() { _Run(m_Startup); }
void CAppCallbacks::RunShutdown() { _Run(m_Shutdown); }

CAppCallbacks* CAppCallbacks::GetInstance() { return CLazySingleton<CAppCallbacks>::GetInstance(); }

namespace {
CCallbackHolder* Hold(function_callback* callback)
{
    auto* holder = new (std::nothrow) CCallbackHolder(callback);
    // The caller has already given the callback away, so it is deleted here when no holder can own
    // it.
    if (!holder) delete callback;
    return holder;
}
}  // namespace

void CAppInstance::AddStartupCallback(function_callback* callback)
{
    if (CCallbackHolder* holder = Hold(callback)) CAppCallbacks::GetInstance()->AddStartup(holder);
}

void CAppInstance::AddShutdownCallback(function_callback* callback)
{
    if (CCallbackHolder* holder = Hold(callback)) CAppCallbacks::GetInstance()->AddShutdown(holder);
}
