// The scenario kinds that change the stage's pictures, commit them to the screen and shake it.
// The picture kinds only queue their change on the stage; the screen update (kind 12) carries out
// everything queued since the last one behind one transition.
#pragma once

#include "game/flow/translators.h"

// Kinds 5 and 6: str0 as the background or event picture of slot 0, marked as a seen CG.
class CBackgroundLoadTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kinds 7 and 51: slot 0 emptied.
class CBackgroundDeleteTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 8: str0 as the character at position int0 (0-2: slots 1-3); int1 set asks for a change of
// the picture already there. Other positions change nothing.
class CCharacterLoadTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 9: the character at position int0 removed.
class CCharacterDeleteTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 10: every character removed.
class CCharacterDeleteAllTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 11: every picture removed.
class CImageDeleteAllTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 12: the queued pictures shown with transition mode int0 over int1 ms (rule image str0 of
// softness int2 for mode 2); at once while skipping or with screen effects off.
class CScreenUpdateTranslator : public CScenarioTranslator {
public:
    // The frames of a transition of that many milliseconds at the given rate (0 for a negative time).
    static int TransitionFrames(int milliseconds, unsigned framesPerSecond);

protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 27: the quake of kind int0. With screen effects off the command does nothing at all, not
// even the common step, so a save made then does not quake on load.
class CQuakeTranslator : public CScenarioTranslator {
public:
    int Execute(CAdvCommand* command) override;

protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 28: the quake ends with its current cycle.
class CQuakeStopTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 50: the movie str1 with the still str0 in slot 0, looping when int0 is set.
class CMovieLoadTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 52: a new still str0 for the movie in slot 0.
class CMovieStillTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Screen effects (settings item 1) are on; with no game mode, they are.
bool AreScreenEffectsOn(CGameModeScene* owner);
