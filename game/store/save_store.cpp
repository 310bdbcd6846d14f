/*
 * Gives indexed access to the integer and string arrays, with the index checked in each getter, so
 * a bad one never reaches memory outside them. The writable getters hand out references into the
 * arrays; SetIntCount, SetStringCount and CopyFrom may invalidate them.
 */
#include "game/store/save_store.h"

#include <algorithm>
#include <cstring>

void CSaveStore::SetIntCount(int count) { m_Ints.assign(static_cast<std::size_t>(std::max(count, 0)), 0); }

void CSaveStore::SetStringCount(int count) { m_Strings.assign(static_cast<std::size_t>(std::max(count, 0)), std::string()); }

void CSaveStore::SetBlob(BYTE* data, int size)
{
    m_Blob = data;
    // A null pointer forces size 0, so a positive size implies a block.
    m_BlobSize = data && size > 0 ? size : 0;
}

int& CSaveStore::GetInt(int index)
{
    if (index >= 0 && index < GetIntCount()) return m_Ints[static_cast<std::size_t>(index)];
    // Reset on each miss, so an earlier stray write is not read back.
    m_OutOfRangeInt = 0;
    return m_OutOfRangeInt;
}

std::string& CSaveStore::GetString(int index)
{
    if (index >= 0 && index < GetStringCount()) return m_Strings[static_cast<std::size_t>(index)];
    m_OutOfRangeString.clear();
    return m_OutOfRangeString;
}

int CSaveStore::GetInt(int index) const
{
    return index >= 0 && index < GetIntCount() ? m_Ints[static_cast<std::size_t>(index)] : 0;
}

const std::string& CSaveStore::GetString(int index) const
{
    static const std::string empty;
    return index >= 0 && index < GetStringCount() ? m_Strings[static_cast<std::size_t>(index)] : empty;
}

void CSaveStore::Clear()
{
    std::fill(m_Ints.begin(), m_Ints.end(), 0);
    for (std::string& text : m_Strings) text.clear();
    if (m_Blob && m_BlobSize > 0) std::memset(m_Blob, 0, static_cast<std::size_t>(m_BlobSize));
}

void CSaveStore::CopyFrom(const CSaveStore& other)
{
    if (&other == this) return;
    m_Ints = other.m_Ints;
    m_Strings = other.m_Strings;
    // Both stores now share one block; Clear on either zeroes it for both.
    m_Blob = other.m_Blob;
    m_BlobSize = other.m_BlobSize;
}
