// Colours and the graphics objects: fonts, pens and brushes.
#include "platform/vcl/Graphics.h"

#include "platform/vcl/VclInternal.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>

namespace {
// Translates colours between names, integers and RGB values, and turns the settings of fonts, pens
// and brushes into GDI handles. The table below serves the name conversions, and ColorTypeInfo
// registers these with the property type so that published colours can use names. A setter whose
// value shapes the handle stores it and calls Changed, which announces the change, drops the
// cached handle and notifies; the next GetHandle builds a new one from the fields. Font colour and
// pen mode notify without dropping the handle. The changing event must come before the handle is
// freed, because a canvas may still have it selected.
const TIdentMapEntry Colors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};
constexpr Integer ColorCount = sizeof(Colors) / sizeof(Colors[0]);
} // namespace

// Built once, on the first call. The range covers the whole signed 32 bits because system colours,
// with their top bit set, are negative as TColor.
PTypeInfo ColorTypeInfo() {
    static const PTypeInfo Info = [] {
        PTypeInfo T = IntegerTypeInfo("TColor", otSLong, static_cast<Integer>(0x80000000u), 0x7FFFFFFF);
        RegisterIntegerConsts(T, IdentToColor, ColorToIdent);
        return T;
    }();
    return Info;
}

COLORREF ColorToRGB(TColor Color) {
    // The sign alone marks a system colour, and its low byte is the index for GetSysColor:
    // 0xFF000005 asks for index 5. clNone and clDefault are positive, so they pass through below.
    if (Color < 0) return GetSysColor(Color & 0xFF);
    return static_cast<COLORREF>(Color);
}

bool ColorToIdent(Integer Color, AnsiString& Ident) {
    return IntToIdent(Color, Ident, Colors, ColorCount);
}

bool IdentToColor(const AnsiString& Ident, Integer& Color) {
    return IdentToInt(Ident, Color, Colors, ColorCount);
}

AnsiString ColorToString(TColor Color) {
    AnsiString S;
    if (ColorToIdent(Color, S)) return S;
    // Eight digits keep the sign bit of an unnamed system colour; 0x123456 gives "$00123456",
    // which StringToColor reads back through StrToInt.
    return "$" + IntToHex(Color, 8);
}

TColor StringToColor(const AnsiString& S) {
    Integer Result;
    // Names are tried first; Result is read only when the lookup succeeded, as it is not
    // initialised.
    if (IdentToColor(S, Result)) return Result;
    return StrToInt(S);
}

void GetColorValues(const std::function<void(const AnsiString&)>& Proc) {
    for (const TIdentMapEntry& E : Colors)
        Proc(E.Name);
}

// ---------------------------------------------------------- graphics objects
TGraphicsObject::~TGraphicsObject() = default;

void TGraphicsObject::Changing() {
    if (FOnChanging) FOnChanging(this);
}

void TGraphicsObject::Changed() {
    // Listeners here already see the new field values, since the setters store before calling, but
    // the old handle still exists for them to deselect. OnChange comes last, so a listener that
    // asks for the handle gets one made from the new values.
    Changing();
    FreeHandle();
    if (FOnChange) FOnChange(this);
}

// --- font
TFont::TFont() {
    // Called for its side effect: the first call registers the colour names.
    ColorTypeInfo();
}

TFont::~TFont() {
    // Each class frees its handle in its own destructor, because a virtual call from the base
    // destructor would reach the empty base FreeHandle.
    FreeHandle();
}

void TFont::Published(TPublisher& P) {
    P.Prop("Charset", &TFont::GetCharset, &TFont::SetCharset).Default(DEFAULT_CHARSET);
    P.Prop("Color", &TFont::GetColor, &TFont::SetColor).Type(ColorTypeInfo());
    P.Prop("Height", &TFont::GetHeight, &TFont::SetHeight);
    P.Prop("Name", &TFont::GetName, &TFont::SetName);
    P.Prop("Pitch", &TFont::GetPitch, &TFont::SetPitch).Default(fpDefault);
    // Size is computed from Height, so only Height needs storing.
    P.Prop("Size", &TFont::GetSize, &TFont::SetSize).Stored(false);
    P.Prop("Style", &TFont::GetStyle, &TFont::SetStyle);
}

namespace {

// A size whose pixel height an Integer cannot hold keeps the largest height
// there is, instead of wrapping round to a tiny or reversed one.
Integer FontHeightOfSize(Integer Size, Integer PixelsPerInch) {
    if (PixelsPerInch != 0) {
        // The product is taken in 64 bits before dividing. At 96 pixels per inch the limit is
        // 2147483647 * 72 / 96 = 1610612735, whose height still fits an Integer.
        const Int64 Limit = Int64(std::numeric_limits<Integer>::max()) * 72 / std::abs(Int64(PixelsPerInch));
        Size = Integer(std::clamp<Int64>(Size, -Limit, Limit));
    }
    // Negative heights measure the character without internal leading. Size 8 at 96 pixels per
    // inch is 10.67, rounded to 11, hence -11, the default FHeight.
    return -MulDiv(Size, PixelsPerInch, 72);
}

} // namespace

void TFont::Assign(TPersistent* Source) {
    if (auto* F = dynamic_cast<TFont*>(Source)) {
        Changing();
        FreeHandle();
        FColor = F->FColor;
        // FPixelsPerInch is not copied, so between different resolutions the point size is kept
        // instead of the pixel height: -11 at 96 is size 8, which becomes -13 at 120.
        FHeight =
            F->FPixelsPerInch == FPixelsPerInch ? F->FHeight : FontHeightOfSize(F->GetSize(), FPixelsPerInch);
        FName = F->FName;
        FStyle = F->FStyle;
        FCharset = F->FCharset;
        FPitch = F->FPitch;
        FOrientation = F->FOrientation;
        if (GetOnChange()) GetOnChange()(this);
        return;
    }
    inherited::Assign(Source);
}

void TFont::FreeHandle() {
    // An adopted handle belongs to the caller and is only forgotten. Ownership then returns to
    // true for the next handle GetHandle creates.
    if (FHandle && FOwnsHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    FOwnsHandle = true;
}

HFONT TFont::GetHandle() {
    if (!FHandle) {
        LOGFONTA LF;
        LF.lfHeight = FHeight;
        LF.lfEscapement = FOrientation;
        LF.lfOrientation = FOrientation;
        LF.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        LF.lfItalic = FStyle.Contains(fsItalic);
        LF.lfUnderline = FStyle.Contains(fsUnderline);
        LF.lfStrikeOut = FStyle.Contains(fsStrikeOut);
        LF.lfCharSet = FCharset;
        LF.lfPitchAndFamily = FPitch == fpFixed ? 1 : FPitch == fpVariable ? 2 : 0;
        // "Default" in any case is replaced only for GDI; FName keeps the text as set.
        std::strncpy(LF.lfFaceName, SameText(FName, "Default") ? "MS Sans Serif" : FName.c_str(),
                     LF_FACESIZE - 1);
        FHandle = CreateFontIndirect(&LF);
        FOwnsHandle = true;
    }
    return FHandle;
}

void TFont::SetHandle(HFONT Value) {
    LOGFONTA LF;
    // A null handle or one GDI cannot describe leaves the font untouched, with no event fired.
    if (!Value || GetObject(Value, sizeof(LF), &LF) == 0) return;
    Changing();
    FreeHandle();
    FHeight = LF.lfHeight;
    FStyle.Clear();
    // Weights below bold count as normal: a 600 font loses that weight once a later change makes
    // GetHandle rebuild from the fields, though the adopted handle itself still draws with it.
    if (LF.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
    if (LF.lfItalic) FStyle.Include(fsItalic);
    if (LF.lfUnderline) FStyle.Include(fsUnderline);
    if (LF.lfStrikeOut) FStyle.Include(fsStrikeOut);
    FCharset = LF.lfCharSet;
    FName = AnsiString(LF.lfFaceName, strnlen(LF.lfFaceName, LF_FACESIZE));
    FOrientation = LF.lfEscapement;
    FHandle = Value;
    // The caller must keep the handle alive while the font uses it. Changed is not called here, as
    // its FreeHandle would drop the handle just adopted.
    FOwnsHandle = false;
    if (GetOnChange()) GetOnChange()(this);
}

void TFont::SetColor(TColor Value) {
    if (FColor == Value) return;
    // The colour is not part of the font handle.
    Changing();
    FColor = Value;
    if (GetOnChange()) GetOnChange()(this);
}

void TFont::SetHeight(Integer Value) {
    if (FHeight == Value) return;
    FHeight = Value;
    Changed();
}

Integer TFont::GetSize() const {
    // The inverse of FontHeightOfSize, rounded: -11 at 96 gives 8.25, so 8. A positive height
    // yields a negative size.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(Integer Value) {
    // A size that rounds to the current height changes nothing and fires no event.
    SetHeight(FontHeightOfSize(Value, FPixelsPerInch));
}

void TFont::SetName(const TFontName& Value) {
    if (Value.empty() || FName == Value) return;
    FName = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Changed();
}

void TFont::SetCharset(TFontCharset Value) {
    if (FCharset == Value) return;
    FCharset = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value) {
    if (FPitch == Value) return;
    FPitch = Value;
    Changed();
}

void TFont::SetOrientation(Integer Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    Changed();
}

// --- pen
TPen::~TPen() {
    FreeHandle();
}

void TPen::Published(TPublisher& P) {
    P.Prop("Color", &TPen::GetColor, &TPen::SetColor).Type(ColorTypeInfo()).Default(clBlack);
    P.Prop("Mode", &TPen::GetMode, &TPen::SetMode).Default(pmCopy);
    P.Prop("Style", &TPen::GetStyle, &TPen::SetStyle).Default(psSolid);
    P.Prop("Width", &TPen::GetWidth, &TPen::SetWidth).Default(1);
}

void TPen::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TPen*>(Source)) {
        FColor = S->FColor;
        FWidth = S->FWidth;
        FStyle = S->FStyle;
        FMode = S->FMode;
        // One call after all the fields are copied, so listeners never see a half-copied pen.
        Changed();
        return;
    }
    inherited::Assign(Source);
}

void TPen::FreeHandle() {
    DeleteGdiHandle(FHandle);
}

HPEN TPen::GetHandle() {
    // Indexed by TPenStyle, so the order must match that enum: psClear is 5 and picks PS_NULL.
    static const UINT Styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                  PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    // A system colour is resolved when the handle is made, so a new colour scheme shows only after
    // the handle has been dropped.
    if (!FHandle) FHandle = GdiSharedPen(Styles[FStyle], FWidth, ColorToRGB(FColor));
    return FHandle;
}

void TPen::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    Changed();
}

void TPen::SetWidth(Integer Value) {
    if (Value < 0 || FWidth == Value) return;
    FWidth = Value;
    Changed();
}

void TPen::SetStyle(TPenStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Changed();
}

void TPen::SetMode(TPenMode Value) {
    if (FMode == Value) return;
    // The mode is a state of the device context, not of the handle.
    Changing();
    FMode = Value;
    if (GetOnChange()) GetOnChange()(this);
}

// --- brush
TBrush::~TBrush() {
    FreeHandle();
}

void TBrush::Published(TPublisher& P) {
    P.Prop("Color", &TBrush::GetColor, &TBrush::SetColor).Type(ColorTypeInfo()).Default(clWhite);
    P.Prop("Style", &TBrush::GetStyle, &TBrush::SetStyle).Default(bsSolid);
}

void TBrush::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TBrush*>(Source)) {
        FColor = S->FColor;
        FStyle = S->FStyle;
        // Only the pointer is copied, so both brushes then depend on the same bitmap staying
        // alive.
        FBitmap = S->FBitmap;
        Changed();
        return;
    }
    inherited::Assign(Source);
}

void TBrush::FreeHandle() {
    DeleteGdiHandle(FHandle);
}

HBRUSH TBrush::GetHandle() {
    // A non-empty bitmap wins over the style; an empty one is ignored. Hatch styles map by offset,
    // so the enum must keep the order of the HS_ constants: bsVertical is 3 - 2 + 0 = 1,
    // HS_VERTICAL.
    if (!FHandle) {
        if (FBitmap && !FBitmap->GetEmpty())
            FHandle = CreatePatternBrush(FBitmap->GetHandle());
        else if (FStyle == bsSolid)
            FHandle = GdiSharedSolidBrush(ColorToRGB(FColor));
        else if (FStyle == bsClear) {
            LOGBRUSH LB{BS_NULL, 0, 0};
            FHandle = CreateBrushIndirect(&LB);
        } else
            FHandle =
                CreateHatchBrush(static_cast<int>(FStyle) - bsHorizontal + HS_HORIZONTAL, ColorToRGB(FColor));
    }
    return FHandle;
}

void TBrush::SetColor(TColor Value) {
    // A clear brush goes on even for an equal colour, since it must still become solid.
    if (FColor == Value && FStyle != bsClear) return;
    FColor = Value;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (FStyle == Value && !FBitmap) return;
    FStyle = Value;
    // GetHandle prefers the bitmap, so a brush that kept it would go on painting the pattern
    // instead of nothing.
    if (FStyle == bsClear) FBitmap = nullptr;
    Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
    // Equal pointers are not skipped: setting the same bitmap again drops the handle, and the next
    // one is made from its current pixels.
    FBitmap = Value;
    Changed();
}
