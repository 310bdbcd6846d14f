// The scenario kinds that play, stop and change music (channels 0-9) and sound effects (10-19) on
// the game mode's channels. They take no frame: each answers NEXT. A script's channel number
// counts from the first channel of its group; a negative one, or one past the last channel, makes
// the command do nothing but the common step. Volumes are brought into 0-100, pans into -100..100
// and negative times to 0.
#pragma once

#include "game/flow/translators.h"

class CSoundChannelManager;

// Kinds 14 and 19: str0 on channel first + int0 at volume int1 and pan int2, faded in over int3
// ms. Music loops endlessly and is marked as heard; an effect plays int4 times (0: endless).
class CSoundPlayTranslator : public CScenarioTranslator {
public:
    CSoundPlayTranslator(int firstChannel, bool music) : m_First(firstChannel), m_Music(music) {}

protected:
    int _Run(CAdvCommand* command) override;

private:
    int m_First;
    bool m_Music;
};

// Kinds 15 and 20: channel first + int0 stopped, faded out over int1 ms.
class CSoundStopTranslator : public CScenarioTranslator {
public:
    explicit CSoundStopTranslator(int firstChannel) : m_First(firstChannel) {}

protected:
    int _Run(CAdvCommand* command) override;

private:
    int m_First;
};

// Kinds 16, 21 and 24: channels first to last stopped, faded out over int1 ms.
class CSoundStopRangeTranslator : public CScenarioTranslator {
public:
    CSoundStopRangeTranslator(int first, int last) : m_First(first), m_Last(last) {}

protected:
    int _Run(CAdvCommand* command) override;

private:
    int m_First;
    int m_Last;
};

// Kinds 17, 18, 22 and 23: the volume (or pan) of channel first + int0 to int1, glided over int2 ms.
class CSoundLevelTranslator : public CScenarioTranslator {
public:
    CSoundLevelTranslator(int firstChannel, bool pan) : m_First(firstChannel), m_Pan(pan) {}

protected:
    int _Run(CAdvCommand* command) override;

private:
    int m_First;
    bool m_Pan;
};

// Stops channel n: faded out over a positive time, else stopped and closed at once.
void StopSoundChannel(CSoundChannelManager* channels, int channel, int milliseconds);
