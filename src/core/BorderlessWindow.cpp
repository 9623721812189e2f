/*
 * Tells the system which part of a frameless window the mouse is on, and gives its buttons their
 * bitmaps. The hit test first turns free background into caption, then lets the edge band override
 * that answer, so the two steps cannot be swapped.
 */
#include "core/BorderlessWindow.h"

#include "controls/JvTransparentButton.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

#include <memory>

namespace {

constexpr Integer ResizeMargin = 4;

} // namespace

void BorderlessHitTest(TCustomForm* Form, TMessage& Message) {
    RECT R{};
    GetWindowRect(Form->GetHandle(), &R);
    const Integer ScreenX = GET_X_LPARAM(Message.LParam);
    const Integer ScreenY = GET_Y_LPARAM(Message.LParam);
    const Integer X = ScreenX - R.left;
    const Integer Y = ScreenY - R.top;
    if (Message.Result == HTCLIENT) {
        // The true makes disabled controls count as hits too, so pressing one does not drag the
        // window.
        TControl* Hit = Form->ControlAtPos(Form->ScreenToClient(TPoint{ScreenX, ScreenY}), true);
        if (Hit == nullptr || dynamic_cast<TBevel*>(Hit) != nullptr) Message.Result = HTCAPTION;
    }
    const Integer W = Form->GetClientWidth();
    const Integer H = Form->GetClientHeight();
    // With a client width of 300, X = 296 leaves 4 and sizes the right edge; X = 295 leaves 5 and
    // does not.
    if (X <= ResizeMargin)
        Message.Result = Y <= ResizeMargin ? HTTOPLEFT : H - Y <= ResizeMargin ? HTBOTTOMLEFT : HTLEFT;
    else if (W - X <= ResizeMargin)
        Message.Result = Y <= ResizeMargin ? HTTOPRIGHT : H - Y <= ResizeMargin ? HTBOTTOMRIGHT : HTRIGHT;
    else if (Y <= ResizeMargin)
        Message.Result = HTTOP;
    else if (H - Y <= ResizeMargin)
        Message.Result = HTBOTTOM;
}

void LoadButtonGlyph(TJvTransparentButton* Button, const char* Resource) {
    auto Glyph = std::unique_ptr<TBitmap, void (*)(TBitmap*)>(new TBitmap(), [](TBitmap* B) { B->Free(); });
    if (FindResource(HInstance, Resource, RT_BITMAP) != nullptr) Glyph->LoadFromResourceName(HInstance, Resource);
    Button->SetGlyph(Glyph.get());
}
