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

// RIFF wave files: the format at offset 20, the data chunk found by scanning 4-byte words from
// offset 36 on.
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
    bool _FindDataChunk();

    std::unique_ptr<CFile> m_File;
    WAVEFORMATEX m_Format{};
    DWORD m_DataSize = 0;
    DWORD m_DataStart = 0;
};

// Ogg Vorbis files decoded with vorbisfile over the file layer.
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
    std::unique_ptr<CFile> m_File;
    std::unique_ptr<Stream> m_Stream;  // the vorbisfile state while open
    WAVEFORMATEX m_Format{};
};
