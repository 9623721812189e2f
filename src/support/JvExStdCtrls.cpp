/*
 * Gives a push button overridable methods for messages that the VCL otherwise handles internally,
 * and can draw a two-pixel highlight around it. WndProc offers a message to JvDispatchExtension
 * first and, if that declines, to RouteWindowMessage, which calls the matching virtual method.
 * Apart from the empty BoundsChanged and GetDlgCode, the base versions send the message on through
 * PerformInherited, so an override that leaves out its base version also leaves out the standard
 * handling. FMouseOver, kept by MouseEnter and MouseLeave, decides together with the focus how
 * DrawHighlight colours the frame.
 */
#include "support/JvExStdCtrls.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <memory>

namespace {

// One table serves both conversions, so the two directions cannot drift apart.
struct TDlgBit {
    TJvDlgCode Code;
    LRESULT Bit;
};
constexpr TDlgBit DlgBits[] = {
    {dcWantAllKeys, DLGC_WANTALLKEYS}, {dcWantArrows, 0x0001}, {dcWantChars, 0x0080},
    {dcButton, DLGC_BUTTON},           {dcHasSetSel, 0x0008},  {dcWantTab, 0x0002},
};

constexpr TColor HighlightColor = TColorOf(0x00733800);
constexpr TColor PlainFrameColor = TColorOf(0x00808080);

} // namespace

// Bits without a row leave no trace: 0x0081 gives dcWantArrows and dcWantChars, and 0x0091 gives
// the same set.
TJvDlgCodes DlgCodesFromBits(LRESULT Bits) {
    TJvDlgCodes Codes;
    for (const TDlgBit& B : DlgBits)
        if (Bits & B.Bit) Codes.Include(B.Code);
    return Codes;
}

LRESULT DlgCodesToBits(TJvDlgCodes Codes) {
    LRESULT Bits = 0;
    for (const TDlgBit& B : DlgBits)
        if (Codes.Contains(B.Code)) Bits |= B.Bit;
    return Bits;
}

TJvExButton::TJvExButton(TComponent* AOwner) : TButton(AOwner), FHintColor(clDefault) {}

void TJvExButton::Published(TPublisher& P) {
    // Not streamed, since the value is a constant and the setter ignores what it gets.
    P.Prop("AboutJv", &TJvExButton::GetAboutJv, &TJvExButton::SetAboutJv).Stored(false);
    P.Prop("DotNetHighlighting", &TJvExButton::GetDotNetHighlighting, &TJvExButton::SetDotNetHighlighting)
        .Default(false);
}

// Names TButtonControl's WndProc explicitly, so the message does not come back through the virtual
// WndProc and recurse into the handler that sent it.
LRESULT TJvExButton::PerformInherited(UINT Msg, WPARAM WParam, LPARAM LParam) {
    return JvPerformWith([this](TMessage& M) { TButtonControl::WndProc(M); }, Msg, WParam, LParam);
}

LRESULT TJvExButton::PerformInheritedWithControl(UINT Msg, WPARAM WParam, TControl* Control) {
    return PerformInherited(Msg, WParam, reinterpret_cast<LPARAM>(Control));
}

LRESULT TJvExButton::PerformInheritedWithStruct(UINT Msg, WPARAM WParam, void* Struct) {
    return PerformInherited(Msg, WParam, reinterpret_cast<LPARAM>(Struct));
}

void TJvExButton::HandleTextChange() {
    PerformInherited(CM_TEXTCHANGED);
}
// The key text is dropped here; only the key and the shift state travel on. A non-zero result
// means that the key was taken.
bool TJvExButton::HandleSpecialKey(Word Key, TShiftState Shift, const WideString&) {
    return PerformInherited(CM_DIALOGCHAR, Key, JvShiftToKeyData(Shift)) != 0;
}
bool TJvExButton::HandleHitTest(Integer X, Integer Y) {
    return PerformInherited(CM_HITTEST, 0, JvPackHitPoint(X, Y)) != 0;
}
void TJvExButton::FocusSet(HWND PrevWnd) {
    PerformInherited(WM_SETFOCUS, reinterpret_cast<WPARAM>(PrevWnd), 0);
}
void TJvExButton::FocusKilled(HWND NextWnd) {
    PerformInherited(WM_KILLFOCUS, reinterpret_cast<WPARAM>(NextWnd), 0);
}
bool TJvExButton::DoEraseBackground(TCanvas* Canvas, LPARAM Param) {
    return PerformInherited(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Canvas->GetHandle()), Param) != 0;
}
void TJvExButton::FocusChanged(TWinControl* AControl) {
    PerformInheritedWithControl(CM_FOCUSCHANGED, 0, AControl);
}
void TJvExButton::HandleVisibleChange() {
    PerformInherited(CM_VISIBLECHANGED);
}
void TJvExButton::HandleEnabledChange() {
    PerformInherited(CM_ENABLEDCHANGED);
}
void TJvExButton::HandleColorChange() {
    PerformInherited(CM_COLORCHANGED);
}
void TJvExButton::HandleFontChange() {
    PerformInherited(CM_FONTCHANGED);
}
void TJvExButton::HandleParentFontChange() {
    PerformInherited(CM_PARENTFONTCHANGED);
}
// The event fires after the standard handling, so its handler finds the button already adjusted.
void TJvExButton::ParentColorChanged() {
    PerformInherited(CM_PARENTCOLORCHANGED);
    if (FOnParentColorChange) FOnParentColorChange(this);
}
void TJvExButton::HandleParentShowHintChange() {
    PerformInherited(CM_PARENTSHOWHINTCHANGED);
}
// The hint settings are resolved into HintInfo first, because the same structure then goes through
// the standard handling.
bool TJvExButton::HandleHintShow(THintInfo& HintInfo) {
    JvResolveHint(this, FHintColor, FHintWindowClass, HintInfo);
    return PerformInheritedWithStruct(CM_HINTSHOW, 0, &HintInfo) != 0;
}
// The flag is set before the event, so a handler asking GetMouseOver gets true. The event comes
// before the standard handling here and after it in MouseLeave.
void TJvExButton::MouseEnter(TControl* AControl) {
    FMouseOver = true;
    if (FOnMouseEnter) FOnMouseEnter(this);
    PerformInheritedWithControl(CM_MOUSEENTER, 0, AControl);
}
void TJvExButton::MouseLeave(TControl* AControl) {
    FMouseOver = false;
    PerformInheritedWithControl(CM_MOUSELEAVE, 0, AControl);
    if (FOnMouseLeave) FOnMouseLeave(this);
}
void TJvExButton::CursorChanged() {
    PerformInherited(CM_CURSORCHANGED);
}
void TJvExButton::ShowingChanged() {
    PerformInherited(CM_SHOWINGCHANGED);
}
void TJvExButton::ShowHintChanged() {
    PerformInherited(CM_SHOWHINTCHANGED);
}
// Rebuilds the message that RouteWindowMessage decoded: an insertion announces itself with
// CM_CONTROLLISTCHANGE and completes with CM_CONTROLCHANGE, while a removal uses the two in the
// opposite order.
void TJvExButton::ControlsListChanging(TControl* Control, bool Inserting) {
    PerformInherited(Inserting ? CM_CONTROLLISTCHANGE : CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(Control),
                     Inserting ? 1 : 0);
}
void TJvExButton::ControlsListChanged(TControl* Control, bool Inserting) {
    PerformInherited(Inserting ? CM_CONTROLCHANGE : CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(Control),
                     Inserting ? 1 : 0);
}

// Wraps the caller's DC in a temporary canvas for DoEraseBackground. The guard detaches the DC
// before freeing the canvas and then restores the saved state, also when an override throws.
void TJvExButton::EraseBackground(TMessage& Message) {
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    const int Saved = SaveDC(DC);
    auto* Canvas = new TCanvas();
    ScopeGuard Restore([&] {
        Canvas->SetHandle(nullptr);
        Canvas->Free();
        RestoreDC(DC, Saved);
    });
    Canvas->SetHandle(DC);
    Message.Result = DoEraseBackground(Canvas, Message.LParam) ? 1 : 0;
}

// Draws in window coordinates: a button at (100,200)-(175,225) becomes (0,0)-(75,25), with the
// inner ring at (1,1)-(74,24). Highlighted, both rings share one colour; otherwise the outer ring
// is grey and the inner one takes the button's own colour. Without a window handle there is
// nothing to draw on.
void TJvExButton::DrawHighlight(bool Leaving) {
    if (!HandleAllocated()) return;
    TRect R;
    GetWindowRect(GetHandle(), &R);
    OffsetRect(&R, -R.Left, -R.Top);
    const bool Highlighted = Focused() || FMouseOver;
    HDC DC = GetWindowDC(GetHandle());
    ScopeGuard Release([&] { ReleaseDC(GetHandle(), DC); });
    auto Frame = [&](const TRect& Rect, TColor Color) {
        HBRUSH B = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color)));
        FrameRect(DC, &Rect, B);
        DeleteObject(B);
    };
    Frame(R, Highlighted ? HighlightColor : PlainFrameColor);
    TRect Inner = R;
    InflateRect(&Inner, -1, -1);
    Frame(Inner, Highlighted ? HighlightColor : GetColor());
    // When the mouse leaves, the border ring is queued for repainting without erasing, so that the
    // button's own edge replaces the frame. InvalidateRgn does not take over the regions, hence
    // the deletes.
    if (Leaving) {
        HRGN Outer = CreateRectRgn(0, 0, GetWidth() - 1, GetHeight() - 1);
        HRGN Hole = CreateRectRgn(2, 2, GetWidth() - 3, GetHeight() - 3);
        CombineRgn(Outer, Outer, Hole, RGN_DIFF);
        InvalidateRgn(GetHandle(), Outer, FALSE);
        DeleteObject(Hole);
        DeleteObject(Outer);
    }
}

void TJvExButton::RouteWindowMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_MOVE:
    case WM_SIZE:
        // The standard handling runs first, so BoundsChanged sees the new bounds.
        TButton::WndProc(Message);
        BoundsChanged();
        break;
    case WM_SETFOCUS:
        FocusSet(reinterpret_cast<HWND>(Message.WParam));
        break;
    case WM_KILLFOCUS:
        FocusKilled(reinterpret_cast<HWND>(Message.WParam));
        break;
    case WM_ERASEBKGND:
        // A null DC cannot be wrapped in a canvas, so such a message goes straight to the standard
        // handling.
        if (Message.WParam != 0)
            EraseBackground(Message);
        else
            TButton::WndProc(Message);
        break;
    case WM_GETDLGCODE: {
        TButton::WndProc(Message);
        TJvDlgCodes Codes = DlgCodesFromBits(Message.Result);
        // The flag is set before the call, and an override of GetDlgCode must remove it to make
        // its set count. While it stays, the native result is returned untouched, including bits
        // that the set cannot express.
        Codes.Include(dcKeepNative);
        GetDlgCode(Codes);
        if (!Codes.Contains(dcKeepNative)) Message.Result = DlgCodesToBits(Codes);
        break;
    }
    case WM_PRINT:
    case WM_PRINTCLIENT: {
        HDC DC = reinterpret_cast<HDC>(Message.WParam);
        // Saved around the call so that nothing the button selects into the caller's DC outlasts
        // the printing.
        const int Saved = SaveDC(DC);
        ScopeGuard Restore([&] { RestoreDC(DC, Saved); });
        TButton::WndProc(Message);
        break;
    }
    case CM_CURSORCHANGED:
        CursorChanged();
        break;
    case CM_SHOWINGCHANGED:
        ShowingChanged();
        break;
    case CM_SHOWHINTCHANGED:
        ShowHintChanged();
        break;
    case CM_CONTROLLISTCHANGE:
        if (Message.LParam != 0)
            ControlsListChanging(reinterpret_cast<TControl*>(Message.WParam), true);
        else
            ControlsListChanged(reinterpret_cast<TControl*>(Message.WParam), false);
        break;
    case CM_CONTROLCHANGE:
        if (Message.LParam != 0)
            ControlsListChanged(reinterpret_cast<TControl*>(Message.WParam), true);
        else
            ControlsListChanging(reinterpret_cast<TControl*>(Message.WParam), false);
        break;
    default:
        TButton::WndProc(Message);
        break;
    }
}

void TJvExButton::WndProc(TMessage& Message) {
    if (!JvDispatchExtension(*this, Message)) RouteWindowMessage(Message);
    // Comes after the message has been handled, so the frame shows the focus and mouse state that
    // the message left behind.
    if (FDotNetHighlighting && !IsDesigning()) {
        switch (Message.Msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_NCPAINT:
        case CM_MOUSEENTER:
            DrawHighlight(false);
            break;
        case CM_MOUSELEAVE:
            DrawHighlight(true);
            break;
        default:
            break;
        }
    }
}
