/*
 * Shows an integer as a thumb on a scale and lets the keyboard and mouse move it. The view data
 * turns properties and edit value into rectangles and a pixels-per-unit scale, the view info
 * paints from these, and the control handles input. The layout also writes the track, the thumb
 * and the scale back to the properties, where the mouse code reads them, so a layout must come
 * before hit testing. These rectangles start at 0,0, so mouse points are first moved by the client
 * rectangle's corner. The stored value may lie outside Min..Max; it is limited for display and
 * when input moves it.
 */
#include "ui/editors/cxTrackBar.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxFilterEditHelper.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/dxThemeManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Loading the unit registers the track bar's kind and its filter helper.
const bool TrackBarRegistered = [] {
    RegisterEditProperties(TcxTrackBarProperties::ClassRef(), &scxSEditRepositoryTrackBarItem);
    FilterEditsController()->Register(TcxTrackBarProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterTrackBarHelper>());
    return true;
}();

// Sizes held to what a screen can show, so that the layout's sums stay
// within int whatever a stream holds.
constexpr int MaxExtent = 1 << 15;
int Extent(int V) {
    return std::clamp(V, -MaxExtent, MaxExtent);
}

} // namespace

// --- properties

TcxCustomTrackBarProperties::TcxCustomTrackBarProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}

const TComponentMeta* TcxCustomTrackBarProperties::GetContainerClass() {
    return TcxTrackBar::ClassRef();
}

void TcxCustomTrackBarProperties::SetMin(int Value) {
    if (FMin == Value) return;
    FMin = Value;
    // Raises Max so that Min <= Max holds: with 0..10, SetMin(20) gives 20..20. The stored
    // position is not touched, even if it now lies outside.
    if (FMax < FMin) FMax = FMin;
    Changed();
}

void TcxCustomTrackBarProperties::SetMax(int Value) {
    // A value not above Min is ignored without a report, so a range of one value can come about
    // through SetMin but not here.
    if (FMax == Value || Value <= FMin) return;
    FMax = Value;
    Changed();
}

void TcxCustomTrackBarProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomTrackBarProperties*>(Source);
    if (!S) {
        TcxCustomEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomEditProperties::Assign(Source);
    SetAutoSize(S->FAutoSize);
    SetBorderWidth(S->FBorderWidth);
    SetFrequency(S->FFrequency);
    // Min goes before Max: from 0..10 to -10..-5, a Max of -5 set first would be refused as not
    // above 0.
    SetMin(S->FMin);
    SetMax(S->FMax);
    SetOrientation(S->FOrientation);
    SetTextOrientation(S->FTextOrientation);
    SetPageSize(S->FPageSize);
    SetSelectionStart(S->FSelectionStart);
    SetSelectionEnd(S->FSelectionEnd);
    SetSelectionColor(S->FSelectionColor);
    SetShowTicks(S->FShowTicks);
    SetThumbType(S->FThumbType);
    SetShowTrack(S->FShowTrack);
    SetTickColor(S->FTickColor);
    SetTickType(S->FTickType);
    SetTickMarks(S->FTickMarks);
    SetTickSize(S->FTickSize);
    SetTrackColor(S->FTrackColor);
    SetTrackSize(S->FTrackSize);
    SetThumbHeight(S->FThumbHeight);
    SetThumbWidth(S->FThumbWidth);
    SetThumbColor(S->FThumbColor);
    SetThumbHighlightColor(S->FThumbHighlightColor);
    SetThumbStep(S->FThumbStep);
    OnChange = S->OnChange;
    OnGetThumbRect = S->OnGetThumbRect;
    OnDrawThumb = S->OnDrawThumb;
}

// Blanks around a text are allowed, so " 7 " gives 7. A fraction or a text that is not a whole
// number falls back to Min, like Null. The result is not limited to Min..Max; callers use
// CorrectPosition where they need that.
int TcxCustomTrackBarProperties::VariantToPosition(const Variant& Value) const {
    if (IsNullOrEmptyValue(Value)) return FMin;
    if (IsIntegerVariant(Value)) return static_cast<int>(Value.AsInt64());
    if (VarIsStr(Value)) {
        const AnsiString T = Trim(VarToStr(Value));
        Integer V;
        if (!T.empty() && TryStrToInt(T, V)) return V;
    }
    return FMin;
}

int TcxCustomTrackBarProperties::CorrectPosition(int APosition) const {
    return APosition < FMin ? FMin : (APosition > FMax ? FMax : APosition);
}

void TcxCustomTrackBarProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool) {
    // The old state is put back, not cleared, so a caller that had already locked changes keeps
    // its lock.
    const bool Locked = IsChangeLocked();
    SetChangeLock(true);
    ScopeGuard Unlock([&] { SetChangeLock(Locked); });
    DisplayValue = Variant(CorrectPosition(VariantToPosition(EditValue)));
}

void TcxCustomTrackBarProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool) {
    Variant V;
    PrepareDisplayValue(EditValue, V, false);
    DisplayText = AnsiToWide(IntToStr(V.AsInteger()));
}

void TcxTrackBarProperties::Published(TPublisher& P) {
    using T = TcxTrackBarProperties;
    P.Prop("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(true);
    P.Prop("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth).Default(0);
    P.Prop("Frequency", &T::GetFrequency, &T::SetFrequency).Default(1);
    P.Prop("Min", &T::GetMin, &T::SetMin).Default(0);
    P.Prop("Max", &T::GetMax, &T::SetMax).Default(10);
    P.Prop("Orientation", &T::GetOrientation, &T::SetOrientation).Default(tboHorizontal);
    P.Prop("TextOrientation", &T::GetTextOrientation, &T::SetTextOrientation).Default(tbtoHorizontal);
    P.Prop("PageSize", &T::GetPageSize, &T::SetPageSize).Default(1);
    P.Prop("SelectionStart", &T::GetSelectionStart, &T::SetSelectionStart).Default(0);
    P.Prop("SelectionEnd", &T::GetSelectionEnd, &T::SetSelectionEnd).Default(0);
    P.Prop("SelectionColor", &T::GetSelectionColor, &T::SetSelectionColor).Default(clHighlight);
    P.Prop("ShowTicks", &T::GetShowTicks, &T::SetShowTicks).Default(true);
    P.Prop("ThumbType", &T::GetThumbType, &T::SetThumbType).Default(cxttRegular);
    P.Prop("ShowTrack", &T::GetShowTrack, &T::SetShowTrack).Default(true);
    P.Prop("TickColor", &T::GetTickColor, &T::SetTickColor).Default(clWindowText);
    P.Prop("TickType", &T::GetTickType, &T::SetTickType).Default(tbttTicks);
    P.Prop("TickMarks", &T::GetTickMarks, &T::SetTickMarks).Default(cxtmBottomRight);
    P.Prop("TickSize", &T::GetTickSize, &T::SetTickSize).Default(3);
    P.Prop("TrackColor", &T::GetTrackColor, &T::SetTrackColor).Default(clWindow);
    P.Prop("TrackSize", &T::GetTrackSize, &T::SetTrackSize).Default(5);
    P.Prop("ThumbHeight", &T::GetThumbHeight, &T::SetThumbHeight).Default(12);
    P.Prop("ThumbWidth", &T::GetThumbWidth, &T::SetThumbWidth).Default(7);
    P.Prop("ThumbColor", &T::GetThumbColor, &T::SetThumbColor).Default(clBtnFace);
    P.Prop("ThumbHighlightColor", &T::GetThumbHighlightColor, &T::SetThumbHighlightColor).Default(clSilver);
    P.Prop("ThumbStep", &T::GetThumbStep, &T::SetThumbStep).Default(cxtsNormal);
    P.Prop("OnChange", &T::GetOnChange, &T::SetOnChange);
}

// --- layout

void TcxCustomTrackBarViewData::GetTickMarksExtent(TcxCanvas* ACanvas, int& ABefore, int& AAfter) {
    auto* P = static_cast<TcxCustomTrackBarProperties*>(Properties);
    int Side = Extent(P->GetTickSize()) + 1;
    if (P->GetTickType() != tbttTicks) {
        // Numbers take up their height where the text runs the same way as the track, and their
        // width where it runs across it. The longer of the two end texts gives the width: for
        // -100..50 that is "-100".
        const bool Along = (P->GetOrientation() == tboHorizontal) == (P->GetTextOrientation() == tbtoHorizontal);
        const AnsiString MinText = IntToStr(P->GetMin()), MaxText = IntToStr(P->GetMax());
        Side = Along ? ACanvas->TextHeight(MinText)
                     : ACanvas->TextWidth(MinText.size() > MaxText.size() ? MinText : MaxText);
    }
    const TcxTrackBarTickMarks M = P->GetTickMarks();
    ABefore = M == cxtmBoth || M == cxtmTopLeft ? Side : 0;
    AAfter = M == cxtmBoth || M == cxtmBottomRight ? Side : 0;
    // One pixel more on both sides when there is no border, also on a side without marks.
    // BorderWidth must be set before this call, as CalculateTrackBarLayout does.
    if (BorderWidth == 0) {
        ++ABefore;
        ++AAfter;
    }
}

bool TcxCustomTrackBarViewData::IsThemed() {
    return UseThemedPainting(Style->GetLookAndFeel()->GetActiveNativeStyle(), tokTrackBar);
}

void TcxCustomTrackBarViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                                   const TcxEditSizeProperties& ASizeProperties) {
    TcxCustomEditViewData::GetEditContentSize(ACanvas, AValue, ASize, ASizeProperties);
    auto* P = static_cast<TcxCustomTrackBarProperties*>(Properties);
    ACanvas->GetCanvas()->GetFont()->Assign(Style->GetFont());
    const TSize Text = ACanvas->TextExtent("Wg");
    const int Frame = !IsInplace && !IsThemed() ? 4 : 0;
    // TrackRect is what the last layout left in the properties, so the size follows that layout
    // and not a fresh one.
    ASize.cx += RectWidth(P->TrackRect) + Frame + Text.cx + 3;
    ASize.cy += std::max(RectHeight(P->TrackRect) + Frame, Text.cy);
}

// Works with positions along and across the track; Make turns them into rectangles for either
// orientation. The example traced below is 100 by 40 pixels, horizontal, range 0..10, lines of
// size 3 below the track, AutoSize on, no border and no theme. The order matters: the thumb zone
// gives the track size, the track size gives the thumb, and the thumb's length gives the scale.
void TcxCustomTrackBarViewData::CalculateTrackBarLayout(TcxCanvas* ACanvas, TcxCustomTrackBarViewInfo* V,
                                                        const TRect& AContent) {
    auto* P = static_cast<TcxCustomTrackBarProperties*>(Properties);
    const bool Vert = P->GetOrientation() == tboVertical;
    // Bounds: the working rectangle at the origin; the border at most half of it.
    const TRect W = Rect(0, 0, AContent.Right - AContent.Left, AContent.Bottom - AContent.Top);
    V->WorkRect = W;
    BorderWidth = P->GetBorderWidth();
    if (BorderWidth > RectWidth(W) / 2) BorderWidth = RectWidth(W) / 2;
    if (BorderWidth > RectHeight(W) / 2) BorderWidth = RectHeight(W) / 2;
    int Before, After;
    GetTickMarksExtent(ACanvas, Before, After);
    // The thumb zone across the axis, with 7-pixel margins along it.
    const int Across = Vert ? RectWidth(W) : RectHeight(W);
    const int A = Across - Before - After;
    // The zone is 21 pixels where there is room, and at least 10 even where there is less. In the
    // example Before is 1 and After is 5, so A is 34 and T is 21.
    int T = A >= 22 ? 21 : (A >= 10 ? A : 10);
    TRect Custom{};
    const bool HasCustom = P->GetThumbType() == cxttCustom && P->OnGetThumbRect;
    if (HasCustom) {
        // Just the size of the handler's rectangle is used, not its place. A custom thumb can
        // widen the zone but not narrow it.
        P->OnGetThumbRect(P, Custom);
        const int Size = Extent(Vert ? RectWidth(Custom) : RectHeight(Custom));
        if (Size > T) T = Size;
    }
    int TrackSize = Extent(P->GetTrackSize());
    if (P->GetAutoSize()) TrackSize = T / 2;
    // The zone is centred in the room between the marks: 1 + 13 / 2 = 7. The track, 21 / 2 = 10
    // thick, is centred in the zone and starts at 7 + 11 / 2 = 12.
    const int ZoneStart = (Vert ? W.Left : W.Top) + Before + (A - T) / 2;
    const int AlongStart = (Vert ? W.Top : W.Left) + BorderWidth + 7;
    const int AlongEnd = (Vert ? W.Bottom : W.Right) - BorderWidth - 7;
    auto Make = [Vert](int A0, int A1, int C0, int C1) { return Vert ? Rect(C0, A0, C1, A1) : Rect(A0, C0, A1, C1); };
    V->ThumbZone = Make(AlongStart, AlongEnd, ZoneStart, ZoneStart + T);
    const int TrackStart = ZoneStart + (T - TrackSize) / 2;
    V->TrackRect = Make(AlongStart, AlongEnd, TrackStart, TrackStart + TrackSize);
    // Thumb size and scale.
    const long long Span = static_cast<long long>(P->GetMax()) - P->GetMin();
    const double SpanD = Span == 0 ? 1.0 : static_cast<double>(Span);
    V->IsPointer = P->GetTickMarks() != cxtmBoth;
    int w, h;
    if (HasCustom) {
        w = Extent(Vert ? RectHeight(Custom) : RectWidth(Custom));
        h = Extent(Vert ? RectWidth(Custom) : RectHeight(Custom));
    } else if (P->GetAutoSize()) {
        // Kept even so that the middle falls on a whole pixel; an odd 7 becomes 8 on a horizontal
        // track and 6 on a vertical one. In the example w is 10 and h is 19.
        w = TrackSize % 2 == 0 ? TrackSize : (Vert ? TrackSize - 1 : TrackSize + 1);
        h = 2 * w - 1;
    } else {
        w = Extent(P->GetThumbWidth());
        h = Extent(P->GetThumbHeight()) - 1;
    }
    V->ThumbWidth = w;
    V->ThumbHeight = h;
    // Covers the way the thumb's leading edge can go, so that at Max the thumb ends at AlongEnd:
    // (93 - 7 - 10) / 10 = 7.6. It is zero or less when there is no room for the thumb to move,
    // which GetPositionAtPoint tests before dividing.
    V->Scale = ((AlongEnd - AlongStart) - w) / SpanD;
    // Thumb rectangle; the theme's thumb sits one pixel further along.
    V->Themed = IsThemed();
    const double Min = P->GetMin();
    // Position 5 in the example gives 5 * 7.6 + 7 = 45, a thumb from 45 to 55. Position 10 gives
    // 83 to 93.
    const int ThumbStart = static_cast<int>(std::trunc((V->Position - Min) * V->Scale + AlongStart)) +
                           (V->Themed ? 1 : 0);
    int C0 = TrackStart + TrackSize / 2 - h / 2, C1 = C0 + h;
    if (Vert && P->GetTickMarks() == cxtmTopLeft) {
        --C0;
        C1 = C0 + h - 1;
    }
    // An odd length is rounded down, 7 to 6, so ThumbWidth / 2 is the exact middle that the ticks
    // and the selection use.
    V->ThumbRect = Make(ThumbStart, ThumbStart + 2 * (w / 2), C0, C1);
    // Selection, limited to Min..Max in the view only.
    const int S0 = P->CorrectPosition(P->GetSelectionStart()), S1 = P->CorrectPosition(P->GetSelectionEnd());
    V->ShowSelection = S0 < S1;
    if (V->ShowSelection) {
        // The selection ends under the middle of the thumb. In the example 2..5 runs from 22 + 5 =
        // 27 to 45 + 5 + 1 = 51; the 1 takes in the last pixel, as a fill leaves out its right
        // edge.
        const int X0 = static_cast<int>(std::trunc((S0 - Min) * V->Scale + AlongStart)) + w / 2;
        const int X1 = static_cast<int>(std::trunc((S1 - Min) * V->Scale + AlongStart)) + w / 2 + 1;
        V->SelectionRect = Vert ? Rect(V->TrackRect.Left + 2, X0, V->TrackRect.Right - 2, X1)
                                : Rect(X0, V->TrackRect.Top + 2, X1, V->TrackRect.Bottom - 1);
    }
    // The mouse code and GetEditContentSize read these copies. The properties hold one set, so
    // they describe the layout done last.
    P->TrackRect = V->TrackRect;
    P->ThumbRect = V->ThumbRect;
    P->ThumbLength = w;
    P->Scale = V->Scale;
}

void TcxCustomTrackBarViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                                          TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    // Unlimited bounds belong to a size query, and rectangles laid out in them would have no
    // meaning.
    if (ABounds.Right == INT_MAX || ABounds.Bottom == INT_MAX) return;
    // Size queries calculate on a plain view info: only ours is laid out.
    auto* V = dynamic_cast<TcxCustomTrackBarViewInfo*>(AViewInfo);
    if (!V) return;
    auto* Props = static_cast<TcxCustomTrackBarProperties*>(Properties);
    V->Properties = Props;
    V->Kind = Style->GetLookAndFeel()->GetKind();
    V->MouseState = MouseState;
    // The numbers are the Windows theme states of a thumb and are handed on as they are when
    // painting. Disabled goes before pressed, pressed before hot, and 1 is normal.
    V->ThumbState = !Enabled ? 5 : (MouseState & tbmsPressed) ? 3 : (MouseState & tbmsHot) ? 2 : 1;
    Variant D;
    Props->PrepareDisplayValue(EditValue, D, Focused);
    V->Position = D.AsInteger();
    V->TickColor = Enabled ? Props->GetTickColor() : clBtnShadow;
    V->Text = IntToStr(V->Position);
    V->FocusRect = CalculateTrackBarFocusRect(V, Style->GetColor());
    if (!IsInplace) V->Transparent = Transparent;
    V->Window = Window;
    // Comes last, as the layout reads the Position set above.
    CalculateTrackBarLayout(ACanvas, V, V->ClientRect);
}

// --- painting

std::vector<int> TcxCustomTrackBarViewInfo::MarkedValues() const {
    // Gives Min, the multiples of Frequency strictly between, and Max. Marks are counted from 0
    // and not from Min: -5..5 with a Frequency of 3 gives -5, -3, 0, 3, 5. A Frequency of 0 or
    // less leaves just the ends.
    const TcxCustomTrackBarProperties* P = Properties;
    const long long Min = P->GetMin(), Max = P->GetMax(), F = P->GetFrequency();
    // The first multiple of F at or above V (division truncates toward zero).
    auto MultipleFrom = [F](long long V) {
        // From 4 with F = 3, 4 / 3 * 3 = 3 lies below 4, so the result is 6; from -4 the division
        // already gives -3. F must not be 0, and both branches that call this run with F above 0.
        long long M = (V / F) * F;
        return M < V ? M + F : M;
    };
    std::vector<int> Values{static_cast<int>(Min)};
    const long long Between = F > 0 ? (Max - Min) / F : 0;
    const int Length = Properties->GetOrientation() == tboVertical ? RectHeight(TrackRect) : RectWidth(TrackRect);
    // Up to a few thousand marks, or a couple per pixel, each is drawn.
    if (Between <= std::max(4096LL, 2LL * (Length + 1))) {
        if (F > 0)
            for (long long V = MultipleFrom(Min + 1); V < Max; V += F)
                Values.push_back(static_cast<int>(V));
    } else if (Scale > 0) {
        // More marks than pixels: the lines of one column coincide, so each
        // column is drawn once, from the first mark that falls in it.
        const double Offset = static_cast<double>(Min);
        auto Column = [&](long long V) { return static_cast<long long>(std::trunc((V - Offset) * Scale)); };
        for (long long V = MultipleFrom(Min + 1); V < Max;) {
            Values.push_back(static_cast<int>(V));
            const long long Here = Column(V);
            // The first value past this column, then the first mark from there.
            const double Past = std::ceil((Here + 1) / Scale) + Offset;
            long long Next = Past >= static_cast<double>(Max) ? Max : std::max(V + 1, static_cast<long long>(Past));
            Next = MultipleFrom(Next);
            while (Next < Max && Column(Next) <= Here) Next += F;
            V = Next;
        }
        // Its number shows where the position lies.
        const long long Pos = Position;
        if (P->GetTickType() == tbttValueNumber && Pos > Min && Pos < Max && Pos % F == 0 &&
            std::find(Values.begin(), Values.end(), Position) == Values.end())
            Values.push_back(Position);
    }
    if (Max != Min) Values.push_back(static_cast<int>(Max));
    return Values;
}

void TcxCustomTrackBarViewInfo::DrawTrack(TcxCanvas* ACanvas) {
    TRect K = TrackRect;
    if (Themed) {
        // If the theme cannot be opened, painting goes on with the plain look below.
        if (HTHEME Theme = OpenThemeByType(tokTrackBar)) {
            const int Part = Properties->GetOrientation() == tboVertical ? 2 : 1;
            CallDrawThemeBackground(Theme, ACanvas->GetHandle(), Part, ThumbState, &K);
            return;
        }
    }
    ACanvas->FillRect(K, Properties->GetTrackColor());
    K.Right -= 1;
    TRect Inner;
    switch (Kind) {
    case lfFlat:
        DrawEdgeFrame(ACanvas, K, clBtnShadow, clBtnHighlight, Inner);
        DrawEdgeFrame(ACanvas, Inner, clBtnFace, clBtnFace, Inner);
        break;
    case lfUltraFlat:
        DrawEdgeFrame(ACanvas, K, clWindowFrame, clWindowFrame, Inner);
        break;
    default:
        DrawEdgeFrame(ACanvas, K, clBtnShadow, clBtnHighlight, Inner);
        DrawEdgeFrame(ACanvas, Inner, cl3DDkShadow, cl3DLight, Inner);
        break;
    }
}

void TcxCustomTrackBarViewInfo::DrawSelection(TcxCanvas* ACanvas) {
    ACanvas->FillRect(SelectionRect, Properties->GetSelectionColor());
}

// Draws a line or a number for the listed values, on one or both sides. Distances across the track
// are measured from the thumb's edges, so the marks keep clear of a thumb wider than the track.
void TcxCustomTrackBarViewInfo::DrawTicks(TcxCanvas* ACanvas) {
    const TcxCustomTrackBarProperties* P = Properties;
    const bool Vert = P->GetOrientation() == tboVertical;
    const bool TextVert = P->GetTextOrientation() == tbtoVertical;
    if (Font) ACanvas->GetCanvas()->GetFont()->Assign(Font);
    ACanvas->GetCanvas()->GetFont()->SetColor(TextColor);
    ACanvas->GetPen()->SetColor(TickColor);
    ACanvas->SetBrushColor(clBtnFace);
    if (TextVert) {
        TFont Copy;
        Copy.Assign(ACanvas->GetCanvas()->GetFont());
        // The text is turned by turning the font. If that fails for the chosen font, it is tried
        // once more with another face.
        if (!SetCanvasFontAngle(ACanvas->GetCanvas(), &Copy, 90)) {
            Copy.SetName("Arial");
            SetCanvasFontAngle(ACanvas->GetCanvas(), &Copy, 90);
        }
    }
    const TcxTrackBarTickMarks M = P->GetTickMarks();
    const bool After = M == cxtmBoth || M == cxtmBottomRight, Before = M == cxtmBoth || M == cxtmTopLeft;
    const int KStart = Vert ? TrackRect.Top : TrackRect.Left;
    const TRect& Th = ThumbRect;
    for (int V : MarkedValues()) {
        // The same sum as for the thumb plus half its width, so a mark lies under the thumb's
        // middle when the position reaches it: 38 + 7 + 5 = 50 for position 5 in the layout
        // example. The long long keeps V - Min from overflowing.
        const int X = static_cast<int>(std::trunc((static_cast<long long>(V) - P->GetMin()) * Scale)) + KStart +
                      ThumbWidth / 2;
        const bool End = V == P->GetMin() || V == P->GetMax();
        const int Tick = Extent(P->GetTickSize());
        // Marks at Min and Max are half as long again: 4 instead of 3, 9 instead of 6.
        const int e = End ? Tick + Tick / 2 : Tick;
        const bool Number = P->GetTickType() == tbttNumbers ||
                            (P->GetTickType() == tbttValueNumber && (End || V == Position));
        if (!Number) {
            if (After) {
                if (Vert) {
                    ACanvas->MoveTo(Th.Right + 2, X);
                    ACanvas->LineTo(Th.Right + e + 2, X);
                } else {
                    // LineTo leaves out its end point, so the line covers Bottom + 2 to Bottom + e
                    // + 1, which is e pixels.
                    ACanvas->MoveTo(X, Th.Bottom + 2);
                    ACanvas->LineTo(X, Th.Bottom + e + 2);
                }
            }
            if (Before) {
                if (Vert) {
                    ACanvas->MoveTo(Th.Left - e - 1, X);
                    ACanvas->LineTo(Th.Left - 1, X);
                } else {
                    ACanvas->MoveTo(X, Th.Top - e - 1);
                    ACanvas->LineTo(X, Th.Top - 1);
                }
            }
            continue;
        }
        const AnsiString S = IntToStr(V);
        const TSize E = ACanvas->TextExtent(S);
        const int tw = E.cx, th = E.cy;
        auto Out = [&](int L, int T) {
            // A clear brush keeps the text from painting a box over what lies behind it. The brush
            // is made solid again at the end of the method, as the thumb may be filled next.
            ACanvas->GetBrush()->SetStyle(bsClear);
            ACanvas->GetCanvas()->TextOut(L, T, S);
        };
        // Text turned by 90 degrees runs upward from its origin, so below a horizontal track the
        // origin is moved down by the text's width: with a thumb bottom of 27 and a width of 14 it
        // starts at 42 and ends near 28.
        if (After) {
            if (!Vert)
                Out(TextVert ? X - (th / 2 - 1) : X - tw / 2, TextVert ? Th.Bottom + tw + 1 : Th.Bottom + 1);
            else
                Out(Th.Right + 2, TextVert ? X + tw / 2 : X - th / 2);
        }
        if (Before) {
            if (!Vert)
                Out(TextVert ? X - (th / 2 - 1) : X - tw / 2, TextVert ? Th.Top - 1 : Th.Top - th - 1);
            else
                Out(TextVert ? Th.Left - th - 1 : Th.Left - tw - 1, TextVert ? X + tw / 2 : X - th / 2);
        }
    }
    ACanvas->GetBrush()->SetStyle(bsSolid);
}

void TcxCustomTrackBarViewInfo::DrawThumb(TcxCanvas* ACanvas) {
    const TcxCustomTrackBarProperties* P = Properties;
    TColor Color = P->GetThumbColor();
    if (ThumbState == 5)
        Color = clBtnShadow;
    else if (ThumbState == 2 || ThumbState == 3)
        Color = P->GetThumbHighlightColor();
    const TcxTrackBarOrientation O = P->GetOrientation();
    if (Themed) {
        if (HTHEME Theme = OpenThemeByType(tokTrackBar)) {
            // By orientation, then by TickMarks (both, top/left, bottom/right).
            static const int Parts[2][3] = {{3, 5, 4}, {6, 7, 8}};
            // TickMarks serves as an index here, so a new order in that enum would pick the wrong
            // theme parts.
            CallDrawThemeBackground(Theme, ACanvas->GetHandle(), Parts[O == tboVertical][P->GetTickMarks()],
                                    ThumbState, &ThumbRect);
            return;
        }
    }
    if (IsPointer) {
        if (P->GetTickMarks() == cxtmBottomRight)
            DrawBottomRightThumb(ACanvas, ThumbRect, O, ThumbWidth, Kind, Color);
        else
            DrawTopLeftThumb(ACanvas, ThumbRect, O, ThumbWidth, Kind, Color);
        return;
    }
    TRect R = ThumbRect, Inner;
    switch (Kind) {
    case lfFlat:
        DrawEdgeFrame(ACanvas, R, clWindow, clBtnShadow, Inner);
        break;
    case lfUltraFlat:
        DrawEdgeFrame(ACanvas, R, clWindowFrame, clWindowFrame, Inner);
        break;
    default:
        DrawEdgeFrame(ACanvas, R, clWindow, clWindowFrame, Inner);
        DrawEdgeFrame(ACanvas, Inner, clBtnFace, clBtnShadow, Inner);
        break;
    }
    // FillRect leaves out the right column and the bottom row, so the inner rectangle is grown by
    // one to meet the frame.
    Inner.Right += 1;
    Inner.Bottom += 1;
    ACanvas->FillRect(Inner, Color);
}

// Painted from back to front: track, selection, ticks, thumb. Turning the track off hides the
// selection too. A custom thumb without a drawing handler is not drawn.
void TcxCustomTrackBarViewInfo::DrawTrackBar(TcxCanvas* ACanvas) {
    if (!Properties) return;
    if (Properties->GetShowTrack()) {
        DrawTrack(ACanvas);
        if (ShowSelection) DrawSelection(ACanvas);
    }
    if (Properties->GetShowTicks()) DrawTicks(ACanvas);
    switch (Properties->GetThumbType()) {
    case cxttRegular:
        DrawThumb(ACanvas);
        break;
    case cxttCustom:
        if (Properties->OnDrawThumb) Properties->OnDrawThumb(Properties, ACanvas, ThumbRect);
        break;
    default:
        break;
    }
}

void TcxCustomTrackBarViewInfo::Paint(TcxCanvas* ACanvas) {
    TcxCustomTextEditViewInfo::Paint(ACanvas);
    // Properties is filled in by Calculate; without it there is no layout to paint from.
    if (!Properties) return;
    // Drawn off screen in the working rectangle, then copied in one piece.
    TBitmap Bitmap;
    Bitmap.SetWidth(RectWidth(WorkRect));
    Bitmap.SetHeight(RectHeight(WorkRect));
    TcxCanvas C(Bitmap.GetCanvas());
    C.FillRect(WorkRect, Enabled ? BackgroundColor : clBtnFace);
    if (Transparent) {
        const int W = RectWidth(WorkRect), H = RectHeight(WorkRect);
        // In place, the background is taken from the target canvas; a stand-alone editor takes it
        // from the screen, if it has a window.
        if (IsInplace)
            C.CopyRectFrom(WorkRect, ACanvas->GetCanvas(),
                           Rect(ClientRect.Left, ClientRect.Top, ClientRect.Left + W, ClientRect.Top + H));
        else if (Window) {
            // The screen behind the working rectangle: the window's corner
            // plus the client rectangle's offset in it.
            POINT Corner{0, 0};
            ClientToScreen(Window, &Corner);
            HDC Screen = GetDC(nullptr);
            BitBlt(Bitmap.GetCanvas()->GetHandle(), 0, 0, W, H, Screen, Corner.x + ClientRect.Left,
                   Corner.y + ClientRect.Top, SRCCOPY);
            ReleaseDC(nullptr, Screen);
        }
    }
    DrawTrackBar(&C);
    ACanvas->CopyRectFrom(Rect(ClientRect.Left, ClientRect.Top, ClientRect.Left + RectWidth(WorkRect),
                               ClientRect.Top + RectHeight(WorkRect)),
                          Bitmap.GetCanvas(), WorkRect);
}

// --- the control

TcxCustomTrackBar::TcxCustomTrackBar(TComponent* AOwner) : TcxCustomEdit(AOwner, TcxTrackBarProperties::ClassRef()) {
    ReplaceViewInfo(new TcxCustomTrackBarViewInfo());
    auto* Style = new TcxTrackBarStyle(this, false);
    Style->NotPublishedValues = [this] { return GetNotPublishedStyleValues(); };
    ReplaceStyle(Style);
    TControlStyle S = GetControlStyle();
    S.Exclude(csAcceptsControls);
    // The automatic capture is switched off, since MouseDown and MouseUp take and release it
    // themselves.
    S.Exclude(csCaptureMouse);
    S.Exclude(csClickEvents);
    S.Exclude(csDoubleClicks);
    SetControlStyle(S);
    SetAutoSize(false);
    if (!GetIsInplace()) SetParentColor(true);
    SetBounds(GetLeft(), GetTop(), 196, 76);
    // Starts at 0 rather than Null, which would read as Min.
    StoreEditValue(Variant(0));
}

TcxCustomEditViewData* TcxCustomTrackBar::CreateViewData() {
    return new TcxCustomTrackBarViewData(GetActiveProperties(), GetStyle(), GetIsInplace());
}

void TcxCustomTrackBar::InitializeViewData(TcxCustomEditViewData* AViewData) {
    TcxCustomEdit::InitializeViewData(AViewData);
    auto* D = static_cast<TcxCustomTrackBarViewData*>(AViewData);
    D->EditValue = GetEditValue();
    D->MouseState = FMouseState;
    D->Transparent = FTransparent;
    // The handle is asked for only if it exists, since asking would create the window.
    D->Window = HandleAllocated() ? GetHandle() : nullptr;
}

void TcxCustomTrackBar::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    ShortRefresh(false);
    Invalidate();
}

void TcxCustomTrackBar::WMEraseBkgnd(TMessage& M) {
    if (FTransparent && !IsDestroying()) {
        DrawParentBackground(this, reinterpret_cast<HDC>(M.WParam), true);
        M.Result = 1;
        return;
    }
    TcxCustomEdit::WMEraseBkgnd(M);
}

void TcxCustomTrackBar::SynchronizeDisplayValue() {
    ShortRefresh(false);
    Invalidate();
}

void TcxCustomTrackBar::PropertiesChanged(TObject* Sender) {
    GetTrackBarViewInfo()->Text.clear();
    TcxCustomEdit::PropertiesChanged(Sender);
    ShortRefresh(false);
}

void TcxCustomTrackBar::GetEditSizeProperties(TcxEditSizeProperties& P) {
    TcxCustomEdit::GetEditSizeProperties(P);
    P.Width = RectWidth(GetTrackBarViewInfo()->TextRect);
}

// Measures with view data made for this one call and a Null value. If the height comes back
// negative, one line of text plus 8 pixels is used.
int TcxCustomTrackBar::GetAutoHeight() {
    std::unique_ptr<TcxCustomEditViewData> D(CreateViewData());
    InitializeViewData(D.get());
    TcxEditSizeProperties SP;
    GetEditSizeProperties(SP);
    TSize Size{};
    D->GetEditSize(GetCanvas(), Null(), Size, SP);
    if (Size.cy >= 0) return Size.cy;
    GetCanvas()->GetCanvas()->GetFont()->Assign(GetStyle()->GetFont());
    return GetCanvas()->TextHeight("Wg") + 8;
}

bool TcxCustomTrackBar::CanResize(int& NewWidth, int& NewHeight) {
    if (!TcxCustomEdit::CanResize(NewWidth, NewHeight)) return false;
    // Not while loading, so that the saved height stands.
    if (GetAutoSize() && !IsLoading()) NewHeight = GetAutoHeight();
    return true;
}

void TcxCustomTrackBar::GetDisplayText(AnsiString& Text) {
    Text = IntToStr(GetProperties()->CorrectPosition(GetPosition()));
}

int TcxCustomTrackBar::GetPosition() {
    return GetProperties()->VariantToPosition(GetEditValue());
}

// Stores Value as it is, even outside Min..Max; the input handlers correct it first. Nothing
// happens when the position is the same or when DoEditing refuses the edit. The redraw comes after
// the storing, so that it shows the new position.
void TcxCustomTrackBar::SetPosition(int Value) {
    if (Value == GetPosition()) return;
    if (!DoEditing()) return;
    // Storing the value fires Properties.OnChange with the editor as Sender.
    SetInternalEditValue(Variant(Value));
    GetProperties()->Changed();
    SetModifiedFlag(true);
    SetUserModified(true);
    SynchronizeDisplayValue();
    WriteEditValue(false);
}

int TcxCustomTrackBar::GetPositionAtPoint(TPoint P) {
    TcxCustomTrackBarProperties* Props = GetProperties();
    if (Props->Scale <= 0) return GetPosition();
    const int Coord = IsVertical() ? P.Y : P.X;
    const int Start = IsVertical() ? Props->TrackRect.Top : Props->TrackRect.Left;
    // Undoes the scale from the track's start: in the layout example, with the client rectangle at
    // 0,0, a point at 50 gives (50 - 7) / 7.6, about 5.6, so 5. Multiplying by IsVertical() or its
    // negation picks the one client offset that applies. The result is held to int but not to
    // Min..Max, which MouseDown does.
    const double V = std::trunc((Coord - GetViewInfo()->ClientRect.Left * !IsVertical() -
                                 GetViewInfo()->ClientRect.Top * IsVertical() - Start) /
                                Props->Scale) +
                     Props->GetMin();
    return V > INT_MAX ? INT_MAX : (V < INT_MIN ? INT_MIN : static_cast<int>(V));
}

// Orders the ends, so moving back from anchor 6 to 3 selects 3..6. The change is made under a
// lock, and callers follow it with SetPosition, whose redraw shows the new selection as well.
void TcxCustomTrackBar::SetSelectionFromAnchor(int APosition) {
    TcxCustomTrackBarProperties* P = GetProperties();
    const bool Locked = P->IsChangeLocked();
    P->SetChangeLock(true);
    P->SetSelectionStart(std::min(FAnchor, APosition));
    P->SetSelectionEnd(std::max(FAnchor, APosition));
    P->SetChangeLock(Locked);
}

void TcxCustomTrackBar::KeyDown(Word& Key, TShiftState Shift) {
    if (GetEnabled()) {
        TcxCustomTrackBarProperties* P = GetProperties();
        const int Pos = GetPosition();
        const long long PageSize = P->GetPageSize();
        // Takes 64 bits, since Pos + PageSize can pass the int range before it is corrected.
        auto Clamp = [&](long long V) {
            return P->CorrectPosition(static_cast<int>(V < INT_MIN ? INT_MIN : (V > INT_MAX ? INT_MAX : V)));
        };
        int New = Pos;
        bool Moves = true;
        switch (Key) {
        case VK_SHIFT:
            // Windows repeats the key-down while Shift is held; the anchor is set on the first one
            // and then kept until KeyUp.
            if (!FSelectionMode) {
                FSelectionMode = true;
                FAnchor = Pos;
            }
            Moves = false;
            break;
        case VK_PRIOR:
            New = Clamp(Pos - PageSize);
            break;
        case VK_NEXT:
            New = Clamp(Pos + PageSize);
            break;
        case VK_END:
            New = P->GetMax();
            break;
        case VK_HOME:
            New = P->GetMin();
            break;
        case VK_LEFT:
        case VK_UP:
            New = Clamp(static_cast<long long>(Pos) - 1);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            New = Clamp(static_cast<long long>(Pos) + 1);
            break;
        default:
            Moves = false;
            break;
        }
        if (Moves && New != Pos) {
            if (FSelectionMode) SetSelectionFromAnchor(New);
            SetPosition(New);
        }
    }
    TcxCustomEdit::KeyDown(Key, Shift);
}

void TcxCustomTrackBar::KeyUp(Word& Key, TShiftState Shift) {
    if (Key == VK_SHIFT) FSelectionMode = false;
    TcxCustomEdit::KeyUp(Key, Shift);
}

void TcxCustomTrackBar::SetMouseState(int Value) {
    if (FMouseState == Value) return;
    FMouseState = Value;
    ShortRefresh(true);
    Invalidate();
}

void TcxCustomTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomEdit::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !GetEnabled()) return;
    // Capture keeps the moves coming when a drag leaves the control.
    SetCaptureControl(this);
    TcxCustomTrackBarProperties* P = GetProperties();
    const TRect& C = GetViewInfo()->ClientRect;
    const TPoint Local = Point(X - C.Left, Y - C.Top);
    if (PtInRect(&P->ThumbRect, Local)) {
        // Ctrl with a press on the thumb sets the selection to 0..0 and ends selecting by Shift.
        if (Shift.Contains(ssCtrl)) {
            FSelectionMode = false;
            const bool Locked = P->IsChangeLocked();
            P->SetChangeLock(true);
            P->SetSelectionStart(0);
            P->SetSelectionEnd(0);
            P->SetChangeLock(Locked);
        }
        SetMouseState(FMouseState | tbmsPressed);
        return;
    }
    if (!PtInRect(&C, Point(X, Y))) return;
    const int Coord = IsVertical() ? Local.Y : Local.X;
    const int Near = IsVertical() ? P->ThumbRect.Top : P->ThumbRect.Left;
    const int Far = IsVertical() ? P->ThumbRect.Bottom : P->ThumbRect.Right;
    const int Pos = GetPosition();
    long long New = Pos;
    // A jump goes to the point; otherwise the thumb moves one unit toward it. A press between Near
    // and Far but off the thumb, such as just above a horizontal one, then moves nothing.
    if (P->GetThumbStep() == cxtsJump)
        New = GetPositionAtPoint(Point(X, Y));
    else if (Coord >= Far)
        New = static_cast<long long>(Pos) + 1;
    else if (Coord < Near)
        New = static_cast<long long>(Pos) - 1;
    const int Corrected =
        P->CorrectPosition(static_cast<int>(New > INT_MAX ? INT_MAX : (New < INT_MIN ? INT_MIN : New)));
    if (Corrected != Pos) SetPosition(Corrected);
}

void TcxCustomTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
    TcxCustomEdit::MouseMove(Shift, X, Y);
    TcxCustomTrackBarProperties* P = GetProperties();
    const TRect& C = GetViewInfo()->ClientRect;
    const TPoint Local = Point(X - C.Left, Y - C.Top);
    const bool Dragging = (FMouseState & tbmsPressed) && Shift.Contains(ssLeft);
    if (!Dragging) {
        const int Hot = PtInRect(&P->ThumbRect, Local) ? tbmsHot : 0;
        SetMouseState((FMouseState & ~tbmsHot) | Hot);
        return;
    }
    const int Extent = IsVertical() ? GetHeight() : GetWidth();
    if (Extent <= 0) return;
    // Units per pixel over the whole control, not over the track as in Scale. Taken in doubles
    // because Max - Min can exceed int.
    const double r = (static_cast<double>(P->GetMax()) - P->GetMin()) / Extent;
    const int Coord = IsVertical() ? Local.Y : Local.X;
    const int ThumbStart = IsVertical() ? P->ThumbRect.Top : P->ThumbRect.Left;
    const int ThumbLen = IsVertical() ? RectHeight(P->ThumbRect) : RectWidth(P->ThumbRect);
    // The pointer's distance from the thumb's middle, in units, is added to the position: 196
    // pixels for 0..10 gives 0.051, so 30 pixels past the middle is 1.53, which rounds to 2. Small
    // moves round to 0 and leave the position until the distance has grown.
    const long long Wanted =
        static_cast<long long>(GetPosition()) + RoundHalfToEven(r * (Coord - ThumbStart - ThumbLen / 2));
    const int New = P->CorrectPosition(
        static_cast<int>(Wanted > INT_MAX ? INT_MAX : (Wanted < INT_MIN ? INT_MIN : Wanted)));
    if (New == GetPosition()) return;
    if (Shift.Contains(ssShift) && FSelectionMode) SetSelectionFromAnchor(New);
    SetPosition(New);
}

void TcxCustomTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomEdit::MouseUp(Button, Shift, X, Y);
    const TRect& C = GetViewInfo()->ClientRect;
    const int Hot = PtInRect(&GetProperties()->ThumbRect, Point(X - C.Left, Y - C.Top)) ? tbmsHot : 0;
    // Hot is worked out afresh, as a drag may end away from the thumb.
    SetMouseState((FMouseState & ~(tbmsPressed | tbmsHot)) | Hot);
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
}

void TcxCustomTrackBar::MouseEnter(TControl* AControl) {
    TcxCustomEdit::MouseEnter(AControl);
    int S = FMouseState | tbmsInside;
    // The button may have been let go outside the control; then the drag ends here. The high bit
    // of GetKeyState tells whether it is down.
    if ((S & tbmsPressed) && !(GetKeyState(VK_LBUTTON) & 0x8000)) S &= ~(tbmsPressed | tbmsHot);
    SetMouseState(S);
}

void TcxCustomTrackBar::MouseLeave(TControl* AControl) {
    TcxCustomEdit::MouseLeave(AControl);
    // The pressed state stays, so a drag can go on outside.
    SetMouseState(FMouseState & ~tbmsInside);
}

void TcxCustomTrackBar::WndProc(TMessage& Message) {
    // Makes a dialog leave the arrow keys to this control; it would otherwise use them to move the
    // focus, and KeyDown would not see them.
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TcxCustomEdit::WndProc(Message);
}

void TcxTrackBar::Published(TPublisher& P) {
    PublishEditControl(P, epAlign | epFontAndHint | epDrag | epEditing | epMouseEnterLeave);
    P.Prop("Position", &TcxTrackBar::GetPosition, &TcxTrackBar::SetPosition).Default(0);
    P.Prop("Properties", &TcxTrackBar::GetTrackBarProperties, &TcxTrackBar::SetTrackBarProperties);
}

// --- drawn without an editor ----------------------------------------------------------

TClass TcxCustomTrackBarProperties::GetViewInfoClass() { return TcxCustomTrackBarViewInfo::ClassRef(); }

// No control fills in this view data, so EditValueToDrawValue has to hand it the value before it
// is laid out.
TcxCustomEditViewData* TcxCustomTrackBarProperties::CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) {
    return new TcxCustomTrackBarViewData(this, AStyle, AIsInplace);
}

TcxCustomEditStyle* TcxCustomTrackBarProperties::CreateStyle(TPersistent* AOwner, bool ADirectAccess) {
    return new TcxTrackBarStyle(AOwner, ADirectAccess);
}

// The layout reads the position from EditValue.
void TcxCustomTrackBarViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue, TcxCustomEditViewInfo*) {
    EditValue = AEditValue;
}
