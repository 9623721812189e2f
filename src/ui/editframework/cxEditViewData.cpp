/*
 * Turns properties, style and the current mouse and focus state into the rectangles, colours and
 * button states held by a view info. Calculate drives the pass: it settles the container and hot
 * states, then the common part, then the buttons, and last the client rectangle. That order
 * matters, because buttons copy the background colour from the common part and the client area is
 * what the buttons leave over. GetEditSize reuses the same pass on a huge rectangle to learn how
 * much space borders and buttons take, and adds the content to it. The free functions at the end
 * derive outlines and button sizes from the results.
 */
#include "ui/editframework/cxEditViewData.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/SysColors.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/dxThemeManager.h"

#include <algorithm>
#include <climits>

namespace {

// Right and bottom are exclusive: with Left 0 and Right 10, x = 9 is inside and x = 10 is not, so
// two adjoining buttons never both contain the pointer.
bool PtIn(const TRect& R, TPoint P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

bool IsEmpty(const TRect& R) {
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// E holds a distance per side, not a position. Nothing is clamped, so large distances give an
// inverted rectangle, which IsEmpty recognises.
TRect Deflate(const TRect& R, const TRect& E) {
    return TRect{R.Left + E.Left, R.Top + E.Top, R.Right - E.Right, R.Bottom - E.Bottom};
}

// The sets are compared whole, so a left press with Ctrl or Shift held does not qualify. The
// second press of a double-click does.
bool IsLeftPress(TShiftState S) {
    return S == TShiftState{ssLeft} || S == TShiftState{ssLeft, ssDouble};
}

} // namespace

TcxCustomEditViewData::TcxCustomEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                             bool AIsInplace)
    : IsInplace(AIsInplace), Properties(AProperties), Style(AStyle) {
    ResetContentOffsets();
    InitializeFromProperties();
}

// Takes snapshots of style and properties, both of which must be non-null. A later change to the
// border style, the button visibility or the alignment has no effect on the layout until this runs
// again.
void TcxCustomEditViewData::InitializeFromProperties() {
    BorderStyle = Style->GetBorderStyle();
    ButtonVisibleCount = Properties->GetButtons()->GetVisibleCount();
    ValueIsText = Properties->GetEditValueSource(false) == 0;
    HorzAlignment = Properties->GetAlignment()->GetHorz();
    VertAlignment = Properties->GetAlignment()->GetVert();
    NativeStyle = UseThemedPainting(Style->GetLookAndFeel()->GetActiveNativeStyle(), tokEdit);
}

// Both tables are indexed by BorderStyle in the order of its enum. Only hot state 2 uses the
// active one: ebsFlat stays ebsFlat in states 0 and 1 and becomes ebs3D in state 2. ebsUltraFlat
// comes out as ebsSingle in both.
TcxEditBorderStyle TcxCustomEditViewData::GetEffectiveBorderStyle(int AHotState) {
    if (IsInplace) return ebsNone;
    static const TcxEditBorderStyle Passive[] = {ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsSingle};
    static const TcxEditBorderStyle Active[] = {ebsFlat, ebsThick, ebsThick, ebs3D, ebs3D, ebsSingle};
    return AHotState == 2 ? Active[BorderStyle] : Passive[BorderStyle];
}

// Uses the same tables as GetEffectiveBorderStyle but leaves out its in-place exit, so an in-place
// editor still gets buttons that match its configured border instead of those for ebsNone.
TcxEditButtonStyle TcxCustomEditViewData::GetDefaultButtonStyle(int AHotState) {
    static const TcxEditBorderStyle Passive[] = {ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsSingle};
    static const TcxEditBorderStyle Active[] = {ebsFlat, ebsThick, ebsThick, ebs3D, ebs3D, ebsSingle};
    switch (AHotState == 2 ? Active[BorderStyle] : Passive[BorderStyle]) {
    case ebsNone:
        return btsSimple;
    case ebsSingle:
        // ebsSingle and ebsUltraFlat both arrive here as ebsSingle, so the original BorderStyle
        // has to tell them apart.
        return BorderStyle == ebsUltraFlat ? btsUltraFlat : btsHotFlat;
    case ebsFlat:
        return btsFlat;
    default:
        return bts3D;
    }
}

bool TcxCustomEditViewData::HasShadow() {
    return Style->GetShadow() && !NativeStyle;
}

void TcxCustomEditViewData::GetEditBorderExtent(TRect& R) {
    if (IsInplace) {
        R = ContentOffsets;
        return;
    }
    int W;
    // With hot tracking the effective border changes with the hot state. Reserving a constant 2
    // pixels keeps the content from moving when that happens.
    if (Style->GetTransparentBorder() || Style->GetHotTrack() || NativeStyle)
        W = 2;
    else
        W = GetBorderStyleWidth(GetEffectiveBorderStyle(0));
    R = TRect{W, W, W, W};
    // The shadow takes 3 pixels on the right and bottom, so a width of 2 gives the extents 2, 2,
    // 5, 5.
    if (HasShadow()) {
        R.Right += 3;
        R.Bottom += 3;
    }
}

void TcxCustomEditViewData::GetBorderExtent(TRect& R) {
    GetEditBorderExtent(R);
}

void TcxCustomEditViewData::GetContentExtent(TcxCanvas*, TRect& R) {
    if (IsInplace) {
        R = ContentOffsets;
        return;
    }
    if (NativeStyle) {
        if (HTHEME Theme = OpenThemeByType(tokEdit)) {
            // The theme reports a content rectangle, not margins, so a 100 by 100 box is measured
            // and the differences are taken: a content rectangle of 3, 3, 97, 97 gives 3 on each
            // side. Without a theme, or when the call fails, the border extent is used instead.
            const TRect Box{0, 0, 100, 100};
            TRect C{};
            if (CallGetThemeBackgroundContentRect(Theme, nullptr, 1, 1, &Box, &C) == S_OK) {
                R = TRect{C.Left, C.Top, 100 - C.Right, 100 - C.Bottom};
                return;
            }
        }
    }
    GetBorderExtent(R);
}

// The order of the tests is the precedence: a focused read-only editor gives 6, not 5, and a
// disabled one gives 4 whatever else holds.
int TcxCustomEditViewData::GetEditNativeState() {
    if (!Enabled) return 4;
    if (Properties->GetReadOnly()) return 6;
    if (ContainerState.Contains(csFocused)) return 5;
    if (ContainerState.Contains(csHotTrack)) return 2;
    return 1;
}

// Needs State to be final, so it runs after CalculateButtonStates. Part and state stay 0 when the
// button is not themed or its theme cannot be opened.
void TcxCustomEditViewData::CalculateButtonNativeInfo(TcxEditButtonViewInfo* B) {
    B->NativePart = B->NativeState = 0;
    B->IsThemePartTransparent = false;
    if (!B->NativeStyle) return;
    HTHEME Theme = OpenThemeByType(B->IsComboDropDown ? tokComboBox : tokButton);
    if (!Theme) return;
    static const int ByState[] = {4, 1, 3, 2}; // disabled, normal, pressed, hot
    B->NativePart = 1;
    // The mask keeps the index within the four entries.
    B->NativeState = ByState[B->State & 3];
    B->IsThemePartTransparent =
        CallIsThemeBackgroundPartiallyTransparent(Theme, B->NativePart, B->NativeState);
}

void TcxCustomEditViewData::GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R) {
    GetBorderExtent(R);
    R.Right += VScrollBarWidth;
    R.Bottom += HScrollBarHeight;
    int Left = 0, Right = 0;
    // Button bounds are measured from the outer edge of the editor and so already include the
    // border; hence the maximum and not a sum. In an editor 100 wide, a right button starting at
    // 81 gives 19, which replaces a border of 2.
    for (TcxEditButtonViewInfo* B : AViewInfo->ButtonsInfo) {
        if (B->LeftAlignment)
            Left = std::max(Left, B->Bounds.Right - AViewInfo->Bounds.Left);
        else
            Right = std::max(Right, AViewInfo->Bounds.Right - B->Bounds.Left);
    }
    R.Left = std::max(R.Left, Left);
    R.Right = std::max(R.Right, Right);
}

void TcxCustomEditViewData::GetContentSize(TcxCanvas*, const Variant&, TSize& ASize,
                                           const TcxEditSizeProperties&) {
    ASize = TSize{0, 0};
}

void TcxCustomEditViewData::CalculateCommon(TcxCustomEditViewInfo* V) {
    V->NativeStyle = NativeStyle;
    V->NativeState = NativeStyle ? GetEditNativeState() : 0;
    if (NativeStyle) {
        V->ThemedObjectType = tokEdit;
        V->ThemedObjectPart = 1;
        V->ThemedObjectState = V->NativeState;
    }
    GetBorderExtent(V->BorderExtent);
    V->BorderRect = Deflate(V->Bounds, V->BorderExtent);
    TRect Plain;
    GetEditBorderExtent(Plain);
    V->WindowRect = Deflate(V->Bounds, Plain);
    V->HasContentOffsets =
        ContentOffsets.Left || ContentOffsets.Top || ContentOffsets.Right || ContentOffsets.Bottom;
    if (!IsInplace) {
        if (BorderStyle == ebsUltraFlat) {
            // Hovering lights the ultra-flat border only when the style tracks it, while focus
            // always does. At design time an enabled editor is shown lit.
            const bool Lit = V->ContainerState.Contains(csFocused) ||
                             (V->ContainerState.Contains(csHotTrack) && Style->GetHotTrack()) ||
                             (IsDesigning && Enabled);
            V->BorderColor = Lit ? clHighlight : clBtnShadow;
        } else
            V->BorderColor = Style->GetBorderColor();
    }
    V->TextColor = Enabled ? Style->GetFont()->GetColor() : clBtnShadow;
    TColor Background = Style->GetColor();
    if (!Enabled) {
        // The button face colour is the fallback; it stays when the editor is not themed or the
        // theme has no such colour.
        Background = clBtnFace;
        COLORREF Fill = 0;
        HTHEME Theme = NativeStyle ? OpenThemeByType(tokEdit) : nullptr;
        // Theme property 3802: the part's fill colour.
        if (Theme && CallGetThemeColor(Theme, 1, V->NativeState, 3802, &Fill) == S_OK)
            Background = static_cast<TColor>(Fill);
    }
    V->SetBackgroundColor(Background);
}

// V may be reused from one call to the next: for a mouse event the button it recorded as pressed
// is carried over into the new states. The call also overwrites Bounds, ContainerState and
// IsActive of this object, which the later steps read.
void TcxCustomEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                      TMouseButton AButton, TShiftState AShift, TcxCustomEditViewInfo* V,
                                      bool AIsMouseEvent) {
    V->EditProperties = Properties;
    V->Bounds = ABounds;
    Bounds = ABounds;
    V->Edges = Style->GetEdges();
    V->Enabled = Enabled;
    V->Focused = Focused;
    V->Font = Style->GetFont();
    V->HasBackground = PaintsParentBackground;
    V->InnerEditVisible = HasInnerEdit;
    V->IsDesigning = IsDesigning;
    V->IsInplace = IsInplace;
    V->Shadow = !IsInplace && HasShadow();
    V->Painter = Style->GetLookAndFeel()->GetPainter();

    ContainerState = TcxContainerState();
    if (!Enabled)
        ContainerState.Include(csDisabled);
    else if (IsDesigning)
        ContainerState.Include(csNormal);
    else {
        ContainerState.Include(Focused ? csFocused : csNormal);
        TRect Visible;
        GetEditVisibleBounds(V, ABounds, Visible);
        // With a button or modifier key down the editor does not turn hot unless it has the mouse
        // capture, so dragging across it from elsewhere does not light it.
        if (PtIn(Visible, P) && (AShift == TShiftState() || HasMouseCapture))
            ContainerState.Include(csHotTrack);
    }
    V->ContainerState = ContainerState;
    IsActive = ContainerState.Contains(csFocused) || ContainerState.Contains(csHotTrack);

    // 0 means no hot tracking, 1 tracked but inactive, 2 tracked and active. Focus alone is enough
    // for 2. The effective border style on the next line depends on this value.
    V->HotState = (IsDesigning || IsInplace || !Style->GetHotTrack()) ? 0 : (IsActive ? 2 : 1);
    V->EffectiveBorderStyle = GetEffectiveBorderStyle(V->HotState);

    CalculateCommon(V);
    CalculateButtonsViewInfo(ACanvas, ABounds, P, AButton, AShift, V, AIsMouseEvent);

    TRect Client;
    // Has to follow the button layout, since it reads the final button bounds.
    GetClientExtent(V, Client);
    V->ClientRect = Deflate(ABounds, Client);
    V->InnerEditRect = HasInnerEdit ? InnerEditBounds : V->ClientRect;

    TcxEditPopupBorderStyle Popup = Style->GetPopupBorderStyle();
    // A default popup border is derived: in place from the look-and-feel kind, otherwise from the
    // effective border, so that an ebsFlat border gives epbsFlat and an ebs3D one epbsSingle.
    if (Popup == epbsDefault) {
        if (IsInplace) {
            static const TcxEditPopupBorderStyle ByKind[] = {epbsFlat, epbsFrame3D, epbsSingle};
            Popup = ByKind[Style->GetLookAndFeel()->GetActiveKind()];
        } else {
            static const TcxEditPopupBorderStyle ByBorder[] = {epbsFlat, epbsSingle, epbsSingle,
                                                               epbsFlat, epbsSingle, epbsSingle};
            Popup = ByBorder[V->EffectiveBorderStyle];
        }
    }
    V->PopupBorderStyle = Popup;
}

void TcxCustomEditViewData::CalculateButtonsViewInfo(TcxCanvas* ACanvas, const TRect&, TPoint P,
                                                     TMouseButton AButton, TShiftState AShift,
                                                     TcxCustomEditViewInfo* V, bool AIsMouseEvent) {
    const TcxEditButtonTransparency Transparency = Style->GetButtonTransparency();
    const bool Focus = ContainerState.Contains(csFocused);
    const bool Hot = ContainerState.Contains(csHotTrack);
    if (ButtonVisibleCount == 0 || (Transparency == ebtHideInactive && !Focus) ||
        (Transparency == ebtHideUnselected && !Focus && !Hot)) {
        // Hidden buttons are removed, not just left unpainted, so GetClientExtent gives their
        // space back to the text.
        V->SetButtonCount(0);
        V->PressedButton = V->HotButton = -1;
        return;
    }
    V->SetButtonCount(ButtonVisibleCount);
    V->ButtonsStateChanged = false;
    // Read before the reset on the next line. Outside mouse events no earlier press is carried
    // over.
    const int PreviousPressed = AIsMouseEvent ? V->PressedButton : -1;
    V->PressedButton = V->HotButton = -1;

    TcxEditButtonStyle ButtonStyle = Style->GetButtonStyle();
    if (ButtonStyle == btsDefault) ButtonStyle = GetDefaultButtonStyle(V->HotState);

    TRect ContentExtent;
    GetContentExtent(ACanvas, ContentExtent);
    TRect ButtonsRect = Deflate(V->Bounds, ContentExtent);
    TcxEditButtons* Buttons = Properties->GetButtons();
    // Walks the collection backwards, so the last button of each side ends up outermost. ViewIndex
    // counts visible buttons only: with three buttons and the middle one hidden, item 2 gets view
    // 1 and item 0 gets view 0. ButtonVisibleCount must match the collection, because ViewIndex is
    // used without a range check.
    int ViewIndex = ButtonVisibleCount - 1;
    for (int I = Buttons->GetCount() - 1; I >= 0; --I) {
        if (!Buttons->GetItem(I) || !Buttons->GetItem(I)->GetVisible()) continue;
        TcxEditButtonViewInfo* B = V->ButtonsInfo[ViewIndex];
        B->Index = I;
        B->Style = ButtonStyle;
        CalculateButtonViewInfo(ACanvas, V, ButtonsRect, ViewIndex);
        --ViewIndex;
    }
    // Hit testing needs the visible bounds of the buttons, so the states wait until the layout
    // loop is done.
    CalculateButtonStates(V, P, AButton, AShift, AIsMouseEvent, PreviousPressed);
    for (TcxEditButtonViewInfo* B : V->ButtonsInfo)
        CalculateButtonNativeInfo(B);

    // Edge flags: the outer side of the outermost buttons and the side of
    // the innermost ones that faces the text.
    int OuterLeft = -1, InnerLeft = -1, InnerRight = -1, OuterRight = -1;
    // The search goes by position, not by index. A single button on one side is both outermost and
    // innermost there and so gets both edge flags.
    for (int I = 0; I < V->GetButtonCount(); ++I) {
        TcxEditButtonViewInfo* B = V->ButtonsInfo[I];
        if (B->LeftAlignment) {
            if (OuterLeft < 0 || B->Bounds.Left < V->ButtonsInfo[OuterLeft]->Bounds.Left) OuterLeft = I;
            if (InnerLeft < 0 || B->Bounds.Left > V->ButtonsInfo[InnerLeft]->Bounds.Left) InnerLeft = I;
        } else {
            if (OuterRight < 0 || B->Bounds.Left > V->ButtonsInfo[OuterRight]->Bounds.Left) OuterRight = I;
            if (InnerRight < 0 || B->Bounds.Left < V->ButtonsInfo[InnerRight]->Bounds.Left) InnerRight = I;
        }
    }
    if (OuterLeft >= 0) V->ButtonsInfo[OuterLeft]->LeftEdge = true;
    if (InnerRight >= 0) V->ButtonsInfo[InnerRight]->LeftEdge = true;
    if (InnerLeft >= 0) V->ButtonsInfo[InnerLeft]->RightEdge = true;
    if (OuterRight >= 0) V->ButtonsInfo[OuterRight]->RightEdge = true;
    // The innermost hot-flat buttons grow by one pixel towards the text. States are already
    // settled, so this does not alter the current hit test, but GetClientExtent sees it: a right
    // button moved from 81 to 80 takes one more pixel from the client area.
    if (ButtonStyle == btsHotFlat && !NativeStyle) {
        if (InnerLeft >= 0) {
            TcxEditButtonViewInfo* B = V->ButtonsInfo[InnerLeft];
            ++B->Bounds.Right;
            if (InnerRight < 0 && B->VisibleBounds.Right < ButtonsRect.Right) ++B->VisibleBounds.Right;
        }
        if (InnerRight >= 0) --V->ButtonsInfo[InnerRight]->Bounds.Left;
    }
}

// The caller must have set Index and Style already. The bounds come last because the button width
// depends on the style, the glyph, the themed flag and the combo flag filled in here.
void TcxCustomEditViewData::CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* V,
                                                    TRect& AButtonsRect, int AIndex) {
    TcxEditButtonViewInfo* B = V->ButtonsInfo[AIndex];
    TcxEditButton* Button = Properties->GetButtons()->GetItem(B->Index);
    const TcxEditButtonTransparency Transparency = Style->GetButtonTransparency();
    B->Kind = Button->GetKind();
    B->Default = Button->GetDefault();
    B->Glyph = Button->HasGlyph() ? Button->GetGlyph() : nullptr;
    B->HasBackground = V->HasBackground;
    B->IsInplace = IsInplace;
    B->LeftAlignment = Button->GetLeftAlignment();
    B->LeftEdge = B->RightEdge = false;
    B->NativeStyle = NativeStyle;
    B->Width = Button->GetWidth();
    B->Transparent = Transparency == ebtAlways || (Transparency == ebtInactive && !IsActive);
    B->BackgroundColor = V->BackgroundColor;
    // The count covers the whole collection, hidden buttons included, so a lone visible down
    // button beside a hidden one does not use the combo box theme.
    B->IsComboDropDown = Properties->GetButtons()->GetCount() == 1 && B->Kind == bkDown;
    CalculateButtonBounds(ACanvas, V, AIndex, AButtonsRect);
}

// Cuts one button off AButtonsRect, which shrinks for the next call. Bounds keeps the full width
// while VisibleBounds is clipped to the room left: a right button 17 wide with 10 pixels left,
// ending at 50, gets Bounds from 33 and VisibleBounds from 40.
void TcxCustomEditViewData::CalculateButtonBounds(TcxCanvas*, TcxCustomEditViewInfo* V, int AIndex,
                                                  TRect& AButtonsRect) {
    TcxEditButtonViewInfo* B = V->ButtonsInfo[AIndex];
    // With no room left the button gets zero rectangles, which PtIn never matches.
    if (IsEmpty(AButtonsRect)) {
        B->Bounds = B->VisibleBounds = TRect{};
        return;
    }
    const int W = GetEditButtonWidth(B);
    const int Room = AButtonsRect.Right - AButtonsRect.Left;
    const int Taken = std::min(W, Room);
    if (B->LeftAlignment) {
        B->Bounds = TRect{AButtonsRect.Left, AButtonsRect.Top, AButtonsRect.Left + W, AButtonsRect.Bottom};
        B->VisibleBounds =
            TRect{AButtonsRect.Left, AButtonsRect.Top, AButtonsRect.Left + Taken, AButtonsRect.Bottom};
        AButtonsRect.Left += Taken;
    } else {
        B->Bounds = TRect{AButtonsRect.Right - W, AButtonsRect.Top, AButtonsRect.Right, AButtonsRect.Bottom};
        B->VisibleBounds =
            TRect{AButtonsRect.Right - Taken, AButtonsRect.Top, AButtonsRect.Right, AButtonsRect.Bottom};
        AButtonsRect.Right -= Taken;
    }
}

void TcxCustomEditViewData::CalculateButtonStates(TcxCustomEditViewInfo* V, TPoint P, TMouseButton AButton,
                                                  TShiftState AShift, bool AIsMouseEvent,
                                                  int APreviousPressed) {
    for (int I = 0; I < V->GetButtonCount(); ++I) {
        TcxEditButtonViewInfo* B = V->ButtonsInfo[I];
        if (!Enabled) {
            B->State = ebsDisabledState;
            continue;
        }
        const bool Pressed = IsButtonPressed(V, I);
        // A button that IsButtonPressed reports skips this test, so it stays pressed with the
        // pointer elsewhere and at design time too.
        if (!Pressed && (IsDesigning || !PtIn(B->VisibleBounds, P))) {
            B->State = ebsNormalState;
            continue;
        }
        const bool LeftHeld = AShift.Contains(ssLeft);
        if (!Pressed && AShift == TShiftState() && !(I == PressedButtonIndex && LeftHeld)) {
            B->State = ebsHotState;
            // The remaining ways to be pressed all require the pointer over the button: a captured
            // press returning to the button it began on, a fresh left press from a mouse event, or
            // a button recorded as pressed by the previous mouse pass while the left button is
            // still down.
            V->HotButton = I;
        } else if (Pressed ||
                   (LeftHeld && HasMouseCapture && I == PressedButtonIndex && CanPressButton(V, I)) ||
                   (IsLeftPress(AShift) && AButton == mbLeft && AIsMouseEvent && CanPressButton(V, I)) ||
                   (I == APreviousPressed && IsLeftPress(AShift))) {
            B->State = ebsPressedState;
            V->PressedButton = I;
            V->ButtonsStateChanged = true;
        } else
            B->State = ebsNormalState;
    }
}

void TcxCustomEditViewData::GetButtonsHeightCorrection(TcxCanvas*, TSize& AConstantPartSize,
                                                       TcxCustomEditViewInfo* V, int& ACorrection) {
    ACorrection = 0;
    // The constant part is whatever the bounds have beyond the client rectangle: borders, scroll
    // bars and buttons.
    AConstantPartSize =
        TSize{(V->Bounds.Right - V->Bounds.Left) - (V->ClientRect.Right - V->ClientRect.Left),
              (V->Bounds.Bottom - V->Bounds.Top) - (V->ClientRect.Bottom - V->ClientRect.Top)};
    if (!IsInplace && !AutoSize) return;
    int Glyph = 0;
    for (TcxEditButtonViewInfo* B : V->ButtonsInfo)
        if (B->Kind == bkGlyph && B->Glyph && !B->Glyph->GetEmpty())
            Glyph = std::max(Glyph, B->Glyph->GetHeight());
    TRect Content;
    GetContentExtent(nullptr, Content);
    const int Frame = GetEditButtonFrameHeight(V);
    // The correction is the content height needed for the tallest glyph to fit. A glyph of 24 with
    // content margins of 2 and 2 and a frame of 4 needs 32; with a constant part of 4 that leaves
    // 28, which GetEditSize uses as the least content height.
    ACorrection = std::max(0, Glyph + Content.Top + Content.Bottom + Frame - AConstantPartSize.cy);
}

void TcxCustomEditViewData::GetEditConstantPartSize(TcxCanvas* ACanvas, const TcxEditSizeProperties&,
                                                    TSize& ASize, TcxCustomEditViewInfo* AViewInfo,
                                                    int& ACorrection) {
    TcxCustomEditViewInfo Temp;
    TcxCustomEditViewInfo* V = AViewInfo;
    if (!V) {
        V = &Temp;
        // The huge rectangle lets every button take its full width, and the point at -1, -1 lies
        // outside all of them, so none turns hot.
        Calculate(ACanvas, TRect{0, 0, INT_MAX, INT_MAX}, TPoint{-1, -1}, mbLeft, TShiftState(), V, false);
    }
    GetButtonsHeightCorrection(ACanvas, ASize, V, ACorrection);
}

// A negative width in the size properties means the width is free. Otherwise the content is
// measured with what the constant part leaves: 100 with a constant 21 gives it 79.
void TcxCustomEditViewData::GetEditSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                        const TcxEditSizeProperties& ASizeProperties) {
    TSize Constant{};
    int Correction = 0;
    GetEditConstantPartSize(ACanvas, ASizeProperties, Constant, nullptr, Correction);
    TcxEditSizeProperties Inner = ASizeProperties;
    bool TooNarrow = false;
    if (Inner.Width >= 0) {
        Inner.Width -= Constant.cx;
        if (Inner.Width < 0) {
            Inner.Width = 0;
            TooNarrow = true;
        }
    }
    TSize Content{};
    GetEditContentSize(ACanvas, AValue, Content, Inner);
    Content.cy = std::max(Content.cy, Correction);
    // When the requested width cannot even hold the constant part, it is returned as requested: 10
    // with a constant 21 stays 10.
    ASize.cx = TooNarrow ? ASizeProperties.Width : Constant.cx + Content.cx;
    ASize.cy = Constant.cy + Content.cy;
}

// For a classic editor, takes off the border extent and adds the border back on the sides that
// have an edge. With extents 2, 2, 5, 5 and a border of 2, a width of 100 runs from 0 to 97, which
// leaves the shadow out. A themed editor that is not in place keeps the full bounds.
void GetEditVisibleBounds(TcxCustomEditViewInfo* V, const TRect& ABounds, TRect& R) {
    R = ABounds;
    if (V->IsInplace || !V->NativeStyle) R = Deflate(R, V->BorderExtent);
    if (V->NativeStyle) return;
    const int W = GetBorderStyleWidth(V->EffectiveBorderStyle);
    if (V->Edges.Contains(bLeft)) R.Left -= W;
    if (V->Edges.Contains(bTop)) R.Top -= W;
    if (V->Edges.Contains(bRight)) R.Right += W;
    if (V->Edges.Contains(bBottom)) R.Bottom += W;
}

void GetContainerContentRect(TcxCustomEditViewInfo* V, TRect& R) {
    R = V->Bounds;
    if (V->NativeStyle) return;
    if (V->Shadow) R.Bottom -= 3;
    if (V->IsInplace) return;
    const int W = GetBorderStyleWidth(V->EffectiveBorderStyle);
    // Border widths are taken relative to 2: a width of 2 leaves the rectangle as it is, while a
    // width of 1 moves each side in by one pixel. Sides without an edge then move in by the whole
    // border width.
    R = TRect{R.Left - (W - 2), R.Top - (W - 2), R.Right + (W - 2), R.Bottom + (W - 2)};
    if (!V->Edges.Contains(bLeft)) R.Left += W;
    if (!V->Edges.Contains(bTop)) R.Top += W;
    if (!V->Edges.Contains(bRight)) R.Right -= W;
    if (!V->Edges.Contains(bBottom)) R.Bottom -= W;
}

// WindowRect lies inside the border, so each side that has an edge is moved out by the border
// width before the region is set.
void UpdateEditWindowRegion(TcxCustomEditViewInfo* V, HWND Handle) {
    TRect R = V->WindowRect;
    const int W = GetBorderStyleWidth(V->EffectiveBorderStyle);
    if (V->Edges.Contains(bLeft)) R.Left -= W;
    if (V->Edges.Contains(bTop)) R.Top -= W;
    if (V->Edges.Contains(bRight)) R.Right += W;
    if (V->Edges.Contains(bBottom)) R.Bottom += W;
    UpdateShadowWindowRegion(Handle, R, V->NativeStyle, V->Shadow);
}

// Measures the margins in a 100 by 100 box, as GetContentExtent does. On false AMargins is left
// untouched, and the callers fall back to classic sizes.
bool GetThemedButtonMargins(bool AComboDropDown, TRect& AMargins) {
    HTHEME Theme = OpenThemeByType(AComboDropDown ? tokComboBox : tokButton);
    if (!Theme) return false;
    const TRect Box{0, 0, 100, 100};
    TRect C{};
    if (CallGetThemeBackgroundContentRect(Theme, nullptr, 1, 1, &Box, &C) != S_OK) return false;
    AMargins = TRect{C.Left, C.Top, 100 - C.Right, 100 - C.Bottom};
    return true;
}

// For a themed button an explicit width wins but never drops below the margins: a width of 5 with
// margins of 3 and 3 gives 6. Next comes the glyph width plus margins, then a system scroll bar
// metric.
int GetEditButtonWidth(TcxEditButtonViewInfo* B) {
    const int GlyphWidth =
        (B->Kind == bkGlyph && B->Glyph && !B->Glyph->GetEmpty()) ? B->Glyph->GetWidth() : 0;
    TRect Themed{};
    if (B->NativeStyle && GetThemedButtonMargins(B->IsComboDropDown, Themed)) {
        const int M = Themed.Left + Themed.Right;
        if (B->Width > 0) return std::max(B->Width, M);
        if (GlyphWidth > 0) return GlyphWidth + M;
        return GetSystemMetrics(SM_CYHSCROLL);
    }
    return GetEditButtonClassicWidth(B->Style, B->Width, GlyphWidth);
}

int GetEditButtonFrameHeight(TcxCustomEditViewInfo* V) {
    if (V->GetButtonCount() == 0) return 0;
    TRect Themed{};
    if (V->NativeStyle && GetThemedButtonMargins(false, Themed)) return Themed.Top + Themed.Bottom;
    // The first button can stand for the rest because CalculateButtonsViewInfo gives them all one
    // style. The count test above keeps this index valid.
    return GetEditButtonStyleFrameHeight(V->ButtonsInfo[0]->Style);
}
