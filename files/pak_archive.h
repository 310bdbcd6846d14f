// The readers of .pak archives (pak_format.h): a member of a multi-file archive that stands for a
// folder, and a single-file archive that stands for one file. A request is always the full path
// the file would have if it were loose on disk.
//
// A multi-file archive's directory is parsed once and kept while the archive file is unchanged
// (same file, size and time of last write), so that repeated loads only read their member.
#pragma once

#include <string>

#include "files/compress_file.h"
#include "files/zip_buffer.h"

// The multi-file archive enclosing a path (the walk of FindEnclosingArchive with ".pak"), and the
// member name of the path in it.
bool FindPakArchive(const std::string& path, std::string& archive, std::string& member);
bool IsInPakArchive(const std::string& path);
// The single-file archive of the path exists, is one, and stores the path's file name (compared
// lower-cased).
bool IsPakSingleFile(const std::string& path);

// A member of a multi-file archive: 1 loaded, 0 no archive (or not one), -1 the archive lacks the
// member, is damaged, or the member cannot be read or unpacked.
class CZipArchiveFile : public CCompressFileBase {
public:
    CZipArchiveFile() = default;
    ~CZipArchiveFile() override;

protected:
    int _Load(const std::string& path) override;
    void _Unload() override;

private:
    CZipBuffer m_Zip;
};

// A single-file archive: 1 loaded, 0 on any failure.
class CZipSingleFile : public CCompressFileBase {
public:
    CZipSingleFile() = default;
    ~CZipSingleFile() override;

protected:
    int _Load(const std::string& path) override;
    void _Unload() override;

private:
    CZipBuffer m_Zip;
};
