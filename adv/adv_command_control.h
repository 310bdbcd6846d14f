// One loaded script: its commands in file order, the current command and the file name, run through
// a translator factory the game supplies. Also the editing operations the script tool uses on the
// same list, and the "TAVOSDK_ADVSCRIPT2" file format (adv_script_file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "adv/adv_command.h"
#include "adv/adv_translator.h"

class CAdvCommandControl {
public:
    // Execute stops after this many commands in one call even when every one asked to go on (a cycle
    // of commands answering 2 or 4); the current command stays and the next call goes on from it.
    static constexpr int MaxStepsPerExecute = 100000;

    CAdvCommandControl() = default;
    // The factory is borrowed, never deleted.
    explicit CAdvCommandControl(IAdvTranslatorFactory* factory) : m_Factory(factory) {}
    virtual ~CAdvCommandControl();

    void SetFactory(IAdvTranslatorFactory* factory) { m_Factory = factory; }
    IAdvTranslatorFactory* GetFactory() const { return m_Factory; }

    // Clears the script, reads the file through the file layer and makes the start node (the first
    // command with id 1) current; keeps the path as the file name. False, with an empty script, when
    // the file cannot be read or is not a whole, well-formed script file.
    bool Load(const std::string& path);
    // Writes the script to the file (replacing it only once the whole file is written) and keeps the
    // path as the file name; false on any failure.
    bool Save(const std::string& path);
    // The same on a file image in memory. LoadFromMemory leaves the file name empty.
    bool LoadFromMemory(const void* data, std::size_t size);
    std::string SaveToMemory() const;

    // Runs commands from the current one (see the .cpp). False when there is no factory, no command
    // or no current command. lastId (may be null) receives the id of the last command executed.
    bool Execute(int* lastId);
    bool Step() { return Execute(nullptr); }

    int GetCount() const { return static_cast<int>(m_Commands.size()); }
    // Null out of range.
    CAdvCommand* GetCommandAt(int index) const;
    // The first command in list order with the id; null for id 0 or when none has it.
    CAdvCommand* FindCommand(std::uint32_t id);
    // 0 when there is no command with the id.
    std::uint32_t GetNextId(std::uint32_t id);
    // 0 for an index outside 0..15 or no command with the id.
    std::uint32_t GetLinkId(int index, std::uint32_t id);
    // Makes the command current and returns it; with id 0 or an unknown id nothing is current and
    // null is returned.
    CAdvCommand* SetCurrent(std::uint32_t id);
    CAdvCommand* GetCurrentCommand() const { return m_Current; }
    // The current command's id, numbering it first when it has none; 0 when nothing is current.
    std::uint32_t GetCurrentId();
    std::string GetFileName() const { return m_FileName; }
    // Frees every command; nothing current.
    void Clear();
    // Clear, and the file name emptied.
    void Reset();

    // Editing operations (the script tool's; the game does not use them). A command's id must only be
    // changed through them.
    // A fresh id: the largest in the script, but at least 2, plus 1.
    std::uint32_t NewId();
    // Appends a copy, numbering it when its id is 0 and pointing its next cache at the command
    // already in the script with its next id; returns its id.
    std::uint32_t AddCommand(const CAdvCommand& command);
    // Gives every command with id 1 a new id, then appends a copy with id 1; returns 1.
    std::uint32_t AddStartCommand(const CAdvCommand& command);
    // The command's id, numbering it first when it has none.
    std::uint32_t GetId(CAdvCommand* command);
    void SetNextCommand(CAdvCommand* from, CAdvCommand* to);
    void SetNext(std::uint32_t id, std::uint32_t nextId);
    void ClearNext(std::uint32_t id);
    static void ClearNextOf(CAdvCommand* command);
    // Link operations ignore an index outside 0..15.
    void SetLink(int index, CAdvCommand* command, CAdvCommand* target);
    void SetLinkById(int index, std::uint32_t id, std::uint32_t targetId);
    void ClearLinkById(int index, std::uint32_t id);
    static void ClearLinkOf(int index, CAdvCommand* command);
    // Makes the current command's next cache current.
    void MoveNextCached();
    // Removing first clears every next id, next cache and link that refers to the command, in every
    // command; a removed current command leaves nothing current.
    void RemoveCommand(CAdvCommand* command);
    void RemoveById(std::uint32_t id);
    void RemoveCurrent();

    CAdvCommandControl(const CAdvCommandControl&) = delete;
    CAdvCommandControl& operator=(const CAdvCommandControl&) = delete;

private:
    CAdvCommand* _Append(std::unique_ptr<CAdvCommand> command);
    void _Reindex();
    void _ReindexIfNeeded();
    bool _ReadImage(const std::uint8_t* data, std::size_t size);

    IAdvTranslatorFactory* m_Factory = nullptr;
    std::vector<std::unique_ptr<CAdvCommand>> m_Commands;
    CAdvCommand* m_Current = nullptr;
    std::string m_FileName;
    // The first command of each id in list order and the largest id, kept up to date on append and
    // rebuilt after edits that renumber or remove.
    std::unordered_map<std::uint32_t, CAdvCommand*> m_ById;
    std::uint32_t m_MaxId = 0;
    bool m_IndexDirty = false;
};
