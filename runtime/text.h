// Text helpers on multibyte strings. Every walk takes a lead byte and the byte after it as one
// double-byte character and never changes or splits it, so a trail byte that equals a backslash,
// a slash or a letter is left alone.
#pragma once

#include <string>

// A byte from 0x81 to 0xFE starts a two-byte character.
bool IsLeadByte(unsigned char byte);

std::string ToLower(const std::string& text);    // A to Z lower-cased
std::string ToUpper(const std::string& text);    // a to z upper-cased
std::string ToBackslash(const std::string& text);  // every "/" becomes "\"
std::string ToSlash(const std::string& text);      // every "\" becomes "/"
// Every backslash at byte index 2 or later that directly follows a backslash removed, so the two
// leading backslashes of a network path stay.
std::string RemoveDoubleBackslash(const std::string& text);
std::string RemoveSpaces(const std::string& text);
std::string RemoveTabs(const std::string& text);
std::string RemoveCarriageReturns(const std::string& text);

// The number that sscanf "%d" reads (leading white space, an optional sign, digits up to the first
// other character); 0 when there is none. A number beyond the int range gives INT_MAX or INT_MIN.
int StringToInt(const std::string& text);
std::string IntToString(int value);
