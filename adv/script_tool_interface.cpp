/*
 * Opens a named block of shared memory and reads and writes its fields at fixed offsets, as bytes,
 * 32-bit numbers or zero-padded paths. Create comes first; field accesses then sit between Lock,
 * which sets m_View, and Unlock, which clears it. The accessors test only m_View, so after a
 * failed Lock reads give 0 or an empty string and writes do nothing.
 */
#include "adv/script_tool_interface.h"

#include <cstring>

#include "platform/kernel/file_mapping.h"
#include "runtime/text.h"

CScriptToolInterface::~CScriptToolInterface() { Close(); }

bool CScriptToolInterface::Create()
{
    // Starting from the closed state means that any failure below leaves m_Created false, and Lock
    // then refuses.
    Close();
    if (m_Name.empty() || !m_Memory.Create(m_Name.c_str(), BlockSize, 0)) return false;
    // An existing block keeps its own size: one too small for the fields is not ours to touch.
    if (platform::GetFileMappingSize(m_Memory.GetHandle()) < BlockSize) {
        m_Memory.Close();
        return false;
    }
    m_Created = true;
    return true;
}

bool CScriptToolInterface::Lock()
{
    if (!m_Created) return false;
    m_View = static_cast<BYTE*>(m_Memory.Map());
    return m_View != nullptr;
}

void CScriptToolInterface::Unlock()
{
    if (!m_Created) return;
    m_Memory.Unmap();
    m_View = nullptr;
}

void CScriptToolInterface::Close()
{
    m_Memory.Close();
    m_View = nullptr;
    m_Created = false;
}

bool CScriptToolInterface::IsPresent(int party) const
{
    // The range test must come first: party 3 would read byte 3, which is Flag0 and not a presence
    // mark.
    return party >= 0 && party <= 2 && GetByte(Offsets::Presence + static_cast<std::size_t>(party)) != 0;
}

void CScriptToolInterface::_SetPresence(int party, bool present)
{
    // Takes and drops the lock itself. Unlock clears m_View, so a call made inside a caller's own
    // Lock would end that caller's access too.
    if (!Lock()) return;
    SetByte(Offsets::Presence + static_cast<std::size_t>(party), present ? 1 : 0);
    Unlock();
}

int CScriptToolInterface::GetByte(std::size_t offset) const { return m_View ? m_View[offset] : 0; }

void CScriptToolInterface::SetByte(std::size_t offset, int value)
{
    if (m_View) m_View[offset] = static_cast<BYTE>(value);
}

int CScriptToolInterface::GetInt32(std::size_t offset) const
{
    if (!m_View) return 0;
    const BYTE* p = m_View + offset;
    // Built byte by byte, so neither alignment nor the host's byte order matters: 2C 01 00 00
    // gives 300, and four FF bytes give -1.
    return static_cast<int>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void CScriptToolInterface::SetInt32(std::size_t offset, int value)
{
    if (!m_View) return;
    const auto raw = static_cast<std::uint32_t>(value);
    BYTE* p = m_View + offset;
    p[0] = static_cast<BYTE>(raw);
    p[1] = static_cast<BYTE>(raw >> 8);
    p[2] = static_cast<BYTE>(raw >> 16);
    p[3] = static_cast<BYTE>(raw >> 24);
}

std::string CScriptToolInterface::GetPath(std::size_t offset) const
{
    if (!m_View) return std::string();
    // The peer may leave the field without its zero: never read past the field.
    const char* field = reinterpret_cast<const char*>(m_View + offset);
    return std::string(field, strnlen(field, PathSize));
}

void CScriptToolInterface::SetPath(std::size_t offset, const std::string& path)
{
    if (!m_View) return;
    std::size_t length = 0;
    // Cut to fit between characters, never inside a double-byte one.
    while (length < path.size()) {
        const std::size_t step = IsLeadByte(static_cast<unsigned char>(path[length])) && length + 1 < path.size() ? 2 : 1;
        // One byte is kept for the zero. With 258 bytes taken, a double-byte character would make
        // 260, over 259, so the path ends at 258.
        if (length + step > PathSize - 1) break;
        length += step;
    }
    std::memcpy(m_View + offset, path.data(), length);
    // Clears the whole rest of the field, at least one byte, so the path is terminated and no tail
    // of a longer old path remains.
    std::memset(m_View + offset + length, 0, PathSize - length);
}
