// One script command as the script tool draws it: a kind, 32 integer and 32 string parameters, the id
// of the command that follows, 16 branch links, the editor's grid cell and label, and its own id.
// What a kind means, and which parameters it reads, belongs to the game's translators.
#pragma once

#include <cstdint>
#include <string>

class CAdvCommand {
public:
    static constexpr int IntCount = 32;
    static constexpr int StringCount = 32;
    static constexpr int LinkCount = 16;
    // Id 0: not yet numbered; id 1: the start node, which the runner passes without executing.
    static constexpr std::uint32_t NoId = 0;
    static constexpr std::uint32_t StartId = 1;

    CAdvCommand() = default;
    CAdvCommand(const CAdvCommand&) = default;
    CAdvCommand& operator=(const CAdvCommand&) = default;
    virtual ~CAdvCommand() = default;

    // Index-checked parameter access: outside the range reads give 0 or "" and writes are dropped.
    int GetInt(int index) const { return index >= 0 && index < IntCount ? m_Ints[index] : 0; }
    void SetInt(int index, int value)
    {
        if (index >= 0 && index < IntCount) m_Ints[index] = value;
    }
    const std::string& GetString(int index) const;
    void SetString(int index, const std::string& text)
    {
        if (index >= 0 && index < StringCount) m_Strings[index] = text;
    }
    std::uint32_t GetLink(int index) const { return index >= 0 && index < LinkCount ? m_Links[index] : 0; }
    void SetLink(int index, std::uint32_t id)
    {
        if (index >= 0 && index < LinkCount) m_Links[index] = id;
    }

    // Same content: every stored field (the next cache is not part of a command's content).
    bool HasSameContent(const CAdvCommand& other) const;

    // The command kind (the game's AdvCommandKind numbers); kind 0 is the start node.
    std::int32_t m_Kind = 0;
    std::int32_t m_Ints[IntCount] = {};
    std::string m_Strings[StringCount];
    std::uint32_t m_NextId = 0;
    std::uint32_t m_Links[LinkCount] = {};
    std::int32_t m_GridX = 0;
    std::int32_t m_GridY = 0;
    std::string m_Label;
    std::uint32_t m_Id = NoId;
    // The command whose id is m_NextId, as far as it was known when this one was added; only the
    // editing operations use it, never the runner.
    CAdvCommand* m_NextCache = nullptr;
};
