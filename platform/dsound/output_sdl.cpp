/*
 * Plays a mixer through an SDL audio device. Open starts the device, after which SDL calls
 * Callback on its own thread and Callback has the mixer render straight into SDL's buffer. The
 * device holds a bare pointer to the mixer, so Close must return before the mixer is destroyed.
 */
#include <SDL.h>

#include "platform/dsound/output.h"
#include "platform/kernel/log.h"

namespace platform::dsound_detail {
namespace {

class CSdlAudioOutput final : public IAudioOutput {
public:
    bool Open(CSoundMixer* mixer, const PcmFormat& format) override
    {
        // Reopening drops the earlier device first, so its handle and subsystem reference are not
        // lost.
        Close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            LogDiagnostic("CSdlAudioOutput::Open() SDL audio: %s", SDL_GetError());
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format.rate);
        want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = 512;
        want.callback = &CSdlAudioOutput::Callback;
        want.userdata = mixer;
        SDL_AudioSpec have{};
        // With no changes allowed, SDL converts for the hardware itself, and the callback keeps
        // the requested format.
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_Device == 0) {
            LogDiagnostic("CSdlAudioOutput::Open() SDL audio device: %s", SDL_GetError());
            // Gives back the reference taken above, as Close does nothing without a device.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m_Block = format.block;
        // SDL opens devices paused.
        SDL_PauseAudioDevice(m_Device, 0);
        return true;
    }

    void Close() override
    {
        if (m_Device == 0) return;
        SDL_CloseAudioDevice(m_Device);  // waits for a running callback
        m_Device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    ~CSdlAudioOutput() override { Close(); }

private:
    static void SDLCALL Callback(void* user, Uint8* stream, int length)
    {
        auto* mixer = static_cast<CSoundMixer*>(user);
        const PcmFormat format = mixer->GetOutputFormat();
        // A zero block cannot be divided by.
        if (format.block == 0) {
            SDL_memset(stream, 0, static_cast<size_t>(length));
            return;
        }
        mixer->Render(stream, static_cast<std::size_t>(length) / format.block);
    }

    SDL_AudioDeviceID m_Device = 0;
    std::uint32_t m_Block = 0;
};

}  // namespace

std::unique_ptr<IAudioOutput> CreateSdlAudioOutput() { return std::make_unique<CSdlAudioOutput>(); }

}  // namespace platform::dsound_detail
