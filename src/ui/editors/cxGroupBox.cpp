/*
 * Lays out and paints a captioned frame around child controls, in a classic or a themed look. The
 * control builds a view data object and gives it the alignment and caption height; the view data
 * turns these into border and client extents and hands the box to the view info, whose Paint
 * measures the caption, draws the frame and then writes the text. The caption font and the visible
 * caption are derived from style, text and alignment, so both must be refreshed before extents are
 * recalculated or the box repaints. Half the height of "Qq" is the measure that layout and
 * painting share: it puts the frame line at the caption's middle.
 */
#include "ui/editors/cxGroupBox.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxExtEditUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/dxThemeManager.h"

#include <algorithm>
#include <memory>

namespace {

// The lambda runs during static initialisation, which is what registers the class. The constructor
// mentions the constant so that it counts as used.
const bool GroupBoxRegistered = [] {
    RegisterClasses({TcxGroupBox::ClassRef()});
    return true;
}();

// The caption's distance from the ends of its side.
constexpr int CaptionOffset = 8;
// The container's shadow lies this far below and right of its frame.
constexpr int ShadowSize = 3;

// The three tests below compare ranges, so they depend on the order of the enumerators. The top
// alignments and alCenterCenter match none of them, which is why the chains that use them end in a
// plain else for the top once the centre is dealt with.
bool IsBottomCaption(TcxCaptionAlignment A) {
    return A >= alBottomLeft && A <= alBottomRight;
}
bool IsLeftCaption(TcxCaptionAlignment A) {
    return A >= alLeftTop && A <= alLeftBottom;
}
bool IsRightCaption(TcxCaptionAlignment A) {
    return A >= alRightTop && A <= alRightBottom;
}

} // namespace

int GroupBoxCaptionEscapement(TcxCaptionAlignment A) {
    if (IsLeftCaption(A)) return 900;
    if (IsRightCaption(A)) return 2700;
    return 0;
}

// The text length w becomes the rectangle's height and the thickness h its width. With W 185, H
// 105, M 3, w 40 and h 13, alLeftCenter gives left -1, top 31, right 12, bottom 71 and the origin
// (-1, 70). The right-hand cases leave M out because HasShadow refuses a shadow for them.
void GroupBoxVerticalCaptionRect(TcxCaptionAlignment A, int W, int H, int M, int w, int h, TRect& R,
                                 TPoint& Origin) {
    switch (A) {
    case alLeftTop:
        R = TRect{-1, CaptionOffset, h - 1, CaptionOffset + w};
        break;
    case alLeftCenter: {
        // Measured from the bottom, where upward text begins, so an odd spare pixel lands at the
        // text's far end: with H - M at 102 and w at 41, 30 pixels stay below and 31 above. The
        // right-hand case measures from the top for the same result.
        const int Bottom = H - M - (H - M - w) / 2;
        R = TRect{-1, Bottom - w, h - 1, Bottom};
        break;
    }
    case alLeftBottom:
        R = TRect{-1, H - M - CaptionOffset - w, h - 1, H - M - CaptionOffset};
        break;
    case alRightTop:
        R = TRect{W - h + 1, CaptionOffset, W + 1, CaptionOffset + w};
        break;
    case alRightCenter: {
        const int Top = (H - w) / 2;
        R = TRect{W - h + 1, Top, W + 1, Top + w};
        break;
    }
    case alRightBottom:
        R = TRect{W - h + 1, H - CaptionOffset - w, W + 1, H - CaptionOffset};
        break;
    default:
        R = TRect{};
        Origin = TPoint{};
        return;
    }
    // Rotated text hangs from the corner where its unrotated top left comes to lie: the bottom
    // left for 900, the top right for 2700. Both origins start one pixel inside along the reading
    // direction.
    Origin = IsLeftCaption(A) ? TPoint{R.Left, R.Bottom - 1} : TPoint{R.Right, R.Top + 1};
}

// --- properties

const TComponentMeta* TcxCustomGroupBoxProperties::GetContainerClass() {
    return TcxGroupBox::ClassRef();
}

TcxCustomEditStyle* TcxCustomGroupBoxProperties::CreateStyle(TPersistent* AOwner, bool ADirectAccess) {
    return new TcxGroupBoxStyle(AOwner, ADirectAccess);
}

// --- view data

TcxEditBorderStyle TcxGroupBoxViewData::GetEffectiveBorderStyle(int AHotState) {
    if (IsInplace) return ebsNone;
    // Both tables are indexed by BorderStyle, so their six entries must keep the order of that
    // enumeration. They differ only in the first two: no border turns flat when hot, and a single
    // one turns thick.
    static const TcxEditBorderStyle Passive[] = {ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsSingle};
    static const TcxEditBorderStyle Hot[] = {ebsFlat, ebsThick, ebsThick, ebsFlat, ebs3D, ebsSingle};
    return AHotState == 2 ? Hot[BorderStyle] : Passive[BorderStyle];
}

void TcxGroupBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                                    TShiftState AShift, TcxCustomEditViewInfo* AViewInfo,
                                    bool AIsMouseEvent) {
    // A view info of another type skips this block and gets just the inherited calculation.
    // GroupBox stays null unless CreateViewData set it, and Paint then fills only the background.
    if (auto* V = dynamic_cast<TcxGroupBoxViewInfo*>(AViewInfo)) {
        V->IsDesigning2 = IsDesigning;
        V->Font = Style->GetFont();
        V->GroupBox = GroupBox;
    }
    TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
}

// The caption side's inherited extent is replaced, not added to. For a caption 13 high, Half is 6:
// the top or bottom extent becomes 7, the left or right one 6. DrawClassicFrame repeats this
// one-pixel difference, so the two must change together.
void TcxGroupBoxViewData::GetBorderExtent(TRect& R) {
    TcxCustomEditViewData::GetBorderExtent(R);
    if (IsInplace || Alignment == alCenterCenter) return;
    const int Half = CaptionTextHeight / 2;
    if (IsBottomCaption(Alignment))
        R.Bottom = Half + 1;
    else if (IsLeftCaption(Alignment))
        R.Left = Half;
    else if (IsRightCaption(Alignment))
        R.Right = Half;
    else
        R.Top = Half + 1;
}

void TcxGroupBoxViewData::GetClientExtent(TcxCustomEditViewInfo*, TRect& R) {
    GetBorderExtent(R);
    if (IsInplace || Alignment == alCenterCenter) return;
    // Room for the whole caption and a gap: 16 for a height of 13. A bottom caption ends 2 pixels
    // above the edge and so takes up 15 of them, which still leaves one row before the children.
    const int Side = CaptionTextHeight + 3;
    if (IsBottomCaption(Alignment))
        R.Bottom = Side;
    else if (IsLeftCaption(Alignment))
        R.Left = Side;
    else if (IsRightCaption(Alignment))
        R.Right = Side;
    else
        R.Top = Side;
}

// The shadow falls below and to the right, the very sides on which these captions stand. The
// caption placement relies on this and subtracts no shadow there.
bool TcxGroupBoxViewData::HasShadow() {
    return TcxCustomEditViewData::HasShadow() && !IsBottomCaption(Alignment) && !IsRightCaption(Alignment);
}

// --- painting

namespace {

// The classic frame around the border rectangle, its caption side brought
// to the caption's middle, and the caption rectangle kept free of it.
void DrawClassicFrame(TcxCanvas* C, TcxGroupBoxViewInfo* V, TcxCaptionAlignment A, int W, int H, int Half) {
    // BorderRect lies inside the border line, so it is grown by the line's width to reach the
    // outer edge.
    const int B = GetBorderStyleWidth(V->EffectiveBorderStyle);
    TRect Outer = V->BorderRect;
    Outer = TRect{Outer.Left - B, Outer.Top - B, Outer.Right + B, Outer.Bottom + B};
    // Places the frame so that its line ends where GetBorderExtent says the border ends. With Half
    // 6 and a border 2 wide, D is 5: a top line fills rows 5 and 6 and the inside starts at 7. On
    // the left the line starts at D - 1, columns 4 and 5, and the inside starts at 6.
    const int D = Half + 1 - B;
    if (A != alCenterCenter) {
        if (IsBottomCaption(A))
            Outer.Bottom = H - D;
        else if (IsLeftCaption(A))
            Outer.Left = D - 1;
        else if (IsRightCaption(A))
            Outer.Right = W - D + 1;
        else
            Outer.Top = D;
    }
    if (V->Shadow) {
        // The shadow follows the frame line, not the control's edge: the
        // corner where it begins shows the parent.
        if (V->EffectiveBorderStyle != ebsNone && A != alCenterCenter && !IsBottomCaption(A) &&
            !IsRightCaption(A)) {
            TWinControl* Parent = V->GroupBox ? V->GroupBox->GetParent() : nullptr;
            const TColor ParentColor = Parent ? Parent->GetColor() : V->BackgroundColor;
            if (IsLeftCaption(A))
                C->FillRect(TRect{Outer.Left, Outer.Bottom, D + 2, Outer.Bottom + ShadowSize}, ParentColor);
            else
                C->FillRect(TRect{Outer.Right, Outer.Top, Outer.Right + ShadowSize, D + ShadowSize}, ParentColor);
        }
        DrawContainerShadow(C, Outer);
    }
    // The band between the control's edge and the frame on the caption side.
    const TRect Whole{0, 0, W, H};
    C->FillRect(TRect{Whole.Left, Whole.Top, Whole.Right, Outer.Top}, V->BackgroundColor);
    C->FillRect(TRect{Whole.Left, Outer.Bottom, Whole.Right, Whole.Bottom}, V->BackgroundColor);
    C->FillRect(TRect{Whole.Left, Outer.Top, Outer.Left, Outer.Bottom}, V->BackgroundColor);
    C->FillRect(TRect{Outer.Right, Outer.Top, Whole.Right, Outer.Bottom}, V->BackgroundColor);
    // What the last fill covers. Each border style shrinks it by the width of its lines so that
    // they are not painted over; with no border it stays the whole of Outer.
    TRect Inner = Outer;
    switch (V->EffectiveBorderStyle) {
    case ebsSingle:
        C->FrameRect(Outer, V->BorderColor, 1, V->Edges);
        Inner = TRect{Outer.Left + 1, Outer.Top + 1, Outer.Right - 1, Outer.Bottom - 1};
        break;
    case ebsThick:
        C->FrameRect(Outer, V->BorderColor, 2, V->Edges);
        Inner = TRect{Outer.Left + 2, Outer.Top + 2, Outer.Right - 2, Outer.Bottom - 2};
        break;
    case ebsFlat:
        C->FrameRect(Outer, clBtnShadow, 1, V->Edges);
        C->FrameRect(TRect{Outer.Left + 1, Outer.Top + 1, Outer.Right - 1, Outer.Bottom - 1}, clBtnHighlight,
                     1, V->Edges);
        Inner = TRect{Outer.Left + 2, Outer.Top + 2, Outer.Right - 2, Outer.Bottom - 2};
        break;
    case ebs3D:
        // A box without Ctl3D gets one flat line, so the inside shrinks by 1 instead of 2.
        if (V->GroupBox && !V->GroupBox->GetCtl3D()) {
            C->FrameRect(Outer, clWindowFrame, 1, V->Edges);
            Inner = TRect{Outer.Left + 1, Outer.Top + 1, Outer.Right - 1, Outer.Bottom - 1};
            break;
        }
        // An etched line: highlight one pixel right of and below the shadow.
        C->FrameRect(TRect{Outer.Left + 1, Outer.Top + 1, Outer.Right, Outer.Bottom}, clBtnHighlight, 1,
                     V->Edges);
        C->FrameRect(TRect{Outer.Left, Outer.Top, Outer.Right - 1, Outer.Bottom - 1}, clBtnShadow, 1,
                     V->Edges);
        // The two shifted rectangles both miss the top right and bottom left corner pixels, and
        // Inner does not reach them either. They are filled here, or they would keep whatever was
        // there before.
        C->FillRect(TRect{Outer.Right - 1, Outer.Top, Outer.Right, Outer.Top + 1}, V->BackgroundColor);
        C->FillRect(TRect{Outer.Left, Outer.Bottom - 1, Outer.Left + 1, Outer.Bottom}, V->BackgroundColor);
        Inner = TRect{Outer.Left + 2, Outer.Top + 2, Outer.Right - 2, Outer.Bottom - 2};
        break;
    default:
        break;
    }
    // Without a top edge its rows belong to the inside.
    if (!V->Edges.Contains(bTop) && Inner.Top > Outer.Top)
        C->FillRect(TRect{V->Edges.Contains(bLeft) ? Inner.Left : Outer.Left, Outer.Top,
                          V->Edges.Contains(bRight) ? Inner.Right : Outer.Right, Inner.Top},
                    V->BackgroundColor);
    C->FillRect(Inner, V->BackgroundColor);
}

// The theme's group-box part, its caption side brought in to the caption's
// middle and the caption kept out of it; behind it the parent shows where
// the part lets it through, else the style's colour.
void DrawThemedFrame(TcxCanvas* C, TcxCustomGroupBox* G, TcxCaptionAlignment A, int W, int H, int Half,
                     const TRect& Caption) {
    const HTHEME Theme = OpenThemeByType(tokButton);
    const int State = G->GetEnabled() ? GroupBoxThemeEnabled : GroupBoxThemeDisabled;
    TRect Frame{0, 0, W, H};
    if (IsBottomCaption(A))
        Frame.Bottom = H - Half;
    else if (IsLeftCaption(A))
        Frame.Left = Half;
    else if (IsRightCaption(A))
        Frame.Right = W - Half;
    else if (A != alCenterCenter)
        Frame.Top = Half;
    // The clip is saved because the caption is cut out of it below. The region is released to
    // SetClipRegion at the end, so nothing here deletes it after that; until then the pointer
    // frees it if a call throws.
    std::unique_ptr<TcxRegion> Saved(C->GetClipRegion());
    const TRect Whole{0, 0, W, H};
    if (G->GetParentBackground() && CallIsThemeBackgroundPartiallyTransparent(Theme, GroupBoxThemePart, State)) {
        TRect R = Whole;
        CallDrawThemeParentBackground(G->GetHandle(), C->GetCanvas()->GetHandle(), &R);
    } else
        C->FillRect(Whole, G->GetStyle()->GetColor());
    // This must follow the background fill: excluded earlier, the caption's rectangle would get no
    // background at all. A centred caption is not excluded, since the frame does not pass through
    // it.
    if (A != alCenterCenter) C->ExcludeFromClip(Caption);
    CallDrawThemeBackground(Theme, C->GetCanvas()->GetHandle(), GroupBoxThemePart, State, &Frame, nullptr);
    C->SetClipRegion(Saved.release(), rcmCopy);
}

} // namespace

void TcxGroupBoxViewInfo::Paint(TcxCanvas* ACanvas) {
    // A cell, or a view info without a box, has no caption or frame to draw.
    if (IsInplace || !GroupBox) {
        ACanvas->FillRect(Bounds, BackgroundColor);
        return;
    }
    TcxCustomGroupBox* G = GroupBox;
    const int W = Bounds.Width(), H = Bounds.Height();
    // Equals ShadowSize. Captions are placed within the width and height less M, so they line up
    // with the frame and not with the shadow.
    const int M = Shadow ? 3 : 0;
    const TcxCaptionAlignment A = G->GetAlignment();
    TCanvas* C = ACanvas->GetCanvas();
    const bool Themed = UseThemedPainting(G->GetStyle()->GetLookAndFeel()->GetNativeStyle(), tokButton);
    TColor CaptionColor = G->GetCaptionFont()->GetColor();
    // The theme's colour is taken only if the call succeeds; otherwise the caption font's own
    // colour stays, even for a disabled box. Graying with clBtnShadow belongs to the classic look.
    if (Themed) {
        COLORREF Text = 0;
        if (CallGetThemeColor(OpenThemeByType(tokButton), GroupBoxThemePart,
                              Enabled ? GroupBoxThemeEnabled : GroupBoxThemeDisabled, GroupBoxThemeTextColor,
                              &Text) == S_OK)
            CaptionColor = static_cast<TColor>(Text);
    } else if (!Enabled)
        CaptionColor = clBtnShadow;
    // Applied again after measuring, which clears the orientation, and after the frame, so that
    // the text does not depend on the font the drawing leaves in the canvas.
    auto SetCaptionFont = [&] {
        C->GetFont()->Assign(G->GetCaptionFont());
        C->GetFont()->SetColor(CaptionColor);
    };
    SetCaptionFont();
    const int Half = ACanvas->TextHeight("Qq") / 2;
    // Has to run before the text is written. The classic frame gets no caption rectangle: its line
    // runs on beneath the caption, whose opaque background then covers it. The themed frame is
    // clipped around the caption instead.
    auto DrawFrame = [&](const TRect& Caption) {
        if (Themed)
            DrawThemedFrame(ACanvas, G, A, W, H, Half, Caption);
        else
            DrawClassicFrame(ACanvas, this, A, W, H, Half);
    };
    const AnsiString& Caption = G->GetVisibleCaption();
    // Measuring sets the right and bottom edges and leaves the left at CaptionOffset, so a
    // left-aligned caption is already in place afterwards.
    TRect R{CaptionOffset, 0, 0, ACanvas->TextHeight("Qq")};
    // The frame is still brought in by half a caption height, but an empty rectangle leaves no gap
    // in it.
    if (Caption.empty()) {
        DrawFrame(TRect{});
        return;
    }
    // A vertical caption has already lost its accelerator marks, so an ampersand still in it is
    // literal. Measuring it without prefix handling also matches ExtTextOut, which knows no
    // prefixes.
    const UINT Flags = DT_SINGLELINE | (G->IsVerticalCaption() ? DT_NOPREFIX : 0);
    {
        // Measured unrotated: a vertical caption is as thick as a row is high.
        C->GetFont()->SetOrientation(0);
        DrawTextA(C->GetHandle(), Caption.c_str(), -1, &R, Flags | DT_CALCRECT);
        SetCaptionFont();
    }
    const int w = R.Width(), h = R.Height();
    C->GetBrush()->SetColor(BackgroundColor);
    if (G->IsVerticalCaption()) {
        TPoint Origin;
        GroupBoxVerticalCaptionRect(A, W, H, M, w, h, R, Origin);
        DrawFrame(R);
        SetCaptionFont();
        C->GetBrush()->SetColor(BackgroundColor);
        // Themed, the frame's gap shows through the caption.
        if (Themed) C->GetBrush()->SetStyle(bsClear);
        // DrawText does not support rotated fonts, hence ExtTextOut. ETO_OPAQUE fills R first and
        // so does for the classic look what the separate FillRect does for a horizontal caption.
        ExtTextOutA(C->GetHandle(), Origin.X, Origin.Y, ETO_CLIPPED | (Themed ? 0u : ETO_OPAQUE), &R,
                    Caption.c_str(), static_cast<UINT>(Caption.size()), nullptr);
    } else {
        // With W 185, M 3 and w 40 the caption moves from 8 to (185 - 3 - 40) / 2 = 71 and ends at
        // 111. Right-aligned it would end at 174, CaptionOffset before the shadow.
        if (A == alTopCenter || A == alBottomCenter || A == alCenterCenter)
            OffsetRect(&R, (W - M - w) / 2 - R.Left, 0);
        if (A == alTopRight || A == alBottomRight) OffsetRect(&R, W - M - CaptionOffset - R.Right, 0);
        // For H 105 and h 13 the rows are 90 to 103. M is left out because a bottom caption has no
        // shadow.
        if (IsBottomCaption(A)) R = TRect{R.Left, H - h - 2, R.Right, H - 2};
        if (A == alCenterCenter) R = TRect{R.Left, (H - M - h) / 2, R.Right, (H - M - h) / 2 + h};
        DrawFrame(R);
        SetCaptionFont();
        C->GetBrush()->SetColor(BackgroundColor);
        // Classic, the caption covers the frame line; themed, it lies over
        // whatever the theme drew.
        if (!Themed) C->FillRect(R);
        C->GetBrush()->SetStyle(bsClear);
        DrawTextA(C->GetHandle(), Caption.c_str(), -1, &R, Flags);
    }
    // Undoes bsClear for whoever uses the canvas next. The early returns above come before the
    // brush style is touched.
    C->GetBrush()->SetStyle(bsSolid);
}

// --- control

TcxCustomGroupBox::TcxCustomGroupBox(TComponent* AOwner)
    : TcxCustomGroupBox(AOwner, TcxCustomGroupBoxProperties::ClassRef()) {}

TcxCustomGroupBox::TcxCustomGroupBox(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomEdit(AOwner, APropertiesClass) {
    (void)GroupBoxRegistered;
    Initialize();
}

void TcxGroupBoxStyle::RestoreDefaults() {
    // The inherited defaults come first so that the parent colour is settled last and stands.
    TcxCustomEditStyle::RestoreDefaults();
    RestoreParentColorDefault(this);
}

void TcxCustomGroupBox::Initialize() {
    // The view info and style of the base class are exchanged for the group box's own before
    // anything below reads them.
    ReplaceViewInfo(new TcxGroupBoxViewInfo());
    auto* Style = new TcxGroupBoxStyle(this, false);
    // The callback holds this box, so it may be called only while the box lives.
    Style->NotPublishedValues = [this] { return GetNotPublishedStyleValues(); };
    ReplaceStyle(Style);
    TControlStyle S = GetControlStyle();
    S.Include(csAcceptsControls);
    S.Include(csCaptureMouse);
    S.Include(csClickEvents);
    SetControlStyle(S);
    SetParentColor(true);
    SetBounds(GetLeft(), GetTop(), 185, 105);
    SetAutoSize(false);
    // Until this point the font is null and UpdateCaptionFont returns at once, so a style change
    // reported during the steps above does nothing to it.
    FCaptionFont = new TFont();
    UpdateCaptionFont();
    SetTabStop(false);
}

TcxCustomGroupBox::~TcxCustomGroupBox() {
    delete FCaptionFont;
}

TcxGroupBoxViewData* TcxCustomGroupBox::NewViewData() {
    return new TcxGroupBoxViewData(GetActiveProperties(), GetStyle(), GetIsInplace());
}

// The caller owns the result. Alignment and caption height are copied into it, so a view data
// object made before a change of either keeps the old values.
TcxCustomEditViewData* TcxCustomGroupBox::CreateViewData() {
    TcxGroupBoxViewData* D = NewViewData();
    D->Alignment = FAlignment;
    D->CaptionTextHeight = GetCaptionTextHeight();
    D->GroupBox = this;
    return D;
}

int TcxCustomGroupBox::GetCaptionTextHeight() {
    // A screen canvas needs no window handle, so the height can be measured before the control has
    // one. The orientation is cleared on a copy, which leaves the caption font rotated.
    TcxScreenCanvas C;
    TFont F;
    F.Assign(FCaptionFont);
    F.SetOrientation(0);
    C.GetCanvas()->GetFont()->Assign(&F);
    return C.TextHeight("Qq");
}

// The incoming rectangle is ignored and rebuilt from the control's size. With a top caption 13
// high the children start at row 16; the other sides keep the border extents. A fresh view data
// object is used, so the result follows the current alignment and font.
void TcxCustomGroupBox::AdjustClientRect(TRect& Rect) {
    std::unique_ptr<TcxCustomEditViewData> D(CreateViewData());
    InitializeViewData(D.get());
    D->InitializeFromProperties();
    TRect E;
    D->GetClientExtent(GetViewInfo(), E);
    Rect = TRect{E.Left, E.Top, GetWidth() - E.Right, GetHeight() - E.Bottom};
}

void TcxCustomGroupBox::SetAlignment(TcxCaptionAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    // The order matters: font and visible caption depend on the new alignment, the state is
    // calculated from the font's height, and Realign then moves the children into the new client
    // area.
    UpdateCaptionFont();
    UpdateVisibleCaption();
    UpdateStateAtCursor(false);
    Realign();
    Invalidate();
}

// "&File" becomes "File" in a vertical caption. A horizontal one keeps the mark, which DrawText
// turns into an underline.
void TcxCustomGroupBox::UpdateVisibleCaption() {
    const AnsiString Text = GetText();
    if (IsVerticalCaption())
        StripAccelChars(Text, FVisibleCaption);
    else
        FVisibleCaption = Text;
}

void TcxCustomGroupBox::UpdateCaptionFont() {
    if (GetIsInplace() || !FCaptionFont) return;
    // Starting over from the style's font drops the rotation and any substitute face left by an
    // earlier vertical alignment.
    FCaptionFont->Assign(GetStyle()->GetFont());
    if (!IsVerticalCaption()) return;
    {
        // A face that cannot turn gives way to one that can.
        TcxScreenCanvas C;
        C.GetCanvas()->GetFont()->Assign(FCaptionFont);
        // If the metrics cannot be read, the face is kept as it is.
        TEXTMETRICA M{};
        if (GetTextMetricsA(C.GetCanvas()->GetHandle(), &M) && !(M.tmPitchAndFamily & TMPF_TRUETYPE))
            FCaptionFont->SetName("Arial");
    }
    FCaptionFont->SetOrientation(GroupBoxCaptionEscapement(FAlignment));
}

void TcxCustomGroupBox::Paint() {
    GetViewInfo()->Paint(GetCanvas());
}

void TcxCustomGroupBox::CMTextChanged(TMessage& M) {
    // The inherited handler runs first; the visible caption is then rebuilt before the state and
    // the repaint that use it.
    TcxCustomEdit::CMTextChanged(M);
    UpdateVisibleCaption();
    UpdateStateAtCursor(false);
    Invalidate();
}

void TcxCustomGroupBox::FillClientBackground(HDC DC) {
    // The style's colour may be a system colour index, which CreateSolidBrush cannot take, so it
    // is resolved to RGB first.
    HBRUSH Brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(GetStyle()->GetColor())));
    RECT R = GetViewInfo()->ClientRect;
    FillRect(DC, &R, Brush);
    DeleteObject(Brush);
}

void TcxCustomGroupBox::WndProc(TMessage& Message) {
    // The classic look paints the frame itself: the background messages
    // fill only the client area.
    const bool Themed = UseThemedPainting(GetStyle()->GetLookAndFeel()->GetNativeStyle(), tokButton);
    if (Message.Msg == WM_ERASEBKGND) {
        HDC DC = reinterpret_cast<HDC>(Message.WParam);
        if (Themed) {
            // The frame's part lets the parent through where it is see-through.
            if (CallIsThemeBackgroundPartiallyTransparent(OpenThemeByType(tokButton), GroupBoxThemePart,
                                                          GetEnabled() ? GroupBoxThemeEnabled
                                                                       : GroupBoxThemeDisabled)) {
                TRect R{0, 0, GetWidth(), GetHeight()};
                CallDrawThemeParentBackground(GetHandle(), DC, &R);
            }
        } else {
            HDC Own = GetWindowDC(GetHandle());
            if (DC != Own) FillClientBackground(DC);
            ReleaseDC(GetHandle(), Own);
        }
        // Tells Windows that the background is done, even where nothing was filled, so that it
        // does not erase it again. The base class never sees this message.
        Message.Result = 1;
        return;
    }
    // The themed look leaves this message to the base class, and so does a hidden box when the
    // sender asks for visible windows only.
    if (Message.Msg == WM_PRINTCLIENT && !Themed && !((Message.LParam & PRF_CHECKVISIBLE) && !GetVisible())) {
        FillClientBackground(reinterpret_cast<HDC>(Message.WParam));
        return;
    }
    // The caption's accelerator moves the focus to the first child.
    if (Message.Msg == CM_DIALOGCHAR && IsAccel(static_cast<Word>(Message.WParam), GetText()) && CanFocus()) {
        // The flag is up only while the focus moves, so code running then can learn the cause from
        // GetIsAccelCharHandling. The guard lowers it even if SetFocus throws.
        FIsAccelCharHandling = true;
        ScopeGuard Done([this] { FIsAccelCharHandling = false; });
        // The key was matched against the full text, so the accelerator works for a vertical
        // caption that does not show it. It counts as handled even if no child can take the focus.
        if (TWinControl* First = FindNextControl(nullptr, true, true, false)) First->SetFocus();
        Message.Result = 1;
        return;
    }
    TcxCustomEdit::WndProc(Message);
}

void TcxCustomGroupBox::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) {
    TcxCustomEdit::LookAndFeelChanged(Sender, ChangedValues);
    Invalidate();
}

void TcxCustomGroupBox::ContainerStyleChanged(TObject* Sender) {
    // The font is refreshed before the inherited call, so anything recalculated there through
    // CreateViewData measures the new one.
    UpdateCaptionFont();
    TcxCustomEdit::ContainerStyleChanged(Sender);
}
