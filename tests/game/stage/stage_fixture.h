// A stage over a host of plain stores in a scratch data folder, with the pictures the stage tests
// share: two backgrounds, three characters 400 wide with soft edges, a still picture.
#pragma once

#include <memory>

#include "game/stage/adv_stage.h"
#include "game/store/save_store.h"
#include "tests/adv/adv_screen_support.h"

namespace stage_test {

using picture_test::Rgb;

constexpr DWORD kGrey = Rgb(90, 90, 90), kSky = Rgb(40, 120, 220);
constexpr DWORD kCentre = Rgb(200, 30, 30), kLeft = Rgb(30, 200, 30), kRight = Rgb(30, 30, 200);
constexpr DWORD kStill = Rgb(250, 200, 0);

inline void MakeStores(CSaveStore& live, CSaveStore& settings)
{
    live.SetIntCount(1000);
    live.SetStringCount(100);
    settings.SetIntCount(2000);
    settings.SetStringCount(100);
}

class StageTest : public picture_test::ScratchData {
protected:
    void SetUp() override
    {
        ScratchData::SetUp();
        Solid("bg\\grey.bmp", 800, 600, kGrey);
        Picture("bg\\sky.bmp", 800, 600, [](int x, int y) { return Rgb(40, 120 + (y & 63), 160 + (x & 63)); });
        for (auto [name, colour] : {std::pair{"centre", kCentre}, {"left", kLeft}, {"right", kRight}}) {
            Picture(std::string("chara\\") + name + ".bmp", 400, 600, [c = colour](int, int) { return c; },
                    [](int x, int y) { return static_cast<BYTE>(x < 40 || y < 40 ? x * 6 : 255); });
        }
        Solid("ev\\still.bmp", 800, 600, kStill);
        MakeStores(live, settings);
        host = std::make_unique<CStageHost>(&live, &settings);
        stage = std::make_unique<CAdvStage>(host.get());
    }
    void TearDown() override
    {
        stage.reset();
        ScratchData::TearDown();
    }

    CSaveStore live, settings;
    std::unique_ptr<CStageHost> host;
    std::unique_ptr<CAdvStage> stage;
};

}  // namespace stage_test
