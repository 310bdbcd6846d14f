// The two translator tables and the factories over them. Each table is one process-wide object,
// built on first use and destroyed at exit with the translators it holds; the factories own
// nothing and bind the game mode to a translator each time they hand it out.
#pragma once

#include <array>
#include <memory>

#include "adv/adv_translator.h"
#include "game/flow/translators.h"

class CGameModeScene;

// The scenario runner's kinds 0 to 99.
class CScenarioTranslatorTable {
public:
    static constexpr int SlotCount = 100;

    CScenarioTranslatorTable();
    ~CScenarioTranslatorTable();

    // Null for an empty slot or a kind outside the table.
    CGameTranslator* Get(int kind) const;

    static CScenarioTranslatorTable* GetInstance();

    CScenarioTranslatorTable(const CScenarioTranslatorTable&) = delete;
    CScenarioTranslatorTable& operator=(const CScenarioTranslatorTable&) = delete;

private:
    std::array<std::unique_ptr<CGameTranslator>, SlotCount> m_Slots;
};

// The flow runner's kinds 0 to 49.
class CFlowTranslatorTable {
public:
    static constexpr int SlotCount = 50;

    CFlowTranslatorTable();
    ~CFlowTranslatorTable();

    CGameTranslator* Get(int kind) const;

    static CFlowTranslatorTable* GetInstance();

    CFlowTranslatorTable(const CFlowTranslatorTable&) = delete;
    CFlowTranslatorTable& operator=(const CFlowTranslatorTable&) = delete;

private:
    std::array<std::unique_ptr<CGameTranslator>, SlotCount> m_Slots;
};

// A kind outside 0-99 is served by the kind-0 translator (a stop for the frame).
class CScenarioTranslatorFactory : public IAdvTranslatorFactory {
public:
    void SetOwner(CGameModeScene* owner) { m_Owner = owner; }
    CGameModeScene* GetOwner() const { return m_Owner; }
    IAdvTranslator* Create(int kind) override;
    void Release(IAdvTranslator*) override {}

private:
    CGameModeScene* m_Owner = nullptr;
};

// A kind outside 0-49 has no translator: the runner passes the command.
class CFlowTranslatorFactory : public IAdvTranslatorFactory {
public:
    void SetOwner(CGameModeScene* owner) { m_Owner = owner; }
    CGameModeScene* GetOwner() const { return m_Owner; }
    IAdvTranslator* Create(int kind) override;
    void Release(IAdvTranslator*) override {}

private:
    CGameModeScene* m_Owner = nullptr;
};
