// A stage and a channel manager that note every call the commands make, one line a call
// ("SetLayer(1,chara\\a.bmp)"), and a game mode of the test's own with them in place.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "adv/adv_command.h"
#include "game/flow/translator_tables.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "game/stage/adv_stage.h"
#include "tests/game/mode/mode_test_support.h"

namespace command_test {

using Calls = std::vector<std::string>;

// Joins the arguments with commas and escapes nothing. Without arguments the result is "Name()",
// the form the two calls without parameters write out themselves.
inline std::string Call(const char* name, std::initializer_list<std::string> args)
{
    std::string out = std::string(name) + "(";
    bool first = true;
    for (const std::string& arg : args) {
        out += (first ? "" : ",") + arg;
        first = false;
    }
    return out + ")";
}
// A bool passed here becomes 1 or 0, which is how the loop flag of SetMovieLayer is noted.
inline std::string N(int value) { return std::to_string(value); }

// The host is built before the stage it serves and outlives it.
struct CHostHolder {
    CStageHost m_OwnStageHost;
};

// Bases are built in the order of this list, before any member. The host therefore has to sit in a
// first base: as a member of this class it would not exist yet when CAdvStage is given its
// address.
class CFakeStage : private CHostHolder, public CAdvStage {
public:
    CFakeStage(CSaveStore* live, CSaveStore* settings, Calls* calls)
        : CHostHolder{CStageHost(live, settings)}, CAdvStage(&m_OwnStageHost), m_Calls(calls)
    {
    }
    // The overrides note the call and do not pass it on to CAdvStage, so no picture is loaded and
    // no layer changes.
    void SetLayer(int index, const std::string& name) override { Note(Call("SetLayer", {N(index), name})); }
    void SetMovieLayer(int index, const std::string& movie, const std::string& still, bool loop) override
    {
        Note(Call("SetMovieLayer", {N(index), movie, still, N(loop)}));
    }
    void SetMovieStill(int index, const std::string& still) override { Note(Call("SetMovieStill", {N(index), still})); }
    void RemoveLayer(int index) override { Note(Call("RemoveLayer", {N(index)})); }
    void ChangeLayer(int index, const std::string& name) override { Note(Call("ChangeLayer", {N(index), name})); }
    void RemoveCharacters() override { Note("RemoveCharacters()"); }
    void RemoveAll() override { Note("RemoveAll()"); }
    void Commit(int mode, int frames) override { Note(Call("Commit", {N(mode), N(frames)})); }

private:
    void Note(const std::string& call) { m_Calls->push_back(call); }
    // Not owned: the list belongs to the test's side and must live as long as calls can arrive.
    Calls* m_Calls;
};

class CFakeChannels : public CSoundChannelManager {
public:
    explicit CFakeChannels(Calls* calls) : CSoundChannelManager(nullptr), m_Calls(calls) {}
    // A file in the missing set does not load.
    bool Load(int n, const std::string& file) override
    {
        // The attempt is noted before the result is known, so a failed load shows up in the list
        // as well.
        Note(Call("Load", {N(n), file}));
        return m_Missing.count(file) == 0;
    }
    void SetVoiceMasterVolume(int volume) override { Note(Call("SetVoiceMasterVolume", {N(volume)})); }
    // A query, so it is not noted. The answer comes from m_Playing, which the test fills by hand;
    // Play and Stop do not change it.
    bool IsPlaying(int n) override { return m_Playing.count(n) != 0; }
    bool Close(int n) override { return Note(Call("Close", {N(n)})); }
    bool SetVolume(int n, int volume) override { return Note(Call("SetVolume", {N(n), N(volume)})); }
    bool SetPan(int n, int pan) override { return Note(Call("SetPan", {N(n), N(pan)})); }
    bool Play(int n, int loops) override { return Note(Call("Play", {N(n), N(loops)})); }
    bool FadeIn(int n, int loops, int ms) override { return Note(Call("FadeIn", {N(n), N(loops), N(ms)})); }
    bool Stop(int n) override { return Note(Call("Stop", {N(n)})); }
    bool FadeOut(int n, int ms) override { return Note(Call("FadeOut", {N(n), N(ms)})); }
    bool FadeVolume(int n, int volume, int ms) override { return Note(Call("FadeVolume", {N(n), N(volume), N(ms)})); }
    bool FadePan(int n, int pan, int ms) override { return Note(Call("FadePan", {N(n), N(pan), N(ms)})); }

    std::set<std::string> m_Missing;
    std::set<int> m_Playing;

private:
    // Returns true so that an override can note its call and report success in one statement.
    bool Note(const std::string& call)
    {
        m_Calls->push_back(call);
        return true;
    }
    Calls* m_Calls;
};

// The fakes put into a game mode (which keeps running them until its next Init).
class CFakeParts {
public:
    // The fakes write into the two lists of this object, so it must stay at its address while the
    // mode uses them. The stage is given the mode's own stores.
    explicit CFakeParts(CGameModeScene* mode)
    {
        mode->ReplaceStage(std::make_unique<CFakeStage>(mode->GetLiveStore(), mode->GetSettingsStore(), &stage));
        auto fake = std::make_unique<CFakeChannels>(&sound);
        // Taken before the move, after which the mode owns the fake and this pointer only borrows
        // it.
        channels = fake.get();
        mode->ReplaceChannels(std::move(fake));
    }
    Calls stage;
    Calls sound;
    CFakeChannels* channels = nullptr;
};

// Runs a command by the scenario factory bound to the game mode.
inline int RunScenarioCommand(CGameModeScene* mode, CAdvCommand& command)
{
    CScenarioTranslatorFactory factory;
    factory.SetOwner(mode);
    IAdvTranslator* translator = factory.Create(command.m_Kind);
    // The translator is used while its factory still exists. The answer is -1 when the factory has
    // none for this kind.
    return translator != nullptr ? translator->Execute(&command) : -1;
}

}  // namespace command_test
