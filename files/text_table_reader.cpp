/*
 * Holds a text in one owned buffer and hands it out line by line, split into fields. ReadLine
 * takes a raw line, lets _Clean drop comments and squeeze repeated separators, and passes the rest
 * to _Split; the read pointer carries the position between calls. These steps copy a lead byte
 * together with its trail byte, so that a trail byte is not taken for a separator or slash.
 */
#include "files/text_table_reader.h"

#include "files/file.h"
#include "platform/kernel/memory.h"
#include "runtime/text.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}

CTextTableReader::~CTextTableReader() { Close(); }

bool CTextTableReader::Open(const std::string& path)
{
    CFile file;
    if (!file.Load(path)) return false;
    const DWORD size = file.GetSize();
    if (size > 0x7FFFFFFE) return false;  // the size is kept as an int
    auto* buffer = static_cast<char*>(GlobalAlloc(GMEM_NOCOMPACT, static_cast<SIZE_T>(size) + 1));
    if (buffer == nullptr) return false;
    // Only a whole file counts: a short read would leave bytes that were never set.
    if (size > 0 && file.Read(buffer, size, 1) != 1) {
        GlobalFree(buffer);
        return false;
    }
    buffer[size] = '\n';
    // The old text is released only now, so a failed Open leaves it readable.
    Close();
    m_Buffer = buffer;
    m_ReadPointer = buffer;
    m_Size = static_cast<int>(size);
    m_LineCount = 0;
    return true;
}

// The added line feed at index m_Size is still to be read, so a text of 2 bytes ends when the
// pointer reaches 3.
bool CTextTableReader::_IsPastEnd() const { return m_Buffer == nullptr || m_ReadPointer - m_Buffer > m_Size; }

bool CTextTableReader::IsEnd() const { return _IsPastEnd(); }

void CTextTableReader::_ReadRawLine(std::string& line)
{
    line.clear();
    while (!_IsPastEnd()) {
        const char c = *m_ReadPointer++;
        if (IsLeadByte(static_cast<unsigned char>(c))) {
            // The byte after a lead byte is its trail byte. The last content byte is followed by
            // the added line feed, so a trail byte is always inside the buffer.
            line += c;
            line += *m_ReadPointer++;
            continue;
        }
        if (c == '\n') break;
        if (c == '\r') continue;
        line += c;
    }
}

std::string CTextTableReader::_Clean(const std::string& line) const
{
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < line.size()) {
            out += c;
            out += line[++i];
            continue;
        }
        if (IsBlank(c) && m_CompactBlanks) {
            out += c;
            while (i + 1 < line.size() && IsBlank(line[i + 1])) ++i;
            continue;
        }
        // With the flag set "1,,,2" becomes "1,2", so empty fields vanish.
        if (c == ',' && m_CompactCommas) {
            out += c;
            while (i + 1 < line.size() && line[i + 1] == ',') ++i;
            continue;
        }
        // Only a comment at the very start leaves the line empty and makes ReadLine skip it.
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        out += c;
    }
    return out;
}

void CTextTableReader::_Split(const std::string& line, int n, std::string* fields) const
{
    if (n <= 0 || fields == nullptr) return;
    size_t i = 0;
    // _Clean has cut a leading run of blanks to one character; a space there could open an empty
    // first field.
    if (m_CompactBlanks && !line.empty() && line[0] == ' ') i = 1;
    int field = 0;
    // Text after the n-th field is dropped: with n = 2, "a,b,c" gives "a" and "b".
    for (; i < line.size() && field < n; ++i) {
        const char c = line[i];
        if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < line.size()) {
            fields[field] += c;
            fields[field] += line[++i];
            continue;
        }
        const bool separator = (c == ',' && m_CommaSeparator) || (IsBlank(c) && m_BlankSeparator && m_CommaSeparator);
        if (separator) {
            ++field;
        } else {
            fields[field] += c;
        }
    }
}

bool CTextTableReader::ReadLine(int n, std::string* fields)
{
    // _Split appends, so the fields must start empty; at the end of the text they stay so.
    for (int i = 0; fields != nullptr && i < n; ++i) fields[i].clear();
    if (_IsPastEnd()) return false;
    std::string raw, clean;
    for (;;) {
        _ReadRawLine(raw);
        if (raw.empty()) {
            if (_IsPastEnd()) return false;
            continue;
        }
        clean = _Clean(raw);
        if (!clean.empty()) break;
        if (_IsPastEnd()) return false;
    }
    _Split(clean, n, fields);
    ++m_LineCount;
    return true;
}

void CTextTableReader::Rewind()
{
    m_ReadPointer = m_Buffer;
    m_LineCount = 0;
}

bool CTextTableReader::SeekLine(int n)
{
    Rewind();
    for (int i = 0; i < n; ++i) {
        // Lines count as ReadLine returns them, without the empty ones: SeekLine(2) makes the
        // third the next.
        if (_IsPastEnd() || !ReadLine(0, nullptr)) return false;
    }
    return true;
}

char* CTextTableReader::Allocate(DWORD n)
{
    // Unlike in Open, the old text is gone even when this fails.
    Close();
    if (n > 0x7FFFFFFE) return nullptr;
    auto* buffer = static_cast<char*>(GlobalAlloc(GMEM_NOCOMPACT, static_cast<SIZE_T>(n) + 1));
    if (buffer == nullptr) return nullptr;
    buffer[n] = '\n';
    m_Buffer = buffer;
    m_ReadPointer = buffer;
    m_Size = static_cast<int>(n);
    return buffer;
}

void CTextTableReader::Close()
{
    if (m_Buffer != nullptr) GlobalFree(m_Buffer);
    // Cleared so that a second Close, as from the destructor, frees nothing and _IsPastEnd holds.
    m_Buffer = nullptr;
    m_ReadPointer = nullptr;
    m_Size = 0;
}

void CTextTableReader::Release()
{
    Close();
    m_LineCount = 0;
}
