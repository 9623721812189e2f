// What the program's two border-less windows (the main window and the
// pattern editor) share: they move and size through their own hit test,
// and their frame buttons take glyphs from the program's resources.
#pragma once

#include "platform/win/Forward.h"

class TCustomForm;
class TJvTransparentButton;

// The hit test after the window's default handling, whose answer is in
// Message.Result: the window's own background (or a bevel drawn on it)
// drags the window, while the controls on it keep their clicks; a band of
// 4 pixels along each edge sizes it (the corners both ways).
void BorderlessHitTest(TCustomForm* Form, TMessage& Message);

// A glyph from the program's bitmap resources; a missing one leaves the
// button blank rather than failing the window.
void LoadButtonGlyph(TJvTransparentButton* Button, const char* Resource);
