// The readers of LZSS-compressed .dat data (dat_format.h): a single file named as the requested
// path with ".dat" appended, and a member of a .dat archive standing for a folder. The facade
// never chooses them; a caller builds them directly. Unlike the other readers they tell the user
// about damaged data (a read or a decode failure) through the damaged-data reporter.
#pragma once

#include <string>

#include "files/compress_file.h"

// The archive enclosing a path (the walk of FindEnclosingArchive with ".dat") and the member name.
bool FindDatArchive(const std::string& path, std::string& archive, std::string& member);

// Receives the caption and text of a damaged-data message; the application installs one that shows
// a message box owned by its window. Without one the message goes to the diagnostic log.
using DatErrorReporter = void (*)(const char* caption, const char* text);
void SetDatErrorReporter(DatErrorReporter reporter);

// 1 loaded, else 0.
class CLZSSSingleFile : public CCompressFileBase {
public:
    CLZSSSingleFile() = default;
    ~CLZSSSingleFile() override;

protected:
    int _Load(const std::string& path) override { return _OpenDatFile(path); }
    void _Unload() override;
    int _OpenDatFile(const std::string& path);
};

// 1 loaded, 0 no archive, -1 the member is missing, damaged or cannot be read.
class CLZSSArchiveFile : public CCompressFileBase {
public:
    CLZSSArchiveFile() = default;
    ~CLZSSArchiveFile() override;

protected:
    int _Load(const std::string& path) override { return _OpenDatFile(path); }
    void _Unload() override;
    int _OpenDatFile(const std::string& path);
};
