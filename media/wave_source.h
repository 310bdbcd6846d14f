// Wave sources turn a sound file, read through the file layer, into PCM bytes for the players:
// RIFF wave files as stored, Ogg Vorbis files decoded to 16 bits. CWaveSource picks the
// implementation by the file's extension ("ogg" in any case selects Ogg Vorbis).
#pragma once

#include <memory>
#include <string>

#include "platform/dsound/dsound.h"

class CFile;

class IWaveSource {
public:
    virtual bool Open(const std::string& file) = 0;
    virtual void Close() = 0;
    virtual int GetLength() = 0;  // milliseconds
    virtual double GetLengthSeconds() = 0;
    virtual const WAVEFORMATEX* GetFormat() = 0;  // null when closed
    virtual int GetPosition() = 0;  // milliseconds
    virtual bool SetPosition(int milliseconds) = 0;
    // Places up to bytes bytes; with loop the data wraps to its start as often as needed, without
    // it *ended is set when the data ran out. Answers the bytes placed.
    virtual DWORD Read(void* buffer, DWORD bytes, bool loop, bool* ended) = 0;
    virtual int GetType() = 0;  // 1 RIFF wave, 2 Ogg Vorbis
    virtual ~IWaveSource() = default;
};

class CWaveSource : public IWaveSource {
public:
    CWaveSource();
    ~CWaveSource() override;
    bool Open(const std::string& file) override;
    void Close() override;
    int GetLength() override;
    double GetLengthSeconds() override;
    const WAVEFORMATEX* GetFormat() override;
    int GetPosition() override;
    bool SetPosition(int milliseconds) override;
    DWORD Read(void* buffer, DWORD bytes, bool loop, bool* ended) override;
    int GetType() override;

private:
    std::unique_ptr<IWaveSource> m_Impl;
};

// RIFF wave files: the "fmt " and "data" chunks are found by walking the chunks by their sizes;
// when that finds no complete pair, the format is taken from offset 20 and the data chunk found by
// scanning 4-byte words from offset 36 on, as files that played before that walk existed expect.
class CWaveSourceRiff : public IWaveSource {
public:
    CWaveSourceRiff();
    ~CWaveSourceRiff() override;
    bool Open(const std::string& file) override;
    void Close() override;
    int GetLength() override;
    double GetLengthSeconds() override;
    const WAVEFORMATEX* GetFormat() override;
    int GetPosition() override;
    bool SetPosition(int milliseconds) override;
    DWORD Read(void* buffer, DWORD bytes, bool loop, bool* ended) override;
    int GetType() override { return 1; }

private:
    // Walks the chunks after the RIFF header; true when it found a "fmt " of at least 16 bytes and
    // a "data" chunk, which are then the source's format and data.
    bool _WalkChunks();
    bool _FindDataChunk();

    std::unique_ptr<CFile> m_File;
    WAVEFORMATEX m_Format{};
    DWORD m_DataSize = 0;
    DWORD m_DataStart = 0;
};

// Ogg Vorbis files decoded with vorbisfile over the file layer. The sound is the first links of
// the stream that share the first link's format: it ends at a link that cannot be decoded or has
// another rate or channel count.
class CWaveSourceOgg : public IWaveSource {
public:
    CWaveSourceOgg();
    ~CWaveSourceOgg() override;
    bool Open(const std::string& file) override;
    void Close() override;
    int GetLength() override;
    double GetLengthSeconds() override;
    const WAVEFORMATEX* GetFormat() override;
    int GetPosition() override;
    bool SetPosition(int milliseconds) override;
    DWORD Read(void* buffer, DWORD bytes, bool loop, bool* ended) override;
    int GetType() override { return 2; }

private:
    struct Stream;
    bool _SameFormat(int link);

    std::unique_ptr<CFile> m_File;
    std::unique_ptr<Stream> m_Stream;  // the vorbisfile state while open
    WAVEFORMATEX m_Format{};
    int m_Links = 0;          // links that belong to the sound
    double m_Seconds = 0.0;   // their length
    std::string m_Name;
    // The sound ended at a link of its own: nothing more is decoded until a seek succeeds.
    bool m_AtLinkEnd = false;
    // vorbisfile failed to decode or seek: it must not be asked to decode again, even after a
    // seek, so the next seek opens the stream anew.
    bool m_Broken = false;
};
