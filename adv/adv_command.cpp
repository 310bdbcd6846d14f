/*
 * Reading a string parameter with its index checked, and comparing two commands field by field up
 * to the first difference.
 */
#include "adv/adv_command.h"

const std::string& CAdvCommand::GetString(int index) const
{
    // The result is a reference, so the fallback must outlive the call; a static string does.
    static const std::string empty;
    return index >= 0 && index < StringCount ? m_Strings[index] : empty;
}

bool CAdvCommand::HasSameContent(const CAdvCommand& other) const
{
    if (m_Kind != other.m_Kind || m_NextId != other.m_NextId || m_GridX != other.m_GridX ||
        m_GridY != other.m_GridY || m_Label != other.m_Label || m_Id != other.m_Id)
        return false;
    for (int i = 0; i < IntCount; ++i)
        if (m_Ints[i] != other.m_Ints[i]) return false;
    for (int i = 0; i < StringCount; ++i)
        if (m_Strings[i] != other.m_Strings[i]) return false;
    for (int i = 0; i < LinkCount; ++i)
        if (m_Links[i] != other.m_Links[i]) return false;
    return true;
}
