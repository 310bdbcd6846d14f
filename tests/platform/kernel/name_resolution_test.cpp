// Names matched case-insensitively through cached folder listings, and the confinement of
// game-data paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kernel/error.h"
#include "platform/kernel/file.h"
#include "platform/kernel/folders_posix.h"
#include "platform/kernel/handle.h"
#include "tests/platform/kernel/kernel_scratch.h"

namespace {

// Takes the scratch fixture as it stands; the type of its own lets TrustedListingTest derive from
// it and add only the clock and two helpers.
class NameResolutionTest : public KernelScratch {};

// Folds a stamp into one count of nanoseconds, so that stamps compare as plain integers: 2 s and 5
// ns give 2000000005. The cast comes before the multiplication, which keeps the product in 64 bits
// whatever the width of tv_sec.
std::int64_t Stamp(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Reads CLOCK_REALTIME because it counts from the same epoch as file stamps; a steady clock could
// not be compared with them.
std::int64_t RealNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return Stamp(now);
}

// Runs one hour ahead, so a folder changed just now looks an hour old. The hour is 3600 *
// 1000000000 ns, too large for 32 bits, hence the LL.
std::int64_t LongAfter() { return RealNow() + 3600LL * 1000000000; }

// Listings read while this is on are trusted at once, as those of folders settled long ago are, so
// what follows checks that a trusted listing still sees every change.
class TrustedListingTest : public NameResolutionTest {
protected:
    void SetUp() override
    {
        // The base prepares the folders first and the clock is swapped after it; TearDown undoes
        // the two in reverse order.
        NameResolutionTest::SetUp();
        platform::SetListingClock(&LongAfter);
    }
    void TearDown() override
    {
        // The clock is set through a free function and so outlives the fixture; without this call
        // LongAfter would stay in force for later tests of the process.
        platform::SetListingClock(nullptr);
        NameResolutionTest::TearDown();
    }
    // Waits until the clock the file system stamps with has moved past the folders' stamps, so
    // that the change that follows gives the folder a new one (a change in the same tick is what
    // the racy-listing rule, not the stamps, catches).
    void NextTick() const
    {
        std::int64_t newest = 0;
        // Covers the data folder and its direct subfolders only. A test that changes a folder
        // further down gets no wait for that folder's stamps.
        std::vector<std::string> folders {data};
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            if (entry.is_directory()) folders.push_back(entry.path().string());
        }
        for (const std::string& folder : folders) {
            struct stat st {};
            // A failed ASSERT leaves only this method, which therefore has to return void; the
            // calling test carries on with its next line.
            ASSERT_EQ(stat(folder.c_str(), &st), 0);
            // Takes the later of both stamps over all the folders: 100 and 105 for one, 90 and 110
            // for another, give 110.
            newest = std::max({newest, Stamp(st.st_mtim), Stamp(st.st_ctim)});
        }
        // The probe lies in root, beside the data folder and not in it, so that writing it does
        // not restamp a folder that was just measured.
        const std::string probe = root + "/probe";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // Each write makes the file system stamp the probe with its own time, whose ticks can
            // be coarser than those of clock_gettime.
            Put("probe", "x");
            struct stat p {};
            ASSERT_EQ(stat(probe.c_str(), &p), 0);
            // The comparison is strict because an equal stamp still means the same tick: with
            // newest at 1000, a probe at 1000 goes round again and one at 1004 returns.
            if (Stamp(p.st_ctim) > newest) return;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the file system clock stands still";
        }
    }
    bool Exists(const std::string& windows) const
    {
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA(windows.c_str(), &found);
        // A failed search answers INVALID_HANDLE_VALUE, which is not null, so a plain truth test
        // would take each miss for a hit.
        if (h == INVALID_HANDLE_VALUE) return false;
        FindClose(h);
        return true;
    }
};

// Every lookup is checked both ways: the host path it gives and whether a search finds it.
TEST_F(TrustedListingTest, ChangesAfterAListingWasTrustedAreSeenAtOnce)
{
    Put("game/Ev01.bmp", "");
    Put("game/BG/Old.bmp", "");
    // These lookups read the folders before anything changes. Without them the cases below would
    // list the folders for the first time and show nothing about outdated listings.
    EXPECT_EQ(Host("ev01.BMP"), data + "/Ev01.bmp");
    EXPECT_TRUE(Exists("EV01.bmp"));
    EXPECT_FALSE(Exists("new.bmp"));  // listed now, while missing
    EXPECT_FALSE(Exists("bg\\new.bmp"));
    EXPECT_TRUE(Exists("bg\\OLD.BMP"));

    // The rows are a sequence, each starting from the state the one before it left: New.bmp is
    // created, renamed to Moved.bmp, found as MOVED.bmp, and in the last row renamed to MOVED.BMP.
    // Moving or dropping a row that makes a change breaks those that build on it.
    const struct {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and are handed the data folder.
        // An empty body asks a second question about the state already reached.
        void (*change)(const std::string& data);
        // For a name that is gone, host repeats the spelling asked for: once New.bmp is renamed,
        // new.bmp gives data/new.bmp.
        std::string path, host;
        bool exists;
    } cases[] = {
        {"created", [](const std::string& d) { std::ofstream(d + "/New.bmp") << ""; }, "NEW.bmp", data + "/New.bmp", true},
        {"created below", [](const std::string& d) { std::ofstream(d + "/BG/New.bmp") << ""; }, "bg\\new.BMP",
         data + "/BG/New.bmp", true},
        {"renamed", [](const std::string& d) { std::filesystem::rename(d + "/New.bmp", d + "/Moved.bmp"); }, "new.bmp",
         data + "/new.bmp", false},
        {"renamed to", [](const std::string&) {}, "MOVED.bmp", data + "/Moved.bmp", true},
        {"removed", [](const std::string& d) { std::filesystem::remove(d + "/Ev01.bmp"); }, "ev01.bmp",
         data + "/ev01.bmp", false},
        {"removed, as named", [](const std::string&) {}, "Ev01.bmp", data + "/Ev01.bmp", false},
        {"made again", [](const std::string& d) { std::ofstream(d + "/Ev01.bmp") << ""; }, "Ev01.bmp",
         data + "/Ev01.bmp", true},
        {"made again, in any case", [](const std::string&) {}, "EV01.BMP", data + "/Ev01.bmp", true},
        {"folder renamed", [](const std::string& d) { std::filesystem::rename(d + "/BG", d + "/Bg2"); }, "bg\\old.bmp",
         data + "/bg/old.bmp", false},
        {"folder renamed to", [](const std::string&) {}, "BG2\\OLD.bmp", data + "/Bg2/Old.bmp", true},
        {"same name, other case", [](const std::string& d) { std::filesystem::rename(d + "/Moved.bmp", d + "/MOVED.BMP"); },
         "moved.bmp", data + "/MOVED.BMP", true},
    };
    for (const auto& c : cases) {
        // Under LongAfter a listing counts as settled at once, so a change in the tick of the
        // folder's last stamp could be missed; the wait therefore has to come before the change.
        NextTick();
        c.change(data);
        EXPECT_EQ(Host(c.path), c.host) << c.what;
        EXPECT_EQ(Exists(c.path), c.exists) << c.what;
    }
}

TEST_F(TrustedListingTest, NamesMatchInAnyCaseFromTrustedListings)
{
    Put("game/BG/Sub/Ev01.BMP", "");
    // Two files that differ only in case, which needs a case-sensitive file system on the host.
    // Each must be reachable by its exact name.
    Put("game/bg2/a.bmp", "");
    Put("game/bg2/A.bmp", "");
    for (int pass = 0; pass < 2; ++pass) {  // the second from the listings the first left
        // Matching goes component by component until one is missing: in bg\missing\x.BMP, bg
        // becomes BG as on disk, and missing/x.BMP is appended unchanged. Both kinds of slash
        // separate components.
        const std::string cases[][2] = {
            {"bg\\sub\\ev01.bmp", data + "/BG/Sub/Ev01.BMP"},
            {"BG/SUB/EV01.BMP", data + "/BG/Sub/Ev01.BMP"},
            {"BG/Sub/Ev01.BMP", data + "/BG/Sub/Ev01.BMP"},
            {"bg\\sub\\new.bmp", data + "/BG/Sub/new.bmp"},
            {"bg\\missing\\x.BMP", data + "/BG/missing/x.BMP"},
            {"missing\\x.BMP", data + "/missing/x.BMP"},
            {"bg2\\a.bmp", data + "/bg2/a.bmp"},
            {"bg2\\A.bmp", data + "/bg2/A.bmp"},
            {Win(data), data},
        };
        for (const auto& c : cases) EXPECT_EQ(Host(c[0]), c[1]) << c[0] << " pass " << pass;
    }
    // A missing file reports a missing file; a missing folder on the way, a missing path.
    WIN32_FIND_DATAA found;
    // Both names are relative and start from the data folder, so the first has an existing parent
    // and the second has none. Each error is read before another call can replace it.
    EXPECT_EQ(FindFirstFileA("nothing.bmp", &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("nowhere\\nothing.bmp", &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Runs on the ordinary clock over folders written a moment ago; the matching rules must not depend
// on whether a listing is trusted.
TEST_F(NameResolutionTest, EachComponentMatchesExactlyElseInAnyCase)
{
    Put("game/BG/Sub/Ev01.BMP", "");
    Put("game/bg2/a.bmp", "");
    Put("game/bg2/A.bmp", "");  // both cases: the exact one wins
    const std::string cases[][2] = {
        {"bg\\sub\\ev01.bmp", data + "/BG/Sub/Ev01.BMP"},
        {"BG/SUB/EV01.BMP", data + "/BG/Sub/Ev01.BMP"},
        {"bg\\sub\\new.bmp", data + "/BG/Sub/new.bmp"},  // the missing rest as given
        {"bg\\missing\\x.BMP", data + "/BG/missing/x.BMP"},
        {"bg2\\a.bmp", data + "/bg2/a.bmp"},
        {"bg2\\A.bmp", data + "/bg2/A.bmp"},
        {Win(data) + "\\bg\\Sub", data + "/BG/Sub"},
    };
    for (const auto& c : cases) EXPECT_EQ(Host(c[0]), c[1]) << c[0];
}

// Changes the folder through the program's own calls first, then behind its back. Host is mostly
// asked in a spelling that differs from the one on disk, so an outdated listing would show up as a
// wrong path.
TEST_F(NameResolutionTest, ListingsSeeWhatTheProgramAndOthersChange)
{
    std::filesystem::create_directories(data + "/bg");
    EXPECT_EQ(Host("bg\\ev01.bmp"), data + "/bg/ev01.bmp");  // listed now, while missing

    HANDLE h = CreateFileA("bg\\Ev01.bmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // The earlier lookup found no such file. Had that miss been kept, the answer would repeat
    // EV01.BMP instead of giving the name on disk.
    EXPECT_EQ(Host("bg\\EV01.BMP"), data + "/bg/Ev01.bmp");

    // The source is named in another case than on disk and must still be found. The target does
    // not exist yet, so its own spelling is the one stored.
    ASSERT_TRUE(MoveFileExA("bg\\ev01.bmp", "bg\\Renamed.bmp", 0));
    EXPECT_EQ(Host("bg\\renamed.BMP"), data + "/bg/Renamed.bmp");
    EXPECT_EQ(Host("bg\\EV01.BMP"), data + "/bg/EV01.BMP");

    ASSERT_TRUE(CreateDirectoryA("bg\\Sub", nullptr));
    EXPECT_EQ(Host("bg\\sub"), data + "/bg/Sub");
    ASSERT_TRUE(RemoveDirectoryA("bg\\sub"));
    // With Sub gone, the spelling asked for comes back; an answer of Sub would mean that the old
    // listing was still in use.
    EXPECT_EQ(Host("bg\\sub"), data + "/bg/sub");
    ASSERT_TRUE(DeleteFileA("bg\\renamed.bmp"));
    EXPECT_EQ(Host("bg\\renamed.BMP"), data + "/bg/renamed.BMP");

    // Changes made by other programs, right after the folder was listed.
    Put("game/bg/Other.bmp", "");
    EXPECT_EQ(Host("bg\\other.bmp"), data + "/bg/Other.bmp");
    // No NextTick comes before this rename, so it may share a tick with the listing just read.
    // Here it is the racy-listing rule that has to notice it.
    std::filesystem::rename(data + "/bg/Other.bmp", data + "/bg/Moved.bmp");
    EXPECT_EQ(Host("bg\\other.bmp"), data + "/bg/other.bmp");
    EXPECT_EQ(Host("bg\\moved.bmp"), data + "/bg/Moved.bmp");
}

TEST_F(NameResolutionTest, GameDataPathsStayInsideTheGameFolders)
{
    // Only the place where a path ends counts. In x\..\..\game\a the second .. leaves the data
    // folder and game enters it again, so it is inside; bg\..\..\a.bmp leaves and stays out.
    const struct {
        std::string path;
        bool inside;
    } cases[] = {
        {"bg\\a.bmp", true},
        {"save\\slot.sav", true},
        {"SAVE\\..\\bg\\a.bmp", true},
        {Win(data), true},
        {Win(data) + "\\x\\..\\..\\game\\a", true},
        {"..\\a.bmp", false},
        {"bg\\..\\..\\a.bmp", false},
        {Win(root) + "\\other\\a.bmp", false},
        {Win(data) + "x\\a.bmp", false},  // a sibling whose name begins with the data folder's
        {"\\etc\\passwd", false},
        {"C:\\a.bmp", false},
        {"Q:\\a.bmp", false},  // no CD-ROM drive
        {"\\\\server\\share\\a.bmp", false},
    };
    for (const auto& c : cases) {
        std::string full;
        EXPECT_EQ(platform::ConfineGameDataPath(c.path.c_str(), full), c.inside) << c.path;
    }
    // Set only after the table, whose Q: row expects that there is no such drive.
    platform::SetCdRomFolder(root + "/cd");
    std::string full;
    // The .. steps stop at the root of the drive: data is entered and left, the second .. has
    // nowhere to go, and x remains.
    EXPECT_TRUE(platform::ConfineGameDataPath("Q:\\data\\..\\..\\x", full));
    EXPECT_EQ(full, "Q:\\x");
    // Case and the kind of slash make no difference: A\b\C lies below a/B. The reverse does not
    // hold, as a folder is not inside its own subfolder.
    EXPECT_TRUE(platform::IsPathInsideFolder("z:\\A\\b\\C", "Z:\\a/B"));
    EXPECT_FALSE(platform::IsPathInsideFolder("Z:\\a", "Z:\\a\\b"));
}

}  // namespace
