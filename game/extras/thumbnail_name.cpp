/*
 * Maps a picture name to the path of its small version, by text alone and without checking that
 * the file exists. The one-argument CThumbnailName reads the still-pictures setting and passes it
 * to the other, which sorts names by prefix: movies go to MovieThumbnail, names already in the
 * small folder come back as they are, and the rest get the folder put in front. MovieThumbnail
 * splits the name with NextField and either builds on the still's name or searches the constant
 * table kMovies.
 */
#include "game/extras/thumbnail_name.h"

#include <array>

#include "game/game_main.h"
#include "runtime/text.h"

namespace {

constexpr const char kMoviePrefix[] = "movie@";
// sizeof counts the closing zero of the array, hence the minus one: 6 for "movie@".
constexpr size_t kMoviePrefixLength = sizeof kMoviePrefix - 1;
constexpr const char kSmallFolder[] = "obj\\small\\";
constexpr const char kSmallFolderSlash[] = "obj/small/";
// Serves both spellings of the folder, which have the same 10 characters but for the slashes.
constexpr size_t kSmallFolderLength = sizeof kSmallFolder - 1;
constexpr const char kHighFolder[] = "high\\";
constexpr const char kMovieThumbnail[] = "obj\\small\\movie\\mo_";

// The group of a number stands for the file's letter prefix (a 000, ha 001, k 002, l 003, s 004,
// sp 005), the index for its place in the group and the variant for its letter suffix. Searched in
// this order, the first file found inside the movie field wins.
constexpr std::array<ThumbnailMovie, 81> kMovies{{
    {"mov\\k-003a.avi", "002_002_000"},  {"mov\\k-003b.avi", "002_002_001"},  {"mov\\k-004.avi", "002_003_000"},
    {"mov\\k-005.avi", "002_004_000"},   {"mov\\k-006.avi", "002_005_000"},   {"mov\\k-007.avi", "002_006_000"},
    {"mov\\k-008.avi", "002_007_000"},   {"mov\\k-009.avi", "002_008_000"},   {"mov\\l-001a.avi", "003_000_000"},
    {"mov\\l-001b.avi", "003_000_001"},  {"mov\\l-001c.avi", "003_000_002"},  {"mov\\l-002.avi", "003_001_000"},
    {"mov\\l-003.avi", "003_002_000"},   {"mov\\l-004.avi", "003_003_000"},   {"mov\\l-005.avi", "003_004_000"},
    {"mov\\l-006.avi", "003_005_000"},   {"mov\\l-007a.avi", "003_006_000"},  {"mov\\l-007b.avi", "003_006_001"},
    {"mov\\l-007c.avi", "003_006_002"},  {"mov\\l-007d.avi", "003_006_003"},  {"mov\\l-008.avi", "003_007_000"},
    {"mov\\l-009.avi", "003_008_000"},   {"mov\\l-010.avi", "003_009_000"},   {"mov\\l-011.avi", "003_010_000"},
    {"mov\\s-001.avi", "004_000_000"},   {"mov\\s-002a.avi", "004_001_000"},  {"mov\\s-002b.avi", "004_001_001"},
    {"mov\\s-002c.avi", "004_001_002"},  {"mov\\s-003a.avi", "004_002_000"},  {"mov\\s-003b.avi", "004_002_001"},
    {"mov\\s-003c.avi", "004_002_002"},  {"mov\\s-004.avi", "004_003_000"},   {"mov\\s-005.avi", "004_004_000"},
    {"mov\\s-006.avi", "004_005_000"},   {"mov\\sp-01.avi", "005_000_000"},   {"mov\\sp-02.avi", "005_001_000"},
    {"mov\\sp-03.avi", "005_002_000"},   {"mov\\sp-04.avi", "005_003_000"},   {"mov\\sp-05.avi", "005_004_000"},
    {"mov\\a-001a.avi", "000_000_000"},  {"mov\\a-001b.avi", "000_000_001"},  {"mov\\a-001c.avi", "000_000_002"},
    {"mov\\a-002.avi", "000_001_000"},   {"mov\\a-003.avi", "000_002_000"},   {"mov\\a-003a.avi", "000_002_001"},
    {"mov\\a-003b.avi", "000_002_002"},  {"mov\\a-004.avi", "000_003_000"},   {"mov\\a-005.avi", "000_004_000"},
    {"mov\\a-006.avi", "000_005_000"},   {"mov\\a-007.avi", "000_006_000"},   {"mov\\a-008.avi", "000_007_000"},
    {"mov\\a-009.avi", "000_008_000"},   {"mov\\a-009a.avi", "000_008_001"},  {"mov\\a-009b.avi", "000_008_002"},
    {"mov\\a-010.avi", "000_009_000"},   {"mov\\a-011.avi", "000_010_000"},   {"mov\\a-013.avi", "000_011_000"},
    {"mov\\a-014.avi", "000_012_000"},   {"mov\\a-015.avi", "000_013_000"},   {"mov\\a-016.avi", "000_014_000"},
    {"mov\\a-017.avi", "000_015_000"},   {"mov\\a-018.avi", "000_016_000"},   {"mov\\ha-001.avi", "001_000_000"},
    {"mov\\ha-002.avi", "001_001_000"},  {"mov\\ha-003a.avi", "001_002_000"}, {"mov\\ha-003aa.avi", "001_002_001"},
    {"mov\\ha-003b.avi", "001_002_002"}, {"mov\\ha-004.avi", "001_003_000"},  {"mov\\ha-004b.avi", "001_003_001"},
    {"mov\\ha-005.avi", "001_004_000"},  {"mov\\ha-006.avi", "001_005_000"},  {"mov\\ha-007.avi", "001_006_000"},
    {"mov\\ha-008.avi", "001_007_000"},  {"mov\\ha-009.avi", "001_008_000"},  {"mov\\ha-009a.avi", "001_008_001"},
    {"mov\\ha-009b.avi", "001_008_002"}, {"mov\\ha-010.avi", "001_009_000"},  {"mov\\ha-011.avi", "001_010_000"},
    {"mov\\ha-012.avi", "001_011_000"},  {"mov\\k-001.avi", "002_000_000"},   {"mov\\k-002.avi", "002_001_000"},
}};

// The field up to the next "@" (the whole rest when there is none); pos moves past that "@".
std::string NextField(const std::string& text, size_t& pos)
{
    // Reading past the last field gives an empty string, so a caller may ask for more fields than
    // the name has.
    if (pos >= text.size()) return std::string();
    const size_t at = text.find('@', pos);
    std::string field = text.substr(pos, at == std::string::npos ? std::string::npos : at - pos);
    pos = at == std::string::npos ? text.size() : at + 1;
    return field;
}

std::string MovieThumbnail(const std::string& name, bool stillPictures)
{
    // Starts behind the prefix, so the caller must have checked that the name begins with
    // "movie@". The loop field isn't needed and is never read.
    size_t pos = kMoviePrefixLength;
    const std::string movie = NextField(name, pos);
    std::string still = NextField(name, pos);
    // The still of a high-quality movie lies in the high-quality folder; its thumbnail mirrors the
    // ordinary picture. Only that folder name goes, wherever it stands in the name.
    const size_t high = still.find(kHighFolder);
    // The test is needed because erase throws when given npos. Only the first match is removed,
    // and the case must agree, unlike in the movie search below.
    if (high != std::string::npos) still.erase(high, sizeof kHighFolder - 1);
    if (stillPictures) return kSmallFolder + still;

    // The table is in lower case, and find compares exactly, so the movie name is lowered first.
    const std::string lower = ToLower(movie);
    for (const ThumbnailMovie& entry : kMovies) {
        // A match anywhere in the field counts, so a folder in front of "mov\" does no harm. Each
        // entry includes "mov\" and ".avi", which keeps similar names apart: "mov\a-003.avi" is
        // not found in "mov\a-003a.avi" or "mov\ha-003a.avi". For "mov\k-004.avi" the result is
        // "obj\small\movie\mo_002_003_000.bmp".
        if (lower.find(entry.file) != std::string::npos)
            return std::string(kMovieThumbnail) + entry.number + ".bmp";
    }
    return std::string();
}

}  // namespace

std::string CThumbnailName(const std::string& name, bool stillPictures)
{
    // A bare "movie@" has no fields to read and is treated as a picture name.
    if (name.size() > kMoviePrefixLength && name.compare(0, kMoviePrefixLength, kMoviePrefix) == 0)
        return MovieThumbnail(name, stillPictures);
    // compare cuts the range to the name's length, so a name shorter than the folder just counts
    // as different. The match depends on case.
    if (name.compare(0, kSmallFolderLength, kSmallFolder) == 0 ||
        name.compare(0, kSmallFolderLength, kSmallFolderSlash) == 0)
        return name;
    return kSmallFolder + name;
}

std::string CThumbnailName(const std::string& name)
{
    CGameMain* game = CGameMain::GetInstance();
    // Read again on every call, so a changed setting holds from the next name on.
    const bool stillPictures = game != nullptr && game->GetSetting(SETTING_STILL_MOVIES) != 0;
    return CThumbnailName(name, stillPictures);
}

int GetThumbnailMovieCount() { return static_cast<int>(kMovies.size()); }

const ThumbnailMovie& GetThumbnailMovie(int index)
{
    // Any index outside the table falls back to entry 0, so the returned reference is always to a
    // real entry, and it stays valid as the table is constant.
    if (index < 0 || index >= static_cast<int>(kMovies.size())) index = 0;
    return kMovies[static_cast<size_t>(index)];
}
