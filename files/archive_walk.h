// Where game data may come from, and the walk that finds the archive standing for a folder.
#pragma once

#include <string>

// The data folder of the CD-ROM drive with the letter: "X:\data\gamedata".
std::string GetCdRomDataFolder(char letter);

// The game folder a full path lies in: the data folder, or the CD-ROM drive's data folder. False
// for a path outside both.
bool GetGameDataRoot(const std::string& fullPath, std::string& root);

// The archive (folder + extension, e.g. ".pak") nearest above a path that stands for one of its
// folders, and the member name of the path inside it. The walk goes up one folder at a time and
// stops below the game folder the path lies in, so that an archive outside the game's data is
// never taken for it; a path outside the game folders finds none. So a request ending in
// bg\sub\a.bmp tries bg\sub.pak (member a.bmp), then bg.pak (member sub\a.bmp).
bool FindEnclosingArchive(const std::string& path, const char* extension, std::string& archive, std::string& member);
