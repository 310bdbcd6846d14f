// Shared by the named kernel objects (mutexes, file mappings): the per-user folder of their lock
// files, the encoding of names into safe file names, and the presence protocol across processes.
//
// Presence: every process that has a named object open holds a shared flock on the object's presence
// file. Creating, opening and closing happen under one exclusive guard flock of the folder, so a party
// can tell, without races, whether anyone else has the object open (it can take the presence file
// exclusively only when nobody has). A party that dies loses its locks, so a dead party counts as gone.
// Internal to platform/kernel.
#pragma once

#include <string>

namespace platform::named {

// The folder for lock files: "$XDG_RUNTIME_DIR/zantorie" when that is a private folder of ours, else
// "/tmp/zantorie-<uid>", made 0700 and checked to be ours and private. Empty when neither can be had.
const std::string& RuntimeFolder();

// A file name standing for any name (any bytes, any length): a readable prefix of its safe characters,
// a 128-bit hash of all its bytes, and the suffix.
std::string EncodeName(const std::string& name, const char* suffix);

// Opens or creates a file of the runtime folder for locking: 0600, never through a symbolic link,
// refused unless it is a regular file of ours. -1 on failure.
int OpenLockFile(const std::string& fileName);

// Removes a file of the runtime folder (only while holding the guard and knowing nobody else is present).
void RemoveLockFile(const std::string& fileName);

// The exclusive guard of the create, open and close steps, held for its scope. It waits a bounded
// time for a peer that holds it, then gives up (IsHeld false).
class CreationGuard {
public:
    CreationGuard();
    ~CreationGuard();
    CreationGuard(const CreationGuard&) = delete;
    CreationGuard& operator=(const CreationGuard&) = delete;
    bool IsHeld() const { return m_File >= 0; }

private:
    int m_File = -1;
};

// Under the guard: opens the presence file, tells whether any other party has it open, and keeps a
// shared lock on it. Answers the file (-1 on failure).
int JoinPresence(const std::string& fileName, bool& othersPresent);

// Under the guard: answers whether this party was the last one present (then the caller may remove
// what the object left behind while still under the guard). The file stays open; the caller closes it.
bool IsLastPresent(int presenceFile);

}  // namespace platform::named
