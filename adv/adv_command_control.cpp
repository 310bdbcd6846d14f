/*
 * Keeps a script's commands in a list that owns them, with an index from id to command beside it.
 * Execute walks the script from m_Current by id, while the editing operations change the same
 * list. Appending keeps the index in step, removing only marks it dirty, and FindCommand and NewId
 * rebuild it first when it is. m_Current, the next caches and the index are plain pointers into
 * the list; they survive its growth because each command has its own allocation.
 */
#include "adv/adv_command_control.h"

#include <algorithm>

CAdvCommandControl::~CAdvCommandControl() { Clear(); }

CAdvCommand* CAdvCommandControl::GetCommandAt(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_Commands[static_cast<std::size_t>(index)].get();
}

void CAdvCommandControl::_Reindex()
{
    m_ById.clear();
    m_MaxId = 0;
    for (const auto& command : m_Commands) {
        m_ById.emplace(command->m_Id, command.get());  // keeps the first of each id
        m_MaxId = std::max(m_MaxId, command->m_Id);
    }
    m_IndexDirty = false;
}

void CAdvCommandControl::_ReindexIfNeeded()
{
    if (m_IndexDirty) _Reindex();
}

CAdvCommand* CAdvCommandControl::FindCommand(std::uint32_t id)
{
    if (id == CAdvCommand::NoId) return nullptr;
    // After a removal the map still holds the freed command's pointer, so it must be rebuilt
    // before it is searched.
    _ReindexIfNeeded();
    auto it = m_ById.find(id);
    return it != m_ById.end() ? it->second : nullptr;
}

std::uint32_t CAdvCommandControl::GetNextId(std::uint32_t id)
{
    CAdvCommand* command = FindCommand(id);
    return command ? command->m_NextId : 0;
}

std::uint32_t CAdvCommandControl::GetLinkId(int index, std::uint32_t id)
{
    if (index < 0 || index >= CAdvCommand::LinkCount) return 0;
    CAdvCommand* command = FindCommand(id);
    return command ? command->m_Links[index] : 0;
}

CAdvCommand* CAdvCommandControl::SetCurrent(std::uint32_t id)
{
    m_Current = FindCommand(id);
    return m_Current;
}

std::uint32_t CAdvCommandControl::GetCurrentId() { return m_Current ? GetId(m_Current) : 0; }

void CAdvCommandControl::Clear()
{
    m_Current = nullptr;
    m_Commands.clear();
    m_ById.clear();
    m_MaxId = 0;
    m_IndexDirty = false;
}

void CAdvCommandControl::Reset()
{
    Clear();
    m_FileName.clear();
}

bool CAdvCommandControl::Execute(int* lastId)
{
    if (!m_Factory || m_Commands.empty() || !m_Current) return false;
    for (int steps = 0; steps < MaxStepsPerExecute; ++steps) {
        CAdvCommand* command = m_Current;
        if (!command) return true;  // a jump to a link of 0 left nothing current
        const bool isStart = command->m_Id == CAdvCommand::StartId;
        // Taken before the translator runs: it may load another script into this runner, which frees
        // the command, so the runner moves on by id and never through the old pointer.
        const std::uint32_t executedId = GetId(command);
        int result = ADVRESULT_NEXT;
        // The start node gets no translator and leaves lastId alone; its result stays
        // ADVRESULT_NEXT, so the walk goes to its next id.
        if (!isStart) {
            // A kind for which the factory gives null is passed over in the same way as
            // ADVRESULT_NEXT.
            if (IAdvTranslator* translator = m_Factory->Create(command->m_Kind)) {
                result = translator->Execute(command);
                m_Factory->Release(translator);
            }
            if (lastId) *lastId = static_cast<int>(GetCurrentId());
        }
        // After a jump m_Current already names the command to run, so the next id of the executed
        // one is not followed.
        if (result == ADVRESULT_JUMPED) continue;
        // Any other result ends the call without advancing, so the next call starts from whatever
        // is current now.
        if (result != ADVRESULT_WAIT && result != ADVRESULT_NEXT) return true;

        // ADVRESULT_WAIT advances too before returning, so the next call starts with the following
        // command. A next id of 0 or an unknown one leaves nothing current, and the next call
        // returns false.
        m_Current = FindCommand(GetNextId(executedId));
        if (!m_Current || result == ADVRESULT_WAIT) return true;
    }
    return true;  // bound reached: the current command runs at the next call
}

std::uint32_t CAdvCommandControl::NewId()
{
    _ReindexIfNeeded();
    // An empty script gives max(0, 2) + 1 = 3 and a largest id of 7 gives 8, so ids 1 and 2 are
    // never handed out here.
    if (m_MaxId < 0xFFFFFFFFu) return std::max<std::uint32_t>(m_MaxId, 2) + 1;
    // Every id up to the top is taken by the largest one: take the smallest free id from 3 on.
    std::vector<std::uint32_t> ids;
    ids.reserve(m_Commands.size());
    for (const auto& command : m_Commands) ids.push_back(command->m_Id);
    std::sort(ids.begin(), ids.end());
    // With sorted ids 1, 3, 3, 4, 6 the candidate goes 3, 4, stays at 4 for the second 3, becomes
    // 5, and 6 ends the search: 5 is free.
    std::uint32_t candidate = 3;
    for (std::uint32_t id : ids) {
        if (id < candidate) continue;
        if (id > candidate) break;
        ++candidate;
    }
    return candidate;
}

std::uint32_t CAdvCommandControl::GetId(CAdvCommand* command)
{
    if (!command) return 0;
    if (command->m_Id == CAdvCommand::NoId) {
        command->m_Id = NewId();
        // The new id is larger than any, or the smallest free one: no command had it before.
        m_ById.emplace(command->m_Id, command);
        m_MaxId = std::max(m_MaxId, command->m_Id);
    }
    return command->m_Id;
}

CAdvCommand* CAdvCommandControl::_Append(std::unique_ptr<CAdvCommand> command)
{
    CAdvCommand* added = command.get();
    // The next cache points only at a command already in the script.
    added->m_NextCache = FindCommand(added->m_NextId);
    m_Commands.push_back(std::move(command));
    if (added->m_Id == CAdvCommand::NoId) {
        GetId(added);
    } else if (!m_IndexDirty) {
        // An id already in the index keeps its earlier command, since emplace does not replace.
        // While the index is dirty this step is skipped, because the coming rebuild takes in the
        // new command.
        m_ById.emplace(added->m_Id, added);
        m_MaxId = std::max(m_MaxId, added->m_Id);
    }
    return added;
}

std::uint32_t CAdvCommandControl::AddCommand(const CAdvCommand& command)
{
    return _Append(std::make_unique<CAdvCommand>(command))->m_Id;
}

std::uint32_t CAdvCommandControl::AddStartCommand(const CAdvCommand& command)
{
    _ReindexIfNeeded();
    bool renumbered = false;
    for (const auto& existing : m_Commands) {
        if (existing->m_Id != CAdvCommand::StartId) continue;
        existing->m_Id = NewId();
        // Raised inside the loop so that the next NewId differs: with a largest id of 5, two start
        // commands become 6 and 7.
        m_MaxId = std::max(m_MaxId, existing->m_Id);
        renumbered = true;
    }
    // The index still maps id 1 to the old start command, and _Append would not replace that
    // entry. Next ids and links naming 1 are not rewritten, so they lead to the new start command.
    if (renumbered) _Reindex();
    auto copy = std::make_unique<CAdvCommand>(command);
    copy->m_Id = CAdvCommand::StartId;
    _Append(std::move(copy));
    return CAdvCommand::StartId;
}

void CAdvCommandControl::SetNextCommand(CAdvCommand* from, CAdvCommand* to)
{
    if (!from) return;
    from->m_NextCache = to;
    // GetId numbers an unnumbered target and enters it in the index, so the target must be a
    // command of this script.
    from->m_NextId = to ? GetId(to) : 0;
}

void CAdvCommandControl::SetNext(std::uint32_t id, std::uint32_t nextId)
{
    CAdvCommand* command = FindCommand(id);
    if (!command) return;
    // The id is stored even when no command has it; only the cache is then null.
    command->m_NextId = nextId;
    command->m_NextCache = FindCommand(nextId);
}

void CAdvCommandControl::ClearNext(std::uint32_t id) { ClearNextOf(FindCommand(id)); }

void CAdvCommandControl::ClearNextOf(CAdvCommand* command)
{
    if (!command) return;
    command->m_NextId = 0;
    command->m_NextCache = nullptr;
}

void CAdvCommandControl::SetLink(int index, CAdvCommand* command, CAdvCommand* target)
{
    if (!command || index < 0 || index >= CAdvCommand::LinkCount) return;
    command->m_Links[index] = target ? GetId(target) : 0;
}

void CAdvCommandControl::SetLinkById(int index, std::uint32_t id, std::uint32_t targetId)
{
    if (index < 0 || index >= CAdvCommand::LinkCount) return;
    if (CAdvCommand* command = FindCommand(id)) command->m_Links[index] = targetId;
}

void CAdvCommandControl::ClearLinkById(int index, std::uint32_t id) { ClearLinkOf(index, FindCommand(id)); }

void CAdvCommandControl::ClearLinkOf(int index, CAdvCommand* command)
{
    if (!command || index < 0 || index >= CAdvCommand::LinkCount) return;
    command->m_Links[index] = 0;
}

void CAdvCommandControl::MoveNextCached()
{
    // Follows the pointer and not the id, so a null cache leaves nothing current even when
    // m_NextId is set.
    if (m_Current) m_Current = m_Current->m_NextCache;
}

void CAdvCommandControl::RemoveCommand(CAdvCommand* command)
{
    // The pointer is looked up by address before it is used, so null, as from RemoveById with an
    // unknown id, does nothing.
    auto it = std::find_if(m_Commands.begin(), m_Commands.end(), [&](const auto& c) { return c.get() == command; });
    if (it == m_Commands.end()) return;
    const std::uint32_t id = command->m_Id;
    for (const auto& other : m_Commands) {
        // Id 0 means no next command; without the test, removing an unnumbered command would match
        // every command that has no next.
        if ((id != CAdvCommand::NoId && other->m_NextId == id) || other->m_NextCache == command) {
            other->m_NextId = 0;
            other->m_NextCache = nullptr;
        }
        if (id != CAdvCommand::NoId)
            for (std::uint32_t& link : other->m_Links)
                if (link == id) link = 0;
    }
    if (m_Current == command) m_Current = nullptr;
    m_Commands.erase(it);
    // The rebuild lets a later command with the same id take its place in the index, and lowers
    // m_MaxId when the largest id has gone.
    m_IndexDirty = true;
}

void CAdvCommandControl::RemoveById(std::uint32_t id) { RemoveCommand(FindCommand(id)); }

void CAdvCommandControl::RemoveCurrent() { RemoveCommand(m_Current); }
