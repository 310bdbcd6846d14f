/*
 * Reads the gallery's text lists into plain rows and groups, and answers whether a picture or
 * replay is unlocked. The file name helpers take a category from 0, while the files are numbered
 * from 1. Each reader returns an empty result when its file does not open, so callers need no
 * separate error path.
 */
#include "game/extras/gallery/gallery_lists.h"

#include <cctype>
#include <cstdio>

#include "files/file_find.h"
#include "files/text_table_reader.h"
#include "game/game_main.h"
#include "game/store/save_store.h"
#include "runtime/text.h"

namespace gallery {

namespace {

// The id of a list line, as the main object's unlock lists read it: a number within 0 to maxId,
// else false (its unlock flag would land on another settings item, and the unlock lists never
// mark it).
bool ParseId(const std::string& field, int maxId, int& id)
{
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    // One sign is let through here, so "-3" passes the digit test and falls only at the range test
    // below. Without the digit test, a field of plain text would depend on what StringToInt makes
    // of it.
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    if (i >= field.size() || !std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    id = StringToInt(field);
    return id >= 0 && id <= maxId;
}

std::string Numbered(const char* format, int category)
{
    char name[40];
    std::snprintf(name, sizeof name, format, category + 1);
    return name;
}

}  // namespace

std::string CgListFile(int category) { return Numbered("cfg\\cgview%d.txt", category); }
std::string PlayListFile(int category) { return Numbered("cfg\\playview%d.txt", category); }
std::string AnimeListFile(int category) { return Numbered("pt\\animeview%d.txt", category); }

bool IsCgSeen(CSaveStore* settings, int id) { return settings != nullptr && settings->GetInt(SETTING_CG_SEEN + id) != 0; }

bool IsReplaySeen(CSaveStore* settings, int id)
{
    return settings != nullptr && settings->GetInt(SETTING_REPLAY_SEEN + id) != 0;
}

std::vector<CgViewEntry> ReadCgList(const std::string& file)
{
    std::vector<CgViewEntry> entries;
    CTextTableReader reader;
    if (!reader.Open(file)) return entries;
    std::string fields[2];
    bool open = false;
    CgViewEntry group;
    // Moves the group out only if it is open and has rows, then starts afresh, since a moved-from
    // group must not be filled again. Calling it with nothing open is harmless.
    auto close = [&] {
        if (open && !group.rows.empty()) entries.push_back(std::move(group));
        group = CgViewEntry();
        open = false;
    };
    while (reader.ReadLine(2, fields)) {
        if (fields[0] == "#p") {
            close();
            open = true;
        } else if (fields[0] == "##") {
            close();
        } else if (open) {
            int id = 0;
            if (ParseId(fields[0], kMaxCgId, id)) group.rows.push_back({id, fields[1]});
        }
    }
    close();
    return entries;
}

PlayList ReadPlayList(const std::string& file, CSaveStore* settings)
{
    PlayList list;
    CTextTableReader reader;
    if (!reader.Open(file)) return list;
    std::string fields[5];
    int total = 0, seen = 0;
    while (reader.ReadLine(5, fields)) {
        int id = 0;
        if (!ParseId(fields[0], kMaxReplayId, id)) continue;
        // The columns stand as id, picture, target, but the row takes id, target, name, hence
        // field 2 before field 1.
        list.rows.push_back({id, StringToInt(fields[2]), fields[1]});
        const bool unlocked = IsReplaySeen(settings, id);
        ++total;
        if (unlocked) ++seen;
        // A scene naming two files counts as two units. The second is earned only if the scene is
        // unlocked and both files are found.
        if (!fields[3].empty() && !fields[4].empty()) {
            ++total;
            if (unlocked) {
                CFileFind first, second;
                if (first.Find(fields[3]) && second.Find(fields[4])) ++seen;
            }
        }
    }
    // Multiplied before dividing to keep the fraction: 2 units seen of 3 give 200 / 3 = 66.
    list.percent = total > 0 ? seen * 100 / total : 0;
    return list;
}

std::vector<PlayViewRow> ReadAnimeList(const std::string& file)
{
    std::vector<PlayViewRow> rows;
    CTextTableReader reader;
    if (!reader.Open(file)) return rows;
    std::string fields[5];
    while (reader.ReadLine(5, fields)) rows.push_back({StringToInt(fields[0]), StringToInt(fields[2]), fields[1]});
    return rows;
}

}  // namespace gallery
