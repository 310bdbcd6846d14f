/*
 * Exercises CRegistryKey: its typed values, the listing and deletion of subkeys and the rights on
 * the machine keys, and then the folder lookups that rest on stored values. An object works below
 * one root and holds one open key at a time; Create() and Open() move it to another key, and the
 * value calls act on that key. HasAdminRights() keeps its first answer and the store reads the
 * environment on first use, so tests that expect different results need separate processes.
 */
#include "runtime/registry_key.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/system.h"

namespace {

// Shared by most tests. Each creates it before use, so none relies on another having run.
constexpr char kTestKey[] = "Software\\ZantorieTests";

TEST(RegistryKey, StringsRoundTrip)
{
    CRegistryKey key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.Create(kTestKey));
    EXPECT_TRUE(key.SetString("Name", "\xD6\xD0 text"));
    std::string text = "stale";
    EXPECT_TRUE(key.GetString("name", text));  // names are case-insensitive
    EXPECT_EQ(text, "\xD6\xD0 text");
    DWORD size = 0;
    EXPECT_EQ(key.GetValueInfo("NAME", &size), REG_SZ);
    // Sizes count bytes: two for the first character, five for " text" and one for the zero.
    EXPECT_EQ(size, 8u);  // with the terminating zero

    EXPECT_TRUE(key.SetString("", "default"));
    EXPECT_TRUE(key.GetString("", text));
    EXPECT_EQ(text, "default");
    EXPECT_TRUE(key.DeleteValue(""));
    EXPECT_FALSE(key.GetString("", text));
    // A failed read empties the output instead of leaving "default" in it.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(key.DeleteValue("missing"));
}

TEST(RegistryKey, StringsEndAtTheirZeroOrTheirStoredSize)
{
    CRegistryKey key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.Create(kTestKey));
    // GetString() goes by the bytes, not the type, so binary values can stand in for strings
    // stored without a zero or with one in the middle.
    ASSERT_TRUE(key.SetBinary("unterminated", "abc", 3));
    ASSERT_TRUE(key.SetBinary("embedded", "ab\0cd", 5));
    ASSERT_TRUE(key.SetBinary("empty", "", 0));
    std::string text;
    EXPECT_TRUE(key.GetString("unterminated", text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(key.GetString("embedded", text));
    EXPECT_EQ(text, "ab");
    // A value of no bytes counts as no string at all, not as an empty one.
    EXPECT_FALSE(key.GetString("empty", text));
}

TEST(RegistryKey, DwordsNeedExactlyFourBytes)
{
    CRegistryKey key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.Create(kTestKey));
    ASSERT_TRUE(key.SetDword("dword", 0xDEADBEEF));
    const unsigned char four[4] = {1, 2, 3, 4};
    const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(key.SetBinary("four", four, 4));
    ASSERT_TRUE(key.SetBinary("eight", eight, 8));
    ASSERT_TRUE(key.SetString("text", "abc"));  // also 4 bytes with its zero

    DWORD value = 1;
    EXPECT_TRUE(key.GetDword("dword", value));
    EXPECT_EQ(value, 0xDEADBEEFu);
    EXPECT_TRUE(key.GetDword("four", value));  // only the size matters
    // The bytes 1, 2, 3, 4 are read with the lowest first, which gives 0x04030201.
    EXPECT_EQ(value, 0x04030201u);
    // "abc" and its zero are four bytes, so even a string passes as a number.
    EXPECT_TRUE(key.GetDword("text", value));
    // Set again before each failing read, to show that failure writes 0.
    value = 7;
    EXPECT_FALSE(key.GetDword("eight", value));
    EXPECT_EQ(value, 0u);
    value = 7;
    EXPECT_FALSE(key.GetDword("missing", value));
    EXPECT_EQ(value, 0u);
}

TEST(RegistryKey, BinaryValuesMustFitTheBuffer)
{
    CRegistryKey key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.Create(kTestKey));
    const unsigned char data[6] = {9, 8, 7, 6, 5, 4};
    ASSERT_TRUE(key.SetBinary("blob", data, sizeof data));
    unsigned char buffer[8] = {};
    // Six bytes do not fit into five: the call fails rather than return a part.
    EXPECT_FALSE(key.GetBinary("blob", buffer, 5));
    EXPECT_TRUE(key.GetBinary("blob", buffer, 6));
    EXPECT_EQ(std::memcmp(buffer, data, 6), 0);
    // The size is optional; a null pointer asks for the type only.
    EXPECT_EQ(key.GetValueInfo("blob", nullptr), REG_BINARY);
}

TEST(RegistryKey, ClosedOrMissingKeysAnswerNothing)
{
    CRegistryKey key(HKEY_CURRENT_USER);
    // The failed Open() leaves no key open, which is the state that the calls below are tested in.
    EXPECT_FALSE(key.Open("Software\\Missing\\Key", KEY_QUERY_VALUE));
    DWORD size = 5;
    EXPECT_EQ(key.GetValueInfo("x", &size), 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(key.SetString("x", "y"));
    std::string name = "stale";
    EXPECT_FALSE(key.EnumKey(name, 0));
    EXPECT_EQ(name, "");
    // Closing when nothing is open counts as success.
    EXPECT_TRUE(key.Close());
}

TEST(RegistryKey, SubkeysEnumerateAndDelete)
{
    CRegistryKey key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.Create(std::string(kTestKey) + "\\Beta"));
    ASSERT_TRUE(key.Create(std::string(kTestKey) + "\\alpha"));
    // After the two Create() calls the object stands on "alpha", so the parent is opened to list
    // its subkeys.
    ASSERT_TRUE(key.Open(kTestKey, KEY_READ));
    std::string name;
    EXPECT_TRUE(key.EnumKey(name, 0));
    // The order ignores case and creation: "Beta" was made first, and its capital B would come
    // before "a" in a plain byte comparison.
    EXPECT_EQ(name, "alpha");
    EXPECT_TRUE(key.EnumKey(name, 1));
    EXPECT_EQ(name, "Beta");
    EXPECT_FALSE(key.EnumKey(name, 2));

    // The path counts from the root and not from the open key, and its case does not matter.
    EXPECT_TRUE(key.DeleteKey(std::string(kTestKey) + "\\BETA"));
    EXPECT_TRUE(key.DeleteKey(std::string(kTestKey) + "\\Beta"));  // gone: nothing to delete
    EXPECT_TRUE(key.DeleteKey("Software\\Never\\There"));
    EXPECT_FALSE(key.DeleteKey(kTestKey));  // with this object open on it: closed first, but it has a subkey
    EXPECT_FALSE(key.SetString("x", "y"));  // closed
    // Subkeys have to go first; once this one is gone, the parent can be deleted.
    EXPECT_TRUE(key.DeleteKey(std::string(kTestKey) + "\\alpha"));
    EXPECT_TRUE(key.DeleteKey(kTestKey));
    EXPECT_FALSE(key.Open(kTestKey, KEY_READ));
}

TEST(RegistryKey, MachineKeysAreReadOnlyForAnOrdinaryUser)
{
    // Makes the store refuse writes to machine keys, as for a user without rights.
    platform::SetTestRegistryMachineWritable(0);
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(key.Create("Software\\ZantorieTests"));
    // Opening an existing key also fails when the access asked for includes writing.
    EXPECT_FALSE(key.Open("", KEY_ALL_ACCESS));
    EXPECT_FALSE(HasAdminRights());
    // Reading alone is allowed, so this succeeds and the write below is what gets refused.
    ASSERT_TRUE(key.Open("Software\\Microsoft\\Windows\\CurrentVersion", KEY_QUERY_VALUE));
    std::string value;
    EXPECT_TRUE(key.GetString("ProgramFilesDir", value));
    EXPECT_FALSE(key.SetString("ProgramFilesDir", "elsewhere"));
    // A key that exists but may not be deleted is not reported as deleted.
    EXPECT_FALSE(key.DeleteKey("Software\\Microsoft\\Windows\\CurrentVersion"));
    platform::SetTestRegistryMachineWritable(1);
    EXPECT_FALSE(HasAdminRights());  // decided on the first call
}

TEST(RegistryKey, RootCanWriteMachineKeys)
{
    // Must come before the first HasAdminRights() call, whose answer then stays.
    platform::SetTestRegistryMachineWritable(1);
    EXPECT_TRUE(HasAdminRights());
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(key.Create("Software\\ZantorieTests"));
    EXPECT_TRUE(key.SetDword("x", 1));
    EXPECT_TRUE(key.DeleteKey("Software\\ZantorieTests"));
}

TEST(RegistryKey, SeededFolders)
{
    setenv("XDG_DESKTOP_DIR", "/home/player/Schreibtisch", 1);  // read when the store is first used
    // Host folders appear as paths on drive Z:.
    EXPECT_EQ(GetProgramFilesPath(), "Z:\\opt");
    EXPECT_EQ(GetDesktopPath(), "Z:\\home\\player\\Schreibtisch");
}

TEST(RegistryKey, DesktopDefaultsToTheHomeFolder)
{
    // Both variables are settled before the first lookup. Without the desktop variable, the path
    // is "Desktop" below the home folder.
    unsetenv("XDG_DESKTOP_DIR");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(GetDesktopPath(), "Z:\\home\\player\\Desktop");
}

}  // namespace
