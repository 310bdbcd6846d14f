// The sound mixer's cost per second of output with 1, 12 and 42 voices of mixed formats (the goal:
// 42 voices under 2% of one core), and the longest time a streaming refill holds its player's lock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "media/direct_sound.h"
#include "media/wave_sound_player.h"
#include "platform/com/com.h"
#include "platform/dsound/dsound.h"
#include "platform/kernel/folders.h"

namespace {

// The block size must be set before the byte rate, which is computed from it. Pcm(44100, 2, 16)
// gives blocks of 4 bytes and 176400 bytes a second; Pcm(11025, 1, 8) gives 1 and 11025. The
// mixing benchmark also uses the byte rate as the size of a one-second buffer.
WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Holds COM and one device for a scope. Buffers made from the device have to be released before
// this object goes, since its destructor ends COM.
struct PullDevice {
    IDirectSound* device = nullptr;
    PullDevice()
    {
        platform::RegisterDirectSound();
        // Pull mode is chosen before the device exists; output is then produced by the benchmark's
        // own RenderDirectSound calls.
        platform::SetDirectSoundPullMode(true);
        CoInitialize(nullptr);
        CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound, reinterpret_cast<void**>(&device));
        device->Initialize(nullptr);
        // No window is created here; the handle is just a non-null number.
        device->SetCooperativeLevel(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1)), DSSCL_PRIORITY);
    }
    ~PullDevice()
    {
        device->Release();
        CoUninitialize();
    }
};

// Voices of the formats a game mixes: music, voices and effects at several rates and depths.
void BM_MixOneSecond(benchmark::State& state)
{
    PullDevice pull;
    const WAVEFORMATEX formats[] = {Pcm(44100, 2, 16), Pcm(22050, 1, 16), Pcm(48000, 2, 16), Pcm(11025, 1, 8),
                                    Pcm(44100, 1, 16), Pcm(22050, 2, 8)};
    std::vector<IDirectSoundBuffer*> buffers;
    for (int i = 0; i < state.range(0); ++i) {
        // The formats repeat every six voices: one voice is 44.1 kHz stereo only, 12 voices use
        // each format twice and 42 use each seven times. The copy is needed because the
        // description takes a pointer to a non-const format.
        WAVEFORMATEX f = formats[i % 6];
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_GETCURRENTPOSITION2,
                          f.nAvgBytesPerSec, 0, &f};
        IDirectSoundBuffer* b = nullptr;
        pull.device->CreateSoundBuffer(&desc, &b, nullptr);
        void *p1, *p2;
        DWORD s1, s2;
        // A lock of the whole buffer from offset 0 cannot wrap, so the first region holds
        // everything and only p1 is filled.
        b->Lock(0, f.nAvgBytesPerSec, &p1, &s1, &p2, &s2, 0);
        for (DWORD k = 0; k < s1; ++k) static_cast<std::uint8_t*>(p1)[k] = static_cast<std::uint8_t>(k * 37 + i);
        b->Unlock(p1, s1, p2, s2);
        // The minus applies before the remainder, which keeps its sign, so the volume stays within
        // -2999 to 0: voice 41 gets -3977 % 3000 = -977.
        b->SetVolume(-(i * 97) % 3000);
        // Pan stays within -2000 to 1999; voice 7 gets 4291 % 4000 - 2000 = -1709.
        b->SetPan((i * 613) % 4000 - 2000);
        // Looping keeps each one-second voice sounding however many iterations run.
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    std::vector<std::int16_t> out(44100 * 2);
    for (auto _ : state) {
        platform::RenderDirectSound(pull.device, out.data(), 44100);
        benchmark::DoNotOptimize(out.data());
    }
    // The time of one iteration is the CPU a second of output costs: as a share of one core.
    state.counters["core_percent"] = benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    for (IDirectSoundBuffer* b : buffers) b->Release();
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(12)->Arg(42)->Unit(benchmark::kMillisecond);

std::string DataFolder()
{
    static std::string folder;
    if (folder.empty()) {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/zt-sound-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        platform::SetDataFolder(folder);
        // The lambda can use folder without a capture because it is static. Being registered after
        // folder was constructed, the handler runs before folder is destroyed.
        std::atexit([] { std::filesystem::remove_all(folder); });
    }
    return folder;
}

// Ten seconds of a 44.1 kHz stereo chord as a wave file, and as Ogg Vorbis when oggenc is there.
std::string MakeMusic(bool ogg)
{
    const std::string wave = DataFolder() + "/music.wav";
    if (!std::filesystem::exists(wave)) {
        const DWORD frames = 441000;
        std::vector<std::int16_t> pcm(frames * 2);
        for (DWORD i = 0; i < frames; ++i)
            pcm[2 * i] = pcm[2 * i + 1] = static_cast<std::int16_t>(
                6000 * (std::sin(2 * M_PI * 220 * i / 44100.0) + std::sin(2 * M_PI * 277 * i / 44100.0)));
        std::FILE* f = std::fopen(wave.c_str(), "wb");
        // Values go out in the host's byte order, which matches RIFF on a little-endian machine
        // only.
        auto put32 = [&](DWORD v) { std::fwrite(&v, 4, 1, f); };
        auto put16 = [&](WORD v) { std::fwrite(&v, 2, 1, f); };
        std::fwrite("RIFF", 1, 4, f);
        // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, plus 1764000 bytes of samples.
        put32(36 + frames * 4);
        std::fwrite("WAVEfmt ", 1, 8, f);
        put32(16);
        put16(1);
        put16(2);
        put32(44100);
        put32(176400);
        put16(4);
        put16(16);
        std::fwrite("data", 1, 4, f);
        put32(frames * 4);
        std::fwrite(pcm.data(), 2, pcm.size(), f);
        std::fclose(f);
    }
    if (!ogg) return "music.wav";
    const std::string encoded = DataFolder() + "/music.ogg";
    if (!std::filesystem::exists(encoded)) {
        const std::string command = "oggenc -Q -q 5 -o '" + encoded + "' '" + wave + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return {};
    }
    return "music.ogg";
}

// Plays six seconds of a looping stream, rendering it in quarter seconds and letting the streaming
// thread catch up after each; reports the longest single hold of the stream's lock by its thread.
void BM_StreamRefillLockHold(benchmark::State& state)
{
    const bool ogg = state.range(0) != 0;
    const std::string music = MakeMusic(ogg);
    if (music.empty()) {
        state.SkipWithError("oggenc is not installed");
        return;
    }
    const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xB0));
    platform::SetDirectSoundPullMode(true);
    // The handle serves as the key by which Initialize, Find and Release reach the same manager.
    CDirectSoundManager::Initialize(window);
    IDirectSound* device = CDirectSoundManager::Find(window)->GetInterface();
    unsigned longest = 0;
    for (auto _ : state) {
        CWaveSoundDSStream stream(CDirectSoundManager::Find(window));
        stream.Load(music);
        stream.Play(true, 0);
        // Rendering waits until the buffer reports that it is playing; the loop also ends if the
        // buffer is absent or the stream is no longer playing.
        while (stream.GetBuffer() && stream.IsPlaying()) {
            DWORD status = 0;
            if (stream.GetBuffer()->GetStatus(&status) == 1 && (status & DSBSTATUS_PLAYING)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // 11025 stereo frames are a quarter second at 44.1 kHz, so 24 steps make the six seconds.
        std::vector<std::int16_t> out(11025 * 2);
        for (int step = 0; step < 24; ++step) {
            // Read before rendering, so that cursor reads made during it count towards the two
            // awaited below.
            const DWORD before = platform::test::GetDirectSoundCursorReads(device);
            platform::RenderDirectSound(device, out.data(), 11025);
            while (platform::test::GetDirectSoundCursorReads(device) < before + 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stream.Stop();
        longest = std::max(longest, stream.GetLongestLockHold());
    }
    state.counters["longest_hold_us"] = longest;
    CDirectSoundManager::Release(window);
}
// One iteration already covers many refills. Real time is used because the calling thread mostly
// sleeps while another thread works; the result to read is the counter.
BENCHMARK(BM_StreamRefillLockHold)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
