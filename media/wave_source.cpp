#include "media/wave_source.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "files/file.h"
#include "platform/kernel/log.h"
#include "runtime/path.h"
#include "runtime/text.h"

namespace {

// Milliseconds as an int: a file may claim a length no int holds (a lying data size or end
// position), which is held to the largest, never let wrap to a negative length.
int ToMilliseconds(std::uint64_t milliseconds) { return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds); }

int SecondsToMilliseconds(double seconds)
{
    if (!(seconds > 0)) return 0;
    const double milliseconds = seconds * 1000;
    return milliseconds >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(milliseconds);
}

}  // namespace

// ---- CWaveSource ----

CWaveSource::CWaveSource() = default;
CWaveSource::~CWaveSource() = default;

bool CWaveSource::Open(const std::string& file)
{
    m_Impl.reset();
    std::string name, extension;
    SplitFileName(file, name, extension);
    if (ToLower(extension) == "ogg")
        m_Impl = std::make_unique<CWaveSourceOgg>();
    else
        m_Impl = std::make_unique<CWaveSourceRiff>();
    if (m_Impl->Open(file)) return true;
    m_Impl->Close();
    return false;
}

void CWaveSource::Close()
{
    if (m_Impl) m_Impl->Close();
}

int CWaveSource::GetLength() { return m_Impl ? m_Impl->GetLength() : 0; }
double CWaveSource::GetLengthSeconds() { return m_Impl ? m_Impl->GetLengthSeconds() : 0.0; }
const WAVEFORMATEX* CWaveSource::GetFormat() { return m_Impl ? m_Impl->GetFormat() : nullptr; }
int CWaveSource::GetPosition() { return m_Impl ? m_Impl->GetPosition() : 0; }
bool CWaveSource::SetPosition(int milliseconds) { return m_Impl && m_Impl->SetPosition(milliseconds); }
int CWaveSource::GetType() { return m_Impl ? m_Impl->GetType() : 0; }

DWORD CWaveSource::Read(void* buffer, DWORD bytes, bool loop, bool* ended)
{
    if (!m_Impl) {
        if (ended) *ended = false;
        return 0;
    }
    return m_Impl->Read(buffer, bytes, loop, ended);
}

// ---- CWaveSourceRiff ----

CWaveSourceRiff::CWaveSourceRiff() = default;
CWaveSourceRiff::~CWaveSourceRiff() { Close(); }

bool CWaveSourceRiff::Open(const std::string& file)
{
    Close();
    m_File = std::make_unique<CFile>();
    if (!m_File->Load(file)) {
        LogDiagnostic("CWaveSourceRiff::Open() %s cannot be read", file.c_str());
        Close();
        return false;
    }
    char magic[4] = {};
    if (m_File->Read(magic, 1, 4) != 4 || std::memcmp(magic, "RIFF", 4) != 0) {
        LogDiagnostic("CWaveSourceRiff::Open() %s has no \"RIFF\" at its start", file.c_str());
        Close();
        return false;
    }
    if (_WalkChunks()) return true;
    WAVEFORMATEX format{};
    if (!m_File->Seek(20, 0) || m_File->Read(&format, 1, 16) != 16) {
        LogDiagnostic("CWaveSourceRiff::Open() %s: %u bytes hold no format", file.c_str(), static_cast<unsigned>(m_File->GetSize()));
        Close();
        return false;
    }
    format.cbSize = 0;
    m_Format = format;
    // Without data the source closes itself: length 0, no format.
    if (!_FindDataChunk()) LogDiagnostic("CWaveSourceRiff::Open() %s has no \"data\" chunk", file.c_str());
    return true;
}

bool CWaveSourceRiff::_WalkChunks()
{
    const std::uint64_t size = m_File->GetSize();
    char form[4] = {};
    if (!m_File->Seek(8, 0) || m_File->Read(form, 1, 4) != 4 || std::memcmp(form, "WAVE", 4) != 0) return false;
    WAVEFORMATEX format{};
    bool haveFormat = false;
    std::uint64_t at = 12;
    while (at + 8 <= size) {
        char header[8];
        if (!m_File->Seek(static_cast<LONG>(at), 0) || m_File->Read(header, 1, 8) != 8) return false;
        DWORD chunkSize = 0;
        std::memcpy(&chunkSize, header + 4, 4);
        const std::uint64_t body = at + 8;
        if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            // 16 bytes of PCM format; an 18-byte record adds an extra size, others more: only the
            // first 16 are the format record.
            if (chunkSize < 16 || m_File->Read(&format, 1, 16) != 16) return false;
            format.cbSize = 0;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) return false;
            m_Format = format;
            m_DataStart = static_cast<DWORD>(body);
            // A truncated file promises more data than it holds: only what is there is played.
            m_DataSize = static_cast<DWORD>(std::min<std::uint64_t>(chunkSize, size - body));
            return m_File->Seek(static_cast<LONG>(m_DataStart), 0);
        }
        at = body + chunkSize + (chunkSize & 1);  // chunks of odd size are followed by a pad byte
    }
    return false;
}

bool CWaveSourceRiff::_FindDataChunk()
{
    if (!m_File) return false;
    const DWORD size = m_File->GetSize();
    if (size >= 40 && m_File->Seek(36, 0)) {
        for (DWORD remaining = size - 36; remaining > 4;) {
            char word[4];
            if (m_File->Read(word, 1, 4) != 4) break;
            remaining -= 4;
            if (std::memcmp(word, "data", 4) != 0) continue;
            DWORD dataSize = 0;
            if (m_File->Read(&dataSize, 1, 4) != 4) break;
            m_DataStart = m_File->Tell();
            // A truncated file promises more data than it holds: only what is there is played.
            m_DataSize = dataSize <= size - m_DataStart ? dataSize : size - m_DataStart;
            return true;
        }
    }
    Close();
    return false;
}

void CWaveSourceRiff::Close()
{
    m_Format = WAVEFORMATEX{};
    m_DataSize = 0;
    m_DataStart = 0;
    if (m_File) m_File->Close();
    m_File.reset();
}

int CWaveSourceRiff::GetLength()
{
    if (m_Format.nAvgBytesPerSec == 0) return 0;
    return ToMilliseconds(static_cast<std::uint64_t>(m_DataSize) * 1000 / m_Format.nAvgBytesPerSec);
}

double CWaveSourceRiff::GetLengthSeconds() { return GetLength() / 1000.0; }

const WAVEFORMATEX* CWaveSourceRiff::GetFormat() { return m_File ? &m_Format : nullptr; }

int CWaveSourceRiff::GetPosition()
{
    if (!m_File || m_Format.nAvgBytesPerSec == 0) return 0;
    const DWORD position = m_File->Tell();
    if (position < m_DataStart) return 0;
    return ToMilliseconds(static_cast<std::uint64_t>(position - m_DataStart) * 1000 / m_Format.nAvgBytesPerSec);
}

bool CWaveSourceRiff::SetPosition(int milliseconds)
{
    if (!m_File || !m_File->Seek(static_cast<LONG>(m_DataStart), 0)) return false;
    if (m_Format.nAvgBytesPerSec == 0 || milliseconds <= 0) return true;
    DWORD offset = static_cast<DWORD>(static_cast<std::uint64_t>(milliseconds) * m_Format.nAvgBytesPerSec / 1000);
    // Whole frames only: an odd offset would be heard as noise or with the channels swapped.
    if (m_Format.nBlockAlign > 1) offset -= offset % m_Format.nBlockAlign;
    if (offset > m_DataSize) offset = m_DataSize - (m_Format.nBlockAlign > 1 ? m_DataSize % m_Format.nBlockAlign : 0);
    return m_File->Seek(static_cast<LONG>(offset), 1);
}

DWORD CWaveSourceRiff::Read(void* buffer, DWORD bytes, bool loop, bool* ended)
{
    bool endedHere = false;
    DWORD placed = 0;
    if (buffer != nullptr && bytes > 0 && m_File && m_DataSize > 0) {
        auto* out = static_cast<std::uint8_t*>(buffer);
        const DWORD end = m_DataStart + m_DataSize;
        // Nothing read since the last wrap: a loop must not spin on data it cannot read. A read that
        // starts at the end (the last one ended exactly there) wraps before it counts.
        bool emptyPass = false;
        while (bytes > 0) {
            DWORD position = m_File->Tell();
            if (position < m_DataStart || position > end) {
                m_File->Seek(static_cast<LONG>(m_DataStart), 0);
                position = m_DataStart;
            }
            const DWORD want = position + bytes <= end ? bytes : end - position;
            const DWORD got = want ? m_File->Read(out + placed, 1, want) : 0;
            placed += got;
            bytes -= got;
            if (got > 0) emptyPass = false;
            if (bytes == 0) break;
            // The end of the data, or a short read, which counts as the end.
            m_File->Seek(static_cast<LONG>(m_DataStart), 0);
            if (!loop || emptyPass) {
                endedHere = true;
                break;
            }
            emptyPass = true;
        }
    }
    if (ended) *ended = endedHere;
    return placed;
}

// ---- CWaveSourceOgg ----

struct CWaveSourceOgg::Stream {
    OggVorbis_File file;
};

namespace {

size_t OggRead(void* buffer, size_t size, size_t count, void* source)
{
    return static_cast<CFile*>(source)->Read(buffer, static_cast<DWORD>(size), static_cast<DWORD>(count));
}

int OggSeek(void* source, ogg_int64_t offset, int origin)
{
    if (offset < INT32_MIN || offset > INT32_MAX) return -1;
    return static_cast<CFile*>(source)->Seek(static_cast<LONG>(offset), origin) ? 0 : -1;
}

int OggClose(void* source)
{
    static_cast<CFile*>(source)->Close();
    return 0;
}

long OggTell(void* source) { return static_cast<long>(static_cast<CFile*>(source)->Tell()); }

}  // namespace

CWaveSourceOgg::CWaveSourceOgg() = default;
CWaveSourceOgg::~CWaveSourceOgg() { Close(); }

bool CWaveSourceOgg::Open(const std::string& file)
{
    Close();
    m_File = std::make_unique<CFile>();
    if (!m_File->Load(file)) {
        LogDiagnostic("CWaveSourceOgg::Open() %s cannot be read", file.c_str());
        m_File.reset();
        return false;
    }
    auto stream = std::make_unique<Stream>();
    const ov_callbacks callbacks{&OggRead, &OggSeek, &OggClose, &OggTell};
    if (const int result = ov_open_callbacks(m_File.get(), &stream->file, nullptr, 0, callbacks); result != 0) {
        LogDiagnostic("CWaveSourceOgg::Open() %s is no Ogg Vorbis stream (%d)", file.c_str(), result);
        m_File.reset();
        return false;
    }
    const vorbis_info* info = ov_info(&stream->file, 0);
    if (!ov_seekable(&stream->file) || info == nullptr || info->channels <= 0 || info->rate <= 0) {
        LogDiagnostic("CWaveSourceOgg::Open() %s: %s", file.c_str(),
                      !ov_seekable(&stream->file) ? "the stream cannot be seeked" : "the first link has no channels or rate");
        ov_clear(&stream->file);
        m_File.reset();
        return false;
    }
    m_Stream = std::move(stream);
    m_Name = file;
    m_Format.wFormatTag = WAVE_FORMAT_PCM;
    m_Format.nChannels = static_cast<WORD>(info->channels);
    m_Format.nSamplesPerSec = static_cast<DWORD>(info->rate);
    m_Format.wBitsPerSample = 16;
    m_Format.nBlockAlign = static_cast<WORD>(info->channels * 2);
    m_Format.nAvgBytesPerSec = static_cast<WORD>(info->channels * 2) * static_cast<DWORD>(info->rate);
    m_Format.cbSize = 0;
    // The sound is the links in the first one's format; a later link in another would be heard at
    // the wrong speed, so the sound ends before it. (Whether a link can be decoded is found only
    // when it is reached: a decoder set up and refused spoils the link's headers for another try.)
    const int links = static_cast<int>(ov_streams(&m_Stream->file));
    m_Links = 0;
    m_Seconds = 0.0;
    while (m_Links < links && _SameFormat(m_Links)) {
        const double seconds = ov_time_total(&m_Stream->file, m_Links);
        if (seconds > 0) m_Seconds += seconds;
        ++m_Links;
    }
    if (m_Links < links)
        LogDiagnostic("CWaveSourceOgg::Open() %s: link %d of %d has another rate or channel count; the sound ends before it",
                      file.c_str(), m_Links + 1, links);
    // A first link whose decoder cannot be set up (its codebooks are damaged) has nothing to play.
    SetPosition(0);  // refused without harm for a stream of no length
    if (m_Broken) {
        LogDiagnostic("CWaveSourceOgg::Open() %s: the first link cannot be decoded", file.c_str());
        Close();
        return false;
    }
    return true;
}

bool CWaveSourceOgg::_SameFormat(int link)
{
    const vorbis_info* info = ov_info(&m_Stream->file, link);
    return info != nullptr && info->channels == m_Format.nChannels && info->rate > 0 &&
           static_cast<DWORD>(info->rate) == m_Format.nSamplesPerSec;
}

void CWaveSourceOgg::Close()
{
    if (m_Stream) ov_clear(&m_Stream->file);
    m_Stream.reset();
    if (m_File) m_File->Close();
    m_File.reset();
    m_Format = WAVEFORMATEX{};
    m_Links = 0;
    m_Seconds = 0.0;
    m_Name.clear();
    m_AtLinkEnd = false;
    m_Broken = false;
}

int CWaveSourceOgg::GetLength()
{
    if (!m_Stream) return 0;
    return SecondsToMilliseconds(m_Seconds);
}

double CWaveSourceOgg::GetLengthSeconds() { return m_Stream ? m_Seconds : 0.0; }

const WAVEFORMATEX* CWaveSourceOgg::GetFormat() { return m_Stream ? &m_Format : nullptr; }

int CWaveSourceOgg::GetPosition()
{
    if (!m_Stream) return 0;
    return SecondsToMilliseconds(ov_time_tell(&m_Stream->file));
}

bool CWaveSourceOgg::SetPosition(int milliseconds)
{
    if (!m_Stream) return false;
    if (m_Broken) {
        // Opened again, the stream is decoded from a state vorbisfile made itself.
        const std::string name = m_Name;
        if (!Open(name)) return false;
    }
    // Whole seconds only, as the players expect of this source.
    const int seconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    const int result = ov_time_seek(&m_Stream->file, seconds);
    // A time outside the stream is refused before anything moves; any other failure leaves the
    // decoder at a link it must not be asked to decode.
    if (result == 0) {
        m_AtLinkEnd = false;
    } else if (result != OV_EINVAL) {
        m_AtLinkEnd = true;
        m_Broken = true;
    }
    return result == 0;
}

DWORD CWaveSourceOgg::Read(void* buffer, DWORD bytes, bool loop, bool* ended)
{
    bool endedHere = false;
    DWORD placed = 0;
    if (m_Stream && buffer != nullptr && bytes > 0) {
        auto* out = static_cast<char*>(buffer);
        bool rewound = false;  // nothing decoded since seeking back to the start
        int holes = 0;
        while (placed < bytes) {
            long result = 0;
            if (!m_AtLinkEnd) {
                int link = 0;
                const DWORD rest = bytes - placed;
                const int want = rest > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(rest);
                result = ov_read(&m_Stream->file, out + placed, want, 0, 2, 1, &link);
                if (result == OV_HOLE) {
                    // A hole (a page lost or damaged) is skipped; a stream that gives nothing else
                    // is at its end.
                    if (++holes <= 64) continue;
                    result = 0;
                } else if (result < 0) {
                    // A link that cannot be decoded (a bad link) ends the sound.
                    LogDiagnostic("CWaveSourceOgg::Read() %s cannot be decoded on (%ld); the sound ends there", m_Name.c_str(), result);
                    m_AtLinkEnd = true;
                    m_Broken = true;
                    result = 0;
                } else if (result > 0 && link >= m_Links) {
                    // So does a link in another format; what was decoded of it is not the sound's.
                    m_AtLinkEnd = true;
                    result = 0;
                }
            }
            if (result > 0) {
                placed += static_cast<DWORD>(result);
                rewound = false;
                holes = 0;
                continue;
            }
            // The end of the sound. A looping read that finds nothing right after going back to
            // the start would spin for ever: the stream has nothing to give.
            if (!loop || rewound || !SetPosition(0)) {
                endedHere = true;
                break;
            }
            rewound = true;
            holes = 0;
        }
    }
    if (ended) *ended = endedHere;
    return placed;
}
