// Sound fixtures the tests make themselves (RIFF wave files and Ogg Vorbis through libvorbisenc),
// and a window with a DirectSound device in pull mode whose mix the tests render.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "media/direct_sound.h"
#include "runtime/app_interfaces.h"
#include "runtime/app_manager.h"
#include "runtime/timer_thread.h"
#include "platform/dsound/dsound.h"
#include "platform/kernel/folders.h"
#include "tests/support/wait_until.h"

namespace sound_test {

// The process's scratch data folder (game files are read from the data folder only), removed at exit.
inline std::string* g_DataFolder = nullptr;

inline const std::string& DataFolder()
{
    static const bool made = [] {
        char pattern[] = "/tmp/zt-sound-XXXXXX";
        g_DataFolder = new std::string(mkdtemp(pattern) ? pattern : "");
        platform::SetDataFolder(*g_DataFolder);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*g_DataFolder, ignored);
        });
        return true;
    }();
    (void)made;
    return *g_DataFolder;
}

// The host path of a file of the data folder; the game names it by its relative name.
inline std::string TempPath(const std::string& name) { return DataFolder() + "/" + name; }

struct WaveSpec {
    DWORD rate = 44100;
    WORD channels = 1;
    WORD bits = 16;
};

// The sample value of frame i, channel c, in 16-bit scale.
using SampleFunction = std::function<int(std::size_t frame, int channel)>;

inline SampleFunction Sine(double hz, DWORD rate, double amplitude = 12000)
{
    return [=](std::size_t i, int) { return static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate))); };
}

inline SampleFunction Constant(int value)
{
    return [=](std::size_t, int) { return value; };
}

inline std::vector<std::uint8_t> Pcm(const WaveSpec& spec, std::size_t frames, const SampleFunction& sample)
{
    const int block = spec.channels * spec.bits / 8;
    std::vector<std::uint8_t> bytes(frames * block);
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < spec.channels; ++c) {
            const int v = std::max(-32768, std::min(32767, sample(i, c)));
            if (spec.bits == 8) {
                bytes[i * block + c] = static_cast<std::uint8_t>((v >> 8) + 128);
            } else {
                const auto s = static_cast<std::int16_t>(v);
                std::memcpy(&bytes[i * block + 2 * c], &s, 2);
            }
        }
    }
    return bytes;
}

struct WaveOptions {
    std::vector<std::uint8_t> extraChunk;  // written between "fmt " and "data", with its header
    DWORD claimedDataSize = 0;             // 0: the real size
};

inline void Put32(std::vector<std::uint8_t>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void Put16(std::vector<std::uint8_t>& out, WORD v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline std::vector<std::uint8_t> WaveBytes(const WaveSpec& spec, const std::vector<std::uint8_t>& pcm,
                                           const WaveOptions& options = {})
{
    std::vector<std::uint8_t> out;
    const WORD block = static_cast<WORD>(spec.channels * spec.bits / 8);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put32(out, static_cast<DWORD>(36 + options.extraChunk.size() + pcm.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, WAVE_FORMAT_PCM);
    Put16(out, spec.channels);
    Put32(out, spec.rate);
    Put32(out, spec.rate * block);
    Put16(out, block);
    Put16(out, spec.bits);
    out.insert(out.end(), options.extraChunk.begin(), options.extraChunk.end());
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, options.claimedDataSize ? options.claimedDataSize : static_cast<DWORD>(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

// Writes a file into the data folder and answers the name to load it by.
inline std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = TempPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return name;
}

inline std::string WriteWave(const std::string& name, const WaveSpec& spec, std::size_t frames,
                             const SampleFunction& sample, const WaveOptions& options = {})
{
    return WriteFile(name, WaveBytes(spec, Pcm(spec, frames, sample), options));
}

// An Ogg Vorbis file of the given frames (0 makes a stream with no audio at all). Links of a chained
// stream need serial numbers of their own.
std::string WriteOgg(const std::string& name, DWORD rate, int channels, std::size_t frames, const SampleFunction& sample,
                     int serial = 20260101);

// The bytes of a file of the data folder.
std::vector<std::uint8_t> ReadFile(const std::string& name);

// The Ogg pages of a file's bytes: offset and length of each.
struct OggPageSpan {
    std::size_t offset;
    std::size_t length;
    std::size_t headerLength;
};
std::vector<OggPageSpan> OggPages(const std::vector<std::uint8_t>& bytes);
// Makes the page's checksum right again after its bytes were changed.
void FixOggChecksum(std::vector<std::uint8_t>& bytes, const OggPageSpan& page);
// Copies of an Ogg file, each with one byte of its setup headers (codebooks) damaged at another
// place, checksums right: vorbisfile takes some of them and cannot make a decoder of them.
std::vector<std::vector<std::uint8_t>> DamagedSetups(const std::vector<std::uint8_t>& bytes);

// The test thread's application as the sound code sees it: a window handle and a timer thread.
class CSoundTestApp : public IApp {
public:
    CSoundTestApp(HWND window, CTimerThread* timer) : m_Window(window), m_Timer(timer) {}
    void Main() override {}
    bool Run() override { return true; }
    bool PostClose() override { return false; }
    bool ForceClose() override { return false; }
    bool Continue() override { return true; }
    void Stop() override {}
    IWindow* GetWindow() override { return nullptr; }
    HWND GetHWnd() override { return m_Window; }
    CTimerThread* GetTimerThread() override { return m_Timer; }

private:
    HWND m_Window;
    CTimerThread* m_Timer;
};

// A fake window with a device in pull mode, registered as the test thread's application window.
class SoundDevice : public testing::Test {
protected:
    void SetUp() override
    {
        DataFolder();
        platform::SetDirectSoundPullMode(true);
        m_App = std::make_unique<CSoundTestApp>(Window(), TimerThread());
        CAppManager::SetApp(m_App.get());
        ASSERT_EQ(CAppManager::GetHWnd(), Window());
        m_Holder = std::make_unique<CDirectSoundHolder>();
        ASSERT_NE(CDirectSoundManager::Find(Window()), nullptr);
    }
    void TearDown() override
    {
        m_Holder.reset();
        CAppManager::RemoveApp(m_App.get());
    }
    // The timer thread the channels' fades run on; none unless a test makes one.
    virtual CTimerThread* TimerThread() { return nullptr; }

    std::unique_ptr<CSoundTestApp> m_App;
    std::unique_ptr<CDirectSoundHolder> m_Holder;

    static HWND Window() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5150)); }
    static IDirectSound* Device() { return CDirectSoundManager::Find(Window())->GetInterface(); }

    // The next frames of the mix, interleaved stereo at 44100 Hz.
    static std::vector<std::int16_t> Render(std::size_t frames)
    {
        std::vector<std::int16_t> out(frames * 2);
        EXPECT_TRUE(platform::RenderDirectSound(Device(), out.data(), static_cast<DWORD>(frames)));
        return out;
    }

    // Renders in steps, after each waiting until a streaming thread has read the cursors twice (and
    // so has acted on the new ones), or the sound has stopped.
    static std::vector<std::int16_t> RenderPaced(std::size_t frames, const std::function<bool()>& playing,
                                                 std::size_t step = 11025)
    {
        std::vector<std::int16_t> all;
        while (frames > 0) {
            const std::size_t n = std::min(frames, step);
            const DWORD before = platform::test::GetDirectSoundCursorReads(Device());
            const auto part = Render(n);
            all.insert(all.end(), part.begin(), part.end());
            frames -= n;
            EXPECT_TRUE(testing_support::WaitUntil(
                [&] { return platform::test::GetDirectSoundCursorReads(Device()) >= before + 2 || !playing(); }));
        }
        return all;
    }
};

// Frames whose left sample is far from silence.
inline std::size_t LoudFrames(const std::vector<std::int16_t>& mix, int threshold = 1000)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < mix.size(); i += 2) n += std::abs(mix[i]) >= threshold;
    return n;
}

}  // namespace sound_test
