/*
 * Works through the registry calls: creating, opening, querying, enumerating and deleting keys and
 * values, and the errors for missing rights, short buffers and handles that have gone stale. Most
 * tests build their keys with CreateKey below HKEY_CURRENT_USER. Sizes are passed in and out
 * through the same variable, so it has to be set again before each call that takes a buffer.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Creates the key or opens it if it exists, and reports a failure at once as a failed expectation.
// The caller owns the handle and must close it.
HKEY CreateKey(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    // A writable array, since the class parameter is not const and a string literal would not
    // convert to it.
    char keyClass[] = "";
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, keyClass, REG_OPTION_NON_VOLATILE, access, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
}

TEST(Registry, CreateReportsNewAndExistingKeysAndMatchesNamesInAnyCase)
{
    DWORD disposition = 0;
    // One call also creates the missing levels on the way to the last key.
    HKEY key = CreateKey(HKEY_CURRENT_USER, "Software\\Zt\\Deep\\Key", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\zt\\deep\\KEY", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);  // closed handles are refused, not followed
}

TEST(Registry, QueryAnswersTypeAndSizeAndRefusesShortBuffers)
{
    HKEY key = CreateKey(HKEY_CURRENT_USER, "Software\\Zt");
    const BYTE data[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(RegSetValueExA(key, "Bytes", 0, REG_BINARY, data, sizeof data), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer the call only reports the type and the size needed.
    EXPECT_EQ(RegQueryValueExA(key, "bytes", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 5u);
    BYTE buffer[8] = {};
    // Four bytes are offered for a value of five: the call answers the size needed and leaves the
    // buffer as it was, which the zero in buffer[0] shows.
    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Bytes", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(buffer[0], 0);
    // On the way in this is the capacity, 8; on the way out it is the length of the value, 5.
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "Bytes", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(buffer, data, 5), 0);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "BYTES"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Bytes"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(Registry, RightsAreThoseTheKeyWasOpenedWith)
{
    HKEY writable = CreateKey(HKEY_CURRENT_USER, "Software\\Zt");
    RegCloseKey(writable);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zt", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    const DWORD one = 1;
    // The key itself can be written, as its creation with full access shows; it is the narrower
    // right given at opening that refuses the write.
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    char name[MAX_PATH];
    DWORD nameSize = sizeof name;
    // Reading values and listing subkeys are separate rights, so KEY_QUERY_VALUE does not cover
    // this call.
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The variable still held the closed handle, so a failed open has to clear it.
    EXPECT_EQ(key, nullptr);
}

TEST(Registry, MachineKeysNeedRoot)
{
    platform::SetTestRegistryMachineWritable(0);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    char keyClass[] = "";
    // Asking only for KEY_READ does not help, because the key would first have to be made.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zt", 0, keyClass, 0, KEY_READ, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);  // a new key cannot be made
    // Reading an existing machine key stays allowed, in any case of its name.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    char value[MAX_PATH];
    DWORD size = sizeof value;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(value, "Z:\\opt");
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion"), ERROR_ACCESS_DENIED);

    // Turns writing back on, after which the same open that was refused above succeeds.
    platform::SetTestRegistryMachineWritable(1);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(Registry, DeletingAKeyInvalidatesItsHandlesAndNeedsNoSubkeys)
{
    // The handle is that of Child, the last part of the path; Parent comes into being on the way.
    HKEY parent = CreateKey(HKEY_CURRENT_USER, "Software\\Zt\\Parent\\Child");
    RegCloseKey(parent);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zt\\Parent"), ERROR_ACCESS_DENIED);
    HKEY child = CreateKey(HKEY_CURRENT_USER, "Software\\Zt\\Parent\\Child");
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zt\\Parent\\child"), ERROR_SUCCESS);
    const DWORD one = 1;
    // The handle outlives its key: using it answers that the key is deleted, while closing it
    // still succeeds.
    EXPECT_EQ(RegSetValueExA(child, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zt\\Parent\\Child"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_INVALID_PARAMETER);  // never a hive
    // The same call was refused above; with Child gone, Parent has no subkeys left and can be
    // deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zt\\Parent"), ERROR_SUCCESS);
}

TEST(Registry, SubkeysEnumerateInNameOrder)
{
    // Made in the order b, A, c, so the expected Abc cannot come from the order of creation.
    for (const char* name : {"Software\\Zt\\List\\b", "Software\\Zt\\List\\A", "Software\\Zt\\List\\c"}) {
        RegCloseKey(CreateKey(HKEY_CURRENT_USER, name));
    }
    HKEY list = CreateKey(HKEY_CURRENT_USER, "Software\\Zt\\List", KEY_READ);
    std::string names;
    char name[MAX_PATH];
    DWORD index = 0;
    for (;; ++index) {
        // Declared inside the loop because each call overwrites it with the length of the name,
        // here 1, which would be too small a capacity for the next call.
        DWORD size = sizeof name;
        const LSTATUS result = RegEnumKeyExA(list, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS) {
            EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
            break;
        }
        EXPECT_EQ(size, std::strlen(name));
        names += name;
    }
    EXPECT_EQ(names, "Abc");
    // A name of one letter needs two bytes with its terminator, so a capacity of 1 is just too
    // small.
    DWORD tiny = 1;
    EXPECT_EQ(RegEnumKeyExA(list, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(list);
}

}  // namespace
