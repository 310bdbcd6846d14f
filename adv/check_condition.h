// The condition of a flow-chart branch: comparisons of script variables (VAR[n]) and flags (FLG[n])
// with numbers, joined by "&&" and "||" and grouped with parentheses, e.g. "VAR[2] >= 3 && FLG[1]".
// Variables and flags read integers of variable stores; the text is then split into tokens and
// evaluated by operator precedence (see the .cpp for the rules).
#pragma once

#include <string>

class CSaveStore;

class CCheckCondition {
public:
    CCheckCondition() = default;
    virtual ~CCheckCondition() = default;

    // VAR[n] reads int base + n of the store; an unbound store reads 0.
    void SetVariableStore(CSaveStore* store, int base)
    {
        m_VariableStore = store;
        m_VariableBase = base;
    }
    // FLG[n] reads int base + n of the store.
    void SetFlagStore(CSaveStore* store, int base)
    {
        m_FlagStore = store;
        m_FlagBase = base;
    }

    // True for an empty text; false when "VAR[" or "FLG[" has no closing "]".
    bool IsCondition(const std::string& text);

    // The text with every VAR[n] and FLG[n] replaced by its value; false when one is not closed.
    bool Substitute(const std::string& text, std::string& result);

private:
    CSaveStore* m_VariableStore = nullptr;
    CSaveStore* m_FlagStore = nullptr;
    int m_VariableBase = 0;
    int m_FlagBase = 0;
};
