// The script tool's text form of a script, and its JSON dump.
//
// Text form: one command a line; a line whose first non-blank character is '#' is a comment, blank
// lines are skipped. A command line is its kind and its id, then any of these fields as key=value,
// in any order; a field left out is 0 or empty:
//   i0 .. i31    integer parameters            s0 .. s31   string parameters
//   next         id of the following command   l0 .. l15   branch links (command ids)
//   x, y         the editor grid cell          label       the editor's display text
// Numbers are decimal (a "-" for negative ones, or 0x hex). Strings are in double quotes with the
// escapes \" \\ \n \r \t and \xHH (one raw byte). The text is UTF-8 and is stored in the game's
// code page; with raw, the bytes between the quotes are stored as they are.
//   0 1 next=3 label="start"
//   10 3 s0="Hello" i0=5 next=4
#pragma once

#include <string>

#include "adv/adv_command_control.h"

namespace script_text {

// Appends the commands of the text to the control. False with a message naming the line on the
// first error (the control then holds the commands before it).
bool Parse(const std::string& text, bool raw, CAdvCommandControl& control, std::string& error);
// The text form of every command, each field that is not 0 or empty, in a fixed order. Parse of it
// gives the same commands. A string that is not valid text in the game's code page is written
// with \xHH escapes, so it too comes back byte for byte.
std::string Format(const CAdvCommandControl& control, bool raw);
// Every record: id, kind, grid, the 32 ints, the 32 strings, next id, the 16 links and label, as
// UTF-8 JSON. Bytes of a string that are not valid text in the game's code page appear as \u00XX.
std::string FormatJson(const CAdvCommandControl& control);

}  // namespace script_text
