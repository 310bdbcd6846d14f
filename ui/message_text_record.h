// Inside the message text only: one character's record, shared by the building and layout
// (message_text.cpp) and the display sequence (message_text_display.cpp).
#pragma once

#include <memory>
#include <string>

#include "ui/fade_sprite.h"
#include "ui/message_text.h"
#include "ui/sprite.h"
#include "ui/text_surface.h"

struct CMessageText::CCharRecord {
    std::string text;
    int line = 0;
    int column = 0;
    int x = 0;
    int y = 0;
    int extraAdvance = 0;
    int showWait = 0;
    int hideWait = -1;
    int style = 8;          // chosen when built
    int renderedStyle = 8;  // after dash joining
    int depth = 0;
    CTextSurface glyph;     // declared before the sprites that show it
    CSprite plain;
    std::unique_ptr<CFadeSprite> appear;
    std::unique_ptr<CFadeSprite> disappear;
    int state = 0;
};
