/*
 * Shows a numeric edit value as a bar, in a control or in a grid cell, with optional text,
 * overload zone and peak mark. The view data turns the value into a position between Min and Max
 * and lays out the rectangles; the view info then paints from those results through an off-screen
 * bitmap. The setters of the bounds refuse values that would leave no range, which the length
 * arithmetic relies on. Each calculation gives the view info a fresh copy of the properties, so a
 * peak raised in that copy has to be handed back to the source.
 */
#include "ui/editors/cxProgressBar.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxFilterEditHelper.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/dxThemeManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs when the constant is initialised and makes two entries: one for the repository of editor
// kinds, one for the editor used to filter by such a value.
const bool ProgressBarRegistered = [] {
    RegisterEditProperties(TcxProgressBarProperties::ClassRef(), &scxSEditRepositoryProgressBarItem);
    FilterEditsController()->Register(TcxProgressBarProperties::ClassRef(),
                                      cxFilterEditHelperClass<TcxFilterProgressBarHelper>());
    return true;
}();

// Theme parts: the bar (horizontal, vertical) and the chunk (horizontal, vertical).
constexpr int PP_BAR = 1, PP_BARVERT = 2, PP_CHUNK = 3, PP_CHUNKVERT = 4;

// Distances within the range, halved: halving is exact, and a range wider than the
// largest double (Min -1e308, Max 1e308) no longer overflows to inf / inf.
double HalfDistance(double From, double To) {
    // For -1e308 and 1e308 this gives 5e307 + 5e307 = 1e308, where the plain difference would be
    // infinite. The result is half the distance, so use it just in ratios, where the halves
    // cancel.
    return To / 2 - From / 2;
}

// Scales the distance of Value from Min to Size pixels and drops the fraction. With a range of 0
// to 100, a Value of 33 and a Size of 50, it computes 16.5 * 50 / 50 = 16.5 and returns 16.
int TruncLength(double Value, double Min, double Max, int Size) {
    // The setters keep Max above Min.
    const double D = HalfDistance(Min, Value), R = HalfDistance(Min, Max);
    double L = std::trunc(D * Size / R);
    // Dividing first only where multiplying first overflows, so as not to move a pixel elsewhere.
    if (!std::isfinite(L)) L = std::trunc(D / R * Size);
    if (!std::isfinite(L)) return 0;
    // Limited before the cast, because converting a double outside int's range is undefined. The
    // caller still has to clamp to the bar.
    return static_cast<int>(std::clamp(L, -1e9, 1e9));
}

} // namespace

TColor ProgressBarGradientColor(TColor ABegin, TColor AEnd, int I, int N) {
    // System colours are indexes and have no channels, so both ends are resolved to RGB first.
    const COLORREF B = ColorToRGB(ABegin), E = ColorToRGB(AEnd);
    // An overload zone from the bitmap's left edge has no length to spread over.
    if (N == 0) return static_cast<TColor>(B);
    COLORREF R = 0;
    for (int Shift : {16, 8, 0}) {
        const int CB = static_cast<int>((B >> Shift) & 0xFF), CE = static_cast<int>((E >> Shift) & 0xFF);
        const int C = static_cast<int>(std::trunc(static_cast<double>(I) * (CE - CB) / N + CB));
        R |= static_cast<COLORREF>(std::clamp(C, 0, 255)) << Shift;
    }
    return static_cast<TColor>(R);
}

// --- properties

TcxCustomProgressBarProperties::TcxCustomProgressBarProperties(TPersistent* AOwner)
    : TcxCustomEditProperties(AOwner) {
    (void)ProgressBarRegistered;
}

TcxCustomProgressBarProperties::~TcxCustomProgressBarProperties() = default;

const TComponentMeta* TcxCustomProgressBarProperties::GetContainerClass() {
    return TcxProgressBar::ClassRef();
}

void TcxCustomProgressBarProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomProgressBarProperties*>(Source);
    // A source of another class has none of these fields, so the inherited Assign decides what to
    // do with it.
    if (!S) {
        TcxCustomEditProperties::Assign(Source);
        return;
    }
    // The guard calls EndUpdate on leaving the block, also when an exception ends the copying, so
    // the update count stays balanced.
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomEditProperties::Assign(Source);
    FBeginColor = S->FBeginColor;
    FBarBevelOuter = S->FBarBevelOuter;
    FEndColor = S->FEndColor;
    // An image object is created here just when there is something to copy. If the source has
    // none, an existing image is emptied and not deleted, so pointers handed out by
    // GetForegroundImage stay valid.
    if (!S->IsForegroundImageEmpty())
        GetForegroundImage()->Assign(S->FForegroundImage.get());
    else if (FForegroundImage)
        FForegroundImage->Assign(nullptr);
    // Max first when it grows, so that neither bound is refused on the way.
    FMin = S->FMin;
    // The bounds are copied as a pair, past the setters: going from 0..100 to 200..300, SetMin
    // would first push Max to 201, and each setter would report a change of its own.
    FMax = S->FMax;
    FOrientation = S->FOrientation;
    FShowText = S->FShowText;
    FShowTextStyle = S->FShowTextStyle;
    FTextOrientation = S->FTextOrientation;
    FSolidTextColor = S->FSolidTextColor;
    FBarStyle = S->FBarStyle;
    FTransparentImage = S->FTransparentImage;
    FBorderWidth = S->FBorderWidth;
    FOverloadValue = S->FOverloadValue;
    FShowOverload = S->FShowOverload;
    FOverloadBeginColor = S->FOverloadBeginColor;
    FOverloadEndColor = S->FOverloadEndColor;
    FPeakValue = S->FPeakValue;
    FShowPeak = S->FShowPeak;
    FPeakColor = S->FPeakColor;
    FPeakSize = S->FPeakSize;
    FTransparent = S->FTransparent;
    Changed();
}

// Created on first request and never null. The change event is attached at the same time, so
// drawing into the returned bitmap also reaches Changed.
TBitmap* TcxCustomProgressBarProperties::GetForegroundImage() {
    if (!FForegroundImage) {
        FForegroundImage = std::make_unique<TBitmap>();
        FForegroundImage->SetOnChange(TNotifyEvent(this, &TcxCustomProgressBarProperties::ImageChanged));
    }
    return FForegroundImage.get();
}

void TcxCustomProgressBarProperties::SetForegroundImage(TBitmap* Value) {
    GetForegroundImage()->Assign(Value);
}

// Asks the field and not the getter, which would create an image merely to find it empty. A bitmap
// without width or height counts as none.
bool TcxCustomProgressBarProperties::IsForegroundImageEmpty() const {
    return !FForegroundImage || FForegroundImage->GetWidth() <= 0 || FForegroundImage->GetHeight() <= 0;
}

void TcxCustomProgressBarProperties::ImageChanged(TObject*) {
    Changed();
}

// Call it after both bounds have their new values, because std::clamp requires the lower bound not
// to exceed the upper. The fields are written directly, leaving the one Changed call to the
// setter.
void TcxCustomProgressBarProperties::KeepInRange() {
    FOverloadValue = std::clamp(FOverloadValue, FMin, FMax);
    FPeakValue = std::clamp(FPeakValue, FMin, FMax);
}

// A Min at or above Max pushes Max up: with 0..100, setting Min to 150 gives 150..151. Setting Min
// first and Max second therefore reaches a new range whether it lies higher or lower.
void TcxCustomProgressBarProperties::SetMin(double Value) {
    if (FMin == Value || !std::isfinite(Value)) return;
    double NewMax = FMax;
    if (Value >= NewMax) {
        // Equal bounds would leave the bar without a range: the range keeps a unit, or
        // the least step above Min where a unit is lost in Min's magnitude.
        NewMax = Value + 1;
        // At 1e17 neighbouring doubles are 16 apart, so adding 1 changes nothing and the next
        // double above is taken.
        if (NewMax == Value) NewMax = std::nextafter(Value, HUGE_VAL);
        // Above the largest double there is no finite neighbour. The call is dropped before either
        // field has been written, so the old range stays whole.
        if (!std::isfinite(NewMax)) return;
    }
    FMin = Value;
    FMax = NewMax;
    KeepInRange();
    Changed();
}

// Unlike SetMin, it does not move the other bound: with Min at 0, a Max of 0 or less is ignored.
// Lowering Max can still pull the overload and peak values down with it.
void TcxCustomProgressBarProperties::SetMax(double Value) {
    if (FMax == Value || !std::isfinite(Value) || Value <= FMin) return;
    FMax = Value;
    KeepInRange();
    Changed();
}

void TcxCustomProgressBarProperties::SetOverloadValue(double Value) {
    // NaN has to be stopped here, as it fails both comparisons in std::clamp and would come out
    // unchanged.
    if (!std::isfinite(Value)) return;
    Set(FOverloadValue, std::clamp(Value, FMin, FMax));
}

void TcxCustomProgressBarProperties::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    Changed();
    // The control that owns the properties is repainted explicitly, since its erase step decides
    // from this flag whose background to draw. An owner that is not a control is passed over.
    if (auto* Owner = dynamic_cast<TControl*>(GetOwner())) Owner->Invalidate();
}

double TcxCustomProgressBarProperties::ClampPosition(double Position) const {
    // std::clamp is undefined when its bounds are reversed, hence the test.
    if (FMin < FMax) Position = std::clamp(Position, FMin, FMax);
    return Position;
}

// Asking for the peak also records it. With a peak of 60, a position of 80 raises the stored value
// to 80, and a later position of 30 still gives 80. The field is written without Changed, because
// the call comes from within a calculation.
double TcxCustomProgressBarProperties::RealPeak(double Position) {
    double R = std::min(std::max(FPeakValue, FMin), FMax);
    R = std::max(R, Position);
    if (R > FPeakValue) FPeakValue = R;
    return R;
}

// The percentage is the share of the range, rounded half to even: in 0..200 a position of 25 is
// 12.5 and shows as 12 %, while 75 is 37.5 and shows as 38 %.
AnsiString TcxCustomProgressBarProperties::GetBarText(double Position) const {
    if (FShowTextStyle == cxtsPosition) return FloatToStr(Position);
    const int Percent =
        std::min(RoundHalfToEven(HalfDistance(FMin, Position) / HalfDistance(FMin, FMax) * 100), 100);
    return IntToStr(Percent) + " %";
}

// Brings whatever the edit value holds to a finite double, so callers can read DisplayValue as a
// number without further checks. Text is trimmed and parsed, dates count as numbers, and null or
// unreadable text becomes 0. The result is not limited to the range; ClampPosition does that.
void TcxCustomProgressBarProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                         bool) {
    double V = 0;
    if (VarIsStr(EditValue)) {
        Extended X = 0;
        if (TextToFloat(Trim(VarToStr(EditValue)), X) && std::isfinite(static_cast<double>(X)))
            V = static_cast<double>(X);
    } else if (VarIsNumeric(EditValue) || VarType(EditValue) == varDate)
        V = EditValue.AsDouble();
    if (!std::isfinite(V)) V = 0;
    DisplayValue = Variant(V);
}

void TcxCustomProgressBarProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool) {
    Variant V;
    PrepareDisplayValue(EditValue, V, false);
    AnsiString Text = FloatToStr(V.AsDouble());
    if (FShowTextStyle == cxtsPercent) Text += " %";
    DisplayText = AnsiToWide(Text);
}

void TcxProgressBarProperties::Published(TPublisher& P) {
    using T = TcxProgressBarProperties;
    P.Prop("BeginColor", &T::GetBeginColor, &T::SetBeginColor).Default(clNavy).Type(ColorTypeInfo());
    P.Prop("BarBevelOuter", &T::GetBarBevelOuter, &T::SetBarBevelOuter).Default(cxbvNone);
    P.Prop("EndColor", &T::GetEndColor, &T::SetEndColor).Default(clWhite).Type(ColorTypeInfo());
    P.Prop("ForegroundImage", &T::GetForegroundImage, &T::SetForegroundImage);
    // Min stands ahead of Max for a reason: read into the range 0..100, a Max of -10 would be
    // refused while Min is still 0, but is accepted once Min is -50. OverloadValue is listed after
    // both because its setter clamps to them.
    P.Prop("Min", &T::GetMin, &T::SetMin).Stored(&T::IsMinStored);
    P.Prop("Max", &T::GetMax, &T::SetMax).Stored(&T::IsMaxStored);
    P.Prop("Orientation", &T::GetOrientation, &T::SetOrientation).Default(cxorHorizontal);
    P.Prop("ShowText", &T::GetShowText, &T::SetShowText).Default(true);
    P.Prop("ShowTextStyle", &T::GetShowTextStyle, &T::SetShowTextStyle).Default(cxtsPercent);
    P.Prop("TextOrientation", &T::GetTextOrientation, &T::SetTextOrientation).Default(cxorHorizontal);
    P.Prop("SolidTextColor", &T::GetSolidTextColor, &T::SetSolidTextColor).Default(false);
    P.Prop("BarStyle", &T::GetBarStyle, &T::SetBarStyle).Default(cxbsSolid);
    P.Prop("TransparentImage", &T::GetTransparentImage, &T::SetTransparentImage).Default(true);
    P.Prop("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth).Default(0);
    P.Prop("OverloadValue", &T::GetOverloadValue, &T::SetOverloadValue).Stored(&T::IsOverloadValueStored);
    P.Prop("ShowOverload", &T::GetShowOverload, &T::SetShowOverload).Default(false);
    P.Prop("OverloadBeginColor", &T::GetOverloadBeginColor, &T::SetOverloadBeginColor)
        .Default(static_cast<TColor>(0x8080FF))
        .Type(ColorTypeInfo());
    P.Prop("OverloadEndColor", &T::GetOverloadEndColor, &T::SetOverloadEndColor)
        .Default(clFuchsia)
        .Type(ColorTypeInfo());
    P.Prop("PeakValue", &T::GetPeakValue, &T::SetPeakValue).Stored(&T::IsPeakValueStored);
    P.Prop("ShowPeak", &T::GetShowPeak, &T::SetShowPeak).Default(false);
    P.Prop("PeakColor", &T::GetPeakColor, &T::SetPeakColor).Default(clRed).Type(ColorTypeInfo());
    P.Prop("PeakSize", &T::GetPeakSize, &T::SetPeakSize).Default(2);
    P.Prop("Transparent", &T::GetTransparent, &T::SetTransparent).Default(false);
}

// --- view data

void TcxCustomProgressBarViewData::CalculateBar(TcxCustomProgressBarViewInfo* V, const TRect& ABounds,
                                                const TRect& AClient) {
    // A reference to the view info's own copy, so RealPeak below changes that copy and not the
    // properties of the editor.
    TcxCustomProgressBarProperties& P = V->Properties;
    const int BW = P.GetBorderWidth();
    TRect Bounds, R;
    if (V->Themed) {
        Bounds = ABounds;
        // The inset of the themed bar is uneven in a control: with no border width, bounds of 0,
        // 0, 121, 21 give 3, 3, 119, 19. In a cell it is 2 on each side.
        const int Lead = BW + (IsInplace ? 2 : 3);
        R = Rect(ABounds.Left + Lead, ABounds.Top + Lead, ABounds.Right - BW - 2, ABounds.Bottom - BW - 2);
    } else {
        Bounds = IsInplace ? ABounds : AClient;
        R = Rect(AClient.Left + BW, AClient.Top + BW, AClient.Right - BW, AClient.Bottom - BW);
    }
    // An area smaller than its insets collapses to nothing instead of turning inside out. Size
    // below is then at least 0, as the clamp to 0..Size requires.
    if (R.Right < R.Left) R.Right = R.Left;
    if (R.Bottom < R.Top) R.Bottom = R.Top;
    // Bitmap coordinates: a non-themed control keeps a 2-pixel margin at the left and top.
    const int Margin = !V->Themed && !IsInplace ? 2 : 0;
    // From here on the rectangles are in the coordinates of the off-screen bitmap. Adding Origin
    // leads back to the canvas, which Paint does when it copies the result.
    V->Origin = Point(Bounds.Left - Margin, Bounds.Top - Margin);
    OffsetRect(&Bounds, -V->Origin.X, -V->Origin.Y);
    OffsetRect(&R, -V->Origin.X, -V->Origin.Y);
    V->BarBounds = Bounds;
    const bool Vert = P.GetOrientation() == cxorVertical;
    const int Size = Vert ? RectHeight(R) : RectWidth(R);
    const double Min = P.GetMin(), Max = P.GetMax();
    auto Length = [&](double Value) { return std::clamp(TruncLength(Value, Min, Max, Size), 0, Size); };
    const int L = Length(V->Position);
    // The bar grows from the left edge, or upwards from the bottom edge when vertical.
    V->BarRect = R;
    if (Vert)
        V->BarRect.Top = R.Bottom - L;
    else
        V->BarRect.Right = R.Left + L;
    V->OverloadActive = P.GetShowOverload() && !V->Themed && V->Position >= P.GetOverloadValue();
    V->OverloadRect = TRect{};
    // Splits the filled part at the overload value. In 0..100 on 200 pixels, with the overload at
    // 80 and the position at 90, the bar keeps 0 to 160 and the overload zone takes 160 to 180.
    if (V->OverloadActive) {
        const int O = Length(P.GetOverloadValue());
        V->OverloadRect = V->BarRect;
        if (Vert) {
            V->OverloadRect.Bottom = R.Bottom - O;
            V->OverloadRect.Top = std::max(V->BarRect.Top, R.Top);
            V->BarRect.Top = V->OverloadRect.Bottom;
        } else {
            V->OverloadRect.Left = R.Left + O;
            V->OverloadRect.Right = std::min(V->BarRect.Right, R.Right);
            V->BarRect.Right = V->OverloadRect.Left;
        }
    }
    V->PeakVisible = P.GetShowPeak();
    // Runs even when the peak is hidden, so the highest position is already known if the mark is
    // switched on later.
    const int Peak = Length(P.RealPeak(V->Position));
    // The peak the view info saw is the properties' too.
    auto* Source = static_cast<TcxCustomProgressBarProperties*>(Properties);
    // Without handing the peak back, the next Calculate would overwrite the raised value in the
    // copy with the older one from the source.
    if (Source && Source != &P) Source->KeepPeak(P.GetPeakValue());
    const int PS = P.GetPeakSize();
    if (Vert) {
        // Keeps the whole mark inside the bar. A horizontal bar of 0 to 200 with its peak at the
        // far end and a mark of 2 pixels gets 198 to 200.
        const int Bottom = std::max(R.Bottom - Peak, R.Top + PS);
        V->PeakRect = Rect(R.Left, Bottom - PS, R.Right, Bottom);
    } else {
        const int Left = std::min(R.Left + Peak, R.Right - PS);
        V->PeakRect = Rect(Left, R.Top, Left + PS, R.Bottom);
    }
    // Kept for GetEditContentSize, which takes the bar's size from the latest layout.
    FLastBarRect = V->BarRect;
}

void TcxCustomProgressBarViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                             TMouseButton AButton, TShiftState AShift,
                                             TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* Props = static_cast<TcxCustomProgressBarProperties*>(Properties);
    auto* V = dynamic_cast<TcxCustomProgressBarViewInfo*>(AViewInfo);
    // Another kind of view info has been served by the inherited calculation and has no bar to lay
    // out.
    if (!V) return;
    V->Font = Style->GetFont();
    // Taken before CalculateBar, which reads the copy and not the source, and kept so that
    // painting uses the settings the layout was made with.
    V->Properties.Assign(Props);
    V->Themed = NativeStyle && OpenThemeByType(tokProgress) != nullptr;
    Variant D;
    Props->PrepareDisplayValue(EditValue, D, Focused);
    // Clamped before use, so the bar text and the lengths start from the same position within the
    // range.
    V->Position = Props->ClampPosition(D.AsDouble());
    V->Text = Props->GetBarText(V->Position);
    V->UsedTransparent = Props->GetTransparent();
    // A transparent control leaves the background its erase drew from the parent.
    if (!IsInplace) V->Transparent = V->UsedTransparent;
    V->Window = Window;
    // An edge of INT_MAX stands for an unlimited extent, with no real rectangle to fill. The bar
    // is laid out in empty rectangles, which leaves its size at zero, and the image and the focus
    // rectangle are skipped.
    if (ABounds.Right == INT_MAX || ABounds.Bottom == INT_MAX) {
        CalculateBar(V, Rect(0, 0, 0, 0), Rect(0, 0, 0, 0));
        return;
    }
    CalculateBar(V, ABounds, V->ClientRect);
    // Dropped first, so an image removed from the properties does not live on in the view info.
    V->Image.reset();
    if (!Props->IsForegroundImageEmpty()) {
        TBitmap* Source = Props->GetForegroundImage();
        V->Image = std::make_unique<TBitmap>();
        if (Props->GetTransparentImage()) {
            V->Image->SetWidth(Source->GetWidth());
            V->Image->SetHeight(Source->GetHeight());
            TcxCanvas C(V->Image->GetCanvas());
            // The result is an opaque bitmap, so the places where the source is transparent must
            // already have the background colour when it is drawn over them.
            C.FillRect(Rect(0, 0, Source->GetWidth(), Source->GetHeight()), V->BackgroundColor);
            // Drawn from a copy: a change of the properties' own image would
            // recalculate the bar from within its calculation.
            TBitmap Transparent;
            Transparent.Assign(Source);
            Transparent.SetTransparent(true);
            V->Image->GetCanvas()->Draw(0, 0, &Transparent);
        } else
            V->Image->Assign(Source);
    }
    if (Focused && !IsInplace) V->FocusRect = CalculateProgressBarFocusRect(V);
}

void TcxCustomProgressBarViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                                      const TcxEditSizeProperties& ASizeProperties) {
    TcxCustomEditViewData::GetEditContentSize(ACanvas, AValue, ASize, ASizeProperties);
    // The font has to be on the canvas before the line height is measured; otherwise the height
    // would belong to whatever font was used last.
    ACanvas->GetCanvas()->GetFont()->Assign(Style->GetFont());
    const int Line = ACanvas->TextHeight("Wg");
    const int Frame = IsInplace || NativeStyle ? 0 : 4;
    ASize.cx += RectWidth(FLastBarRect) + Frame + 3;
    // The height is that of the bar with its frame, but at least one line of text, so the bar's
    // text has room.
    ASize.cy += std::max(RectHeight(FLastBarRect) + Frame, Line);
}

// --- view info

TcxCustomProgressBarViewInfo::TcxCustomProgressBarViewInfo() = default;
TcxCustomProgressBarViewInfo::~TcxCustomProgressBarViewInfo() = default;

void TcxCustomProgressBarViewInfo::DrawBevel(TcxCanvas* C, const TRect& R) {
    switch (Properties.GetBarBevelOuter()) {
    case cxbvLowered:
        C->DrawEdge(R, true, true);
        break;
    case cxbvRaised:
        C->DrawEdge(R, false, false);
        break;
    default:
        break;
    }
}

// In a themed bar the chunk is the theme's, and Color and Bevel have no effect. If the theme
// cannot be opened, the flat fill at the end is used instead. Empty rectangles are accepted and
// draw nothing.
void TcxCustomProgressBarViewInfo::Fill(TcxCanvas* C, const TRect& R, TColor Color, bool Bevel) {
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    if (Themed) {
        // One-pixel slices of the theme's chunk.
        HTHEME Theme = OpenThemeByType(tokProgress);
        const bool Vert = Properties.GetOrientation() == cxorVertical;
        const int Part = Vert ? PP_CHUNKVERT : PP_CHUNK;
        if (Theme) {
            if (Vert)
                for (int Y = R.Top; Y < R.Bottom; ++Y) {
                    RECT S{R.Left, Y, R.Right, Y + 1};
                    CallDrawThemeBackground(Theme, C->GetHandle(), Part, 1, &S);
                }
            else
                for (int X = R.Left; X < R.Right; ++X) {
                    RECT S{X, R.Top, X + 1, R.Bottom};
                    CallDrawThemeBackground(Theme, C->GetHandle(), Part, 1, &S);
                }
            return;
        }
    }
    C->FillRect(R, Color);
    if (Bevel) DrawBevel(C, R);
}

// With no image nothing is drawn, so a bitmap style without one leaves the background showing.
void TcxCustomProgressBarViewInfo::FillImage(TcxCanvas* C, const TRect& R) {
    if (R.Right <= R.Left || R.Bottom <= R.Top || !Image) return;
    C->FillRect(R, Image.get());
}

void TcxCustomProgressBarViewInfo::DrawSolid(TcxCanvas* C, const TRect& F) {
    // CalculateBar has cut BarRect where OverloadRect begins, so the two fills meet without
    // overlapping. The bevel then goes round F, which covers both.
    if (OverloadActive) {
        Fill(C, BarRect, Properties.GetBeginColor(), false);
        Fill(C, OverloadRect, Properties.GetOverloadBeginColor(), false);
    } else
        Fill(C, F, Properties.GetBeginColor(), false);
    DrawBevel(C, F);
}

void TcxCustomProgressBarViewInfo::DrawGradient(TcxCanvas* C, const TRect& F) {
    const TColor B = Properties.GetBeginColor(), E = Properties.GetEndColor();
    const TColor OB = Properties.GetOverloadBeginColor(), OE = Properties.GetOverloadEndColor();
    if (Properties.GetOrientation() == cxorVertical) {
        // The colours are spread over the whole bar and not over its filled part, so a pixel keeps
        // its colour while the bar grows: a half-filled bar ends near the middle of the blend.
        const int N = RectHeight(BarBounds);
        for (int Y = F.Bottom - 1; Y >= F.Top; --Y) {
            const TColor Color =
                OverloadActive && Y < OverloadRect.Bottom
                    ? ProgressBarGradientColor(OB, OE, OverloadRect.Bottom - Y, OverloadRect.Bottom)
                    : ProgressBarGradientColor(B, E, F.Bottom - Y, N);
            C->FillRect(Rect(F.Left, Y, F.Right, Y + 1), Color);
        }
    } else {
        const int N = RectWidth(BarBounds);
        for (int X = F.Left; X < F.Right; ++X) {
            const TColor Color =
                OverloadActive && X - F.Left >= OverloadRect.Left - 1
                    ? ProgressBarGradientColor(OB, OE, X - OverloadRect.Left, OverloadRect.Left)
                    : ProgressBarGradientColor(B, E, X - F.Left, N);
            C->FillRect(Rect(X, F.Top, X + 1, F.Bottom), Color);
        }
    }
    DrawBevel(C, F);
}

// Gives a block the colour that belongs to the pixel At. For the gradient kind the overload test
// and the steps are those of DrawGradient, so blocks and a smooth bar agree in colour at the same
// place.
TColor TcxCustomProgressBarViewInfo::BlockColor(int At, const TRect& F, bool Gradient, int) {
    const bool Vert = Properties.GetOrientation() == cxorVertical;
    const bool Over = OverloadActive && (Vert       ? At < OverloadRect.Bottom
                                         : Gradient ? At - F.Left >= OverloadRect.Left - 1
                                                    : At >= OverloadRect.Left - 1);
    if (!Gradient) return Over ? Properties.GetOverloadBeginColor() : Properties.GetBeginColor();
    if (Vert)
        return Over ? ProgressBarGradientColor(Properties.GetOverloadBeginColor(),
                                               Properties.GetOverloadEndColor(), OverloadRect.Bottom - At,
                                               OverloadRect.Bottom)
                    : ProgressBarGradientColor(Properties.GetBeginColor(), Properties.GetEndColor(),
                                               F.Bottom - At, RectHeight(BarBounds));
    return Over ? ProgressBarGradientColor(Properties.GetOverloadBeginColor(),
                                           Properties.GetOverloadEndColor(), At - OverloadRect.Left,
                                           OverloadRect.Left)
                : ProgressBarGradientColor(Properties.GetBeginColor(), Properties.GetEndColor(), At - F.Left,
                                           RectWidth(BarBounds));
}

void TcxCustomProgressBarViewInfo::DrawLEDs(TcxCanvas* C, const TRect& F, bool Gradient) {
    const bool Vert = Properties.GetOrientation() == cxorVertical;
    const int Thickness = Gradient ? (Vert ? RectWidth(F) : RectHeight(F))
                                   : (Vert ? RectWidth(BarBounds) : RectHeight(BarBounds));
    // A block is two thirds of the bar's thickness long and is followed by a gap of 2 pixels: a
    // thickness of 15 gives blocks of 10 at a step of 12.
    const int L = 2 * Thickness / 3;
    const int S = L + 2;
    // S is the divisor of the remainder tests below, so it must not be zero.
    if (S <= 0) return;
    const bool AtMax = Position >= Properties.GetMax();
    if (!Vert) {
        int Last = -1;
        for (int X = F.Left; X < F.Right; ++X) {
            // A block is drawn on reaching the start of the next one. With a step of 12 and F
            // starting at 0, X = 12 paints 0 to 10 and X = 24 paints 12 to 22.
            if (X - F.Left <= 0 || (X - F.Left) % S != 0) continue;
            const TColor Color = BlockColor(X, F, Gradient, Thickness);
            Fill(C, Rect(X - S, F.Top, X - 2, F.Bottom), Color, true);
            // Paints the rest behind the last gap when it is too short for a further step: with F
            // ending at 30 and a step of 12, X = 24 leaves 4 pixels after the gap, and 24 to 30 is
            // filled.
            if (F.Right - X - 2 < S) Fill(C, Rect(X, F.Top, F.Right, F.Bottom), Color, true);
            Last = X;
        }
        // A bar at Max is filled to its end. One no longer than a single step has met no block
        // boundary in the loop and would otherwise stay empty.
        if (AtMax) {
            const int From = Last < 0 ? 0 : Last;
            const TColor Color = Last < 0 ? BlockColor(F.Left, F, Gradient, Thickness)
                                          : BlockColor(Last, F, Gradient, Thickness);
            Fill(C, Rect(From, F.Top, F.Right, F.Bottom), Color, true);
        }
        return;
    }
    int Last = -1;
    bool Any = false;
    for (int Y = F.Bottom - 1; Y >= F.Top; --Y) {
        // Counts steps from the bottom edge and skips a block that would reach below it. For F
        // from 0 to 40 and a step of 12, the hits are Y = 27, 15 and 3; the first paints 29 to 39.
        if ((F.Bottom - Y - 1) % S != 0 || Y + S > F.Bottom) continue;
        const TColor Color = BlockColor(Y, F, Gradient, Thickness);
        Fill(C, Rect(F.Left, Y + 2, F.Right, Y + S), Color, true);
        if (Y - F.Top < S) Fill(C, Rect(F.Left, F.Top, F.Right, Y), Color, true);
        Last = Y;
        Any = true;
    }
    // Last means nothing until a block has been drawn, which is what Any records.
    if (AtMax && Any)
        Fill(C, Rect(F.Left, F.Top, F.Right, Last), BlockColor(Last, F, Gradient, Thickness), true);
}

void TcxCustomProgressBarViewInfo::DrawBitmapLEDs(TcxCanvas* C, const TRect& F) {
    if (!Image) return;
    const bool Vert = Properties.GetOrientation() == cxorVertical;
    // A block is as long as the image, but no longer than the bar is thick.
    const int L =
        Vert ? std::min(Image->GetHeight(), RectWidth(F)) : std::min(Image->GetWidth(), RectHeight(F));
    const int S = L + 2;
    if (L <= 0) return;
    const bool AtMax = Position == Properties.GetMax();
    if (!Vert) {
        int Start = F.Left;
        for (int X = F.Left; X < F.Right; ++X) {
            if ((X - F.Left) % S != 0) continue;
            // On the first pass X equals F.Left and the rectangle is empty, which FillImage
            // ignores. After that each pass paints the block that ended before X, less the gap of
            // 2 pixels.
            FillImage(C, Rect(Start, F.Top, X - 2, F.Bottom));
            Start = X;
            if (F.Right - X - 2 < L) FillImage(C, Rect(X, F.Top, F.Right, F.Bottom));
        }
        // At Max the stretch after the last boundary is painted as well, so a full bar reaches its
        // end.
        if (AtMax) FillImage(C, Rect(Start, F.Top, F.Right, F.Bottom));
        return;
    }
    int End = F.Bottom;
    for (int Y = F.Bottom - 1; Y >= F.Top; --Y) {
        if ((F.Bottom - Y - 1) % S != 0) continue;
        // The vertical counterpart works upwards: End is the lower edge of the block in progress
        // and moves to Y once that block is painted.
        FillImage(C, Rect(F.Left, Y + 2, F.Right, End));
        End = Y;
        if (Y - F.Top < L) FillImage(C, Rect(F.Left, F.Top, F.Right, Y));
    }
    if (AtMax) FillImage(C, Rect(F.Left, F.Top, F.Right, End));
}

void TcxCustomProgressBarViewInfo::DrawBarText(TcxCanvas* C, const TRect& F) {
    if (!Properties.GetShowText() || Text.empty()) return;
    TCanvas* Canvas = C->GetCanvas();
    const bool VertText = Properties.GetTextOrientation() == cxorVertical;
    if (Font) Canvas->GetFont()->Assign(Font);
    // Where the chosen font cannot be set at the angle, Arial takes its place and the angle is set
    // again.
    if (VertText && !SetCanvasFontAngle(Canvas, Font ? Font : Canvas->GetFont(), 270)) {
        Canvas->GetFont()->SetName("Arial");
        SetCanvasFontAngle(Canvas, Canvas->GetFont(), 270);
    }
    Canvas->GetFont()->SetColor(TextColor);
    Canvas->GetBrush()->SetStyle(bsClear);
    const TSize Extent = C->TextExtent(Text);
    // TextExtent measures the text as if it were level, so width and height change places for
    // turned text.
    const int W = VertText ? Extent.cy : Extent.cx, H = VertText ? Extent.cx : Extent.cy;
    // Centred in the whole bar and not in the filled part, so the text stays put while the
    // position changes.
    const TRect T = Rect(BarBounds.Left + (RectWidth(BarBounds) - W) / 2,
                         BarBounds.Top + (RectHeight(BarBounds) - H) / 2, 0, 0);
    const TRect TextRect = Rect(T.Left, T.Top, T.Left + W, T.Top + H);
    // An escapement of 270 turns the text about its origin: the origin is its top right.
    const TPoint At = VertText ? Point(TextRect.Right, TextRect.Top) : Point(TextRect.Left, TextRect.Top);
    TRect Over{};
    // Inversion is needed just where the text and the filled part overlap. A solid text colour, or
    // no overlap, takes the plain path below.
    const bool Inverted = !Properties.GetSolidTextColor() && IntersectRect(&Over, &TextRect, &F) != 0;
    if (!Inverted) {
        C->TextOut(At.X, At.Y, Text);
        return;
    }
    // Over the bar the text shows in the inverse of the bar's colours.
    const int OW = RectWidth(Over), OH = RectHeight(Over);
    TBitmap Saved;
    Saved.SetWidth(OW);
    Saved.SetHeight(OH);
    // The overlap is saved, the text drawn in full and the overlap put back. What remains is the
    // text outside the bar, with the bar's own pixels untouched for the inversion that follows.
    BitBlt(Saved.GetCanvas()->GetHandle(), 0, 0, OW, OH, C->GetHandle(), Over.Left, Over.Top, SRCCOPY);
    C->TextOut(At.X, At.Y, Text);
    BitBlt(C->GetHandle(), Over.Left, Over.Top, OW, OH, Saved.GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    TBitmap Mask;
    Mask.SetWidth(OW);
    Mask.SetHeight(OH);
    TCanvas* M = Mask.GetCanvas();
    // The mask starts as black text on white; inverting it gives white text on black. XOR with
    // black leaves a pixel alone and XOR with white inverts it, so text over navy (0, 0, 128)
    // appears as (255, 255, 127).
    M->GetBrush()->SetColor(clWhite);
    M->GetBrush()->SetStyle(bsSolid);
    RECT All{0, 0, OW, OH};
    M->FillRect(All);
    // Takes over the size and any angle already set on the canvas font. The colour must be set
    // afterwards, as Assign brings the old one along.
    M->GetFont()->Assign(Canvas->GetFont());
    M->GetFont()->SetColor(clBlack);
    M->GetBrush()->SetStyle(bsClear);
    // Shifted by the corner of the overlap, so the letters in the mask line up with those drawn
    // outside the bar.
    M->TextOut(At.X - Over.Left, At.Y - Over.Top, Text);
    BitBlt(M->GetHandle(), 0, 0, OW, OH, nullptr, 0, 0, DSTINVERT);
    BitBlt(C->GetHandle(), Over.Left, Over.Top, OW, OH, M->GetHandle(), 0, 0, SRCINVERT);
}

void TcxCustomProgressBarViewInfo::DrawBar(TcxCanvas* C) {
    TRect F = BarRect;
    // Rejoins the two parts that CalculateBar split, so gradients, blocks, bevel and text see one
    // filled area.
    if (OverloadActive) UnionRect(&F, &BarRect, &OverloadRect);
    if (F.Right < F.Left) F.Right = F.Left;
    if (F.Bottom < F.Top) F.Bottom = F.Top;
    TcxProgressBarBarStyle Style = Properties.GetBarStyle();
    // The plain styles are moved to their gradient counterparts under a theme, where Fill draws
    // the theme's chunk in place of the colours.
    if (Themed) {
        if (Style == cxbsSolid) Style = cxbsGradient;
        if (Style == cxbsLEDs) Style = cxbsGradientLEDs;
    }
    switch (Style) {
    case cxbsSolid:
        DrawSolid(C, F);
        break;
    case cxbsGradient:
        if (Themed)
            Fill(C, F, Properties.GetBeginColor(), false);
        else
            DrawGradient(C, F);
        break;
    case cxbsLEDs:
        DrawLEDs(C, F, false);
        break;
    case cxbsGradientLEDs:
        DrawLEDs(C, F, true);
        break;
    case cxbsBitmap:
        FillImage(C, F);
        break;
    case cxbsBitmapLEDs:
        DrawBitmapLEDs(C, F);
        break;
    }
    // The order matters: the peak mark lies over the bar, and the text over both.
    if (PeakVisible) C->FillRect(PeakRect, Properties.GetPeakColor());
    DrawBarText(C, F);
}

void TcxCustomProgressBarViewInfo::Paint(TcxCanvas* ACanvas) {
    // The inherited painting would cover what a transparent cell has to show, and a themed bar
    // draws its own background further down.
    if (!Themed && (!IsInplace || !UsedTransparent)) TcxCustomTextEditViewInfo::Paint(ACanvas);
    const int W = BarBounds.Right, H = BarBounds.Bottom;
    if (W <= BarBounds.Left || H <= BarBounds.Top) return;
    // Drawing goes to a bitmap that reaches the canvas in one copy, so the separate layers are
    // never seen on their own.
    TBitmap Bitmap;
    Bitmap.SetWidth(W);
    Bitmap.SetHeight(H);
    TcxCanvas C(Bitmap.GetCanvas());
    const int BW = RectWidth(BarBounds), BH = RectHeight(BarBounds);
    // Despite the name these are canvas coordinates; the conversion to the screen happens further
    // down for a control with a window.
    const TPoint Screen = Point(Origin.X + BarBounds.Left, Origin.Y + BarBounds.Top);
    if (UsedTransparent) {
        // A cell copies what its canvas already shows. A control reads the screen at its own
        // place, and relies on WMEraseBkgnd having drawn the parent's background there.
        if (IsInplace)
            BitBlt(C.GetHandle(), BarBounds.Left, BarBounds.Top, BW, BH, ACanvas->GetHandle(), Screen.X,
                   Screen.Y, SRCCOPY);
        else if (Window) {
            POINT Corner{Screen.X, Screen.Y};
            ClientToScreen(Window, &Corner);
            HDC DC = GetDC(nullptr);
            BitBlt(C.GetHandle(), BarBounds.Left, BarBounds.Top, BW, BH, DC, Corner.x, Corner.y, SRCCOPY);
            ReleaseDC(nullptr, DC);
        }
    } else {
        C.FillRect(BarBounds, BackgroundColor);
        if (Themed)
            if (HTHEME Theme = OpenThemeByType(tokProgress)) {
                RECT R = BarBounds;
                const int Part = Properties.GetOrientation() == cxorVertical ? PP_BARVERT : PP_BAR;
                CallDrawThemeBackground(Theme, C.GetHandle(), Part, 1, &R);
            }
    }
    DrawBar(&C);
    // Copies the area of the bar alone; the margin to its left and top in the bitmap was never
    // painted.
    ACanvas->CopyRectFrom(Rect(Screen.X, Screen.Y, Screen.X + BW, Screen.Y + BH), Bitmap.GetCanvas(),
                          BarBounds);
}

// --- the control

TcxCustomProgressBar::TcxCustomProgressBar(TComponent* AOwner)
    : TcxCustomEdit(AOwner, TcxProgressBarProperties::ClassRef()) {
    // Done first, because the view info is later used as a progress bar's, for example by
    // GetPosition.
    ReplaceViewInfo(new TcxCustomProgressBarViewInfo());
    TControlStyle S = GetControlStyle();
    S.Exclude(csAcceptsControls);
    S.Exclude(csCaptureMouse);
    S.Exclude(csClickEvents);
    S.Exclude(csDoubleClicks);
    SetControlStyle(S);
    if (!GetIsInplace()) SetParentColor(true);
    SetBounds(GetLeft(), GetTop(), 121, 21);
    // Starts with a number, so the edit value is numeric before anything has been assigned.
    StoreEditValue(Variant(0.0));
}

TcxContainerStyleValues TcxCustomProgressBar::GetNotPublishedStyleValues() {
    return (1u << csvBorderStyle) | (1u << csvHotTrack) | (1u << 8) | (1u << 9) | (1u << 10);
}

// A bar standing on a form takes no keyboard input and is left out of the focus; in a cell the
// inherited rule decides.
bool TcxCustomProgressBar::CanFocus() {
    return GetIsInplace() && TcxCustomEdit::CanFocus();
}

TcxCustomEditViewData* TcxCustomProgressBar::CreateViewData() {
    return new TcxCustomProgressBarViewData(GetActiveProperties(), GetStyle(), GetIsInplace());
}

void TcxCustomProgressBar::InitializeViewData(TcxCustomEditViewData* AViewData) {
    TcxCustomEdit::InitializeViewData(AViewData);
    auto* D = static_cast<TcxCustomProgressBarViewData*>(AViewData);
    D->EditValue = GetEditValue();
    // HandleAllocated is asked first because GetHandle would create the window if there is none
    // yet.
    D->Window = HandleAllocated() ? GetHandle() : nullptr;
}

// Returns the position as shown, already limited to the range, which can differ from the edit
// value.
double TcxCustomProgressBar::GetPosition() {
    return GetProgressBarViewInfo()->Position;
}

void TcxCustomProgressBar::SetPosition(double Value) {
    // While a form loads, the bounds may not have been read yet, so the value is stored as it
    // comes and limited later for display.
    if (IsLoading()) {
        SetEditValue(Variant(Value));
        return;
    }
    if (Value == GetPosition()) return;
    SetEditValue(Variant(GetProperties()->ClampPosition(Value)));
}

// Updates the shown position at once, so GetPosition is right even before the next painting. The
// edit value itself keeps its number, even outside the range.
void TcxCustomProgressBar::ClampShownPosition() {
    TcxCustomProgressBarViewInfo* V = GetProgressBarViewInfo();
    Variant D;
    GetProperties()->PrepareDisplayValue(GetEditValue(), D, false);
    V->Position = GetProperties()->ClampPosition(D.AsDouble());
    ShortRefresh(false);
    Invalidate();
}

void TcxCustomProgressBar::SynchronizeDisplayValue() {
    ClampShownPosition();
}

void TcxCustomProgressBar::PropertiesChanged(TObject* Sender) {
    TcxCustomProgressBarProperties* P = GetProperties();
    TcxEditDataBinding* B = GetDataBinding();
    TcxCustomEditDefaultValuesProvider* D = B ? B->GetDefaultValuesProvider() : nullptr;
    // For a control bound to data the edit value itself is brought into the range: lowering Max
    // from 100 to 50 turns a value of 80 into 50. In other cases just the shown position is
    // limited. It happens before the inherited call, which then works with the new value.
    if (D && D->IsDataBound() && !D->IsBlob() && !GetIsInplace()) {
        const Variant& E = GetEditValue();
        if (VarIsNumeric(E)) {
            const double X = E.AsDouble();
            if (X < P->GetMin()) StoreEditValue(Variant(P->GetMin()));
            if (X > P->GetMax()) StoreEditValue(Variant(P->GetMax()));
        }
    }
    TcxCustomEdit::PropertiesChanged(Sender);
    ClampShownPosition();
}

int TcxCustomProgressBar::GetAutoHeight() {
    std::unique_ptr<TcxCustomEditViewData> D(CreateViewData());
    InitializeViewData(D.get());
    TcxEditSizeProperties SP;
    GetEditSizeProperties(SP);
    TSize Size{};
    D->GetEditSize(GetCanvas(), GetEditValue(), Size, SP);
    // A negative height is taken as no answer, and the height of a text line with some room around
    // it is used instead.
    if (Size.cy >= 0) return Size.cy;
    GetCanvas()->GetCanvas()->GetFont()->Assign(GetStyle()->GetFont());
    return GetCanvas()->TextHeight("Wg") + 8;
}

bool TcxCustomProgressBar::CanResize(int& NewWidth, int& NewHeight) {
    if (!TcxCustomEdit::CanResize(NewWidth, NewHeight)) return false;
    // With automatic size the requested height is replaced and the width left as asked. Measuring
    // waits until loading is over and the window exists.
    if (GetAutoSize() && !IsLoading() && HandleAllocated()) NewHeight = GetAutoHeight();
    return true;
}

void TcxCustomProgressBar::WMEraseBkgnd(TMessage& M) {
    if (GetProperties()->GetTransparent() && !IsDestroying()) {
        // Draws the parent's background into the device context that came with the message; the
        // result of 1 tells Windows that nothing is left to erase. Paint later copies this
        // background into its bitmap.
        DrawParentBackground(this, reinterpret_cast<HDC>(M.WParam), true);
        M.Result = 1;
        return;
    }
    TcxCustomEdit::WMEraseBkgnd(M);
}

void TcxProgressBar::Published(TPublisher& P) {
    PublishEditControl(P, epAlign | epAutoSize | epFontAndHint | epDrag | epMouseEnterLeave);
    // Listed ahead of Properties, so a loaded position can arrive before its bounds; SetPosition
    // allows for that while loading.
    P.Prop("Position", &TcxProgressBar::GetPosition, &TcxProgressBar::SetPosition)
        .Stored(&TcxProgressBar::IsPositionStored);
    P.Prop("Properties", &TcxProgressBar::GetProgressBarProperties,
           &TcxProgressBar::SetProgressBarProperties);
}

// --- drawn without an editor

TClass TcxCustomProgressBarProperties::GetViewInfoClass() { return TcxCustomProgressBarViewInfo::ClassRef(); }

// Serves drawing in places where no editor exists, so the properties pass themselves and the
// caller supplies the style.
TcxCustomEditViewData* TcxCustomProgressBarProperties::CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) {
    return new TcxCustomProgressBarViewData(this, AStyle, AIsInplace);
}

void TcxCustomProgressBarViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                                        TcxCustomEditViewInfo*) {
    // A cell has no control whose InitializeViewData would fill in the value, so it is stored
    // here, where Calculate reads it.
    EditValue = AEditValue;
}
