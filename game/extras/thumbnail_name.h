// The file name of a picture's thumbnail, the small version the gallery cells and the save
// thumbnails show. Thumbnails mirror the picture names under "obj\small\"; a story movie
// ("movie@" movie "@" still "@" loop) is shown by the small version of its still picture when the
// player asked for still pictures instead of movies (settings item 15), else by a fixed thumbnail
// of the movie from the table of the game's movie files.
#pragma once

#include <string>

// The thumbnail of a picture name; settings item 15 is read from the game main object (0 when
// there is none). An empty string for a movie that is not in the table. A name already under
// "obj\small\" (or "obj/small/") comes back unchanged, so naming a thumbnail again changes nothing.
std::string CThumbnailName(const std::string& name);
// The same with the still-pictures setting given.
std::string CThumbnailName(const std::string& name, bool stillPictures);

// The table of movie files and their thumbnail numbers, in the order it is searched.
struct ThumbnailMovie {
    const char* file;    // lower case, "mov\k-004.avi"
    const char* number;  // group_index_variant, "002_003_000"
};
int GetThumbnailMovieCount();
const ThumbnailMovie& GetThumbnailMovie(int index);  // 0 to count - 1
