#include "platform/vcl/Graphics.h"

#include "platform/vcl/GraphicsInternal.h"

#include "platform/vcl/Icons.h"
#include "platform/vcl/Jpeg.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/win/Gdi.h"
#include "platform/win/Surface.h"
#include "platform/win/SysColors.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

namespace {
// Deletes a GDI object we own and forgets it, so a second call is harmless.
template <typename H> void DeleteGdiHandle(H& Handle) {
    if (Handle) DeleteObject(Handle);
    Handle = nullptr;
}
} // namespace

// ------------------------------------------------------------------ colours
namespace {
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

PTypeInfo ColorTypeInfo() {
    static const PTypeInfo Info = [] {
        PTypeInfo T = IntegerTypeInfo("TColor", otSLong, static_cast<Integer>(0x80000000u), 0x7FFFFFFF);
        RegisterIntegerConsts(T, IdentToColor, ColorToIdent);
        return T;
    }();
    return Info;
}

COLORREF ColorToRGB(TColor Color) {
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
    return "$" + IntToHex(Color, 8);
}

TColor StringToColor(const AnsiString& S) {
    Integer Result;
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
    Changing();
    FreeHandle();
    if (FOnChange) FOnChange(this);
}

// --- font
TFont::TFont() {
    ColorTypeInfo();
}

TFont::~TFont() {
    FreeHandle();
}

void TFont::Published(TPublisher& P) {
    P.Prop("Charset", &TFont::GetCharset, &TFont::SetCharset).Default(DEFAULT_CHARSET);
    P.Prop("Color", &TFont::GetColor, &TFont::SetColor).Type(ColorTypeInfo());
    P.Prop("Height", &TFont::GetHeight, &TFont::SetHeight);
    P.Prop("Name", &TFont::GetName, &TFont::SetName);
    P.Prop("Pitch", &TFont::GetPitch, &TFont::SetPitch).Default(fpDefault);
    P.Prop("Size", &TFont::GetSize, &TFont::SetSize).Stored(false);
    P.Prop("Style", &TFont::GetStyle, &TFont::SetStyle);
}

void TFont::Assign(TPersistent* Source) {
    if (auto* F = dynamic_cast<TFont*>(Source)) {
        Changing();
        FreeHandle();
        FColor = F->FColor;
        FHeight =
            F->FPixelsPerInch == FPixelsPerInch ? F->FHeight : -MulDiv(F->GetSize(), FPixelsPerInch, 72);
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
        std::strncpy(LF.lfFaceName, SameText(FName, "Default") ? "MS Sans Serif" : FName.c_str(),
                     LF_FACESIZE - 1);
        FHandle = CreateFontIndirect(&LF);
        FOwnsHandle = true;
    }
    return FHandle;
}

void TFont::SetHandle(HFONT Value) {
    LOGFONTA LF;
    if (!Value || GetObject(Value, sizeof(LF), &LF) == 0) return;
    Changing();
    FreeHandle();
    FHeight = LF.lfHeight;
    FStyle.Clear();
    if (LF.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
    if (LF.lfItalic) FStyle.Include(fsItalic);
    if (LF.lfUnderline) FStyle.Include(fsUnderline);
    if (LF.lfStrikeOut) FStyle.Include(fsStrikeOut);
    FCharset = LF.lfCharSet;
    FName = AnsiString(LF.lfFaceName, strnlen(LF.lfFaceName, LF_FACESIZE));
    FOrientation = LF.lfEscapement;
    FHandle = Value;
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
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(Integer Value) {
    SetHeight(-MulDiv(Value, FPixelsPerInch, 72));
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
        Changed();
        return;
    }
    inherited::Assign(Source);
}

void TPen::FreeHandle() {
    DeleteGdiHandle(FHandle);
}

HPEN TPen::GetHandle() {
    static const UINT Styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                  PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    if (!FHandle) FHandle = CreatePen(Styles[FStyle], FWidth, ColorToRGB(FColor));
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
    if (!FHandle) {
        if (FBitmap && !FBitmap->GetEmpty())
            FHandle = CreatePatternBrush(FBitmap->GetHandle());
        else if (FStyle == bsSolid)
            FHandle = CreateSolidBrush(ColorToRGB(FColor));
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
    if (FColor == Value && FStyle != bsClear) return;
    FColor = Value;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (FStyle == Value && !FBitmap) return;
    FStyle = Value;
    if (FStyle == bsClear) FBitmap = nullptr;
    Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
    FBitmap = Value;
    Changed();
}

// ------------------------------------------------------------------ canvas
TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {
    FFont->SetOnChange(TNotifyEvent(this, &TCanvas::FontChanged));
    FPen->SetOnChange(TNotifyEvent(this, &TCanvas::PenChanged));
    FBrush->SetOnChange(TNotifyEvent(this, &TCanvas::BrushChanged));
    FFont->FOnChanging = TNotifyEvent(this, &TCanvas::ObjectChanging);
    FPen->FOnChanging = TNotifyEvent(this, &TCanvas::ObjectChanging);
    FBrush->FOnChanging = TNotifyEvent(this, &TCanvas::ObjectChanging);
}

TCanvas::~TCanvas() {
    SetHandle(nullptr);
    delete FFont;
    delete FPen;
    delete FBrush;
}

void TCanvas::ObjectChanging(TObject* Sender) {
    // The object is about to free its handle: take it out of the context.
    if (!FHandle) return;
    if (Sender == FFont && FState.Contains(csFontValid)) {
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
        FState.Exclude(csFontValid);
    } else if (Sender == FPen && FState.Contains(csPenValid)) {
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
        FState.Exclude(csPenValid);
    } else if (Sender == FBrush && FState.Contains(csBrushValid)) {
        SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
        FState.Exclude(csBrushValid);
    }
}

void TCanvas::FontChanged(TObject*) {
    FState.Exclude(csFontValid);
}
void TCanvas::PenChanged(TObject*) {
    FState.Exclude(csPenValid);
}
void TCanvas::BrushChanged(TObject*) {
    FState.Exclude(csBrushValid);
}

void TCanvas::DeselectHandles() {
    if (FHandle &&
        (FState.Contains(csFontValid) || FState.Contains(csPenValid) || FState.Contains(csBrushValid))) {
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
        SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    }
    FState.Exclude(csFontValid);
    FState.Exclude(csPenValid);
    FState.Exclude(csBrushValid);
}

HDC TCanvas::GetHandle() {
    Changing();
    RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
    return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
    if (FHandle == Value) return;
    if (FHandle) {
        DeselectHandles();
        FHandle = nullptr;
        FState.Exclude(csHandleValid);
    }
    if (Value) {
        FState.Include(csHandleValid);
        FHandle = Value;
        ::MoveToEx(FHandle, FPenPos.x, FPenPos.y, nullptr);
    }
}

void TCanvas::CreateHandle() {}

void TCanvas::RequiredState(TCanvasState ReqState) {
    TCanvasState Needed = ReqState - FState;
    if (Needed.Empty()) return;
    if (Needed.Contains(csHandleValid)) {
        CreateHandle();
        if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
        FState.Include(csHandleValid);
    }
    if (Needed.Contains(csFontValid)) {
        SelectObject(FHandle, FFont->GetHandle());
        SetTextColor(FHandle, ColorToRGB(FFont->GetColor()));
        FState.Include(csFontValid);
    }
    if (Needed.Contains(csPenValid)) {
        static const int Rops[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                   R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                   R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                   R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
        SelectObject(FHandle, FPen->GetHandle());
        SetROP2(FHandle, Rops[FPen->GetMode()]);
        FState.Include(csPenValid);
    }
    if (Needed.Contains(csBrushValid)) {
        SelectObject(FHandle, FBrush->GetHandle());
        SetBkColor(FHandle, ColorToRGB(FBrush->GetColor()));
        SetBkMode(FHandle, FBrush->GetStyle() == bsSolid ? OPAQUE : TRANSPARENT);
        FState.Include(csBrushValid);
    }
}

void TCanvas::Changing() {
    if (FOnChanging) FOnChanging(this);
}

void TCanvas::Changed() {
    if (FOnChange) FOnChange(this);
}

TPoint TCanvas::GetPenPos() {
    RequiredState({csHandleValid});
    GetCurrentPositionEx(FHandle, &FPenPos);
    return FPenPos;
}

TColor TCanvas::GetPixel(int X, int Y) {
    RequiredState({csHandleValid});
    return static_cast<TColor>(::GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixel(int X, int Y, TColor Value) {
    Changing();
    RequiredState({csHandleValid, csPenValid});
    ::SetPixel(FHandle, X, Y, ColorToRGB(Value));
    Changed();
}

TRect TCanvas::GetClipRect() {
    RequiredState({csHandleValid});
    TRect R;
    GetClipBox(FHandle, &R);
    return R;
}

void TCanvas::MoveTo(int X, int Y) {
    RequiredState({csHandleValid});
    ::MoveToEx(FHandle, X, Y, nullptr);
    FPenPos = TPoint{X, Y};
}

void TCanvas::LineTo(int X, int Y) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::LineTo(FHandle, X, Y);
    FPenPos = TPoint{X, Y};
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polyline(FHandle, Points.data(), static_cast<int>(Points.size()));
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polygon(FHandle, Points.data(), static_cast<int>(Points.size()));
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Rectangle(FHandle, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Ellipse(FHandle, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Lock() {
    FLock.lock();
    ++FLockCount;
}

void TCanvas::Unlock() {
    // An unmatched Unlock is ignored rather than releasing a lock this
    // thread does not hold.
    if (FLockCount <= 0) return;
    --FLockCount;
    FLock.unlock();
}

bool TCanvas::TryLock() {
    if (!FLock.try_lock()) return false;
    ++FLockCount;
    return true;
}

void TCanvas::FillRect(const TRect& R) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FillRect(FHandle, &R, FBrush->GetHandle());
    Changed();
}

void TCanvas::FrameRect(const TRect& R) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FrameRect(FHandle, &R, FBrush->GetHandle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& R) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::DrawFocusRect(FHandle, &R);
    Changed();
}

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ExtTextOutA(FHandle, X, Y, 0, nullptr, Text.data(), static_cast<UINT>(Text.size()), nullptr);
    MoveTo(X + TextWidth(Text), Y);
    Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const AnsiString& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    UINT Options = ETO_CLIPPED;
    if (FBrush->GetStyle() != bsClear) Options |= ETO_OPAQUE;
    ExtTextOutA(FHandle, X, Y, Options, &R, Text.data(), static_cast<UINT>(Text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
    RequiredState({csHandleValid, csFontValid});
    TSize S{0, 0};
    GetTextExtentPoint32A(FHandle, Text.data(), static_cast<int>(Text.size()), &S);
    return S;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    Changing();
    RequiredState({csHandleValid});
    SetBkColor(FHandle, 0xFFFFFF);
    SetTextColor(FHandle, 0);
    Graphic->Draw(this, TRect{X, Y, X + Graphic->GetWidth(), Y + Graphic->GetHeight()});
    FState.Exclude(csFontValid);
    FState.Exclude(csBrushValid);
    Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    Changing();
    RequiredState({csHandleValid});
    Graphic->Draw(this, R);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    Canvas->RequiredState({csHandleValid, csBrushValid});
    StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top, Canvas->FHandle,
               Source.Left, Source.Top, Source.Right - Source.Left, Source.Bottom - Source.Top, FCopyMode);
    Changed();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
    if (!Bitmap || Bitmap->GetEmpty()) return;
    int W = Source.Right - Source.Left, H = Source.Bottom - Source.Top;
    if (W <= 0 || H <= 0) return;
    TBitmap Temp(W, H);
    Temp.GetCanvas()->CopyRect(TRect{0, 0, W, H}, Bitmap->GetCanvas(), Source);
    COLORREF Key = ColorToRGB(Color) & 0xFFFFFF, Fill = ColorToRGB(FBrush->GetColor()) & 0xFFFFFF;
    GdiFlush();
    for (int Y = 0; Y < H; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(Temp.GetScanLine(Y));
        for (int X = 0; X < W; ++X)
            if (PixelToColor(Row[X] & 0xFFFFFF) == Key) Row[X] = ColorToPixel(Fill);
    }
    Changing();
    RequiredState({csHandleValid});
    StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top,
               Temp.GetCanvas()->GetHandle(), 0, 0, W, H, SRCCOPY);
    Changed();
}

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    TRect Clip;
    if (GetClipBox(FHandle, &Clip) == ERROR || X < Clip.Left || Y < Clip.Top || X >= Clip.Right ||
        Y >= Clip.Bottom) {
        Changed();
        return;
    }
    COLORREF Key = ColorToRGB(Color) & 0xFFFFFF, Fill = ColorToRGB(FBrush->GetColor()) & 0xFFFFFF;
    auto Inside = [&](COLORREF C) { return FillStyle == fsSurface ? C == Key : C != Key; };
    if (!Inside(::GetPixel(FHandle, X, Y) & 0xFFFFFF) || (FillStyle == fsSurface && Key == Fill)) {
        Changed();
        return;
    }
    int W = Clip.Right - Clip.Left, H = Clip.Bottom - Clip.Top;
    std::vector<bool> Seen(static_cast<std::size_t>(W) * H);
    std::deque<TPoint> Todo{TPoint{X, Y}};
    Seen[static_cast<std::size_t>(Y - Clip.Top) * W + (X - Clip.Left)] = true;
    while (!Todo.empty()) {
        TPoint P = Todo.front();
        Todo.pop_front();
        ::SetPixelV(FHandle, P.x, P.y, Fill);
        const TPoint Next[] = {{P.x + 1, P.y}, {P.x - 1, P.y}, {P.x, P.y + 1}, {P.x, P.y - 1}};
        for (TPoint N : Next) {
            if (N.x < Clip.Left || N.y < Clip.Top || N.x >= Clip.Right || N.y >= Clip.Bottom) continue;
            std::size_t I = static_cast<std::size_t>(N.y - Clip.Top) * W + (N.x - Clip.Left);
            if (Seen[I]) continue;
            Seen[I] = true;
            if (Inside(::GetPixel(FHandle, N.x, N.y) & 0xFFFFFF)) Todo.push_back(N);
        }
    }
    Changed();
}

// ------------------------------------------------------------------ graphic
void TGraphic::LoadFromFile(const AnsiString& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TGraphic::SaveToFile(const AnsiString& FileName) {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

void TGraphic::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    Changed(this);
}

void TGraphic::SetModified(bool Value) {
    if (Value)
        Changed(this);
    else
        FModified = false;
}

void TGraphic::Changed(TObject*) {
    FModified = true;
    if (FOnChange) FOnChange(this);
}

// ------------------------------------------------------------------ bitmap
namespace {
const char* const SInvalidBitmap = "Bitmap image is not valid";

// Run-length compressions of 8- and 4-bit bitmaps.
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;

// Expands BI_RLE8 / BI_RLE4 data into one palette index per pixel, top row
// first. The data is a sequence of byte pairs, rows from the bottom:
//   N > 0, V       N pixels of V (RLE4: the two nibbles of V in turn)
//   0, 0           end of the row: on to the start of the next one
//   0, 1           end of the bitmap
//   0, 2, DX, DY   move DX pixels right and DY rows up
//   0, N >= 3      N pixels follow as they are (RLE4: two to a byte), padded
//                  to an even number of bytes
// Pixels nothing sets keep index 0. Runs that go past the row or the image
// are clipped, and data that ends early leaves the rest unset: nothing is
// ever written outside Out.
void DecodeRle(const Byte* P, std::size_t N, int Bits, int W, int H, std::vector<Byte>& Out) {
    Out.assign(static_cast<std::size_t>(W) * H, 0);
    Int64 X = 0, Y = 0;
    auto Put = [&](Byte Index) {
        if (X < W && Y < H) Out[static_cast<std::size_t>(H - 1 - Y) * W + X] = Index;
        if (X <= W) ++X;
    };
    std::size_t I = 0;
    while (I + 2 <= N && Y < H) {
        Byte Count = P[I], Value = P[I + 1];
        I += 2;
        if (Count) {
            for (int K = 0; K < Count; ++K)
                Put(Bits == 8 ? Value : static_cast<Byte>(K % 2 == 0 ? Value >> 4 : Value & 0x0F));
            continue;
        }
        switch (Value) {
        case 0:
            X = 0;
            ++Y;
            break;
        case 1:
            return;
        case 2:
            if (I + 2 > N) return;
            X += P[I];
            Y += P[I + 1];
            I += 2;
            break;
        default: {
            std::size_t Bytes = Bits == 8 ? Value : (Value + 1u) / 2;
            for (std::size_t K = 0; K < Value; ++K) {
                std::size_t At = I + (Bits == 8 ? K : K / 2);
                if (At >= N) return;
                Put(Bits == 8 ? P[At] : static_cast<Byte>(K % 2 == 0 ? P[At] >> 4 : P[At] & 0x0F));
            }
            I += Bytes + (Bytes & 1);
            break;
        }
        }
    }
}

int BitsOf(TPixelFormat F) {
    switch (F) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
        return 16;
    case pf24bit:
        return 24;
    default:
        return 32;
    }
}

// Expands a masked channel to 8 bits.
Byte Channel(std::uint32_t Pixel, std::uint32_t Mask) {
    if (!Mask) return 0;
    int Shift = 0;
    while (!((Mask >> Shift) & 1))
        ++Shift;
    std::uint32_t Max = Mask >> Shift;
    std::uint32_t V = (Pixel & Mask) >> Shift;
    return static_cast<Byte>((V * 255 + Max / 2) / Max);
}
} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer AWidth, Integer AHeight) {
    NewImage(AWidth, AHeight);
}

TBitmap::~TBitmap() {
    delete FCanvas;
    if (FHandle) DeleteObject(FHandle);
}

void TBitmap::NewImage(Integer AWidth, Integer AHeight) {
    if (FCanvas) FCanvas->FreeContext();
    DeleteGdiHandle(FHandle);
    FBits = nullptr;
    FWidth = std::max(AWidth, 0);
    FHeight = std::max(AHeight, 0);
    if (FWidth == 0 || FHeight == 0) return;
    if (static_cast<Int64>(FWidth) * FHeight > 0x4000000) {
        FWidth = FHeight = 0;
        throw EOutOfResources("Out of system resources");
    }
    BITMAPINFO BI{};
    BI.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    BI.bmiHeader.biWidth = FWidth;
    BI.bmiHeader.biHeight = -FHeight;
    BI.bmiHeader.biPlanes = 1;
    BI.bmiHeader.biBitCount = 32;
    BI.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    FHandle = CreateDIBSection(nullptr, &BI, DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!FHandle || !Bits) {
        FWidth = FHeight = 0;
        FHandle = nullptr;
        throw EOutOfResources("Out of system resources");
    }
    FBits = static_cast<std::uint32_t*>(Bits);
    std::fill(FBits, FBits + static_cast<std::size_t>(FWidth) * FHeight, 0x00FFFFFFu);
}

void TBitmap::Changed(TObject* Sender) {
    inherited::Changed(Sender);
}

void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
    if (AWidth == FWidth && AHeight == FHeight) return;
    std::vector<std::uint32_t> Old;
    int OW = FWidth, OH = FHeight;
    if (FBits) {
        GdiFlush();
        Old.assign(FBits, FBits + static_cast<std::size_t>(OW) * OH);
    }
    NewImage(AWidth, AHeight);
    for (int Y = 0; Y < std::min(OH, FHeight); ++Y)
        for (int X = 0; X < std::min(OW, FWidth); ++X)
            FBits[static_cast<std::size_t>(Y) * FWidth + X] = Old[static_cast<std::size_t>(Y) * OW + X];
    Changed(this);
}

void TBitmap::Assign(TPersistent* Source) {
    if (!Source) {
        NewImage(0, 0);
        Changed(this);
        return;
    }
    if (auto* B = dynamic_cast<TBitmap*>(Source)) {
        if (B == this) return;
        NewImage(B->FWidth, B->FHeight);
        if (B->FBits) {
            GdiFlush();
            std::memcpy(FBits, B->FBits, static_cast<std::size_t>(FWidth) * FHeight * 4);
        }
        FPixelFormat = B->FPixelFormat;
        FPalette = B->FPalette;
        FTransparentColor = B->FTransparentColor;
        FTransparentMode = B->FTransparentMode;
        SetTransparent(B->GetTransparent());
        Changed(this);
        return;
    }
    inherited::Assign(Source);
}

TCanvas* TBitmap::GetCanvas() {
    if (!FCanvas) {
        FCanvas = new TBitmapCanvas(this);
        FCanvas->SetOnChange(TNotifyEvent(this, &TBitmap::Changed));
    }
    return FCanvas;
}

HDC TBitmap::CanvasDC() {
    return GetCanvas()->GetHandle();
}

HBITMAP TBitmap::GetHandle() {
    // A bitmap lives in one device context at a time: whoever asks for the
    // handle may select it, so the canvas lets it go.
    if (FCanvas) FCanvas->FreeContext();
    return FHandle;
}

HBITMAP TBitmap::ReleaseHandle() {
    // The caller takes the pixels with the handle; the bitmap is empty after.
    if (FCanvas) FCanvas->FreeContext();
    HBITMAP H = FHandle;
    FHandle = nullptr;
    FBits = nullptr;
    FWidth = FHeight = 0;
    return H;
}

void TBitmap::SetHandle(HBITMAP Value) {
    if (Value == FHandle) return;
    BITMAP BM{};
    if (!Value || GetObject(Value, sizeof(BM), &BM) == 0) {
        NewImage(0, 0);
        Changed(this);
        return;
    }
    NewImage(BM.bmWidth, BM.bmHeight);
    if (FBits) {
        BITMAPINFO BI{};
        BI.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        BI.bmiHeader.biWidth = FWidth;
        BI.bmiHeader.biHeight = -FHeight;
        BI.bmiHeader.biPlanes = 1;
        BI.bmiHeader.biBitCount = 32;
        GetDIBits(nullptr, Value, 0, FHeight, FBits, &BI, DIB_RGB_COLORS);
    }
    FPixelFormat = BM.bmBitsPixel == 1 ? pf1bit : pfDevice;
    DeleteObject(Value);
    Changed(this);
}

void* TBitmap::GetScanLine(Integer Row) {
    if (Row < 0 || Row >= FHeight || !FBits) throw EInvalidGraphicOperation("Scan line index out of range");
    GdiFlush();
    return FBits + static_cast<std::size_t>(Row) * FWidth;
}

COLORREF TBitmap::PixelAt(int X, int Y) const {
    if (!FBits || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return CLR_INVALID;
    GdiFlush();
    return PixelToColor(FBits[static_cast<std::size_t>(Y) * FWidth + X] & 0xFFFFFF);
}

void TBitmap::Dormant() {
    if (FCanvas) FCanvas->FreeContext();
}

TColor TBitmap::GetTransparentColor() {
    TColor Result;
    if (FTransparentColor == clDefault) {
        if (GetMonochrome())
            Result = clWhite;
        else
            Result = GetEmpty() ? clWhite : static_cast<TColor>(PixelAt(0, FHeight - 1));
    } else
        Result = static_cast<TColor>(ColorToRGB(FTransparentColor));
    return Result | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) return;
    FTransparentColor = Value;
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) return;
    if (Value == tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(GetTransparentColor() & 0xFFFFFF);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    HDC Src = CanvasDC();
    HDC Dest = ACanvas->GetHandle();
    int W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    if (GetTransparent())
        TransparentBlt(Dest, Rect.Left, Rect.Top, W, H, Src, 0, 0, FWidth, FHeight,
                       static_cast<UINT>(ColorToRGB(GetTransparentColor() & 0xFFFFFF)));
    else
        StretchBlt(Dest, Rect.Left, Rect.Top, W, H, Src, 0, 0, FWidth, FHeight, ACanvas->GetCopyMode());
}

void TBitmap::BuildPalette(int Bits) {
    std::size_t Max = std::size_t(1) << Bits;
    if (!FPalette.empty() && FPalette.size() <= Max) {
        // A fixed palette stays; an 8-bit one of the image's own colours is
        // rebuilt when drawing has added colours it lacks.
        if (Bits < 8 || FPalette.size() == Max) return;
        std::vector<COLORREF> Sorted = FPalette;
        std::sort(Sorted.begin(), Sorted.end());
        bool All = true;
        GdiFlush();
        for (std::size_t I = 0, N = static_cast<std::size_t>(FWidth) * FHeight; I < N && All; ++I)
            All = std::binary_search(Sorted.begin(), Sorted.end(), PixelToColor(FBits[I] & 0xFFFFFF));
        if (All) return;
    }
    FPalette.clear();
    if (Bits == 1) {
        FPalette = {0x000000, 0xFFFFFF};
        return;
    }
    if (Bits == 4) {
        FPalette.assign(VgaColors, VgaColors + 16);
        return;
    }
    // 8 bits: the image's own colours when they fit, else a colour cube and greys.
    std::map<COLORREF, int> Seen;
    GdiFlush();
    for (std::size_t I = 0, N = static_cast<std::size_t>(FWidth) * FHeight; I < N && Seen.size() <= 256; ++I)
        Seen.emplace(PixelToColor(FBits[I] & 0xFFFFFF), 0);
    if (Seen.size() <= 256) {
        for (auto& [C, _] : Seen)
            FPalette.push_back(C);
        return;
    }
    for (int R = 0; R < 6; ++R)
        for (int G = 0; G < 6; ++G)
            for (int B = 0; B < 6; ++B)
                FPalette.push_back(RGB(R * 51, G * 51, B * 51));
    for (int I = 0; I < 40; ++I) {
        int V = 255 * (I + 1) / 41;
        FPalette.push_back(RGB(V, V, V));
    }
}

void TBitmap::ReducePixels() {
    if (!FBits) return;
    GdiFlush();
    std::size_t N = static_cast<std::size_t>(FWidth) * FHeight;
    switch (FPixelFormat) {
    case pf1bit:
        // What a monochrome conversion does: the background (white) stays
        // white, every other colour becomes black.
        for (std::size_t I = 0; I < N; ++I)
            FBits[I] = (FBits[I] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
        FPalette = {0x000000, 0xFFFFFF};
        break;
    case pf4bit:
    case pf8bit: {
        BuildPalette(BitsOf(FPixelFormat));
        std::map<COLORREF, COLORREF> Cache;
        for (std::size_t I = 0; I < N; ++I) {
            COLORREF C = PixelToColor(FBits[I] & 0xFFFFFF);
            auto It = Cache.find(C);
            if (It == Cache.end()) It = Cache.emplace(C, FPalette[NearestIndex(FPalette, C)]).first;
            FBits[I] = ColorToPixel(It->second);
        }
        break;
    }
    case pf15bit:
    case pf16bit:
        for (std::size_t I = 0; I < N; ++I) {
            // The values a 16-bit pixel expands to when read back.
            std::uint32_t P = FBits[I];
            std::uint32_t GMask = FPixelFormat == pf16bit ? 0xFC : 0xF8;
            auto Expand = [](std::uint32_t V, std::uint32_t Mask) {
                std::uint32_t Max = Mask == 0xFC ? 63 : 31, Shift = Mask == 0xFC ? 2 : 3;
                return ((V >> Shift) * 255 + Max / 2) / Max;
            };
            FBits[I] = (Expand((P >> 16) & 0xFF, 0xF8) << 16) | (Expand((P >> 8) & 0xFF, GMask) << 8) |
                       Expand(P & 0xFF, 0xF8);
        }
        break;
    default:
        break;
    }
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat) return;
    if (Value == pfCustom) throw EInvalidGraphic("Invalid pixel format");
    FPixelFormat = Value;
    if (BitsOf(Value) > 8) FPalette.clear();
    ReducePixels();
    Changed(this);
}

void TBitmap::SetMonochrome(bool Value) {
    if (Value == GetMonochrome()) return;
    SetPixelFormat(Value ? pf1bit : pfDevice);
}

void TBitmap::LoadFromStream(TStream* Stream) {
    Int64 Size = Stream->GetSize() - Stream->GetPosition();
    ReadDIB(Stream, Size, true);
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName) {
    TResourceStream Stream(Instance, ResName, RT_BITMAP);
    Byte Sig[2] = {0, 0};
    Int64 Size = Stream.GetSize();
    if (Size >= 2) {
        Stream.ReadBuffer(Sig, 2);
        Stream.SetPosition(0);
    }
    ReadDIB(&Stream, Size, Sig[0] == 'B' && Sig[1] == 'M');
}

void TBitmap::ReadDIB(TStream* Stream, Int64 Size, bool HasFileHeader) {
    // Read everything that belongs to the image first; all offsets are then
    // checked against what was actually read.
    if (Size <= 0 || Size > 0x10000000) throw EInvalidGraphic(SInvalidBitmap);
    std::vector<Byte> Data(static_cast<std::size_t>(Size));
    Data.resize(static_cast<std::size_t>(Stream->Read(Data.data(), static_cast<LongInt>(Size))));
    std::size_t Base = 0, BitsOffset = 0;
    if (HasFileHeader) {
        if (Data.size() < 14 || Data[0] != 'B' || Data[1] != 'M') throw EInvalidGraphic(SInvalidBitmap);
        BitsOffset = ReadLE32(&Data[10]);
        Base = 14;
    }
    if (Data.size() < Base + 12) throw EInvalidGraphic(SInvalidBitmap);
    std::uint32_t HeaderSize = ReadLE32(&Data[Base]);
    Int64 Width, Height;
    int Bits, Planes;
    std::uint32_t Compression = BI_RGB, ClrUsed = 0;
    std::size_t QuadSize = 4;
    if (HeaderSize == 12) {
        Width = ReadLE16(&Data[Base + 4]);
        Height = static_cast<std::int16_t>(ReadLE16(&Data[Base + 6]));
        Planes = ReadLE16(&Data[Base + 8]);
        Bits = ReadLE16(&Data[Base + 10]);
        QuadSize = 3;
    } else {
        if (HeaderSize < 40 || HeaderSize > 1024 || Data.size() < Base + HeaderSize)
            throw EInvalidGraphic(SInvalidBitmap);
        Width = static_cast<std::int32_t>(ReadLE32(&Data[Base + 4]));
        Height = static_cast<std::int32_t>(ReadLE32(&Data[Base + 8]));
        Planes = ReadLE16(&Data[Base + 12]);
        Bits = ReadLE16(&Data[Base + 14]);
        Compression = ReadLE32(&Data[Base + 16]);
        ClrUsed = ReadLE32(&Data[Base + 32]);
    }
    bool TopDown = Height < 0;
    if (TopDown) Height = -Height;
    if (Planes != 1 || Width <= 0 || Height <= 0 || Width > 0x8000 || Height > 0x8000 ||
        Width * Height > 0x4000000)
        throw EInvalidGraphic(SInvalidBitmap);
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32)
        throw EInvalidGraphic(SInvalidBitmap);
    bool Rle = (Compression == BiRle8 && Bits == 8) || (Compression == BiRle4 && Bits == 4);
    if (!(Compression == BI_RGB || Rle || (Compression == BI_BITFIELDS && (Bits == 16 || Bits == 32))))
        throw EInvalidGraphic(SInvalidBitmap);
    // Run-length data is always bottom-up.
    if (Rle && TopDown) throw EInvalidGraphic(SInvalidBitmap);

    std::size_t Pos = Base + HeaderSize;
    std::uint32_t Masks[3] = {0, 0, 0};
    if (Compression == BI_BITFIELDS) {
        // The masks follow a 40-byte header; larger headers carry them inside.
        std::size_t At = Base + 40;
        if (Data.size() < At + 12) throw EInvalidGraphic(SInvalidBitmap);
        for (int I = 0; I < 3; ++I)
            Masks[I] = ReadLE32(&Data[At + 4 * I]);
        if (HeaderSize == 40) Pos += 12;
    } else if (Bits == 16) {
        Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;
    }
    std::vector<COLORREF> Palette;
    if (Bits <= 8) {
        std::size_t Count = ClrUsed ? ClrUsed : (std::size_t(1) << Bits);
        if (Count > (std::size_t(1) << Bits)) throw EInvalidGraphic(SInvalidBitmap);
        if (Data.size() < Pos + Count * QuadSize) throw EInvalidGraphic(SInvalidBitmap);
        for (std::size_t I = 0; I < Count; ++I) {
            const Byte* Q = &Data[Pos + I * QuadSize];
            Palette.push_back(RGB(Q[2], Q[1], Q[0]));
        }
        Pos += Count * QuadSize;
    }
    if (HasFileHeader && BitsOffset >= Pos && BitsOffset < Data.size()) Pos = BitsOffset;
    if (Rle) {
        if (Pos > Data.size()) throw EInvalidGraphic(SInvalidBitmap);
        std::size_t Avail = Data.size() - Pos;
        std::uint32_t SizeImage = HeaderSize >= 40 ? ReadLE32(&Data[Base + 20]) : 0;
        if (SizeImage && SizeImage < Avail) Avail = SizeImage;
        // A few bytes may legally stand for a large blank image, but not for
        // any size at all: keep what a header can claim in proportion.
        if (Width * Height > 0x1000000 && static_cast<std::size_t>(Width * Height) / 1024 > Avail)
            throw EInvalidGraphic(SInvalidBitmap);
        std::vector<Byte> Indices;
        DecodeRle(&Data[0] + Pos, Avail, Bits, static_cast<int>(Width), static_cast<int>(Height), Indices);
        NewImage(static_cast<Integer>(Width), static_cast<Integer>(Height));
        std::size_t N = static_cast<std::size_t>(FWidth) * FHeight;
        for (std::size_t I = 0; I < N; ++I)
            FBits[I] = ColorToPixel(Indices[I] < Palette.size() ? Palette[Indices[I]] : 0);
        FPalette = Palette;
        FPixelFormat = Bits == 8 ? pf8bit : pf4bit;
        Changed(this);
        return;
    }
    std::size_t RowBytes = ((static_cast<std::size_t>(Width) * Bits + 31) / 32) * 4;
    if (Pos > Data.size() || (Data.size() - Pos) / RowBytes < static_cast<std::size_t>(Height))
        throw EInvalidGraphic(SInvalidBitmap);

    NewImage(static_cast<Integer>(Width), static_cast<Integer>(Height));
    for (int Y = 0; Y < FHeight; ++Y) {
        const Byte* Src = &Data[Pos + RowBytes * (TopDown ? Y : FHeight - 1 - Y)];
        std::uint32_t* Dst = FBits + static_cast<std::size_t>(Y) * FWidth;
        for (int X = 0; X < FWidth; ++X) {
            COLORREF C = 0;
            switch (Bits) {
            case 1:
            case 4:
            case 8: {
                std::size_t Index = DibIndexAt(Src, X, Bits);
                C = Index < Palette.size() ? Palette[Index] : 0;
                break;
            }
            case 16: {
                std::uint32_t P = ReadLE16(Src + 2 * X);
                C = RGB(Channel(P, Masks[0]), Channel(P, Masks[1]), Channel(P, Masks[2]));
                break;
            }
            case 24:
                C = RGB(Src[3 * X + 2], Src[3 * X + 1], Src[3 * X]);
                break;
            case 32: {
                std::uint32_t P = ReadLE32(Src + 4 * X);
                C = Compression == BI_BITFIELDS
                        ? RGB(Channel(P, Masks[0]), Channel(P, Masks[1]), Channel(P, Masks[2]))
                        : PixelToColor(P & 0xFFFFFF);
                break;
            }
            }
            Dst[X] = ColorToPixel(C);
        }
    }
    FPalette = Palette;
    switch (Bits) {
    case 1:
        FPixelFormat = pf1bit;
        break;
    case 4:
        FPixelFormat = pf4bit;
        break;
    case 8:
        FPixelFormat = pf8bit;
        break;
    case 16:
        FPixelFormat = Masks[1] == 0x07E0 ? pf16bit : pf15bit;
        break;
    case 24:
        FPixelFormat = pf24bit;
        break;
    default:
        FPixelFormat = pf32bit;
        break;
    }
    Changed(this);
}

void TBitmap::SaveToStream(TStream* Stream) {
    int Bits = BitsOf(FPixelFormat);
    bool Fields = FPixelFormat == pf16bit;
    if (Bits <= 8) BuildPalette(Bits);
    std::size_t PalCount = Bits <= 8 ? FPalette.size() : 0;
    std::size_t RowBytes = ((static_cast<std::size_t>(FWidth) * Bits + 31) / 32) * 4;
    std::size_t ImageSize = RowBytes * FHeight;
    std::size_t Offset = 14 + 40 + (Fields ? 12 : 0) + PalCount * 4;
    std::vector<Byte> Out;
    Out.reserve(Offset + ImageSize);
    Out.push_back('B');
    Out.push_back('M');
    PutLE32(Out, static_cast<std::uint32_t>(Offset + ImageSize));
    PutLE32(Out, 0);
    PutLE32(Out, static_cast<std::uint32_t>(Offset));
    PutLE32(Out, 40);
    PutLE32(Out, static_cast<std::uint32_t>(FWidth));
    PutLE32(Out, static_cast<std::uint32_t>(FHeight));
    PutLE16(Out, 1);
    PutLE16(Out, static_cast<std::uint16_t>(Bits));
    PutLE32(Out, Fields ? BI_BITFIELDS : BI_RGB);
    PutLE32(Out, static_cast<std::uint32_t>(ImageSize));
    PutLE32(Out, 0);
    PutLE32(Out, 0);
    PutLE32(Out,
            static_cast<std::uint32_t>(Bits <= 8 && PalCount != (std::size_t(1) << Bits) ? PalCount : 0));
    PutLE32(Out, 0);
    if (Fields) {
        PutLE32(Out, 0xF800);
        PutLE32(Out, 0x07E0);
        PutLE32(Out, 0x001F);
    }
    for (std::size_t I = 0; I < PalCount; ++I) {
        COLORREF C = FPalette[I];
        Out.push_back(GetBValue(C));
        Out.push_back(GetGValue(C));
        Out.push_back(GetRValue(C));
        Out.push_back(0);
    }
    GdiFlush();
    std::map<COLORREF, int> Index;
    for (int Y = FHeight - 1; Y >= 0; --Y) {
        std::size_t RowStart = Out.size();
        Out.resize(RowStart + RowBytes, 0);
        Byte* Dst = &Out[RowStart];
        const std::uint32_t* Src = FBits + static_cast<std::size_t>(Y) * FWidth;
        for (int X = 0; X < FWidth; ++X) {
            std::uint32_t P = Src[X] & 0xFFFFFF;
            switch (Bits) {
            case 1:
            case 4:
            case 8: {
                DibPutIndex(Dst, X, Bits, CachedNearestIndex(Index, FPalette, PixelToColor(P)));
                break;
            }
            case 16: {
                Byte R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, B = P & 0xFF;
                std::uint16_t W =
                    Fields ? static_cast<std::uint16_t>(((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3))
                           : static_cast<std::uint16_t>(((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3));
                Dst[2 * X] = static_cast<Byte>(W);
                Dst[2 * X + 1] = static_cast<Byte>(W >> 8);
                break;
            }
            case 24:
                DibPut24(Dst, X, P);
                break;
            default:
                Dst[4 * X] = P & 0xFF;
                Dst[4 * X + 1] = (P >> 8) & 0xFF;
                Dst[4 * X + 2] = (P >> 16) & 0xFF;
                Dst[4 * X + 3] = 0;
                break;
            }
        }
    }
    Stream->WriteBuffer(Out.data(), static_cast<LongInt>(Out.size()));
}

// --- bitmap canvas
TBitmapCanvas::~TBitmapCanvas() {
    FreeContext();
}

void TBitmapCanvas::FreeContext() {
    if (!FDC) return;
    SetHandle(nullptr);
    if (FOldBitmap) SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
    FDC = nullptr;
    FOldBitmap = nullptr;
}

void TBitmapCanvas::CreateHandle() {
    if (FDC || !FBitmap) return;
    if (!FBitmap->FHandle) FBitmap->NewImage(std::max(FBitmap->FWidth, 1), std::max(FBitmap->FHeight, 1));
    FDC = CreateCompatibleDC(nullptr);
    FOldBitmap = SelectObject(FDC, FBitmap->FHandle);
    SetHandle(FDC);
}

// ------------------------------------------------------------------ picture
namespace {
struct TFileFormat {
    AnsiString Extension;
    AnsiString Description;
    TGraphicClass Class;
};
std::vector<TFileFormat>& FileFormats() {
    static std::vector<TFileFormat> Formats{{"jpg", "JPEG Image File", TJPEGImage::ClassRef()},
                                            {"jpeg", "JPEG Image File", TJPEGImage::ClassRef()},
                                            {"bmp", "Bitmaps", TBitmap::ClassRef()},
                                            {"ico", "Icons", TIcon::ClassRef()}};
    return Formats;
}
} // namespace

TPicture::~TPicture() {
    delete FGraphic;
}

void TPicture::RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                                  TGraphicClass GraphicClass) {
    FileFormats().push_back({LowerCase(Extension), Description, GraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass AClass) {
    auto& F = FileFormats();
    F.erase(std::remove_if(F.begin(), F.end(), [&](const TFileFormat& E) { return E.Class == AClass; }),
            F.end());
}

TGraphicClass TPicture::FindGraphicClass(const AnsiString& Extension) {
    AnsiString Ext = LowerCase(!Extension.empty() && Extension[0] == '.' ? Extension.substr(1) : Extension);
    for (const TFileFormat& F : FileFormats())
        if (F.Extension == Ext) return F.Class;
    return nullptr;
}

AnsiString TPicture::GraphicFilter(TGraphicClass GraphicClass) {
    AnsiString All, Each, Masks;
    for (const TFileFormat& F : FileFormats()) {
        if (!F.Class->InheritsFrom(GraphicClass)) continue;
        AnsiString Mask = "*." + F.Extension;
        if (!Masks.empty()) Masks += ";";
        Masks += Mask;
        Each += "|" + F.Description + " (" + Mask + ")|" + Mask;
    }
    All = "All (" + Masks + ")|" + Masks;
    return All + Each;
}

AnsiString TPicture::GraphicExtension(TGraphicClass GraphicClass) {
    for (const TFileFormat& F : FileFormats())
        if (F.Class == GraphicClass) return F.Extension;
    return "";
}

AnsiString GraphicFilter(TGraphicClass GraphicClass) {
    return TPicture::GraphicFilter(GraphicClass);
}

void TPicture::Changed(TObject*) {
    if (FOnChange) FOnChange(this);
}

void TPicture::ForceType(TGraphicClass GraphicType) {
    if (FGraphic && FGraphic->ClassType() == GraphicType) return;
    delete FGraphic;
    FGraphic = static_cast<TGraphic*>(GraphicType->NewInstance());
    if (FGraphic) FGraphic->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
}

TBitmap* TPicture::GetBitmap() {
    ForceType(TBitmap::ClassRef());
    return static_cast<TBitmap*>(FGraphic);
}

void TPicture::SetIcon(TIcon* Value) {
    SetGraphic(Value);
}

TIcon* TPicture::GetIcon() {
    ForceType(TIcon::ClassRef());
    return static_cast<TIcon*>(FGraphic);
}

void TPicture::SetGraphic(TGraphic* Value) {
    TGraphic* NewGraphic = nullptr;
    if (Value) {
        NewGraphic = static_cast<TGraphic*>(Value->ClassType()->NewInstance());
        if (!NewGraphic) throw EInvalidGraphicOperation("Cannot create graphic");
        try {
            NewGraphic->Assign(Value);
        } catch (...) {
            delete NewGraphic;
            throw;
        }
        NewGraphic->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
    }
    delete FGraphic;
    FGraphic = NewGraphic;
    Changed(this);
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source)
        SetGraphic(nullptr);
    else if (auto* P = dynamic_cast<TPicture*>(Source))
        SetGraphic(P->FGraphic);
    else if (auto* G = dynamic_cast<TGraphic*>(Source))
        SetGraphic(G);
    else
        inherited::Assign(Source);
}

void TPicture::LoadFromFile(const AnsiString& FileName) {
    AnsiString Ext = ExtractFileExt(FileName);
    if (!Ext.empty()) Ext = Ext.substr(1);
    TGraphicClass Class = FindGraphicClass(Ext);
    if (!Class) throw EInvalidGraphic("Unknown picture file extension (.%s)", {Ext});
    auto* NewGraphic = static_cast<TGraphic*>(Class->NewInstance());
    try {
        NewGraphic->LoadFromFile(FileName);
    } catch (...) {
        delete NewGraphic;
        throw;
    }
    delete FGraphic;
    FGraphic = NewGraphic;
    FGraphic->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
    Changed(this);
}

void TPicture::SaveToFile(const AnsiString& FileName) {
    if (FGraphic) FGraphic->SaveToFile(FileName);
}
