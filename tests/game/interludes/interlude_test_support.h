// The interludes driven frame by frame without a window: the pointer, the decide and cancel presses
// and the choice history come from the test, over a game mode of the test's own and a scratch data
// folder holding plain pictures of distinct sizes.
#pragma once

#include <filesystem>
#include <string>

#include "../game_test_support.h"
#include "../mode/mode_test_support.h"
#include "graphics/compose/surface_facade.h"

namespace interlude_test {

struct Input {
    POINT pointer{-1, -1};
    bool decide = false;
    bool cancel = false;
    bool skipping = false;
};

// A picture of its own size, filled with one colour.
inline void PutPicture(const game_test::GameFolders& folders, const std::string& name, int width, int height,
                       DWORD colour = 0x00808080)
{
    std::filesystem::create_directories(std::filesystem::path(folders.DataHost(name)).parent_path());
    CSurface picture;
    ASSERT_TRUE(picture.Create(width, height, 24, false));
    picture.FillAll(colour);
    ASSERT_TRUE(picture.SaveBmp(name.c_str()));
}

// Drives a scene: the input is read once per frame the scene asks for it.
template <class Scene>
class CDriven : public Scene {
public:
    explicit CDriven(CGameModeScene* owner) : Scene(owner) {}
    Input m_Input;

protected:
    bool _IsDecidePressed() override { return m_Input.decide; }
    bool _IsCancelPressed() override { return m_Input.cancel; }
    POINT _GetPointer() override { return m_Input.pointer; }
    int _GetWheel() override { return 0; }
    bool _IsSkipping() override { return m_Input.skipping; }
};

}  // namespace interlude_test
