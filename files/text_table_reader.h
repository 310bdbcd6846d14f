// Reads a small text file (a definition table) as lines of string fields. The whole file is
// loaded through CFile, so it may come from disk, an archive or a CD-ROM. Commas and, by default,
// blanks and tabs separate fields; "//" starts a comment; empty and comment-only lines are
// skipped; carriage returns are dropped; double-byte characters are never split.
#pragma once

#include <string>

#include "platform/types.h"

class CTextTableReader {
public:
    CTextTableReader() = default;
    virtual ~CTextTableReader();
    CTextTableReader(const CTextTableReader&) = delete;
    CTextTableReader& operator=(const CTextTableReader&) = delete;

    // Reads the whole file; false (and what was loaded before kept) when it cannot be read whole.
    bool Open(const std::string& path);
    // Splits the next line that holds anything into up to n fields (the rest of the line is
    // dropped; fields the line lacks are empty); false, with every field empty, when no line is
    // left. fields may be null when n is 0.
    bool ReadLine(int n, std::string* fields);
    // Nothing loaded, or every line read (the added final line feed consumed).
    bool IsEnd() const;
    void Rewind();
    // Rewinds and skips n lines; true when exactly n were there.
    bool SeekLine(int n);
    int GetLineNo() const { return m_LineCount; }
    // A buffer of n bytes for the caller to fill with text, followed by a line feed; null when out
    // of memory (then nothing is loaded).
    char* Allocate(DWORD n);
    void Close();
    // Close, and the line count back to 0.
    void Release();

    void SetBlankSeparator(bool on) { m_BlankSeparator = on; }
    void SetCommaSeparator(bool on) { m_CommaSeparator = on; }
    void SetCompactBlanks(bool on) { m_CompactBlanks = on; }
    void SetCompactCommas(bool on) { m_CompactCommas = on; }
    bool GetBlankSeparator() const { return m_BlankSeparator; }
    bool GetCommaSeparator() const { return m_CommaSeparator; }
    bool GetCompactBlanks() const { return m_CompactBlanks; }
    bool GetCompactCommas() const { return m_CompactCommas; }

private:
    bool _IsPastEnd() const;
    void _ReadRawLine(std::string& line);
    std::string _Clean(const std::string& line) const;
    void _Split(const std::string& line, int n, std::string* fields) const;

    char* m_Buffer = nullptr;
    char* m_ReadPointer = nullptr;
    int m_Size = 0;
    int m_LineCount = 0;
    bool m_BlankSeparator = true;
    bool m_CommaSeparator = true;
    bool m_CompactBlanks = true;
    bool m_CompactCommas = false;
};
