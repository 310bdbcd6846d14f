// The game's side of the script engine: a factory that gives the translator for a command kind, and
// the translator that carries out one command and tells the runner how to go on.
#pragma once

class CAdvCommand;

enum AdvResult {
    ADVRESULT_WAIT = 1,    // move to the next command, then return from Execute
    ADVRESULT_NEXT = 2,    // move to the next command and run it in the same call
    ADVRESULT_STAY = 3,    // any value but 1, 2 and 4: run the same command again at the next call
    ADVRESULT_JUMPED = 4,  // the translator made another command current: run that one now
};

class IAdvTranslator {
public:
    virtual int Execute(CAdvCommand* command) = 0;
    virtual ~IAdvTranslator() = default;
};

class IAdvTranslatorFactory {
public:
    // The translator for the kind, or null when the kind has none (the command is then passed over).
    virtual IAdvTranslator* Create(int kind) = 0;
    // Takes a translator back after one use.
    virtual void Release(IAdvTranslator* translator) = 0;
    virtual ~IAdvTranslatorFactory() = default;
};
