// Sounds synthesised for the demo: tones with an envelope, glides, noise, mixed into float samples
// and encoded to Ogg Vorbis (the game's sound format) through libvorbisenc. The system sounds use
// it now; music and voices add their own recipes on the same pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Attack, decay and release in seconds; sustain as a part of the peak (0 to 1).
struct CEnvelope {
    double attack = 0.005;
    double decay = 0.05;
    double sustain = 0.6;
    double release = 0.05;
};

struct CTone {
    double start = 0;        // seconds
    double length = 0.1;     // seconds, release included
    double frequency = 440;  // Hz at the start
    double frequencyEnd = 0; // Hz at the end (0: no glide)
    double amplitude = 0.5;  // peak, 0 to 1
    Wave wave = Wave::Sine;
    CEnvelope envelope;
    double pan = 0;          // -1 left to 1 right (stereo only)
    double vibrato = 0;      // depth in semitones, at 5.5 Hz
};

class CPcm {
public:
    CPcm(int rate, int channels, double seconds);

    int Rate() const { return m_Rate; }
    int Channels() const { return m_Channels; }
    size_t Frames() const { return m_Samples.size() / static_cast<size_t>(m_Channels); }
    double Seconds() const { return static_cast<double>(Frames()) / m_Rate; }
    const std::vector<float>& Samples() const { return m_Samples; }  // interleaved
    float Sample(size_t frame, int channel) const;

    void AddTone(const CTone& tone);
    // A chord: one tone per frequency, the amplitude shared out.
    void AddChord(CTone tone, const std::vector<double>& frequencies);
    // Another sound mixed in from start seconds, times gain.
    void Mix(const CPcm& other, double start, double gain = 1.0);
    // A short feedback echo: delay seconds, each repeat times feedback.
    void Echo(double delay, double feedback, int repeats);
    // Scales every sample so that the loudest reaches peak.
    void Normalize(double peak);
    // The loudest sample (absolute) and the root mean square between two times.
    double Peak() const;
    double Rms(double from, double to) const;

    std::vector<std::int16_t> ToInt16() const;

private:
    int m_Rate;
    int m_Channels;
    std::vector<float> m_Samples;
};

// The frequency of a note: 0 is A4 (440 Hz), each step a semitone.
double NoteFrequency(int semitonesFromA4);

// Writes the sound as Ogg Vorbis (quality -0.1 to 1) at a host path; false on any failure.
bool EncodeOgg(const CPcm& pcm, const std::string& hostPath, float quality = 0.4f);
// Writes the sound as a RIFF wave file of 16-bit PCM (the form of the story's sound effects) at a
// host path; false on any failure.
bool EncodeWave(const CPcm& pcm, const std::string& hostPath);

}  // namespace content
