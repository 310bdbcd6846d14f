// Reading and writing the script file image. The reader trusts nothing in the file: the count and
// every string length are checked against the bytes that are left, so a short or damaged file fails
// as a whole (empty script) without reading past its end or allocating more than it holds.
#include <cstring>

#include "adv/adv_command_control.h"
#include "adv/adv_script_format.h"
#include "game/store/store_file.h"

namespace {

using namespace adv_script_format;

class ImageReader {
public:
    // Keeps only the pointer, so the buffer must outlive the reader. m_Left is the number of bytes
    // still readable from m_Data; Skip moves both together.
    ImageReader(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Left(size) {}

    std::size_t Left() const { return m_Left; }

    bool ReadU32(std::uint32_t& value)
    {
        if (m_Left < 4) return false;
        // Put together byte by byte, so neither the machine's byte order nor the alignment of
        // m_Data matters: the bytes 79 01 00 00 (hex) give 0x179 = 377.
        value = static_cast<std::uint32_t>(m_Data[0]) | static_cast<std::uint32_t>(m_Data[1]) << 8 |
                static_cast<std::uint32_t>(m_Data[2]) << 16 | static_cast<std::uint32_t>(m_Data[3]) << 24;
        Skip(4);
        return true;
    }

    bool ReadI32(std::int32_t& value)
    {
        std::uint32_t raw = 0;
        if (!ReadU32(raw)) return false;
        value = static_cast<std::int32_t>(raw);
        return true;
    }

    // A length counting the zero byte, then the bytes; the text ends at the first zero byte. A length
    // of 0 (which the tool never writes) is an empty string.
    bool ReadString(std::string& text)
    {
        std::int32_t length = 0;
        // The length is compared with what is left after its own four bytes: with 10 bytes left, a
        // length of 11 fails. Those four bytes are then already consumed, so a caller cannot retry
        // and has to give up the image.
        if (!ReadI32(length) || length < 0 || static_cast<std::size_t>(length) > m_Left) return false;
        const auto* begin = reinterpret_cast<const char*>(m_Data);
        const std::size_t stored = static_cast<std::size_t>(length);
        const std::size_t usable = stored > 0 ? stored - 1 : 0;  // the last byte is the terminator
        // Searches only the bytes before the terminator. For a length of 5 and the bytes a, b, 0,
        // x, 0, usable is 4 and the text is "ab"; Skip still takes all 5, so the next field is
        // read from its proper start.
        const void* zero = std::memchr(begin, 0, usable);
        text.assign(begin, zero ? static_cast<const char*>(zero) - begin : usable);
        Skip(stored);
        return true;
    }

private:
    // Checks nothing itself: size must not exceed m_Left, or the unsigned subtraction would wrap
    // and later bounds checks would pass.
    void Skip(std::size_t size)
    {
        m_Data += size;
        m_Left -= size;
    }

    const std::uint8_t* m_Data;
    std::size_t m_Left;
};

void PutU32(std::string& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

void PutString(std::string& out, const std::string& text)
{
    // "ab" is stored as length 3, then a, b and a zero byte; an empty text takes five bytes, with
    // length 1.
    PutU32(out, static_cast<std::uint32_t>(text.size() + 1));
    out.append(text);
    out.push_back('\0');
}

}  // namespace

bool CAdvCommandControl::_ReadImage(const std::uint8_t* data, std::size_t size)
{
    // The size is tested first because memcmp may read all 19 magic bytes. The zero byte is
    // compared too, so a longer identifier with the same beginning is refused.
    if (!data || size < HeaderSize || std::memcmp(data, Magic, MagicSize) != 0) return false;
    ImageReader reader(data + MagicSize, size - MagicSize);
    std::uint32_t count = 0;
    // MinRecordSize is 212 + 132 = 344, so 1000 bytes left allow 2 records and a count of 3 is
    // refused before reserve can allocate for it. Dividing avoids a product that could overflow.
    if (!reader.ReadU32(count) || count > reader.Left() / MinRecordSize) return false;
    m_Commands.reserve(count);
    for (std::uint32_t n = 0; n < count; ++n) {
        auto command = std::make_unique<CAdvCommand>();
        std::uint32_t id = 0;
        // The fields must be read in the order SaveToMemory writes them. Once ok is false, no
        // later field is read.
        bool ok = reader.ReadU32(id) && reader.ReadI32(command->m_GridX) && reader.ReadI32(command->m_GridY) &&
                  reader.ReadI32(command->m_Kind);
        for (int i = 0; ok && i < CAdvCommand::IntCount; ++i) ok = reader.ReadI32(command->m_Ints[i]);
        ok = ok && reader.ReadU32(command->m_NextId);
        for (int i = 0; ok && i < CAdvCommand::LinkCount; ++i) ok = reader.ReadU32(command->m_Links[i]);
        ok = ok && reader.ReadString(command->m_Label);
        for (int i = 0; ok && i < CAdvCommand::StringCount; ++i) ok = reader.ReadString(command->m_Strings[i]);
        // The unfinished command is freed by its unique_ptr, but those appended in earlier rounds
        // remain; both loaders call Clear for that reason.
        if (!ok) return false;
        command->m_Id = id;
        _Append(std::move(command));
    }
    // Bytes after the last counted record are ignored.
    return true;
}

bool CAdvCommandControl::LoadFromMemory(const void* data, std::size_t size)
{
    Reset();
    if (!_ReadImage(static_cast<const std::uint8_t*>(data), size)) {
        Clear();
        return false;
    }
    // The start command is made current only once the whole image has been read.
    SetCurrent(CAdvCommand::StartId);
    return true;
}

// Writes the commands in list order, with the same field order as _ReadImage; a change to one
// needs the same change in the other and in the record sizes of the format header.
std::string CAdvCommandControl::SaveToMemory() const
{
    std::string out;
    out.append(Magic, MagicSize);
    PutU32(out, static_cast<std::uint32_t>(m_Commands.size()));
    for (const auto& command : m_Commands) {
        PutU32(out, command->m_Id);
        PutU32(out, static_cast<std::uint32_t>(command->m_GridX));
        PutU32(out, static_cast<std::uint32_t>(command->m_GridY));
        PutU32(out, static_cast<std::uint32_t>(command->m_Kind));
        for (std::int32_t value : command->m_Ints) PutU32(out, static_cast<std::uint32_t>(value));
        PutU32(out, command->m_NextId);
        for (std::uint32_t link : command->m_Links) PutU32(out, link);
        PutString(out, command->m_Label);
        for (const std::string& text : command->m_Strings) PutString(out, text);
    }
    return out;
}

bool CAdvCommandControl::Load(const std::string& path)
{
    Reset();
    m_FileName = path;
    std::string content;
    // Nothing has been appended yet when the file cannot be read, so this exit needs no Clear.
    if (!store_file::ReadGameFile(path, content)) return false;
    if (!_ReadImage(reinterpret_cast<const std::uint8_t*>(content.data()), content.size())) {
        Clear();
        return false;
    }
    SetCurrent(CAdvCommand::StartId);
    return true;
}

bool CAdvCommandControl::Save(const std::string& path)
{
    // The name is taken over even when the write then fails.
    m_FileName = path;
    return store_file::WriteFileSafely(path, SaveToMemory());
}
