// Counted COM initialisation per thread: the first ComInitialize of a thread initialises COM, the
// matching last ComUninitialize uninitialises it. Every object that makes DirectDraw, DirectSound or
// DirectShow objects calls them in pairs on its own thread.
#pragma once

// False, counting nothing, when COM cannot be initialised on this thread.
bool ComInitialize();
// Counts one down; without a matching ComInitialize it does nothing.
void ComUninitialize();
