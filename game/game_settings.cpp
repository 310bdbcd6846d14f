// The game-wide settings, the system players' volumes and the unlock lists of the main object.
#include <cctype>
#include <cstdio>

#include "files/text_table_reader.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "runtime/text.h"

namespace {

// The speakers of the voice files, character 0 to 3, by the first three letters of the file name.
constexpr const char* kVoicePrefixes[4] = {"aoi", "kei", "mio", "rin"};

// Compares the three letters from at on with each prefix, ignoring case: "Mio_012" at 0 gives 2.
// The result is the index of the prefix that fits, or -1, also when fewer than three letters are
// left.
int PrefixCharacter(const std::string& name, size_t at)
{
    if (name.size() < at + 3)
        return -1;
    for (int character = 0; character < 4; ++character) {
        const char* prefix = kVoicePrefixes[character];
        bool same = true;
        for (size_t i = 0; i < 3 && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[at + i])) == prefix[i];
        if (same)
            return character;
    }
    return -1;
}

// The id of a list line: a number within 0 to maxId, else false (the line is skipped, since its
// unlock flag would land on another settings item).
bool ParseId(const std::string& field, int maxId, int& id)
{
    // The shape is tested before the conversion: blanks, one optional sign, then a digit. An empty
    // field or a word fails here; "-3" passes here and fails the range test below.
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        ++i;
    if (i >= field.size() || !std::isdigit(static_cast<unsigned char>(field[i])))
        return false;
    id = StringToInt(field);
    return id >= 0 && id <= maxId;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

// Tries the start of the name first, then the place behind a leading voice folder. "voice\RIN_004"
// matches no speaker at 0 but "rin" at 6, giving 3. Nine is the shortest length with room for
// both, 6 + 3.
int GetVoiceCharacter(const std::string& voiceFile)
{
    const int character = PrefixCharacter(voiceFile, 0);
    if (character >= 0)
        return character;
    if (voiceFile.size() >= 9) {
        static const char kFolder[] = "voice\\";
        bool inFolder = true;
        for (size_t i = 0; i < 6 && inFolder; ++i)
            inFolder = std::tolower(static_cast<unsigned char>(voiceFile[i])) == kFolder[i];
        if (inFolder)
            return PrefixCharacter(voiceFile, 6);
    }
    return -1;
}

void CGameMain::ApplySettings()
{
    const int mode = GetSetting(SETTING_DISPLAY_MODE);
    // A depth that is not supported falls back to 0; the stored setting is left as it is.
    if (mode != GetFullScreenBpp())
        SetFullScreen(IsBppSupported(mode) ? mode : 0);

    const int volumes[3] = {GetSetting(SETTING_MUSIC_VOLUME), GetSetting(SETTING_SE_VOLUME),
                            GetSetting(SETTING_VOICE_VOLUME)};
    // Numbers the sounds across all three loops. The loops must keep the same order from call to
    // call, or a sound would be compared with the last volume of another one.
    size_t player = 0;
    auto apply = [&](CFadeSound& sound, int volume) {
        // Only a changed volume reaches the player. The setting runs to 100 and the level to ten
        // times that: 80 becomes 800.
        if (m_AppliedVolumes[player] != volume)
            sound.SetVolumeLevel(volume * 10);
        m_AppliedVolumes[player] = volume;
        ++player;
    };
    for (CFadeSound& sound : m_MusicPlayers)
        apply(sound, volumes[0]);
    for (CFadeSound& sound : m_EffectPlayers)
        apply(sound, volumes[1]);
    for (CFadeSound& sound : m_VoicePlayers)
        apply(sound, volumes[2]);

    if (m_GameMode != nullptr) {
        if (CSoundChannelManager* channels = m_GameMode->GetChannels()) {
            channels->SetBgmMasterVolume(volumes[0]);
            channels->SetSeMasterVolume(volumes[1]);
            channels->SetVoiceMasterVolume(volumes[2]);
        }
    }
}

void CGameMain::SetDefaultSettings()
{
    // The position in the table is the item number; items from 16 on keep their values.
    static constexpr int kDefaults[16] = {0, 1, 1, 1, 1, 0, 80, 100, 100, 100, 100, 100, 100, 100, 0, 0};
    for (int item = 0; item < 16; ++item)
        GetSetting(item) = kDefaults[item];
}

void CGameMain::ClampSettings()
{
    int& mode = GetSetting(SETTING_DISPLAY_MODE);
    if (mode != 0 && mode != 16 && mode != 24 && mode != 32)
        mode = 0;
    // The volumes and the characters' voice percentages: a level outside 0 to 100 would be played
    // beyond full or, negative, at its absolute value.
    for (int item = SETTING_MUSIC_VOLUME; item <= SETTING_CHARACTER_VOICE + 3; ++item)
        GetSetting(item) = Clamp(GetSetting(item), 0, 100);
}

void CGameMain::LoadGalleryLists()
{
    // Emptied first, so that a second call does not list the entries twice.
    m_CgList.clear();
    m_BgmList.clear();
    m_ReplayList.clear();
    char name[32];
    for (int file = 1; file <= 5; ++file) {
        std::snprintf(name, sizeof name, "cfg\\cgview%d.txt", file);
        CTextTableReader reader;
        if (!reader.Open(name))
            continue;
        std::string fields[2];
        // A line counts only between "#p" and "##". The flag starts anew with each file, so an
        // unclosed group does not run into the next one.
        bool inGroup = false;
        while (reader.ReadLine(2, fields)) {
            if (fields[0] == "#p") {
                inGroup = true;
            } else if (fields[0] == "##") {
                inGroup = false;
            } else if (inGroup) {
                int id = 0;
                if (ParseId(fields[0], kMaxCgId, id))
                    m_CgList.push_back({id, fields[1]});
            }
        }
    }
    {
        CTextTableReader reader;
        if (reader.Open("cfg\\soundview.txt")) {
            std::string fields[2];
            while (reader.ReadLine(2, fields)) {
                int id = 0;
                if (ParseId(fields[0], kMaxBgmId, id))
                    m_BgmList.push_back({id, fields[1]});
            }
        }
    }
    for (int file = 1; file <= 5; ++file) {
        std::snprintf(name, sizeof name, "cfg\\playview%d.txt", file);
        CTextTableReader reader;
        if (!reader.Open(name))
            continue;
        std::string fields[3];
        while (reader.ReadLine(3, fields)) {
            int id = 0;
            // Files count from 1, the stored number from 0: a line of playview3.txt gets 2. The
            // second column is read but not kept.
            if (ParseId(fields[0], kMaxReplayId, id))
                m_ReplayList.push_back({id, file - 1, StringToInt(fields[2])});
        }
    }
}

void CGameMain::SetCgSeen(const std::string& name)
{
    // The name must match exactly, case included, and the search ends at the first match; an
    // unlisted name changes nothing. ParseId limited the id when the list was read, which bounds
    // the item written here.
    for (const CgEntry& entry : m_CgList) {
        if (entry.name == name) {
            GetSetting(SETTING_CG_SEEN + entry.id) = 1;
            return;
        }
    }
}

void CGameMain::SetBgmHeard(const std::string& name)
{
    // Relies on LoadGalleryLists having run: with an empty list nothing is marked.
    for (const BgmEntry& entry : m_BgmList) {
        if (entry.name == name) {
            GetSetting(SETTING_BGM_HEARD + entry.id) = 1;
            return;
        }
    }
}

void CGameMain::SetReplaySeen(int category, int item)
{
    for (const ReplayEntry& entry : m_ReplayList) {
        if (entry.category == category && entry.item == item) {
            GetSetting(SETTING_REPLAY_SEEN + entry.id) = 1;
            return;
        }
    }
}
