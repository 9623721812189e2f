/*
 * Extends a push button with a menu that follows the click, a font exchanged on hover, multi-line
 * captions and one size shared across a form. Click runs the inherited click first, then hands a
 * screen point to ShowDropDownMenu, where a handler can take over. MouseEnter saves the font in
 * FFontSave before putting the hot-track font in its place, and MouseLeave copies it back, so the
 * two work as a pair. SetBounds announces a new size through CM_FORCESIZE, and WndProc applies a
 * received one without announcing it again.
 */
#include "controls/JvCustomButton.h"

#include "controls/JvButton.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/win/Windows.h"

#include <vector>

TJvCustomButton::TJvCustomButton(TComponent* AOwner) : TJvExButton(AOwner) {
    FHotTrackFont = new TFont();
    FFontSave = new TFont();
}

TJvCustomButton::~TJvCustomButton() {
    delete FHotTrackFont;
    delete FFontSave;
}

// Without BS_MULTILINE the Windows button control keeps its caption on one line and does not break
// it at line feeds.
void TJvCustomButton::CreateParams(TCreateParams& Params) {
    TJvExButton::CreateParams(Params);
    Params.Style |= BS_MULTILINE;
}

// ------------------------------------------------------------------ properties
void TJvCustomButton::SetDropDownMenu(TPopupMenu* Value) {
    if (FDropDownMenu == Value) return;
    FDropDownMenu = Value;
    if (FDropArrow) Invalidate();
}

void TJvCustomButton::SetHotTrackFont(TFont* Value) {
    FHotTrackFont->Assign(Value);
}

void TJvCustomButton::SetHotTrackFontOptions(TJvTrackFontOptions Value) {
    if (FHotTrackFontOptions == Value) return;
    FHotTrackFontOptions = Value;
    SyncHotTrackFont(FHotTrackFont, GetFont(), FHotTrackFontOptions);
}

void TJvCustomButton::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    Invalidate();
}

void TJvCustomButton::SetDropArrow(bool Value) {
    if (FDropArrow == Value) return;
    FDropArrow = Value;
    Invalidate();
}

// The menu is not owned here, as the destructor frees only the two fonts; clearing the pointer on
// removal keeps ShowDropDownMenu from using a destroyed menu.
void TJvCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
    TJvExButton::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

// ------------------------------------------------------------------ behaviour
void TJvCustomButton::Click() {
    // Taken before the inherited click, whose handler may move or resize the button, so the menu
    // opens where the button stood when clicked.
    const TPoint P = ClientToScreen(TPoint{0, GetHeight()});
    TJvExButton::Click();
    ShowDropDownMenu(P.x, P.y);
}

bool TJvCustomButton::ShowDropDownMenu(int X, int Y) {
    if (FDropDownMenu == nullptr) return false;
    FDropDownMenu->SetPopupComponent(this);
    // X arrives as the button's left edge: with X 100 and a width of 80, a right-aligned menu
    // opens at 180 and a centred one at 140.
    if (FDropDownMenu->GetAlignment() == paRight)
        X += GetWidth();
    else if (FDropDownMenu->GetAlignment() == paCenter)
        X += GetWidth() / 2;
    bool Handled = false;
    // The handler gets the aligned point; setting Handled suppresses the popup, yet the result is
    // still true.
    if (FOnDropDownMenu) FOnDropDownMenu(this, TPoint{X, Y}, Handled);
    if (!Handled) {
        FDropDownMenu->Popup(X, Y);
        // Clicks made while the menu was up are not the button's.
        MSG Msg;
        while (PeekMessage(&Msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
    }
    return true;
}

void TJvCustomButton::DrawDropArrow(TCanvas* Canvas, const TRect& R) {
    Canvas->GetPen()->SetColor(GetEnabled() ? clWindowText : clInactiveCaption);
    for (int I = 0; I <= R.Bottom - R.Top; ++I) {
        // Each row loses a pixel at both ends, so in a rectangle taller than half its width the
        // ends would cross; those rows are skipped.
        if (R.Right - I < R.Left + I) continue;
        Canvas->MoveTo(R.Left + I, R.Top + I);
        Canvas->LineTo(R.Right - I, R.Top + I);
    }
}

void TJvCustomButton::CaptionForDrawing(AnsiString& Text) {
    if (!FWordWrap) return;
    for (char& C : Text)
        if (C == '|') C = '\n';
}

void TJvCustomButton::HandleFontChange() {
    TJvExButton::HandleFontChange();
    SyncHotTrackFont(FHotTrackFont, GetFont(), FHotTrackFontOptions);
}

void TJvCustomButton::MouseEnter(TControl* AControl) {
    // A repeated entry would save the hot-track font over the normal one in FFontSave.
    if (GetMouseOver()) return;
    if (FHotTrack) {
        FFontSave->Assign(GetFont());
        GetFont()->Assign(FHotTrackFont);
    }
    TJvExButton::MouseEnter(AControl);
}

void TJvCustomButton::MouseLeave(TControl* AControl) {
    if (!GetMouseOver()) return;
    if (FHotTrack) GetFont()->Assign(FFontSave);
    TJvExButton::MouseLeave(AControl);
}

// ------------------------------------------------------------------ same size
void TJvCustomButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TJvExButton::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!FForceSameSize) return;
    TCustomForm* Form = GetParentForm(this);
    if (Form == nullptr) return;
    // Width goes in the low word and height in the high word, so 120 x 25 is sent as 0x00190078.
    const WPARAM Size = MAKEWPARAM(static_cast<WORD>(GetWidth()), static_cast<WORD>(GetHeight()));
    std::vector<TControl*> Children;
    for (Integer I = 0; I < Form->GetControlCount(); ++I)
        Children.push_back(Form->GetControl(I));
    for (TControl* C : Children)
        C->Perform(CM_FORCESIZE, Size, reinterpret_cast<LPARAM>(this));
}

void TJvCustomButton::WndProc(TMessage& Message) {
    if (Message.Msg == CM_FORCESIZE) {
        // The sender already has the size, and calling the inherited SetBounds avoids a new
        // broadcast that would go round without end.
        if (reinterpret_cast<TControl*>(Message.LParam) != this)
            TJvExButton::SetBounds(GetLeft(), GetTop(), LOWORD(Message.WParam), HIWORD(Message.WParam));
        return;
    }
    TJvExButton::WndProc(Message);
}
