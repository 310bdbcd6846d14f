// The scenario kinds that show the story's text, show and hide the text window, wait, flash the
// screen and clear the scene. Each runs the common scenario step first. A line stops the script
// (the message scene waits for the player); the window kinds go on at once; the wait and the flash
// hold the script for frames the message scene counts down.
#pragma once

#include "game/flow/translators.h"

// Kind 2: speaker str0 and line str1 into the message window, with the voice str2 on channel 20
// at volume int0 and pan int1, and into the backlog. A voice that does not load is dropped from
// the command (str2 emptied), so the line is not tried again until the script is read anew.
class CTextTranslator : public CScenarioTranslator {
public:
    static constexpr int VoiceChannel = 20;

protected:
    int _Run(CAdvCommand* command) override;
};

// Kinds 3 and 4: the text-window panel shown or hidden, remembered in live int 159.
class CWindowTranslator : public CScenarioTranslator {
public:
    explicit CWindowTranslator(bool show) : m_Show(show) {}

protected:
    int _Run(CAdvCommand* command) override;

private:
    bool m_Show;
};

// Kind 25: the script waits int0 milliseconds (a negative time waits nothing) as frames of the
// frame governor's rate.
class CWaitTranslator : public CScenarioTranslator {
public:
    // Frames of a wait at the rate; in 64 bits, capped at the int range.
    static int WaitFrames(int milliseconds, unsigned framesPerSecond);

protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 26: a white fill of the whole screen over three frames, then seven frames of waiting.
class CFlashTranslator : public CScenarioTranslator {
public:
    static constexpr int FillMode = -1, FillFrames = 3, WaitFrames = 7;

protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 29: the line, the stage and every sound channel cleared; a save made afterwards restores
// no quake (the running one is left to end by itself).
class CAllClearTranslator : public CScenarioTranslator {
public:
    static constexpr int FadeOutMs = 300;
    int Execute(CAdvCommand* command) override;

protected:
    int _Run(CAdvCommand* command) override;
};
