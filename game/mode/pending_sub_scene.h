// Stands for the choice, counter and ending sub-scenes until their screens exist: it hands straight
// back to the flow chart (a choice as if the first text were chosen), so that a flow chart that
// reaches one goes on instead of stopping there.
#pragma once

#include "adv/scene.h"

class CGameModeScene;

class CPendingSubScene : public CScene {
public:
    CPendingSubScene(CGameModeScene* owner, int number) : m_Owner(owner), m_Number(number) {}

    void Enter() override {}
    int Update() override;
    void Draw() override {}
    void Invalidate() override {}
    void InvalidateAll() override {}
    int GetNumber() const { return m_Number; }

private:
    CGameModeScene* m_Owner;
    int m_Number;
};
