// Scripts built in memory and a translator factory whose translators answer what a test tells them.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "adv/adv_command_control.h"

namespace adv_test {

struct Node {
    std::uint32_t id;
    int kind;
    std::uint32_t next;
    std::uint32_t link0 = 0;
};

inline void Build(CAdvCommandControl& control, std::initializer_list<Node> nodes)
{
    control.Reset();
    for (const Node& node : nodes) {
        CAdvCommand command;
        command.m_Id = node.id;
        command.m_Kind = node.kind;
        command.m_NextId = node.next;
        command.m_Links[0] = node.link0;
        control.AddCommand(command);
    }
    control.SetCurrent(CAdvCommand::StartId);
}

// Every translator of a kind runs the kind's behaviour; kinds without one have no translator.
class ScriptedFactory : public IAdvTranslatorFactory {
public:
    using Behaviour = std::function<int(CAdvCommand*)>;

    IAdvTranslator* Create(int kind) override
    {
        auto it = behaviours.find(kind);
        if (it == behaviours.end()) return nullptr;
        ++created;
        return new Translator(*this, it->second);
    }
    void Release(IAdvTranslator* translator) override
    {
        ++released;
        delete translator;
    }

    std::map<int, Behaviour> behaviours;
    std::vector<std::uint32_t> executed;  // ids in the order they ran
    int created = 0;
    int released = 0;

private:
    class Translator : public IAdvTranslator {
    public:
        Translator(ScriptedFactory& owner, Behaviour& behaviour) : m_Owner(owner), m_Behaviour(behaviour) {}
        int Execute(CAdvCommand* command) override
        {
            m_Owner.executed.push_back(command->m_Id);
            return m_Behaviour(command);
        }

    private:
        ScriptedFactory& m_Owner;
        Behaviour& m_Behaviour;
    };
};

}  // namespace adv_test
