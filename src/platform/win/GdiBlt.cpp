// Block transfers: pattern, plain, stretched, transparent, masked and
// affine blits, and DIB bits drawn straight onto a DC.
#include "platform/win/Gdi.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace WinImpl;

namespace {
bool RopUsesSource(BYTE Code) {
    return ((Code >> 2) & 0x33) != (Code & 0x33);
}

// The source pixel as the destination sees it (monochrome conversions).
std::uint32_t ConvertSource(const TDCObject& Src, const TDCObject& Dst, std::uint32_t S) {
    if (Src.BitsPixel == 1 && Dst.BitsPixel != 1)
        return IsMonoWhite(S) ? ColorToPixel(ResolveColor(Dst.State.BkColor))
                              : ColorToPixel(ResolveColor(Dst.State.TextColor));
    if (Src.BitsPixel != 1 && Dst.BitsPixel == 1)
        return (S & 0xFFFFFF) == ColorToPixel(ResolveColor(Src.State.BkColor)) ? 0xFFFFFF : 0;
    return S;
}
} // namespace

BOOL PatBlt(HDC Handle, int X, int Y, int Width, int Height, DWORD Rop) {
    DC_OR(FALSE);
    TRect R = Normalized(ToDevice(*DC, Bounds(X, Y, Width, Height)));
    PatternOp(*DC, TRegionData(R), CurrentBrush(*DC), RopCode(Rop));
    return TRUE;
}

BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                int SrcHeight, DWORD Rop) {
    TDCObject* D = GdiDC(Dest);
    if (!D) return FALSE;
    BYTE Code = RopCode(Rop);
    if (!RopUsesSource(Code)) return PatBlt(Dest, X, Y, Width, Height, Rop);
    TDCObject* S = GdiDC(Src);
    if (!S || !S->Target || !D->Target || Width == 0 || Height == 0 || SrcWidth == 0 || SrcHeight == 0)
        return FALSE;
    if (S->Bitmap) SyncForeignToSurface(*BitmapOf(S->Bitmap));
    TPoint DO = ToDevice(*D, X, Y), SO = ToDevice(*S, SrcX, SrcY);
    // Mirroring: negative sizes flip the direction.
    bool FlipX = (Width < 0) != (SrcWidth < 0), FlipY = (Height < 0) != (SrcHeight < 0);
    int DW = std::abs(Width), DH = std::abs(Height), SW = std::abs(SrcWidth), SH = std::abs(SrcHeight);
    if (Width < 0) DO.X -= DW;
    if (Height < 0) DO.Y -= DH;
    if (SrcWidth < 0) SO.X -= SW;
    if (SrcHeight < 0) SO.Y -= SH;
    if (FastStretchBlt(*D, *S, {DO, SO, DW, DH, SW, SH, FlipX, FlipY}, Code)) {
        if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
        return TRUE;
    }
    // Read the source block first: source and destination may overlap.
    std::vector<std::uint32_t> Block(static_cast<std::size_t>(SW) * SH);
    std::vector<bool> Valid(Block.size());
    for (int J = 0; J < SH; ++J)
        for (int I = 0; I < SW; ++I) {
            int SX = SO.X + I + S->Origin.X, SY = SO.Y + J + S->Origin.Y;
            if (!S->Target->Inside(SX, SY) || !S->VisRgn.Contains(SO.X + I, SO.Y + J)) continue;
            Block[J * SW + I] = ConvertSource(*S, *D, S->Target->Row(SY)[SX]);
            Valid[J * SW + I] = true;
        }
    TRegionData Area = TRegionData({DO.X, DO.Y, DO.X + DW, DO.Y + DH}).Intersect(EffectiveClip(*D));
    TBrushSampler Sampler(*D, CurrentBrush(*D));
    bool UsesPattern = ((Code >> 4) & 0xF) != (Code & 0xF);
    for (const TRect& R : Area.GetRects())
        for (int DY = R.Top; DY < R.Bottom; ++DY) {
            int TY = DY + D->Origin.Y;
            if (TY < 0 || TY >= D->Target->Height) continue;
            int J = (DY - DO.Y) * SH / DH;
            if (FlipY) J = SH - 1 - J;
            std::uint32_t* Row = D->Target->Row(TY);
            for (int DX = R.Left; DX < R.Right; ++DX) {
                int TX = DX + D->Origin.X;
                if (TX < 0 || TX >= D->Target->Width) continue;
                int I = (DX - DO.X) * SW / DW;
                if (FlipX) I = SW - 1 - I;
                // The scaled source pixel lies inside the block read above.
                KELDRO_ASSERT(I >= 0 && I < SW && J >= 0 && J < SH);
                std::size_t K = static_cast<std::size_t>(J) * SW + I;
                if (!Valid[K]) continue;
                std::uint32_t P = 0;
                if (UsesPattern && !Sampler.At(DX, DY, P)) P = 0;
                std::uint32_t V = Rop3(Code, P, Block[K], Row[TX]);
                if (D->BitsPixel == 1) V = (V & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
                Store(Row[TX], V);
            }
        }
    if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
    return TRUE;
}

BOOL BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, DWORD Rop) {
    if (!RopUsesSource(RopCode(Rop))) return PatBlt(Dest, X, Y, Width, Height, Rop);
    return StretchBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, Width, Height, Rop);
}

BOOL TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                    int SrcHeight, UINT Transparent) {
    TDCObject* D = GdiDC(Dest);
    TDCObject* S = GdiDC(Src);
    if (!D || !S || !D->Target || !S->Target || Width <= 0 || Height <= 0 || SrcWidth <= 0 || SrcHeight <= 0)
        return FALSE;
    std::uint32_t Key = ColorToPixel(ResolveColor(Transparent));
    TPoint DO = ToDevice(*D, X, Y), SO = ToDevice(*S, SrcX, SrcY);
    TRegionData Area = TRegionData(Bounds(DO.X, DO.Y, Width, Height)).Intersect(EffectiveClip(*D));
    for (const TRect& R : Area.GetRects())
        for (int DY = R.Top; DY < R.Bottom; ++DY)
            for (int DX = R.Left; DX < R.Right; ++DX) {
                int SX = SO.X + (DX - DO.X) * SrcWidth / Width + S->Origin.X;
                int SY = SO.Y + (DY - DO.Y) * SrcHeight / Height + S->Origin.Y;
                int TX = DX + D->Origin.X, TY = DY + D->Origin.Y;
                if (!S->Target->Inside(SX, SY) || !D->Target->Inside(TX, TY)) continue;
                std::uint32_t V = ConvertSource(*S, *D, S->Target->Row(SY)[SX]);
                if ((V & 0xFFFFFF) == Key) continue;
                Store(D->Target->Row(TY)[TX], V);
            }
    return TRUE;
}

void GdiScrollSurface(TSurface& Surface, const TRect& Area, int DX, int DY) {
    TRect Src{std::max<LONG>(Area.Left, 0), std::max<LONG>(Area.Top, 0),
              std::min<LONG>(Area.Right, Surface.Width), std::min<LONG>(Area.Bottom, Surface.Height)};
    if (Src.Left >= Src.Right || Src.Top >= Src.Bottom) return;
    std::vector<std::uint32_t> Copy(static_cast<std::size_t>(Src.Width()) * Src.Height());
    for (int Y = Src.Top; Y < Src.Bottom; ++Y)
        std::copy_n(Surface.Row(Y) + Src.Left, Src.Width(),
                    Copy.data() + static_cast<std::size_t>(Y - Src.Top) * Src.Width());
    for (int Y = Src.Top; Y < Src.Bottom; ++Y) {
        int TY = Y + DY;
        if (TY < Src.Top || TY >= Src.Bottom) continue;
        for (int X = Src.Left; X < Src.Right; ++X) {
            int TX = X + DX;
            if (TX < Src.Left || TX >= Src.Right) continue;
            Surface.Row(TY)[TX] = Copy[static_cast<std::size_t>(Y - Src.Top) * Src.Width() + (X - Src.Left)];
        }
    }
}

// ---------------------------------------------------- affine and masked blits
BOOL PlgBlt(HDC Dest, const TPoint* Points, HDC Src, int SrcX, int SrcY, int Width, int Height, HBITMAP Mask,
            int MaskX, int MaskY) {
    TDCObject* D = GdiDC(Dest);
    TDCObject* S = GdiDC(Src);
    if (!D || !S || !Points || !D->Target || !S->Target || Width <= 0 || Height <= 0) return FALSE;
    TBitmapObject* M = Mask ? BitmapOf(Mask) : nullptr;
    if (Mask && !M) return FALSE;
    if (S->Bitmap) SyncForeignToSurface(*BitmapOf(S->Bitmap));
    TPoint P0 = ToDevice(*D, Points[0].X, Points[0].Y), P1 = ToDevice(*D, Points[1].X, Points[1].Y),
           P2 = ToDevice(*D, Points[2].X, Points[2].Y);
    // Source unit steps along x and y in the destination.
    double AX = double(P1.X - P0.X) / Width, AY = double(P1.Y - P0.Y) / Width;
    double BX = double(P2.X - P0.X) / Height, BY = double(P2.Y - P0.Y) / Height;
    double Det = AX * BY - AY * BX;
    if (std::abs(Det) < 1e-9) return FALSE;
    TPoint SO = ToDevice(*S, SrcX, SrcY);
    int MinX = std::min({P0.X, P1.X, P2.X, P1.X + P2.X - P0.X}),
        MaxX = std::max({P0.X, P1.X, P2.X, P1.X + P2.X - P0.X});
    int MinY = std::min({P0.Y, P1.Y, P2.Y, P1.Y + P2.Y - P0.Y}),
        MaxY = std::max({P0.Y, P1.Y, P2.Y, P1.Y + P2.Y - P0.Y});
    TRegionData Area = TRegionData({MinX, MinY, MaxX + 1, MaxY + 1}).Intersect(EffectiveClip(*D));
    for (const TRect& R : Area.GetRects())
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                // Inverse map of the pixel centre.
                double DX = X + 0.5 - P0.X, DY = Y + 0.5 - P0.Y;
                double U = (DX * BY - DY * BX) / Det, V = (AX * DY - AY * DX) / Det;
                if (U < 0 || V < 0 || U >= Width || V >= Height) continue;
                int SXi = static_cast<int>(U), SYi = static_cast<int>(V);
                if (M) {
                    int MX = MaskX + SXi, MY = MaskY + SYi;
                    if (!M->Surface->Inside(MX, MY) || !IsMonoWhite(M->Surface->Row(MY)[MX])) continue;
                }
                int TX = SO.X + SXi + S->Origin.X, TY = SO.Y + SYi + S->Origin.Y;
                int OX = X + D->Origin.X, OY = Y + D->Origin.Y;
                if (!S->Target->Inside(TX, TY) || !D->Target->Inside(OX, OY)) continue;
                Store(D->Target->Row(OY)[OX], ConvertSource(*S, *D, S->Target->Row(TY)[TX]));
            }
    if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
    return TRUE;
}

BOOL MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, HBITMAP Mask,
             int MaskX, int MaskY, DWORD Rop) {
    if (!Mask) return BitBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, Rop & 0x00FFFFFF);
    TDCObject* D = GdiDC(Dest);
    TBitmapObject* M = BitmapOf(Mask);
    if (!D || !M || M->BitsPixel != 1 || !D->Target) return FALSE;
    // Both operations into copies, then each pixel taken from one of them.
    BYTE Fore = RopCode(Rop), Back = static_cast<BYTE>((Rop >> 24) & 0xFF);
    TPoint DO = ToDevice(*D, X, Y);
    std::vector<std::uint32_t> Before;
    TRect Box{DO.X, DO.Y, DO.X + Width, DO.Y + Height};
    auto Snapshot = [&](std::vector<std::uint32_t>& Out) {
        Out.assign(static_cast<std::size_t>(Width) * Height, 0);
        for (int J = 0; J < Height; ++J)
            for (int I = 0; I < Width; ++I) {
                int TX = Box.Left + I + D->Origin.X, TY = Box.Top + J + D->Origin.Y;
                if (D->Target->Inside(TX, TY)) Out[J * Width + I] = D->Target->Row(TY)[TX];
            }
    };
    auto Restore = [&](const std::vector<std::uint32_t>& In) {
        for (int J = 0; J < Height; ++J)
            for (int I = 0; I < Width; ++I) {
                int TX = Box.Left + I + D->Origin.X, TY = Box.Top + J + D->Origin.Y;
                if (D->Target->Inside(TX, TY)) D->Target->Row(TY)[TX] = In[J * Width + I];
            }
    };
    Snapshot(Before);
    BitBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, (DWORD(Back) << 16));
    std::vector<std::uint32_t> BackResult;
    Snapshot(BackResult);
    Restore(Before);
    BitBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, (DWORD(Fore) << 16));
    for (int J = 0; J < Height; ++J)
        for (int I = 0; I < Width; ++I) {
            int MX = MaskX + I, MY = MaskY + J;
            bool White = M->Surface->Inside(MX, MY) && IsMonoWhite(M->Surface->Row(MY)[MX]);
            int TX = Box.Left + I + D->Origin.X, TY = Box.Top + J + D->Origin.Y;
            if (!White && D->Target->Inside(TX, TY)) D->Target->Row(TY)[TX] = BackResult[J * Width + I];
        }
    if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
    return TRUE;
}

int StretchDIBits(HDC DC, int X, int Y, int Width, int Height, int SrcX, int SrcY, int SrcWidth,
                  int SrcHeight, const void* Bits, const BITMAPINFO* Info, UINT Usage, DWORD Rop) {
    if (!Info || !Bits) return 0;
    const BITMAPINFOHEADER& H = Info->bmiHeader;
    int Rows = H.biHeight < 0 ? -H.biHeight : H.biHeight;
    HBITMAP B = CreateCompatibleBitmap(nullptr, H.biWidth, Rows);
    ScopeGuard FreeBitmap([B] { DeleteObject(B); });
    if (!B || !SetDIBits(nullptr, B, 0, static_cast<UINT>(Rows), Bits, Info, Usage)) return 0;
    // Source coordinates of a DIB count from its bottom row when bottom-up.
    if (H.biHeight > 0) SrcY = Rows - SrcY - SrcHeight;
    HDC M = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(M, B);
    BOOL Ok = StretchBlt(DC, X, Y, Width, Height, M, SrcX, SrcY, SrcWidth, SrcHeight, Rop);
    SelectObject(M, Old);
    DeleteDC(M);
    return Ok ? std::abs(SrcHeight) : 0;
}

HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, DWORD Init, const void* Bits,
                       const BITMAPINFO* Info, UINT Usage) {
    if (!Header) return nullptr;
    int Rows = Header->biHeight < 0 ? -Header->biHeight : Header->biHeight;
    HBITMAP B = CreateCompatibleBitmap(DC, Header->biWidth, Rows);
    if (B && (Init & CBM_INIT) && Bits && Info)
        SetDIBits(DC, B, 0, static_cast<UINT>(Rows), Bits, Info, Usage);
    return B;
}
