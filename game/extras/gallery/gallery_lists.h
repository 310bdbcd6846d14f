// The gallery's list files. CG lists ("cfg\cgview1.txt" to "cfg\cgview5.txt") hold groups of
// pictures, each group one entry of the grid:
//
//   #p   -            a group starts
//   550  ev\a.bmp     a picture: its id (unlocked by settings item 550 + id) and its name
//   ##   -            the group ends
//
// Replay lists ("cfg\playview1.txt" to "cfg\playview5.txt") and anime lists ("pt\animeview1.txt"
// to "pt\animeview5.txt") hold one scene a line: id, picture, replay target and two file names
// that add a unit to the replay completion when both exist.
#pragma once

#include <string>
#include <vector>

class CSaveStore;

struct CgViewRow {
    int id = 0;
    std::string name;
};
struct CgViewEntry {
    std::vector<CgViewRow> rows;
};
struct PlayViewRow {
    int id = 0;
    int target = 0;
    std::string name;
};

namespace gallery {

inline constexpr int kCategoryCount = 5;

// The list files of a category (0 to 4).
std::string CgListFile(int category);
std::string PlayListFile(int category);
std::string AnimeListFile(int category);

// The entries of a CG list; a file that cannot be read gives none. A row whose id is not a number,
// or whose unlock flag would fall outside the settings store's CG range, is skipped; "#p" inside
// an open group closes that group and opens the next; a group without rows is no entry; the end
// of the file closes an open group.
std::vector<CgViewEntry> ReadCgList(const std::string& file);

// A replay list's scenes, and its completion in percent counted with the unlock flags of the
// settings store (null: nothing seen). A line whose id is not a number or lies outside the
// settings store's replay range is skipped.
struct PlayList {
    std::vector<PlayViewRow> rows;
    int percent = 0;
};
PlayList ReadPlayList(const std::string& file, CSaveStore* settings);
// An anime list: every line with its three fields; the ids unlock nothing and are not tested.
std::vector<PlayViewRow> ReadAnimeList(const std::string& file);

// Settings item 550 + id is set.
bool IsCgSeen(CSaveStore* settings, int id);
// Settings item 50 + id is set.
bool IsReplaySeen(CSaveStore* settings, int id);

}  // namespace gallery
