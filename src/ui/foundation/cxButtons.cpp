/*
 * Implements a push button that either leaves painting to the system or draws itself through a
 * look-and-feel painter, with a glyph, colours per state and an optional drop-down menu.
 * IsSystemPaint decides who paints, and CreateParams fixes the answer in the window style, so a
 * change to it needs a new window. Mouse and key handlers only set flags and invalidate; DrawItem
 * turns the flags into a state and paints. The menu is opened by a posted message and its closing
 * is reported by another, and the flags FMenuRequested, FMenuVisible, FMenuFromArrow, FDownInArrow
 * and FIgnoreClick carry what happened between press, click and menu.
 */
#include "ui/foundation/cxButtons.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxButtonGlyph.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxFlatLookAndFeelPainter.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxMouseTracking.h"
#include "ui/foundation/cxPainterAccess.h"
#include "ui/foundation/cxPopupMenuSource.h"
#include "ui/foundation/cxStandardLookAndFeelPainter.h"
#include "ui/foundation/cxUltraFlatLookAndFeelPainter.h"
#include "ui/foundation/cxWinXPLookAndFeelPainter.h"
#include "ui/foundation/dxThemeManager.h"
#include "ui/foundation/dxUxTheme.h"

#include <algorithm>

namespace {
// Forms name this class in their streams.
const bool ButtonClassRegistered = (RegisterClass(TcxButton::ClassRef()), true);
} // namespace

// --------------------------------------------------------------- colours

void TcxButtonColors::Published(TPublisher& P) {
    using C = TcxButtonColors;
    P.Prop("AssignedColors", &C::GetAssignedColors, &C::SetAssignedColors).Default(TcxButtonAssignedColors());
    // The state properties share one getter and setter pair, with the state passed as the index.
    P.Prop("Default", cxbsDefault, &C::GetColorOf, &C::SetColorOf)
        .Type(ColorTypeInfo())
        .Stored(&C::IsColorStored<cxbsDefault>);
    P.Prop("Normal", cxbsNormal, &C::GetColorOf, &C::SetColorOf)
        .Type(ColorTypeInfo())
        .Stored(&C::IsColorStored<cxbsNormal>);
    P.Prop("Hot", cxbsHot, &C::GetColorOf, &C::SetColorOf)
        .Type(ColorTypeInfo())
        .Stored(&C::IsColorStored<cxbsHot>);
    P.Prop("Pressed", cxbsPressed, &C::GetColorOf, &C::SetColorOf)
        .Type(ColorTypeInfo())
        .Stored(&C::IsColorStored<cxbsPressed>);
    P.Prop("Disabled", cxbsDisabled, &C::GetColorOf, &C::SetColorOf)
        .Type(ColorTypeInfo())
        .Stored(&C::IsColorStored<cxbsDisabled>);
}

void TcxButtonColors::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxButtonColors*>(Source)) {
        // The fields are copied directly instead of through SetColor, which gives one repaint for
        // the whole set. FButton is left alone, so the copy keeps working for its own button.
        std::copy(std::begin(S->FColors), std::end(S->FColors), std::begin(FColors));
        FAssigned = S->FAssigned;
        if (FButton) FButton->Invalidate();
        return;
    }
    TPersistent::Assign(Source);
}

void TcxButtonColors::SetColor(TcxButtonState State, TColor Value) {
    // A state read from outside (a stream) may be out of range.
    if (State < cxbsDefault || State > cxbsDisabled) return;
    // Both values mean "no colour of its own": the state leaves the assigned set and its entry
    // goes back to clDefault.
    if (Value == clNone || Value == clDefault) {
        FColors[State] = clDefault;
        FAssigned.Exclude(State);
    } else {
        if (FColors[State] == Value && FAssigned.Contains(State)) return;
        FColors[State] = Value;
        FAssigned.Include(State);
    }
    if (FButton) FButton->Invalidate();
}

void TcxButtonColors::SetAssignedColors(TcxButtonAssignedColors Value) {
    // Takes effect only on a button being designed. Elsewhere the set follows from the colours
    // that SetColor receives.
    if (!FButton || !FButton->IsDesigning() || FAssigned == Value) return;
    // States can be removed here but not added without a colour. With only Hot coloured, asking
    // for Hot and Pressed yields just Hot, and asking for an empty set resets Hot to clDefault.
    for (int I = 0; I < 5; ++I) {
        auto S = static_cast<TcxButtonState>(I);
        if (!Value.Contains(S)) FColors[S] = clDefault;
        if (Value.Contains(S) && FColors[S] == clDefault) Value.Exclude(S);
    }
    FAssigned = Value;
    FButton->Invalidate();
}

// ---------------------------------------------------------------- layout

TcxButtonContentLayout cxCalcButtonContentLayout(const TRect& R, TSize Glyph, TSize Text,
                                                 TButtonLayout Layout, int Margin, int Spacing,
                                                 bool RightToLeft) {
    // Right-to-left reading mirrors only the side layouts; glyph above or below the text stays as
    // it is.
    if (RightToLeft && Layout == blGlyphLeft)
        Layout = blGlyphRight;
    else if (RightToLeft && Layout == blGlyphRight)
        Layout = blGlyphLeft;
    const bool Side = Layout == blGlyphLeft || Layout == blGlyphRight;
    const int RW = R.Width(), RH = R.Height();
    TPoint GP, TP;
    // Across the layout's axis both parts are centred, with an odd pixel going before them: a 16
    // pixel glyph in a height of 25 starts at (25 - 16 + 1) / 2 = 5.
    if (Side) {
        GP.Y = (RH - Glyph.cy + 1) / 2;
        TP.Y = (RH - Text.cy + 1) / 2;
    } else {
        GP.X = (RW - Glyph.cx + 1) / 2;
        TP.X = (RW - Text.cx + 1) / 2;
    }
    const int Extent = Side ? RW : RH;
    const int GE = Side ? Glyph.cx : Glyph.cy, TE = Side ? Text.cx : Text.cy;
    // With only one part there is no gap. This must come before the -1 cases, so that an automatic
    // spacing becomes 0 and the single part is centred by the margin alone.
    if (Text.cx == 0 || Glyph.cx == 0) Spacing = 0;
    // Here -1 means "work it out". With an extent of 100, glyph 16 and text 40: both at -1 give 44
    // / 3 = 14 each; spacing 4 gives a margin of 41 / 2 = 20; margin 10 gives a spacing of 34 / 2
    // = 17.
    if (Margin == -1 && Spacing == -1) {
        Margin = Spacing = (Extent - TE - GE) / 3;
    } else if (Margin == -1) {
        Margin = (Extent - GE - Spacing - TE + 1) / 2;
    } else if (Spacing == -1) {
        Spacing = (Extent - Margin - GE - TE) / 2;
    }
    int G, T;
    switch (Layout) {
    case blGlyphLeft:
    case blGlyphTop:
        G = Margin;
        T = Margin + GE + Spacing;
        break;
    default:
        // Right and bottom layouts measure the margin from the far edge. With extent 100, margin
        // 20, glyph 16, spacing 4 and text 40, the glyph starts at 64 and the text at 20.
        G = Extent - Margin - GE;
        T = G - Spacing - TE;
        break;
    }
    (Side ? GP.X : GP.Y) = G;
    (Side ? TP.X : TP.Y) = T;
    TcxButtonContentLayout L;
    L.GlyphRect = Bounds(R.Left + GP.X, R.Top + GP.Y, Glyph.cx, Glyph.cy);
    L.TextRect = Bounds(R.Left + TP.X, R.Top + TP.Y, Text.cx, Text.cy);
    return L;
}

// ---------------------------------------------------------------- button

void TcxButton::Published(TPublisher& P) {
    using B = TcxCustomButton;
    P.Prop("Action", &B::GetAction, &B::SetAction);
    P.Prop("BiDiMode", &B::GetBiDiMode, &B::SetBiDiMode).Default(bdLeftToRight);
    P.Prop("Cancel", &B::GetCancel, &B::SetCancel).Default(false);
    P.Prop("Caption", &B::GetCaption, &B::SetCaption);
    P.Prop("Colors", &B::GetColors, &B::SetColors).Stored(&B::IsColorsStored);
    P.Prop("Constraints", &B::GetConstraints, nullptr);
    P.Prop("Default", &B::GetDefault, &B::SetDefault).Default(false);
    P.Prop("DropDownMenu", &B::GetDropDownMenu, &B::SetDropDownMenu);
    P.Prop("Glyph", &B::GetGlyph, &B::SetGlyph);
    P.Prop("Kind", &B::GetKind, &B::SetKind).Default(cxbkStandard);
    P.Prop("Layout", &B::GetLayout, &B::SetLayout).Default(blGlyphLeft);
    P.Prop("LookAndFeel", &B::GetLookAndFeel, &B::SetLookAndFeel);
    P.Prop("Margin", &B::GetMargin, &B::SetMargin).Default(-1);
    P.Prop("ModalResult", &B::GetModalResult, &B::SetModalResult).Default(0);
    P.Prop("NumGlyphs", &B::GetNumGlyphs, &B::SetNumGlyphs).Default(1);
    P.Prop("ParentBiDiMode", &B::GetParentBiDiMode, &B::SetParentBiDiMode).Default(true);
    P.Prop("PopupMenu", &B::GetPopupMenu, &B::SetPopupMenu);
    P.Prop("Spacing", &B::GetSpacing, &B::SetSpacing).Default(4);
    P.Prop("UseSystemPaint", &B::GetUseSystemPaint, &B::SetUseSystemPaint).Default(true);
    P.Prop("OnGetDrawParams", &B::OnGetDrawParams, &B::OnGetDrawParams);
}

// Keeps the Colors group out of the stream while no state has a colour of its own.
bool TcxCustomButton::IsColorsStored() const {
    return !FColors->GetAssignedColors().Empty();
}

// Tells the button that the tracked mouse has left it.
class TcxButtonMouseTracking : public TObject, public IcxMouseTrackingCaller {
    K_CLASS(TcxButtonMouseTracking, TObject)
public:
    explicit TcxButtonMouseTracking(TcxCustomButton* AButton) : FButton(AButton) {}
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // There is no reference counting: the button holds this object in a unique_ptr, so releasing
    // an interface must not delete it.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    // Goes through the button's ordinary leave message, so that CMMouseLeave is the one place that
    // ends tracking and clears the hot look.
    void MouseLeave() override { FButton->Perform(CM_MOUSELEAVE, 0, 0); }

private:
    TcxCustomButton* FButton;
};

TcxCustomButton::TcxCustomButton(TComponent* AOwner) : TButton(AOwner) {
    FColors = new TcxButtonColors(this);
    FGlyph = std::make_unique<TcxButtonGlyph>([this] { GlyphChanged(); });
    FTracking = std::make_unique<TcxButtonMouseTracking>(this);
    FLookAndFeel = new TcxLookAndFeel(this);
    // The look and feel takes part in IsSystemPaint, whose answer sits in the window style, so a
    // repaint alone would not be enough.
    FLookAndFeel->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) {
        if (HandleAllocated()) RecreateWnd();
    };
    SetDoubleBuffered(true);
    TControlStyle S = GetControlStyle();
    S.Include(csOpaque).Include(csReflector);
    SetControlStyle(S);
}

TcxCustomButton::~TcxCustomButton() {
    // No tracker may call a button that is gone.
    EndMouseTracking(FTracking.get());
    delete FColors;
    FGlyph.reset();
    delete FLookAndFeel;
}

// Only a standard button without a glyph can be left to the system, and then only if the system's
// look matches the chosen one. The result must agree with the window's BS_OWNERDRAW style, so code
// that changes one of these inputs has to recreate the window when the answer changes.
bool TcxCustomButton::IsSystemPaint() {
    if (FKind != cxbkStandard || !FUseSystemPaint || !FGlyph->IsEmpty()) return false;
    return (FLookAndFeel->GetNativeStyle() && AreThemesAvailable()) || FLookAndFeel->GetKind() == lfStandard;
}

TcxLookAndFeelPainterClass TcxCustomButton::GetPainter() {
    // An owner-drawn button may still get the themed painter: a drop-down button of kind
    // lfStandard with FUseSystemPaint on looks like the system's own buttons when themes are
    // available.
    if (AreThemesAvailable() &&
        (FLookAndFeel->GetNativeStyle() || (FUseSystemPaint && FLookAndFeel->GetKind() == lfStandard)))
        return TcxWinXPLookAndFeelPainter::ClassRef();
    switch (FLookAndFeel->GetKind()) {
    case lfFlat:
        return TcxFlatLookAndFeelPainter::ClassRef();
    case lfUltraFlat:
        return TcxUltraFlatLookAndFeelPainter::ClassRef();
    default:
        return FLookAndFeel->GetPainter();
    }
}

void TcxCustomButton::CreateParams(TCreateParams& Params) {
    TButton::CreateParams(Params);
    // The button types are values of one field and not separate flags, so the old type is cleared
    // before BS_OWNERDRAW is set.
    if (!IsSystemPaint()) Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TcxCustomButton::CreateWnd() {
    TButton::CreateWnd();
    FGlyph->Prepare(GetEnabled() ? cxbsNormal : cxbsDisabled);
}

void TcxCustomButton::GlyphChanged() {
    // A new window only when the glyph decides who paints; else a repaint.
    if (HandleAllocated()) {
        const bool OwnerDrawn =
            (static_cast<DWORD>(GetWindowLongA(GetHandle(), GWL_STYLE)) & BS_TYPEMASK) == BS_OWNERDRAW;
        // Equal means that style and rule contradict each other. A system-painted window that has
        // just received a glyph has OwnerDrawn false and IsSystemPaint false, so it is made again.
        if (OwnerDrawn == IsSystemPaint()) RecreateWnd();
    }
    Invalidate();
}

TBitmap* TcxCustomButton::GetGlyph() const {
    return FGlyph->GetGlyph();
}

Integer TcxCustomButton::GetNumGlyphs() const {
    return FGlyph->GetNumGlyphs();
}

void TcxCustomButton::SetGlyph(TBitmap* Value) {
    // A bitmap without height has no images: treated as no glyph.
    const bool Given = Value && !Value->GetEmpty();
    // The field is set directly because SetUseSystemPaint would recreate the window before the
    // glyph is in place; GlyphChanged does it once, if needed. Clearing the glyph later does not
    // turn the flag back on.
    if (Given) FUseSystemPaint = false;
    FGlyph->SetGlyph(Given ? Value : nullptr);
}

void TcxCustomButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TButton::ActionChange(Sender, CheckDefaults);
    auto* Action = dynamic_cast<TCustomAction*>(Sender);
    // An action's image only fills an empty glyph; one that is already there is kept. An image
    // index outside the list is ignored.
    if (!Action || !FGlyph->IsEmpty() || Action->GetImageIndex() < 0 || !Action->GetActionList()) return;
    auto* Images = dynamic_cast<TCustomImageList*>(Action->GetActionList()->GetImages());
    if (!Images || Action->GetImageIndex() >= Images->GetCount()) return;
    TBitmap Image(Images->GetWidth(), Images->GetHeight());
    // Where the image is transparent the fuchsia shows through and serves as the glyph's
    // background colour. The bitmap may be local because SetGlyph copies it.
    Image.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    Image.GetCanvas()->FillRect(TRect{0, 0, Images->GetWidth(), Images->GetHeight()});
    Images->Draw(Image.GetCanvas(), 0, 0, Action->GetImageIndex());
    SetGlyph(&Image);
}

void TcxCustomButton::SetNumGlyphs(Integer Value) {
    FGlyph->SetNumGlyphs(Value);
}

void TcxCustomButton::SetUseSystemPaint(bool Value) {
    if (FUseSystemPaint == Value) return;
    FUseSystemPaint = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TcxCustomButton::SetLookAndFeel(TcxLookAndFeel* Value) {
    FLookAndFeel->Assign(Value);
}

void TcxCustomButton::SetKind(TcxButtonKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TcxCustomButton::SetLayout(TButtonLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TcxCustomButton::SetSpacing(Integer Value) {
    if (FSpacing == Value) return;
    FSpacing = Value;
    Invalidate();
}

void TcxCustomButton::SetMargin(Integer Value) {
    // -1 asks for automatic placement, so it is the lowest value accepted; anything below is
    // ignored.
    if (Value < -1 || FMargin == Value) return;
    FMargin = Value;
    Invalidate();
}

void TcxCustomButton::SetDropDownMenu(TPopupMenu* Value) {
    if (FDropDownMenu == Value) return;
    if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = Value;
    if (Value) Value->FreeNotification(this);
}

void TcxCustomButton::SetPopupMenu(TComponent* Value) {
    // A component that cannot serve as a popup menu counts as null, so assigning one clears the
    // current menu.
    if (!IsPopupMenuComponent(Value)) Value = nullptr;
    if (FPopupMenu == Value) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value) Value->FreeNotification(this);
}

void TcxCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
    TButton::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // One component may sit in both fields, so both are checked. Clearing them here is what keeps
    // the button from using a menu after it is freed.
    if (AComponent == FDropDownMenu) FDropDownMenu = nullptr;
    if (AComponent == FPopupMenu) FPopupMenu = nullptr;
}

TPopupMenu* TcxCustomButton::GetEffectivePopupMenu() {
    // The field can hold a popup component of another type; the answer is then null, while
    // DoContextPopup still hands that component to ShowPopupMenu.
    return dynamic_cast<TPopupMenu*>(FPopupMenu);
}

void TcxCustomButton::DoContextPopup(TPoint MousePos, bool& Handled) {
    TButton::DoContextPopup(MousePos, Handled);
    if (Handled) return;
    // From the keyboard the menu opens at the button's top-left corner.
    const bool FromKeyboard = MousePos.X == -1 && MousePos.Y == -1;
    const TPoint P = ClientToScreen(FromKeyboard ? TPoint{0, 0} : MousePos);
    Handled = ShowPopupMenu(this, FPopupMenu, P.X, P.Y);
}

TcxButtonState TcxCustomButton::GetState() {
    if (!GetEnabled()) return cxbsDisabled;
    // A press that began on the arrow part does not press the button by itself, but a visible menu
    // does, whichever part opened it.
    if ((FPressed && !FMenuFromArrow) || FMenuVisible) return cxbsPressed;
    if (FHot) return cxbsHot;
    if (Focused() || HasDefaultLook()) return cxbsDefault;
    return cxbsNormal;
}

bool TcxCustomButton::HasDefaultLook() {
    // The default button gives up its look while another button has the focus, so two buttons do
    // not look like the default at once.
    return Focused() || (GetDefault() && !FOtherButtonFocused);
}

void TcxCustomButton::CMFocusChanged(TMessage& M) {
    TButton::CMFocusChanged(M);
    // The message carries the control that receives the focus. If that is an edit box, Other is
    // false and the default button keeps its look; a null control also gives false.
    auto* Sender = reinterpret_cast<TWinControl*>(M.LParam);
    const bool Other = dynamic_cast<TButton*>(Sender) && Sender != this;
    if (Other == FOtherButtonFocused) return;
    FOtherButtonFocused = Other;
    if (!IsSystemPaint()) Invalidate();
}

// -------------------------------------------------------------- painting

void TcxCustomButton::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_DRAWITEM:
        CNDrawItem(M);
        return;
    case CM_DROPDOWNPOPUPMENU:
        DoDropDownMenu();
        return;
    case WM_CAPTURECHANGED: {
        // MouseEnterTracking refuses to start while the mouse is captured, and the cursor may have
        // left meanwhile. When the capture ends, the hot state is therefore checked against the
        // window under the cursor.
        TButton::Dispatch(M);
        TPoint P{};
        ::GetCursorPos(&P);
        const bool Over = HandleAllocated() && WindowFromPoint(P) == GetHandle();
        if (Over && !FHot)
            MouseEnterTracking();
        else if (!Over && FHot)
            Perform(CM_MOUSELEAVE, 0, 0);
        return;
    }
    case CM_CLOSEUPPOPUPMENU: {
        TPoint P{};
        ::GetCursorPos(&P);
        FHot = HandleAllocated() && WindowFromPoint(P) == GetHandle();
        // The flags are cleared only here and not when the popup call returns, so the button stays
        // pressed until this posted message arrives.
        FMenuVisible = false;
        FMenuFromArrow = false;
        Invalidate();
        return;
    }
    default:
        break;
    }
    TButton::Dispatch(M);
}

void TcxCustomButton::CNDrawItem(TMessage& M) {
    auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
    DrawItem(D->hDC, (D->itemState & ODS_SELECTED) != 0, (D->itemState & ODS_FOCUS) != 0);
    M.Result = 1;
}

void TcxCustomButton::DrawItem(HDC DC, bool Selected, bool HasFocus) {
    TCanvas Canvas;
    Canvas.SetHandle(DC);
    TcxCanvas C(&Canvas);
    TcxLookAndFeelPainterClass Painter = GetPainter();
    TRect R = GetClientRect();
    if (Painter == TcxWinXPLookAndFeelPainter::ClassRef()) {
        // The theme's push button may leave the parent showing through.
        HTHEME Theme = OpenThemeByType(tokButton);
        constexpr int PushButtonPart = 1;
        if (Theme && CallIsThemeBackgroundPartiallyTransparent(Theme, PushButtonPart, 0))
            CallDrawThemeParentBackground(GetHandle(), DC, &R);
    }
    bool Pressed = Selected && !FMenuFromArrow;
    TRect Arrow{};
    // On a pure drop-down button the pressed look follows the menu and not the mouse button.
    if (FKind == cxbkDropDown) Pressed = FMenuVisible;
    if (FKind == cxbkDropDownButton) {
        Arrow = TRect{R.Right - cxDropDownButtonWidth, R.Top, R.Right, R.Bottom};
        // The main part reaches 2 pixels under the arrow part, which is drawn later and covers the
        // overlap.
        R.Right = Arrow.Left + 2;
        if (FMenuFromArrow) Pressed = false;
    }
    // While the menu is shown both parts are drawn pressed, whichever part
    // opened it.
    const bool FocusedLook = HasFocus || (GetDefault() && IsDesigning());
    // The order is the priority: a disabled button never looks pressed, and a pressed one does not
    // look hot. It follows GetState, but takes selection and focus from the draw request.
    TcxButtonState State = !GetEnabled()                     ? cxbsDisabled
                           : Pressed || FMenuVisible         ? cxbsPressed
                           : FHot                            ? cxbsHot
                           : FocusedLook || HasDefaultLook() ? cxbsDefault
                                                             : cxbsNormal;
    Canvas.SetFont(GetFont());
    TColor Color = FColors->GetColor(State);
    Canvas.GetFont()->SetColor(Painter->GetButtonSymbolColor(State));
    // The handler runs after the defaults are set and before anything is drawn, so its changes to
    // the colour and the font reach the frame, the caption and the arrow part's frame.
    if (OnGetDrawParams) OnGetDrawParams(this, State, Color, Canvas.GetFont());
    Painter->DrawButton(&C, R, "", State, true, Color, Canvas.GetFont()->GetColor());
    const int Shift = State == cxbsPressed ? Painter->GetButtonTextShift() : 0;
    DrawGlyphAndCaption(&C, R, State, Shift);
    if (FKind == cxbkDropDownButton) {
        Painter->DrawButton(&C, Arrow, "", State, true, Color, Canvas.GetFont()->GetColor());
        Painter->DrawButtonArrow(&C, Arrow, State, adDown);
    }
    // The focus rectangle surrounds the main part only, since R no longer includes the arrow, and
    // it is left out while the menu is shown.
    if (HasFocus && !FMenuVisible) C.DrawFocusRect(Painter->GetButtonFocusRect(&C, R));
    // The device context belongs to the draw request, so the canvas lets go of it before being
    // destroyed.
    Canvas.SetHandle(nullptr);
}

// Glyph images lie side by side; the state picks one: up for normal, hot
// and default, down when pressed (up with fewer than three images), the
// disabled image, or an embossed copy of the up image when there is one image.
void TcxCustomButton::DrawGlyphAndCaption(TcxCanvas* C, const TRect& R, TcxButtonState State, int Shift) {
    const AnsiString Caption = GetCaption();
    // The caption's "&" underlines the accelerator, as on any push button.
    constexpr Integer CaptionFlags = ctfAlignHCenter | ctfSingleLine | ctfShowPrefix;
    // An empty caption keeps the size at zero, which makes the layout drop the spacing and centre
    // the glyph alone when the margin is automatic.
    TSize TextSize{0, 0};
    if (!Caption.empty()) {
        TRect TR{0, 0, R.Width(), 0};
        C->CalcTextRect(Caption, TR, CaptionFlags);
        TextSize = {TR.Width(), TR.Height()};
    }
    const TSize GlyphSize = FGlyph->GetImageSize();
    const TcxButtonContentLayout L = cxCalcButtonContentLayout(R, GlyphSize, TextSize, FLayout, FMargin,
                                                               FSpacing, UseRightToLeftReading());
    TRect G = L.GlyphRect, T = L.TextRect;
    // Glyph and caption move by the same amount, so their distance stays the same when the button
    // goes down.
    OffsetRect(&G, Shift, Shift);
    OffsetRect(&T, Shift, Shift);
    if (GlyphSize.cx > 0) FGlyph->Draw(C->GetCanvas(), G.Left, G.Top, State);
    if (Caption.empty()) return;
    // A clear brush keeps the text from painting a box over the button face; the solid style is
    // restored after the last text call.
    C->GetBrush()->SetStyle(bsClear);
    // The highlight copy goes one pixel right and down and is drawn first, so that the caption
    // covers most of it and looks engraved.
    if (State == cxbsDisabled) {
        TRect S = T;
        OffsetRect(&S, 1, 1);
        const TColor Old = C->GetFont()->GetColor();
        C->GetFont()->SetColor(clBtnHighlight);
        C->DrawText(Caption, S, CaptionFlags);
        C->GetFont()->SetColor(Old);
    }
    C->DrawText(Caption, T, CaptionFlags);
    C->GetBrush()->SetStyle(bsSolid);
}

// --------------------------------------------------------------- drop-down

void TcxCustomButton::RequestDropDown(bool FromArrowPart) {
    FMenuFromArrow = FromArrowPart;
    if (!HandleAllocated()) return;
    // The menu is opened by a posted message so that the mouse or key handler can finish first;
    // opened directly, it would run inside that handler. Until the message arrives, FMenuRequested
    // keeps Click from asking for a second menu.
    FMenuRequested = true;
    PostMessageA(GetHandle(), CM_DROPDOWNPOPUPMENU, 0, 0);
}

TPoint TcxCustomButton::GetDropDownMenuPoint(int MenuHeight) {
    TPoint P = ClientToScreen(TPoint{0, GetHeight()});
    // On a screen 768 high, a button at 740 with height 25 ends at 765. A menu of 100 would not
    // fit, so it starts at 765 - 127 = 638 and ends at 738, 2 pixels above the button.
    if (P.Y + MenuHeight > GetSystemMetrics(SM_CYSCREEN)) P.Y -= MenuHeight + GetHeight() + 2;
    return P;
}

void TcxCustomButton::DoDropDownMenu() {
    FMenuRequested = false;
    if (FKind == cxbkStandard || !FDropDownMenu) {
        // With no menu to show, the arrow flag must go as well, or Click would keep returning
        // early because of it.
        FMenuFromArrow = false;
        return;
    }
    FMenuVisible = true;
    Invalidate();
    // Paints the pressed look at once, as the popup call below does not return until the menu is
    // closed.
    Update();
    // The menu's height decides whether it opens above: owner-drawn items
    // are as high as they measure in the menu font.
    int Border = GetSystemMetrics(SM_CYBORDER);
    // Starts with the upper and lower border, at least one pixel each. With a border of 1 and
    // three items of 20 the height comes to 62.
    int Height = 2 * (Border > 0 ? Border : 1);
    TCanvas Measure;
    HDC MeasureDC = nullptr;
    for (Integer I = 0; I < FDropDownMenu->GetItems()->GetCount(); ++I) {
        TMenuItem* Item = FDropDownMenu->GetItems()->GetItem(I);
        Integer ItemH = GetSystemMetrics(SM_CYMENU);
        if (FDropDownMenu->GetOwnerDraw() && Item->GetVisible() && Item->OnMeasureItem) {
            // The measuring context is created for the first item that needs it, so a menu without
            // measured items costs none.
            if (!MeasureDC) {
                MeasureDC = CreateCompatibleDC(nullptr);
                Measure.SetHandle(MeasureDC);
                AssignMenuFont(Measure.GetFont());
            }
            Integer ItemW = 0;
            Item->OnMeasureItem(Item, &Measure, ItemW, ItemH);
        }
        Height += ItemH;
    }
    if (MeasureDC) {
        // The canvas has to release the context before it is deleted.
        Measure.SetHandle(nullptr);
        DeleteDC(MeasureDC);
    }
    const TPoint P = GetDropDownMenuPoint(Height);
    if (OnPopupDropDownMenu)
        OnPopupDropDownMenu(FDropDownMenu, P.X, P.Y);
    else
        FDropDownMenu->Popup(P.X, P.Y);
    // Posted, so FMenuVisible stays set for a while after the menu closes, and a press handled in
    // that time counts as closing the menu. The chosen item's handler may have destroyed the
    // window, hence the check.
    if (HandleAllocated()) PostMessageA(GetHandle(), CM_CLOSEUPPOPUPMENU, 0, 0);
}

void TcxCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FDownInArrow =
        Button == mbLeft && FKind == cxbkDropDownButton && X >= GetClientWidth() - cxDropDownButtonWidth;
    if (Button == mbLeft && FKind != cxbkStandard) {
        if (FMenuVisible) {
            // This press only closes the menu. The click that follows it must be swallowed, or it
            // would open the menu again or run the button's action.
            FIgnoreClick = true;
            FMenuVisible = false;
            FPressed = false;
            Invalidate();
        } else if (FKind == cxbkDropDown || X >= GetClientWidth() - cxDropDownButtonWidth) {
            RequestDropDown(FKind == cxbkDropDownButton);
            // Also set for a pure drop-down button, where it tells Click that this press has
            // already asked for the menu.
            FDownInArrow = true;
        }
    }
    TButton::MouseDown(Button, Shift, X, Y);
}

void TcxCustomButton::KeyDown(Word& Key, TShiftState Shift) {
    // Forgets an earlier mouse press, so that a click made from the keyboard is not taken for one
    // on the arrow.
    FDownInArrow = false;
    if (FKind == cxbkDropDownButton && (Key == VK_UP || Key == VK_DOWN) &&
        (Shift.Contains(ssAlt) || Shift.Contains(ssShift))) {
        RequestDropDown(true);
        // A zero key marks the stroke as handled; the base class does not see it either.
        Key = 0;
        return;
    }
    TButton::KeyDown(Key, Shift);
}

void TcxCustomButton::Click() {
    if (FKind == cxbkDropDown) {
        // Also a click from the keyboard opens the menu.
        if (FIgnoreClick || FDownInArrow)
            FIgnoreClick = FDownInArrow = false;
        else if (!FMenuVisible && !FMenuRequested)
            RequestDropDown(false);
        return;
    }
    if (FIgnoreClick) {
        FIgnoreClick = false;
        return;
    }
    // A click that belongs to the arrow part or its menu must not trigger the button's own action.
    if (FMenuFromArrow || FDownInArrow) return;
    TButton::Click();
}

// ------------------------------------------------------------ hot tracking

bool TcxCustomButton::IsHotTrackingOn() {
    // A button painted by the system handles its own hot look, so tracking is left off for it, as
    // it is for painters without a hot state.
    return !IsSystemPaint() && cxPainter::HasButtonHotTracking(GetPainter()) && GetEnabled();
}

void TcxCustomButton::MouseEnterTracking() {
    // A captured mouse means that some button is being held, possibly on another control; the
    // WM_CAPTURECHANGED handler tries again once the capture ends.
    if (IsDesigning() || FHot || !IsHotTrackingOn() || GetCapture() != nullptr) return;
    BeginMouseTracking(this, GetClientRect(), FTracking.get());
    FHot = true;
    Invalidate();
}

void TcxCustomButton::CMMouseEnter(TMessage& M) {
    TButton::CMMouseEnter(M);
    MouseEnterTracking();
}

void TcxCustomButton::CMMouseLeave(TMessage& M) {
    TButton::CMMouseLeave(M);
    // Tracking ends even when the button is not hot, because CMEnabledChanged clears FHot without
    // stopping the tracker.
    EndMouseTracking(FTracking.get());
    if (!FHot) return;
    FHot = false;
    Invalidate();
}

void TcxCustomButton::MouseMove(TShiftState Shift, int X, int Y) {
    TButton::MouseMove(Shift, X, Y);
    const TRect R = GetClientRect();
    // Catches the cases without an enter message, such as a button enabled while the cursor is
    // already over it. The rectangle test is needed because a captured mouse also reports points
    // outside.
    if (!FHot && PtInRect(&R, TPoint{X, Y})) MouseEnterTracking();
}

void TcxCustomButton::CMEnabledChanged(TMessage& M) {
    TButton::CMEnabledChanged(M);
    // A disabled button must not come back hot when it is enabled again; the next mouse move
    // decides that anew.
    if (!GetEnabled()) FHot = false;
    Invalidate();
}
