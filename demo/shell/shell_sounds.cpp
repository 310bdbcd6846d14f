// The system sounds every screen shares: the hover blip (effect player 4), the press click
// (effect player 3) and a chime (effect player 5, loaded and kept for the screens that want it).
#include "demo/shell/shell_content.h"

#include "tools/content/synth.h"

namespace shell_content {

using namespace content;

namespace {

constexpr int kRate = 44100;

CPcm Hover()
{
    CPcm pcm(kRate, 2, 0.14);
    CTone blip;
    blip.length = 0.11;
    blip.frequency = NoteFrequency(15);      // C6
    blip.frequencyEnd = NoteFrequency(22);   // G6
    blip.amplitude = 0.5;
    blip.envelope = {0.003, 0.04, 0.35, 0.05};
    pcm.AddTone(blip);
    CTone body = blip;
    body.wave = Wave::Triangle;
    body.frequency = NoteFrequency(3);
    body.frequencyEnd = NoteFrequency(10);
    body.amplitude = 0.25;
    pcm.AddTone(body);
    pcm.Normalize(0.7);
    return pcm;
}

CPcm Press()
{
    CPcm pcm(kRate, 2, 0.24);
    CTone click;
    click.length = 0.012;
    click.wave = Wave::Noise;
    click.amplitude = 0.5;
    click.envelope = {0.001, 0.005, 0.3, 0.005};
    pcm.AddTone(click);
    CTone first;
    first.length = 0.09;
    first.frequency = NoteFrequency(12);  // A5
    first.wave = Wave::Square;
    first.amplitude = 0.3;
    first.envelope = {0.002, 0.03, 0.4, 0.04};
    pcm.AddTone(first);
    CTone second = first;
    second.start = 0.06;
    second.length = 0.16;
    second.frequency = NoteFrequency(19);  // E6
    second.envelope = {0.002, 0.05, 0.3, 0.08};
    pcm.AddTone(second);
    pcm.Normalize(0.75);
    return pcm;
}

CPcm Chime()
{
    CPcm pcm(kRate, 2, 0.9);
    // A bell: a fundamental and its inharmonic partial, struck three times rising.
    const int notes[] = {3, 7, 10};
    for (int i = 0; i < 3; ++i) {
        CTone bell;
        bell.start = i * 0.09;
        bell.length = 0.7;
        bell.frequency = NoteFrequency(notes[i] + 12);
        bell.amplitude = 0.4;
        bell.envelope = {0.002, 0.25, 0.15, 0.4};
        bell.pan = (i - 1) * 0.4;
        pcm.AddTone(bell);
        bell.frequency *= 2.76;
        bell.amplitude = 0.12;
        bell.envelope = {0.001, 0.1, 0.05, 0.2};
        pcm.AddTone(bell);
    }
    pcm.Echo(0.11, 0.3, 2);
    pcm.Normalize(0.7);
    return pcm;
}

}  // namespace

bool MakeSystemSounds(CContentOutput& out)
{
    out.SaveSound("se\\se_233.ogg", Hover());
    out.SaveSound("se\\se_234.ogg", Press());
    out.SaveSound("se\\se_236.ogg", Chime());
    return !out.Failed();
}

}  // namespace shell_content
