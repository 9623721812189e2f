/*
 * Draws text as an edit control: turned to an angle, with stepped shadow copies, raised, lowered
 * or outlined styles and a picture filling the letters, either on its own or inside a cell. The
 * properties hold the settings, the view data measures the text and hands settings and text to the
 * view info, and the view info paints. Calculate has to run before painting, since painting reads
 * the properties and effect offset it stores. The finished picture is kept in a bitmap and redrawn
 * when marked dirty, moved, resized or transparent. The control mirrors its caption and edit value
 * into one another, with a lock that stops the echo.
 */
#include "ui/editors/cxLabel.h"

#include "platform/os/Sound.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxFilterEditHelper.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/dxThemeManager.h"

#include <cmath>
#include <cstdlib>

namespace {

// Loading the unit registers the label's kind and its filter helper;
// unloading it takes both back. Both registries are made before this object,
// so they outlive it.
const struct TLabelRegistration {
    TLabelRegistration() {
        RegisterEditProperties(TcxLabelProperties::ClassRef(), &scxSEditRepositoryLabelItem);
        FilterEditsController()->Register(TcxLabelProperties::ClassRef(),
                                          cxFilterEditHelperClass<TcxFilterTextEditHelper>());
    }
    ~TLabelRegistration() {
        // Undoes the constructor's steps in reverse: the filter helper goes first, while the
        // label's kind is still registered.
        FilterEditsController()->Unregister(TcxLabelProperties::ClassRef(),
                                            cxFilterEditHelperClass<TcxFilterTextEditHelper>());
        UnregisterEditProperties(TcxLabelProperties::ClassRef());
    }
} LabelRegistration;

// Gives -1, 0 or 1. Zero stays zero, so an axis without an effect offset gets no step.
int Sign(int V) {
    return V > 0 ? 1 : (V < 0 ? -1 : 0);
}

// Asks about the font selected in the canvas's device context, so the font must be set beforehand.
// The metrics start zeroed, so a failed query reads as not an outline font.
bool IsOutlineFont(TCanvas* C) {
    TEXTMETRICA TM{};
    GetTextMetricsA(C->GetHandle(), &TM);
    return (TM.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

} // namespace

// --- properties

TcxCustomLabelProperties::TcxCustomLabelProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}

// The bitmap is owned here and may never have been made; deleting null does nothing.
TcxCustomLabelProperties::~TcxCustomLabelProperties() {
    delete FGlyph;
}

const TComponentMeta* TcxCustomLabelProperties::GetContainerClass() {
    return TcxLabel::ClassRef();
}

// Made on first use, so the getter does not return null. An empty bitmap can therefore exist
// without any picture having been set; HasGlyph tells the two apart.
TBitmap* TcxCustomLabelProperties::GetGlyph() {
    if (!FGlyph) {
        FGlyph = new TBitmap();
        FGlyph->SetOnChange(TNotifyEvent(this, &TcxCustomLabelProperties::GlyphChanged));
    }
    return FGlyph;
}

// Copies the picture, so the caller keeps ownership of Value. Null drops our bitmap, and Changed
// is called here because no bitmap is left to report the change through its OnChange hook.
void TcxCustomLabelProperties::SetGlyph(TBitmap* Value) {
    if (!Value) {
        delete FGlyph;
        FGlyph = nullptr;
        Changed();
        return;
    }
    GetGlyph()->Assign(Value);
}

// Reads the field rather than the getter, so that asking does not create a bitmap. A bitmap with
// no width or height counts as none.
bool TcxCustomLabelProperties::HasGlyph() const {
    return FGlyph && FGlyph->GetWidth() > 0 && FGlyph->GetHeight() > 0;
}

// Room the effect needs beside the text, as plain sizes without direction; DrawLabelContent works
// out the signs. With a depth of 3, cxoRight gives 3 by 0, cxoTop gives 0 by 3 and a corner
// orientation gives 3 by 3.
TSize TcxCustomLabelProperties::GetEffectOffset() const {
    if (FLabelEffect == cxleNormal) return TSize{0, 0};
    switch (FOrientation) {
    case cxoLeft:
    case cxoRight:
        return TSize{FDepth, 0};
    case cxoTop:
    case cxoBottom:
        return TSize{0, FDepth};
    default:
        return TSize{FDepth, FDepth};
    }
}

void TcxCustomLabelProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomLabelProperties*>(Source);
    if (!S) {
        TcxCustomEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // The guard closes the update on every way out, an exception included, so the properties can't
    // stay locked halfway through a copy.
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomEditProperties::Assign(Source);
    SetLabelEffect(S->FLabelEffect);
    SetLabelStyle(S->FLabelStyle);
    SetOrientation(S->FOrientation);
    SetDepth(S->FDepth);
    SetShadowedColor(S->FShadowedColor);
    SetAngle(S->FAngle);
    SetPenWidth(S->FPenWidth);
    // Takes the source's field, not its getter, so that copying creates no empty bitmap in the
    // source. A null there clears ours.
    SetGlyph(S->FGlyph);
    SetWordWrap(S->FWordWrap);
    SetTransparent(S->FTransparent);
}

// Turns null or empty values into an empty string and others into their text. The earlier lock
// state is put back rather than simply cleared, so a call made while changes are already locked
// leaves them locked.
void TcxCustomLabelProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool) {
    const bool Locked = IsChangeLocked();
    SetChangeLock(true);
    ScopeGuard Unlock([&] { SetChangeLock(Locked); });
    DisplayValue = Variant(IsNullOrEmptyValue(EditValue) ? AnsiString() : VarToStr(EditValue));
}

void TcxCustomLabelProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool) {
    Variant V;
    PrepareDisplayValue(EditValue, V, false);
    DisplayText = AnsiToWide(VarToStr(V));
}

void TcxLabelProperties::Published(TPublisher& P) {
    using T = TcxLabelProperties;
    P.Prop("Alignment", &T::GetAlignment, &T::SetAlignment);
    P.Prop("Angle", &T::GetAngle, &T::SetAngle).Default(0);
    P.Prop("Depth", &T::GetDepth, &T::SetDepth).Default(0);
    P.Prop("Glyph", &T::GetGlyph, &T::SetGlyph);
    P.Prop("LabelEffect", &T::GetLabelEffect, &T::SetLabelEffect).Default(cxleNormal);
    P.Prop("LabelStyle", &T::GetLabelStyle, &T::SetLabelStyle).Default(cxlsNormal);
    P.Prop("Orientation", &T::GetOrientation, &T::SetOrientation).Default(cxoRightBottom);
    P.Prop("PenWidth", &T::GetPenWidth, &T::SetPenWidth).Default(1);
    P.Prop("ShadowedColor", &T::GetShadowedColor, &T::SetShadowedColor).Default(clGrayText);
    P.Prop("Transparent", &T::GetTransparent, &T::SetTransparent).Default(false);
    P.Prop("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
}

// --- layout and size

UINT TcxCustomLabelViewData::GetDrawTextFlags() {
    auto* P = static_cast<TcxCustomLabelProperties*>(Properties);
    TcxEditAlignment* A = P->GetAlignment();
    // Turned text is not wrapped. The remainder lets full turns such as 360 or -720 count as
    // unturned, so wrapping still works there.
    return PrepareTextFlags(0, A->GetHorz(), A->GetVert(), (PaintOptions & cxvdoEndEllipsis) != 0,
                            P->GetWordWrap() && P->GetAngle() % 360 == 0, 0, true, false);
}

// Passes all that painting needs to the view info, once the base class has laid out the client
// rectangle that ContentRect copies.
void TcxCustomLabelViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                                       TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    // A cell with an open-ended side is being measured, not painted, so no label layout is made.
    if (IsInplace && (ABounds.Right == INT_MAX || ABounds.Bottom == INT_MAX)) return;
    // Size queries calculate on a plain view info: only ours is laid out.
    auto* V = dynamic_cast<TcxCustomLabelViewInfo*>(AViewInfo);
    if (!V) return;
    auto* Props = static_cast<TcxCustomLabelProperties*>(Properties);
    V->DrawTextFlags = static_cast<int>(GetDrawTextFlags());
    // In place, Transparent is left as it was already set on the view info; the label's own
    // property applies to a label standing alone.
    if (!IsInplace) V->Transparent = Props->GetTransparent();
    V->Properties = Props;
    V->Control = Control;
    V->EffectOffset = Props->GetEffectOffset();
    // When UseCaption is off, the text already placed by EditValueToDrawValue stays.
    if (UseCaption) V->Text = Caption;
    V->TextRect = ABounds;
    V->ContentRect = V->ClientRect;
    V->FocusRect = CalculateLabelFocusRect(V);
    // Any of these settings may have changed, so the kept bitmap can't be reused.
    V->Dirty = true;
}

// Measures the text on the canvas, then adds the room for relief, effect and cell margins. The
// additions must match what DrawLabelContent uses, or an auto-sized label would cut off its own
// text.
void TcxCustomLabelViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                                const TcxEditSizeProperties& ASizeProperties) {
    auto* P = static_cast<TcxCustomLabelProperties*>(Properties);
    Variant D;
    P->PrepareDisplayValue(AValue, D, false);
    AnsiString Text = VarToStr(D);
    // An empty text would measure no height; a space keeps the label one row high.
    if (Text.empty()) Text = " ";
    TFont* Font = Style->GetFont();
    const bool Outline = SetCanvasFontAngle(ACanvas->GetCanvas(), Font, P->GetAngle());
    // A font that can't be turned is measured unturned. Others are brought into 0 to 359: -90
    // becomes 270 and 450 becomes 90.
    const int Angle = Outline ? (P->GetAngle() % 360 + 360) % 360 : 0;
    const TSize Effect = P->GetEffectOffset();
    int s = 0;
    if (P->GetLabelStyle() == cxlsRaised || P->GetLabelStyle() == cxlsLowered) s = Font->GetSize() < 12 ? 1 : 2;
    // In a cell the text keeps its margins, as painted.
    TRect Margins{};
    if (IsInplace) GetAlignmentFlags(P->GetAlignment()->GetHorz(), true, Margins);
    // Without a width only a label on its own wraps (a cell's best fit is one row).
    const bool Wrap = P->GetWordWrap() && Angle == 0 && (ASizeProperties.Width >= 0 || !IsInplace);
    UINT Flags = DT_CALCRECT | DT_LEFT | DT_TOP;
    if (Wrap) Flags |= DT_WORDBREAK;
    // Turned text is painted by ExtTextOutA, which knows no accelerator marks, so they are
    // stripped here as well and any ampersand left is measured as a plain character.
    if (Angle != 0) {
        Flags |= DT_NOPREFIX;
        AnsiString Stripped;
        StripAccelChars(Text, Stripped);
        Text = Stripped;
    }
    // The text wraps within what is left after the extras. A width of 100 with a relief of 1, an
    // effect of 3 and no margins leaves 96.
    const int Available =
        ASizeProperties.Width - s - static_cast<int>(Effect.cx) - (Margins.Left + Margins.Right);
    // At least one pixel, because the width can be negative when none is given or the extras
    // exceed it. DrawText then breaks between words and widens the rectangle to the longest one.
    TRect R = Rect(0, 0, Wrap ? std::max(1, Available) : 0, 0);
    DrawTextA(ACanvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
    double w = RectWidth(R), h = RectHeight(R);
    // The upright box around the turned text, rounded to the nearest pixel. Text of 100 by 20 at
    // 30 degrees gives 86.6 + 10, so 97 wide, and 50 + 17.3, so 67 high.
    if (Angle != 0) {
        const double a = Angle * M_PI / 180;
        const double W2 = std::trunc(std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a)) + 0.5);
        const double H2 = std::trunc(std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a)) + 0.5);
        w = W2;
        h = H2;
    }
    ASize.cx = static_cast<int>(w) + s + Effect.cx + Margins.Left + Margins.Right;
    ASize.cy = static_cast<int>(h) + s + Effect.cy + Margins.Top + Margins.Bottom;
}

// --- painting

int TcxCustomLabelViewInfo::StyleShift() const {
    // Extra pixels for the raised and lowered styles: 2 from 12 points up, otherwise 1, also when
    // there is no font. GetEditContentSize applies the same limit, so change both together.
    if (!Properties) return 0;
    const TcxLabelStyle S = Properties->GetLabelStyle();
    if (S != cxlsRaised && S != cxlsLowered) return 0;
    return Font && Font->GetSize() >= 12 ? 2 : 1;
}

// The base class paints first, because the label's picture is laid over its result.
void TcxCustomLabelViewInfo::Paint(TcxCanvas* ACanvas) {
    TcxCustomTextEditViewInfo::Paint(ACanvas);
    DrawLabel(ACanvas);
}

// The colour is part of the kept bitmap and also feeds the blend of the cxleFun effect, so the
// picture must be drawn again.
void TcxCustomLabelViewInfo::SetBackgroundColor(TColor Value) {
    TcxCustomTextEditViewInfo::SetBackgroundColor(Value);
    Dirty = true;
}

void TcxCustomLabelViewInfo::ShiftBounds(int DX, int DY) {
    TcxCustomTextEditViewInfo::ShiftBounds(DX, DY);
    OffsetRect(&ContentRect, DX, DY);
    OffsetRect(&FocusRect, DX, DY);
    // An opaque picture looks the same wherever it lies and can be reused; a transparent one shows
    // what was behind its old place.
    if (Transparent) Dirty = true;
}

TRect TcxCustomLabelViewInfo::GetDrawingRect() const {
    if (!IsInplace && NativeStyle)
        if (HTHEME Theme = OpenThemeByType(tokEdit)) {
            // A themed label draws inside the theme's content area. State 1 stands in when no
            // positive state is set, and a failed theme call falls back to ContentRect.
            TRect R{};
            if (CallGetThemeBackgroundContentRect(Theme, nullptr, 1, NativeState > 0 ? NativeState : 1,
                                                  &Bounds, &R) == S_OK)
                return R;
        }
    return ContentRect;
}

// Origin has two meanings. For turned text it is the point where the text starts; otherwise it is
// an offset by which the whole rectangle is shifted.
void TcxCustomLabelViewInfo::OutputText(TcxCanvas* ACanvas, const TRect& R, TPoint Origin) {
    TCanvas* C = ACanvas->GetCanvas();
    if (EffectiveAngle != 0) {
        AnsiString S;
        StripAccelChars(Text, S);
        ExtTextOutA(C->GetHandle(), Origin.X, Origin.Y, ETO_CLIPPED, &R, S.c_str(), static_cast<UINT>(S.size()),
                    nullptr);
    } else {
        TRect T = R;
        // The effect's room comes off before the shift, so that alignment works on the text's own
        // area. With R from 0 to 100 and an effect of 3, a right-aligned text ends at 97, and a
        // copy with an offset of 3 ends at 100.
        T.Right -= EffectOffset.cx;
        T.Bottom -= EffectOffset.cy;
        OffsetRect(&T, Origin.X, Origin.Y);
        TcxEditAlignment* A = Properties->GetAlignment();
        const int Flags = static_cast<int>(PrepareTextFlags(0, A->GetHorz(), A->GetVert(),
                                                            IsInplace && (DrawTextFlags & DT_END_ELLIPSIS),
                                                            Properties->GetWordWrap(), 0, false, true));
        ACanvas->DrawText(Text, T, Flags);
    }
}

// Draws the text once in one colour and notes it in Copies. Last marks the top copy, the one that
// may be filled with the picture instead of the colour.
void TcxCustomLabelViewInfo::DrawCopy(TcxCanvas* ACanvas, const TRect& R, TPoint Origin, TColor Color, bool Last) {
    Copies.push_back({Origin, Color});
    TCanvas* C = ACanvas->GetCanvas();
    C->GetFont()->SetColor(Color);
    // Without a clear brush, the background of this copy would wipe out the copies beneath it.
    ACanvas->GetBrush()->SetStyle(bsClear);
    const bool Textured = Last && Properties->HasGlyph() && EffectiveAngle >= 0 && IsOutlineFont(C);
    // Between BeginPath and EndPath, text is recorded as outlines and not painted. That works for
    // outline fonts, hence the font check above.
    if (Textured) BeginPath(C->GetHandle());
    OutputText(ACanvas, R, Origin);
    if (Textured) {
        // The letters become the clip; the picture is tiled from the canvas origin.
        EndPath(C->GetHandle());
        // The saved state brings back the earlier clip; otherwise later drawing would stay
        // confined to the letters.
        const int Saved = SaveDC(C->GetHandle());
        SelectClipPath(C->GetHandle(), RGN_AND);
        ACanvas->FillRect(R, Properties->GetGlyph());
        RestoreDC(C->GetHandle(), Saved);
    }
}

// The parent's image under R: the parent erases and paints itself, then
// every visible windowed sibling before the label that overlaps it paints
// itself and its children, each moved to where it lies behind the label.
bool TcxCustomLabelViewInfo::PaintBehind(TcxCanvas* ACanvas, const TRect& R, TPoint AOrigin) {
    TWinControl* Parent = Control ? Control->GetParent() : nullptr;
    // Without a parent window there is nothing to copy. The caller then fills with the background
    // colour.
    if (!Parent || !Parent->HandleAllocated()) return false;
    HDC DC = ACanvas->GetCanvas()->GetHandle();
    const TPoint Client = Parent->ScreenToClient(Control->ClientToScreen(Point(0, 0)));
    // The parent's point at the canvas's (0, 0).
    const TPoint Pos = Point(Client.X + AOrigin.X, Client.Y + AOrigin.Y);
    const int Saved = SaveDC(DC);
    // Clipped before the origin moves, while R is still in the canvas's coordinates. The clip is
    // held in device units, so the shift below doesn't move it.
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    POINT Old;
    OffsetWindowOrgEx(DC, Pos.X, Pos.Y, &Old);
    Parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
    // A device context in WParam makes the control paint into it rather than onto the screen.
    Parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    // The origin goes back before the siblings paint, because PaintTo is given its position on the
    // canvas directly.
    SetWindowOrgEx(DC, Old.x, Old.y, nullptr);
    TRect Area = R;
    // Moved into the parent's coordinates, in which the siblings' bounds are given.
    OffsetRect(&Area, Pos.X, Pos.Y);
    for (Integer I = 0; I < Parent->GetControlCount(); ++I) {
        TControl* Sibling = Parent->GetControl(I);
        // Controls from the label onward lie in front of it and don't belong in its background.
        if (Sibling == Control) break;
        auto* W = dynamic_cast<TWinControl*>(Sibling);
        TRect Overlap, Bounds = Sibling->GetBoundsRect();
        if (!W || !W->GetVisible() || !W->HandleAllocated() || !IntersectRect(&Overlap, &Bounds, &Area)) continue;
        // Marked while it paints as part of this image, so that a transparent
        // label among them draws straight here rather than from its cache.
        const TControlState Before = W->GetControlState();
        TControlState Copying = Before;
        Copying.Include(csPaintCopy);
        W->SetControlState(Copying);
        // Runs at the end of each pass and on an exception, so no sibling keeps the copying mark.
        ScopeGuard Restore([W, Before] { W->SetControlState(Before); });
        // A sibling at 50, 20 with the canvas corner at 42, 11 paints at 8, 9.
        W->PaintTo(DC, Bounds.Left - Pos.X, Bounds.Top - Pos.Y);
    }
    RestoreDC(DC, Saved);
    return true;
}

// Finds where the text's top left corner must lie so that the turned text is centred in the
// rectangle. Angles run counterclockwise while Y grows downward, hence the opposite signs on the
// sine terms. Text of 40 by 10 at 90 degrees in a 100 by 100 rectangle starts at 45, 70 and runs
// up to 30.
TPoint TcxCustomLabelViewInfo::RotatedTextOrigin(const TRect& ARect, int AWidth, int AHeight, int AAngle) {
    const double w = AWidth, h = AHeight;
    const double a = AAngle * M_PI / 180;
    // Converted before adding, which keeps half pixels and avoids integer overflow.
    const double cx = (static_cast<double>(ARect.Left) + ARect.Right) / 2,
                 cy = (static_cast<double>(ARect.Top) + ARect.Bottom) / 2;
    return Point(RoundHalfToEven(cx - std::cos(a) * w / 2 - std::sin(a) * h / 2),
                 RoundHalfToEven(cy + std::sin(a) * w / 2 - std::cos(a) * h / 2));
}

// Brings the kept bitmap up to date if needed and copies it to the target. Does nothing until
// Calculate has set the properties.
void TcxCustomLabelViewInfo::DrawLabel(TcxCanvas* ACanvas) {
    if (!Properties) return;
    const TRect R = GetDrawingRect();
    TFont* TargetFont = ACanvas->GetCanvas()->GetFont();
    // Another label is collecting its background through PaintBehind. What lies under this one is
    // already on the target, so just the text is drawn, with no background and no bitmap.
    if (Transparent && !IsInplace && Control && Control->GetControlState().Contains(csPaintCopy)) {
        DrawLabelContent(ACanvas, R, Point(0, 0), false, TargetFont);
        return;
    }
    const int W = RectWidth(R), H = RectHeight(R);
    if (W == 0 || H == 0) return;
    const TPoint Offset = Point(PaintOffsetX, PaintOffsetY);
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    // Transparent labels are redrawn at each paint, since what lies behind can change without the
    // label being told.
    if (Dirty || Transparent || Offset != FLastPaintOffset || FBitmap->GetWidth() != W ||
        FBitmap->GetHeight() != H) {
        FBitmap->SetWidth(W);
        FBitmap->SetHeight(H);
        TcxCanvas C(FBitmap->GetCanvas());
        const TRect Local = Rect(0, 0, W, H);
        // In place, what lies under the label on the target is its background.
        if (Transparent && IsInplace && !Focused) C.CopyRectFrom(Local, ACanvas->GetCanvas(), R);
        // The bitmap's corner stands for R's corner, which PaintBehind needs to find the right
        // part of the parent. The target's font is handed on because the bitmap's canvas has its
        // own.
        DrawLabelContent(&C, Local, Point(R.Left, R.Top), true, TargetFont);
        FLastPaintOffset = Offset;
        // Cleared after drawing, so an exception on the way leaves the picture marked for another
        // try.
        Dirty = false;
    }
    ACanvas->CopyRectFrom(R, FBitmap->GetCanvas(), Rect(0, 0, W, H));
}

// Draws background, effect copies and text from back to front, since later copies cover earlier
// ones. The order of the steps is therefore part of the result.
void TcxCustomLabelViewInfo::DrawLabelContent(TcxCanvas* ACanvas, TRect R, TPoint AOrigin, bool ABackground,
                                              TFont* AFont) {
    Copies.clear();
    TCanvas* C = ACanvas->GetCanvas();
    if (ABackground) {
        // A focused cell is filled even when transparent. A transparent cell without focus needs
        // nothing here, because DrawLabel has already copied its background.
        if (!Transparent || (IsInplace && Focused))
            ACanvas->FillRect(R, BackgroundColor);
        else if (!IsInplace && !PaintBehind(ACanvas, R, AOrigin))
            // Nothing behind yet: the kept picture must not show through.
            ACanvas->FillRect(R, BackgroundColor);
    }
    if (IsInplace || NativeStyle) {
        TRect M;
        GetAlignmentFlags(Properties->GetAlignment()->GetHorz(), IsInplace, M);
        R.Left += M.Left;
        R.Top += M.Top;
        R.Right -= M.Right;
        R.Bottom -= M.Bottom;
    }
    const bool Outline = SetCanvasFontAngle(C, Font ? Font : AFont, Properties->GetAngle());
    // Zero when the font can't be turned, which sends OutputText down the unturned path.
    EffectiveAngle = Outline ? (Properties->GetAngle() % 360 + 360) % 360 : 0;
    const TSize Off = EffectOffset;
    TPoint Origin = Point(0, 0);
    if (EffectiveAngle != 0) {
        AnsiString S;
        StripAccelChars(Text, S);
        TRect M = R;
        M.Right -= Off.cx;
        M.Bottom -= Off.cy;
        TRect Measure = Rect(0, 0, 0, 0);
        // Measured after the turned font is set on this canvas, with marks stripped as OutputText
        // strips them, so the centring fits what is drawn.
        DrawTextA(C->GetHandle(), S.c_str(), static_cast<int>(S.size()), &Measure, DT_CALCRECT | DT_NOPREFIX);
        Origin = RotatedTextOrigin(M, RectWidth(Measure), RectHeight(Measure), EffectiveAngle);
    }
    // The 3-D effect: copies stepping toward the text.
    const int s = StyleShift();
    const TcxLabelEffect E = Properties->GetLabelEffect();
    const int Depth = Properties->GetDepth();
    int StepX = 0, StepY = 0;
    if (E != cxleNormal && Depth > 0) {
        StepX = Off.cx;
        StepY = Off.cy;
        const TcxLabelOrientation O = Properties->GetOrientation();
        // A shadow to the right starts at its far end and steps left; one to the left starts at
        // the text area's edge and steps right. The vertical axis below works likewise.
        if (O == cxoRight || O == cxoRightTop || O == cxoRightBottom) {
            Origin.X += s + Off.cx;
            StepX = -StepX;
        }
        if (O == cxoBottom || O == cxoLeftBottom || O == cxoRightBottom) {
            Origin.Y += s + Off.cy;
            StepY = -StepY;
        }
        // These two effects advance one pixel at a time; otherwise the whole offset is a single
        // step. At depth 4 toward the lower right, without relief, cxleExtrude puts copies at 4,
        // 3, 2 and 1 and the text at 0, while a whole step gives one copy at 4.
        if (E == cxleFun || E == cxleExtrude) {
            StepX = Sign(StepX);
            StepY = Sign(StepY);
        }
        const int First = StepX != 0 ? std::abs(StepX) : std::abs(StepY);
        // A step of zero on both axes gives no copies and avoids dividing by zero.
        const int Count = First > 0 ? Depth / First : 0;
        // System colours hold an index rather than channels, so they are resolved before being
        // mixed.
        const TColor Shadow = ColorToRGB(Properties->GetShadowedColor());
        const TColor Bk = ColorToRGB(BackgroundColor);
        for (int I = 1; I <= Count; ++I) {
            TColor Color = Properties->GetShadowedColor();
            if (E == cxleFun) {
                auto Channel = [&](int Shift) {
                    const int Sc = (Shadow >> Shift) & 0xFF, B = (Bk >> Shift) & 0xFF;
                    // Blends from the background toward the shadow colour as the copies near the
                    // text. From background 200 to shadow 128 in 4 copies, the first gets 182 and
                    // the last 128.
                    return static_cast<int>(std::trunc(I * static_cast<double>(Sc - B) / Count + B)) << Shift;
                };
                Color = static_cast<TColor>(Channel(0) | Channel(8) | Channel(16));
            }
            DrawCopy(ACanvas, R, Origin, Color, false);
            Origin.X += StepX;
            Origin.Y += StepY;
        }
        // Takes back the relief added to the start. With a relief of 1 and a depth of 4,
        // single-pixel copies lie at 5, 4, 3 and 2, the loop ends at 1, and the text is drawn from
        // 0.
        if (StepX < 0) Origin.X -= s;
        if (StepY < 0) Origin.Y -= s;
    }
    // The text by style.
    const int Points = Font ? Font->GetSize() : 8;
    switch (Properties->GetLabelStyle()) {
    // The highlight lies up and left, the shadow down and right, and the text goes between them
    // last to stay on top. Below 12 points the shadow is left out.
    case cxlsRaised:
        DrawCopy(ACanvas, R, Origin, clBtnHighlight, false);
        if (Points >= 12) DrawCopy(ACanvas, R, Point(Origin.X + 2, Origin.Y + 2), clBtnShadow, false);
        DrawCopy(ACanvas, R, Point(Origin.X + 1, Origin.Y + 1), TextColor, true);
        break;
    // The colours trade places with the raised style, so the light edge falls at the lower right.
    // The dark edge appears from 12 points up.
    case cxlsLowered:
        if (Points > 11) DrawCopy(ACanvas, R, Origin, clBtnShadow, false);
        DrawCopy(ACanvas, R, Point(Origin.X + 2, Origin.Y + 2), clBtnHighlight, false);
        DrawCopy(ACanvas, R, Point(Origin.X + 1, Origin.Y + 1), TextColor, true);
        break;
    case cxlsOutLine:
        // There are no outlines to stroke in such a font, so the text is drawn plainly.
        if (!Outline) {
            DrawCopy(ACanvas, R, Origin, TextColor, true);
            break;
        }
        // The picture fills the letters first, so that the stroke lies over its edge.
        if (Properties->HasGlyph()) DrawCopy(ACanvas, R, Origin, TextColor, true);
        {
            HDC DC = C->GetHandle();
            BeginPath(DC);
            C->GetFont()->SetColor(TextColor);
            OutputText(ACanvas, R, Origin);
            EndPath(DC);
            ACanvas->GetPen()->SetColor(TextColor);
            ACanvas->GetPen()->SetWidth(Properties->GetPenWidth());
            // Selects the pen into the device context. StrokePath uses the selected pen, and
            // setting colour and width alone does not select it.
            C->RequiredState(TCanvasState{csHandleValid, csPenValid});
            StrokePath(DC);
            ACanvas->GetPen()->SetWidth(1);
        }
        break;
    default:
        DrawCopy(ACanvas, R, Origin, TextColor, true);
        break;
    }
    // DrawCopy leaves the brush clear; later fills on this canvas expect a solid one.
    ACanvas->GetBrush()->SetStyle(bsSolid);
}

// --- the control

void TcxLabelEditStyle::RestoreDefaults() {
    TcxEditStyle::RestoreDefaults();
    RestoreParentColorDefault(this);
}

TcxCustomLabel::TcxCustomLabel(TComponent* AOwner) : TcxCustomEdit(AOwner, TcxLabelProperties::ClassRef()) {
    ReplaceViewInfo(new TcxCustomLabelViewInfo());
    auto* Style = new TcxLabelEditStyle(this, false);
    // The callback holds a plain pointer to the label, so it must not be called once the label is
    // gone.
    Style->NotPublishedValues = [this] { return GetNotPublishedStyleValues(); };
    ReplaceStyle(Style);
    TControlStyle S = GetControlStyle();
    S.Exclude(csAcceptsControls);
    // Without capture, the button's press and release may reach different controls, which is why
    // WndProc treats a release by itself as a click.
    S.Exclude(csCaptureMouse);
    SetControlStyle(S);
    if (!GetIsInplace()) SetParentColor(true);
    SetBounds(GetLeft(), GetTop(), 121, 21);
}

// The caller owns the result. InitializeViewData casts to this class, so an override must return
// it or a descendant.
TcxCustomEditViewData* TcxCustomLabel::CreateViewData() {
    return new TcxCustomLabelViewData(GetActiveProperties(), GetStyle(), GetIsInplace());
}

void TcxCustomLabel::InitializeViewData(TcxCustomEditViewData* AViewData) {
    TcxCustomEdit::InitializeViewData(AViewData);
    auto* D = static_cast<TcxCustomLabelViewData*>(AViewData);
    // A label on its own, or a cell being edited, shows the caption; any other cell keeps the text
    // taken from its value.
    D->UseCaption = !GetIsInplace() || IsEditFocused();
    D->Caption = GetCaption();
    D->Control = this;
}

void TcxCustomLabel::GetDisplayText(AnsiString& Text) {
    Text = GetIsInplace() ? VarToStr(GetEditValue()) : GetCaption();
}

void TcxCustomLabel::SetEditValue(const Variant& Value) {
    TcxCustomEdit::SetEditValue(Value);
    SynchronizeDisplayValue();
}

void TcxCustomLabel::InternalSetEditValue(const Variant& Value, bool AValidateEditValue) {
    TcxCustomEdit::InternalSetEditValue(Value, AValidateEditValue);
    SynchronizeDisplayValue();
}

// Setting the caption sends CM_TEXTCHANGED, whose handler calls CaptionToEditValue. Without the
// lock, a value of 5 would come back as the string "5" and lose its type.
void TcxCustomLabel::SynchronizeDisplayValue() {
    if (FLockCaption) return;
    FLockCaption = true;
    ScopeGuard Unlock([this] { FLockCaption = false; });
    const Variant& V = GetEditValue();
    SetCaption(IsNullOrEmptyValue(V) ? AnsiString() : VarToStr(V));
    ShortRefresh(false);
    Invalidate();
}

// The way back, from caption to value, under the same lock, so that storing the value can't set
// the caption again.
void TcxCustomLabel::CaptionToEditValue() {
    if (FLockCaption) return;
    FLockCaption = true;
    ScopeGuard Unlock([this] { FLockCaption = false; });
    StoreEditValue(Variant(GetCaption()));
    ShortRefresh(false);
    Invalidate();
}

void TcxCustomLabel::PropertiesChanged(TObject* Sender) {
    TcxCustomEdit::PropertiesChanged(Sender);
    ShortRefresh(false);
    // Angle, effect, style and wrapping all change the size the text needs.
    if (GetAutoSize()) AdjustSize();
}

TSize TcxCustomLabel::GetNeededSize() {
    return GetNeededSize(GetWidth());
}

// Measures the caption with fresh view data at the given width, which matters when the text wraps.
TSize TcxCustomLabel::GetNeededSize(int AWidth) {
    std::unique_ptr<TcxCustomEditViewData> D(CreateViewData());
    InitializeViewData(D.get());
    TcxEditSizeProperties SP;
    GetEditSizeProperties(SP);
    SP.Width = AWidth;
    TSize Size{};
    D->GetEditSize(GetCanvas(), Variant(GetCaption()), Size, SP);
    return Size;
}

bool TcxCustomLabel::CanResize(int& NewWidth, int& NewHeight) {
    // Not the editor's rule, which measures at the width the label had: a
    // wrapping label is measured at the width it is being given, so that it
    // paints its rows where it measured them.
    if (!TcxContainer::CanResize(NewWidth, NewHeight)) return false;
    if (GetAutoSize() && GetParent() && !IsLoading() && !GetIsInplace()) {
        // With alTop and a new width of 200, the text is measured at 200, the width stays and the
        // height follows the text.
        const TSize S = GetNeededSize(NewWidth);
        const TAlign A = GetAlign();
        // The dimension the alignment fixes stays.
        if (A != alTop && A != alBottom && A != alClient) NewWidth = S.cx;
        if (A != alLeft && A != alRight && A != alClient) NewHeight = S.cy;
    }
    return true;
}

void TcxCustomLabel::AdjustInnerControl() {
    // The editor's rule keeps the width and acts only on a new height, so a
    // new caption, value, font or style of the same height would leave the
    // label at the width of its old caption.
    if (!GetAutoSize() || GetIsInplace()) {
        TcxCustomEdit::AdjustInnerControl();
        return;
    }
    // Resizing can lead back here, and the flag ends that loop. Measuring also needs a window, and
    // a label being loaded or destroyed must not resize itself.
    if (FSizingToCaption || !HandleAllocated() || IsLoading() || IsDestroying()) return;
    FSizingToCaption = true;
    ScopeGuard Done([this] { FSizingToCaption = false; });
    AdjustSize();
}

// A label on its own takes no focus; as a cell's editor it follows the base class's rule.
bool TcxCustomLabel::CanFocus() {
    return GetIsInplace() && TcxCustomEdit::CanFocus();
}

bool TcxCustomLabel::CanFocusOnClick() {
    return GetIsInplace() && TcxCustomEdit::CanFocusOnClick();
}

// The label refuses itself as target. The notification is moved from the old control to the new
// one, so Notification hears when the current target is freed.
void TcxCustomLabel::SetFocusControl(TWinControl* Value) {
    if (Value == FFocusControl || Value == this) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (FFocusControl) FFocusControl->FreeNotification(this);
}

void TcxCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TcxCustomEdit::Notification(AComponent, Operation);
    // Without this, the next accelerator key would call into a control that no longer exists.
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TcxCustomLabel::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
        // The base class handles the change first, so that the value is taken from the new
        // caption.
        TcxCustomEdit::WndProc(Message);
        CaptionToEditValue();
        return;
    case WM_LBUTTONUP: {
        // Every release of the left button is a click, pressed here or not.
        TControlState State = GetControlState();
        // The flag must be set before the base class sees the message, because its button-up
        // handling raises the click when it finds it.
        State.Include(csClicked);
        SetControlState(State);
        break;
    }
    case CM_PARENTCOLORCHANGED:
        TcxCustomEdit::WndProc(Message);
        // A label with a colour of its own that shows its parent through
        // would otherwise keep the parent's old colour until next painted.
        if (GetProperties()->GetTransparent() && !GetParentColor()) {
            GetStyle()->Changed();
            ShortRefresh(false);
            Repaint();
        }
        return;
    case CM_DIALOGCHAR:
        // The key counts as handled even when there is no control to focus; a beep answers
        // instead. The result of 1 stops it from being offered to other controls.
        if (IsAccel(static_cast<Word>(Message.WParam), GetCaption())) {
            if (FFocusControl && FFocusControl->CanFocus())
                FFocusControl->SetFocus();
            else
                MessageBeep(0);
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TcxCustomEdit::WndProc(Message);
}

void TcxLabel::Published(TPublisher& P) {
    PublishEditControl(P, epAlign | epAutoSize | epFontAndHint | epClick | epDblClick | epContextPopup | epDrag |
                              epMouseEnterLeave);
    P.Prop("Caption", &TControl::GetCaption, &TControl::SetCaption);
    P.Prop("FocusControl", &TcxLabel::GetFocusControl, &TcxLabel::SetFocusControl);
    P.Prop("Properties", &TcxLabel::GetLabelProperties, &TcxLabel::SetLabelProperties);
}

// --- drawn without an editor ----------------------------------------------------------

TClass TcxCustomLabelProperties::GetViewInfoClass() { return TcxCustomLabelViewInfo::ClassRef(); }

// For drawing cells with no label control behind them: the style comes from the caller, and the
// caller owns the result.
TcxCustomEditViewData* TcxCustomLabelProperties::CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) {
    return new TcxCustomLabelViewData(this, AStyle, AIsInplace);
}

TcxCustomEditStyle* TcxCustomLabelProperties::CreateStyle(TPersistent* AOwner, bool ADirectAccess) {
    return new TcxLabelEditStyle(AOwner, ADirectAccess);
}

// A cell shows the value as the label's text.
void TcxCustomLabelViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                                  TcxCustomEditViewInfo* AViewInfo) {
    auto* V = dynamic_cast<TcxCustomLabelViewInfo*>(AViewInfo);
    if (!V) return;
    Variant D;
    Properties->PrepareDisplayValue(AEditValue, D, false);
    V->Text = VarToStr(D);
    // Keeps a later Calculate from replacing this text with the caption.
    UseCaption = false;
}
