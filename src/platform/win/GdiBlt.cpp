// Block transfers: pattern, plain, stretched, transparent, masked and
// affine blits, and DIB bits drawn straight onto a DC.
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace WinImpl;

namespace {
// A raster code holds one result bit for each mix of pattern (bit 2 of the index), source (bit 1)
// and destination (bit 0). The results for source 1 are moved onto those for source 0 and
// compared; a difference means the source matters. 0xCC gives 0x33 against 0 and uses it; 0xF0
// gives 0x30 on both sides and does not.
bool RopUsesSource(BYTE Code) {
    return ((Code >> 2) & 0x33) != (Code & 0x33);
}

// The source pixel as the destination sees it (monochrome conversions).
std::uint32_t ConvertSource(const TDCObject& Src, const TDCObject& Dst, std::uint32_t S) {
    // Going from monochrome to colour, the destination DC supplies both colours: white takes its
    // background colour, the rest its text colour.
    if (Src.BitsPixel == 1 && Dst.BitsPixel != 1)
        return IsMonoWhite(S) ? ColorToPixel(ResolveColor(Dst.State.BkColor))
                              : ColorToPixel(ResolveColor(Dst.State.TextColor));
    // Going from colour to monochrome, the source DC's background colour becomes white and
    // everything else black. The top byte is left out of the comparison.
    if (Src.BitsPixel != 1 && Dst.BitsPixel == 1)
        return (S & 0xFFFFFF) == ColorToPixel(ResolveColor(Src.State.BkColor)) ? 0xFFFFFF : 0;
    return S;
}
} // namespace

BOOL PatBlt(HDC Handle, int X, int Y, int Width, int Height, DWORD Rop) {
    DC_OR(FALSE);
    // A recording DC stores the call in the caller's own coordinates and draws nothing.
    if (DC->Recorder) {
        MetaRecordPatBlt(*DC, Bounds(X, Y, Width, Height), Rop);
        return TRUE;
    }
    // Normalizing lets negative widths and heights describe the same area from its other corner.
    TRect R = Normalized(ToDevice(*DC, Bounds(X, Y, Width, Height)));
    PatternOp(*DC, TRegionData(R), CurrentBrush(*DC), RopCode(Rop));
    return TRUE;
}

// Moves a block in stages: settle coordinates and mirroring, try FastStretchBlt, then work out
// which source pixels can be read and which destination pixels may be written. Source columns and
// rows are looked up in tables made beforehand, and each destination row is combined by the raster
// code. Raster codes that ignore the source go to PatBlt.
BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                int SrcHeight, DWORD Rop) {
    TDCObject* D = GdiDC(Dest);
    if (!D) return FALSE;
    // Recording comes before the surface checks because it does not use D->Target. Empty or
    // mirrored blocks record nothing but still count as done.
    if (D->Recorder) {
        if (Width > 0 && Height > 0 && SrcWidth > 0 && SrcHeight > 0)
            MetaRecordBlt(*D, {X, Y, X + Width, Y + Height}, Src, {SrcX, SrcY, SrcX + SrcWidth, SrcY + SrcHeight},
                          Rop);
        return TRUE;
    }
    BYTE Code = RopCode(Rop);
    // Tested before Src is looked at, so pattern-only calls work without a source DC.
    if (!RopUsesSource(Code)) return PatBlt(Dest, X, Y, Width, Height, Rop);
    TDCObject* S = GdiDC(Src);
    // Zero sizes must stop here, since the scaling below divides by DW and SW.
    if (!S || !S->Target || !D->Target || Width == 0 || Height == 0 || SrcWidth == 0 || SrcHeight == 0)
        return FALSE;
    // A source section below 32 bits may hold bytes its owner wrote since the last draw, and the
    // surface needs them before it is read.
    if (S->Bitmap) SyncForeignToSurface(*BitmapOf(S->Bitmap));
    TPoint DO = ToDevice(*D, X, Y), SO = ToDevice(*S, SrcX, SrcY);
    // Mirroring: negative sizes flip the direction.
    bool FlipX = (Width < 0) != (SrcWidth < 0), FlipY = (Height < 0) != (SrcHeight < 0);
    // From here on sizes are positive and DO and SO are left-top corners. X = 100 with Width = -20
    // covers 80 to 100. If both widths are negative the two flips cancel and FlipX stays false.
    int DW = std::abs(Width), DH = std::abs(Height), SW = std::abs(SrcWidth), SH = std::abs(SrcHeight);
    if (Width < 0) DO.X -= DW;
    if (Height < 0) DO.Y -= DH;
    if (SrcWidth < 0) SO.X -= SW;
    if (SrcHeight < 0) SO.Y -= SH;
    // Adding the origin turns DC coordinates into surface coordinates, which this call takes.
    PrepareScreenForReading(*S, Bounds(SO.X + S->Origin.X, SO.Y + S->Origin.Y, SW, SH));
    // When the fast path reports success the pixels are already on the surface, but a section's
    // bytes still have to be brought up to date before returning.
    if (FastStretchBlt(*D, *S, {DO, SO, DW, DH, SW, SH, FlipX, FlipY}, Code)) {
        if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
        return TRUE;
    }
    // Only what lies on the source surface and inside its visible region
    // can be read; the rest of the block leaves the destination alone.
    const bool Converts = (S->BitsPixel == 1) != (D->BitsPixel == 1);
    // The surface's bounds seen from the DC: subtracting the origin lets them be intersected with
    // the visible region, and adding it back later gives surface rows and columns.
    const TRect SourceSurface{-S->Origin.X, -S->Origin.Y, S->Target->Width - S->Origin.X,
                              S->Target->Height - S->Origin.Y};
    const TRegionData Readable =
        S->VisRgn.IntersectRect(SourceSurface).IntersectRect({SO.X, SO.Y, SO.X + SW, SO.Y + SH});
    const TRect DestSurface{-D->Origin.X, -D->Origin.Y, D->Target->Width - D->Origin.X,
                            D->Target->Height - D->Origin.Y};
    const TRegionData Area =
        TRegionData({DO.X, DO.Y, DO.X + DW, DO.Y + DH}).Intersect(EffectiveClip(*D)).IntersectRect(DestSurface);
    // Reported before the first pixel is written, with the bounds of the area that may change.
    NoteDrawn(*D, Area.GetBox());
    const bool Same = S->Target == D->Target;
    const bool Plain = SW == DW && SH == DH && !FlipX && !FlipY;
    // The source is read where it lies when one rectangle holds what can be
    // read and its colours need no conversion; on one surface only for a
    // plain move into one rectangle, whose rows are then taken against the
    // direction of the move so that each is read before it is written.
    // Otherwise the readable part of the source block is copied first.
    const bool InPlace =
        !Converts && Readable.GetRects().size() <= 1 && (!Same || (Plain && Area.GetRects().size() <= 1));
    const TRect ReadRect = Readable.GetRects().empty() ? TRect{} : Readable.GetRects().front();
    std::vector<std::uint32_t> Block;
    std::vector<std::uint8_t> Valid;
    if (!InPlace) {
        // Block holds SW by SH words and Valid one flag for each, so pixels hidden or off the
        // surface can be told from real ones that happen to be zero.
        const std::size_t Size = static_cast<std::size_t>(SW) * SH;
        Block.resize(Size);
        Valid.assign(Size, 0);
        for (const TRect& R : Readable.GetRects())
            for (int Y = R.Top; Y < R.Bottom; ++Y) {
                const std::uint32_t* From = S->Target->Row(Y + S->Origin.Y) + (R.Left + S->Origin.X);
                // The index of this row's first readable pixel in the block. It cannot leave the
                // block, because Readable was cut to the source rectangle.
                const std::size_t At = static_cast<std::size_t>(Y - SO.Y) * SW + (R.Left - SO.X);
                if (Converts)
                    for (int I = 0; I < R.Width(); ++I)
                        Block[At + I] = ConvertSource(*S, *D, From[I]);
                else
                    std::memcpy(&Block[At], From, sizeof(std::uint32_t) * R.Width());
                std::memset(&Valid[At], 1, R.Width());
            }
    }
    TBrushSampler Sampler(*D, CurrentBrush(*D));
    // Compares the results for pattern 1 (high half) with those for pattern 0 (low half). For 0xCC
    // both are 0xC, so no pattern has to be sampled. A solid brush needs no row of samples either,
    // since one colour serves throughout.
    const bool UsesPattern = ((Code >> 4) & 0xF) != (Code & 0xF);
    const bool Constant = !UsesPattern || (Sampler.Brush && Sampler.Brush->Style == BS_SOLID);
    // The source column of each destination column of the area's bounds.
    const TRect Box = Area.GetBox();
    // Worked out once for the area's bounds and shared by its rectangles, each of which points
    // into it at its own left edge.
    std::vector<int> Column(static_cast<std::size_t>(std::max<LONG>(Box.Width(), 0)));
    if (Box.Left < Box.Right) {
        TScaleSteps Scaled(Box.Left - DO.X, SW, DW);
        // Mirroring counts from the far end: with SW = 4, step 1 becomes column 4 - 1 - 1 = 2.
        for (int X = Box.Left; X < Box.Right; ++X, ++Scaled)
            Column[X - Box.Left] = FlipX ? SW - 1 - *Scaled : *Scaled;
    }
    // Unscaled, unmirrored rows read the source row as it is; widened ones
    // pick neighbouring columns together.
    const bool Straight = SW == DW && !FlipX;
    const bool Enlarging = SW <= DW && !FlipX;
    // How many surface rows the block moves down. On one surface its sign decides which end to
    // start from, and 0 means source and destination share their rows.
    const int RowShift = (D->Origin.Y + DO.Y) - (S->Origin.Y + SO.Y);
    // A scaled plain copy onto a colour surface.
    const bool ScaledCopy = Code == 0xCC && !Straight && D->BitsPixel != 1 && CopiesColumnsToRows();
    // Of those, a copy widened by a whole factor widens each pixel in registers.
    const int Factor =
        ScaledCopy && DW % SW == 0 && DW / SW >= 2 && DW / SW <= MaxWidenFactor && WidensToRows() ? DW / SW
                                                                                                  : 0;
    // Declared outside the loops so that each rectangle can reuse the memory of the one before.
    std::vector<std::uint32_t> Pattern, Source, Result;
    std::vector<int> SourceRows;
    std::vector<std::uint32_t*> RunRows;
    for (const TRect& R : Area.GetRects()) {
        // The run of columns whose source column can be read: the columns
        // map monotonically, so the readable ones lie together.
        const int* Columns = &Column[R.Left - Box.Left];
        int K0 = 0, K1 = R.Width();
        // Trims unreadable columns from both ends. An empty ReadRect trims everything and the
        // rectangle is skipped below. With a copied block no trimming is done, as the Valid flags
        // do that work.
        if (InPlace) {
            auto CanRead = [&](int K) {
                const int At = SO.X + Columns[K];
                return At >= ReadRect.Left && At < ReadRect.Right;
            };
            while (K0 < K1 && !CanRead(K0))
                ++K0;
            while (K1 > K0 && !CanRead(K1 - 1))
                --K1;
        }
        const int N = K1 - K0;
        if (N <= 0) continue;
        // Where the run's first column lies within its source pixel.
        const int Phase = Factor ? (R.Left + K0 - DO.X) % Factor : 0;
        Source.resize(N);
        Result.resize(N);
        if (!Constant) Pattern.resize(N);
        // Names the source row whose picked columns are still in Source; -1 matches no row, so the
        // first pick always happens.
        int LastJ = -1;
        // Moving down on one surface goes from the bottom row upwards, because going down would
        // overwrite rows that are still to be read.
        auto RowAt = [&](int Step) { return Same && RowShift > 0 ? R.Bottom - 1 - Step : R.Top + Step; };
        // The source row of each row of R, stepped rather than divided.
        SourceRows.resize(R.Height());
        TScaleSteps Scaled(R.Top - DO.Y, SH, DH);
        for (int Y = 0; Y < R.Height(); ++Y, ++Scaled)
            SourceRows[Y] = FlipY ? SH - 1 - *Scaled : *Scaled;
        auto SourceRowOf = [&](int DY) { return SourceRows[DY - R.Top]; };
        for (int Step = 0; Step < R.Height(); ++Step) {
            const int DY = RowAt(Step);
            const int J = SourceRowOf(DY);
            // The scaled source row lies inside the block.
            KELDRO_ASSERT(J >= 0 && J < SH);
            // Points at the run's first column, not at the left edge of R; all the per-row work
            // below counts from there.
            std::uint32_t* Row = D->Target->Row(DY + D->Origin.Y) + (R.Left + K0 + D->Origin.X);
            // A scaled copy: the rows drawn from one source row take its
            // colours together, picked once (never on one surface in place).
            if (ScaledCopy) {
                const std::uint32_t* Line = nullptr;
                int LineCount = 0;
                if (InPlace) {
                    const int SY = SO.Y + J;
                    // A source row that cannot be read leaves its destination rows as they are.
                    if (SY < ReadRect.Top || SY >= ReadRect.Bottom) continue;
                    // Points at block column 0, which may lie left of what can be read. Only the
                    // trimmed columns are used as indices, so nothing outside ReadRect is touched.
                    Line = S->Target->Row(SY + S->Origin.Y) + (S->Origin.X + SO.X);
                    LineCount = ReadRect.Right - SO.X;
                } else {
                    const std::uint8_t* ValidRow = &Valid[static_cast<std::size_t>(J) * SW];
                    // If even one needed pixel is missing, Line stays null and the row goes
                    // through the general path, which can skip single pixels.
                    if (std::all_of(Columns + K0, Columns + K1,
                                    [ValidRow](int I) { return ValidRow[I] != 0; })) {
                        Line = &Block[static_cast<std::size_t>(J) * SW];
                        LineCount = SW;
                    }
                }
                int Run = 1;
                // Counts the following destination rows that come from the same source row.
                // Enlarged three times in height, a source row is drawn on up to three rows at
                // once.
                while (Line && Step + Run < R.Height() && SourceRowOf(RowAt(Step + Run)) == J)
                    ++Run;
                RunRows.resize(Run);
                for (int I = 0; Line && I < Run; ++I)
                    RunRows[I] = D->Target->Row(RowAt(Step + I) + D->Origin.Y) + (R.Left + K0 + D->Origin.X);
                if (Line) {
                    if (Factor)
                        WidenToRows(RunRows.data(), Run, Line + Columns[K0], Phase, Factor, N, FlipX);
                    else
                        CopyColumnsToRows(RunRows.data(), Run, Line, LineCount, Columns + K0, N, Enlarging);
                    // The loop's own increment accounts for the last row of the run.
                    Step += Run - 1;
                    // This path did not fill Source, so a later row must not take it for a
                    // finished pick.
                    LastJ = -1;
                    continue;
                }
            }
            const std::uint32_t* From = Source.data();
            const std::uint8_t* ValidRow = nullptr;
            if (InPlace) {
                const int SY = SO.Y + J;
                if (SY < ReadRect.Top || SY >= ReadRect.Bottom) continue;
                // Block column I lies at Shift + I of the surface row.
                const std::uint32_t* SourceRow = S->Target->Row(SY + S->Origin.Y);
                const int Shift = S->Origin.X + SO.X;
                // A move along its own row reads the row before writing it.
                if (Straight && Same && RowShift == 0)
                    std::copy_n(SourceRow + (Shift + Columns[K0]), N, Source.data());
                else if (Straight)
                    From = SourceRow + (Shift + Columns[K0]);
                else if (J != LastJ)
                    PickColumns(Source.data(), SourceRow + Shift, ReadRect.Right - SO.X, Columns + K0, N,
                                Enlarging);
            } else {
                const std::uint32_t* BlockRow = &Block[static_cast<std::size_t>(J) * SW];
                ValidRow = &Valid[static_cast<std::size_t>(J) * SW];
                if (Straight)
                    From = BlockRow + Columns[K0];
                else if (J != LastJ)
                    PickColumns(Source.data(), BlockRow, SW, Columns + K0, N, Enlarging);
            }
            LastJ = J;
            // Pixels for which the sampler returns false take part with a pattern of 0.
            if (!Constant)
                for (int K = 0; K < N; ++K)
                    if (!Sampler.At(R.Left + K0 + K, DY, Pattern[K])) Pattern[K] = 0;
            // Rows read in place carry no flags, because their columns were already trimmed to
            // readable ones.
            const bool AllValid =
                !ValidRow || (Straight ? std::memchr(ValidRow + Columns[K0], 0, N) == nullptr
                                       : std::all_of(Columns + K0, Columns + K1,
                                                     [ValidRow](int I) { return ValidRow[I] != 0; }));
            // A row with gaps is combined in Result, starting from a copy of the destination, and
            // only its valid pixels are stored afterwards. A complete row is combined directly on
            // the surface.
            std::uint32_t* Out = AllValid ? Row : Result.data();
            if (!AllValid) std::copy_n(Row, N, Out);
            if (Constant)
                Rop3RowSolid(Code, Sampler.Solid, From, Out, N);
            else
                Rop3Row(Code, Pattern.data(), From, Out, N);
            // A monochrome destination holds only black and white: anything other than exact white
            // turns black, while the top byte is kept.
            if (D->BitsPixel == 1)
                for (int K = 0; K < N; ++K)
                    Out[K] = (Out[K] & 0xFF000000u) | ((Out[K] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0);
            if (!AllValid)
                for (int K = 0; K < N; ++K)
                    if (ValidRow[Columns[K0 + K]]) Row[K] = Out[K];
        }
    }
    // Runs once after all the rectangles, since it converts the whole bitmap each time.
    if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
    return TRUE;
}

// An unscaled StretchBlt: passing the same sizes for both sides means no scaling, and a negative
// size flips both sides and so mirrors nothing.
BOOL BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, DWORD Rop) {
    if (!RopUsesSource(RopCode(Rop))) return PatBlt(Dest, X, Y, Width, Height, Rop);
    return StretchBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, Width, Height, Rop);
}

// Copies pixel by pixel, leaving out those that match the key colour. Sizes must be positive, so
// there is no mirroring here, and pixels that fall off either surface are passed over.
BOOL TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                    int SrcHeight, UINT Transparent) {
    TDCObject* D = GdiDC(Dest);
    TDCObject* S = GdiDC(Src);
    if (!D || !S || !D->Target || !S->Target || Width <= 0 || Height <= 0 || SrcWidth <= 0 || SrcHeight <= 0)
        return FALSE;
    std::uint32_t Key = ColorToPixel(ResolveColor(Transparent));
    TPoint DO = ToDevice(*D, X, Y), SO = ToDevice(*S, SrcX, SrcY);
    PrepareScreenForReading(*S, Bounds(SO.X + S->Origin.X, SO.Y + S->Origin.Y, SrcWidth, SrcHeight));
    TRegionData Area = TRegionData(Bounds(DO.X, DO.Y, Width, Height)).Intersect(EffectiveClip(*D));
    NoteDrawn(*D, Area.GetBox());
    for (const TRect& R : Area.GetRects())
        for (int DY = R.Top; DY < R.Bottom; ++DY)
            for (int DX = R.Left; DX < R.Right; ++DX) {
                // Scales the offset inside the block by integer division: 10 source columns over
                // 30 put offset 7 at 7 * 10 / 30 = 2.
                int SX = SO.X + (DX - DO.X) * SrcWidth / Width + S->Origin.X;
                int SY = SO.Y + (DY - DO.Y) * SrcHeight / Height + S->Origin.Y;
                int TX = DX + D->Origin.X, TY = DY + D->Origin.Y;
                if (!S->Target->Inside(SX, SY) || !D->Target->Inside(TX, TY)) continue;
                // The key is compared after conversion, so for a monochrome source on a colour DC
                // it is matched against the destination's text or background colour.
                std::uint32_t V = ConvertSource(*S, *D, S->Target->Row(SY)[SX]);
                if ((V & 0xFFFFFF) == Key) continue;
                Store(D->Target->Row(TY)[TX], V);
            }
    return TRUE;
}

// Shifts the pixels of Area within itself. The strip the move uncovers keeps its old contents, and
// pixels that would leave Area are dropped.
void GdiScrollSurface(TSurface& Surface, const TRect& Area, int DX, int DY) {
    TRect Src{std::max<LONG>(Area.Left, 0), std::max<LONG>(Area.Top, 0),
              std::min<LONG>(Area.Right, Surface.Width), std::min<LONG>(Area.Bottom, Surface.Height)};
    if (Src.Left >= Src.Right || Src.Top >= Src.Bottom) return;
    // The part of Src that lands inside Src, moved a row at a time against
    // the direction of the move so that no row is overwritten before it is read.
    const int X0 = std::max<int>(Src.Left, Src.Left - DX), X1 = std::min<int>(Src.Right, Src.Right - DX);
    const int Y0 = std::max<int>(Src.Top, Src.Top - DY), Y1 = std::min<int>(Src.Bottom, Src.Bottom - DY);
    if (X0 >= X1 || Y0 >= Y1) return;
    const std::size_t Bytes = sizeof(std::uint32_t) * (X1 - X0);
    for (int K = 0; K < Y1 - Y0; ++K) {
        const int Y = DY > 0 ? Y1 - 1 - K : Y0 + K;
        // A purely sideways move overlaps within its own row, which memmove allows and memcpy does
        // not.
        std::memmove(Surface.Row(Y + DY) + X0 + DX, Surface.Row(Y) + X0, Bytes);
    }
}

// ---------------------------------------------------- affine and masked blits
BOOL PlgBlt(HDC Dest, const TPoint* Points, HDC Src, int SrcX, int SrcY, int Width, int Height, HBITMAP Mask,
            int MaskX, int MaskY) {
    TDCObject* D = GdiDC(Dest);
    TDCObject* S = GdiDC(Src);
    if (!D || !S || !Points || !D->Target || !S->Target || Width <= 0 || Height <= 0) return FALSE;
    TBitmapObject* M = Mask ? BitmapOf(Mask) : nullptr;
    // A mask handle that names no bitmap fails the call, while a null one means that no mask is
    // used.
    if (Mask && !M) return FALSE;
    if (S->Bitmap) SyncForeignToSurface(*BitmapOf(S->Bitmap));
    PrepareScreenForReading(*S, TRect{0, 0, S->Target->Width, S->Target->Height});
    TPoint P0 = ToDevice(*D, Points[0].X, Points[0].Y), P1 = ToDevice(*D, Points[1].X, Points[1].Y),
           P2 = ToDevice(*D, Points[2].X, Points[2].Y);
    // Source unit steps along x and y in the destination.
    double AX = double(P1.X - P0.X) / Width, AY = double(P1.Y - P0.Y) / Width;
    double BX = double(P2.X - P0.X) / Height, BY = double(P2.Y - P0.Y) / Height;
    // Zero when the three points lie on one line; such a shape has no area and the mapping cannot
    // be inverted.
    double Det = AX * BY - AY * BX;
    if (std::abs(Det) < 1e-9) return FALSE;
    TPoint SO = ToDevice(*S, SrcX, SrcY);
    // The fourth corner is P1 + P2 - P0, so the bounds cover the whole parallelogram and not just
    // the three given points.
    int MinX = std::min({P0.X, P1.X, P2.X, P1.X + P2.X - P0.X}),
        MaxX = std::max({P0.X, P1.X, P2.X, P1.X + P2.X - P0.X});
    int MinY = std::min({P0.Y, P1.Y, P2.Y, P1.Y + P2.Y - P0.Y}),
        MaxY = std::max({P0.Y, P1.Y, P2.Y, P1.Y + P2.Y - P0.Y});
    TRegionData Area = TRegionData({MinX, MinY, MaxX + 1, MaxY + 1}).Intersect(EffectiveClip(*D));
    NoteDrawn(*D, Area.GetBox());
    for (const TRect& R : Area.GetRects())
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                // Inverse map of the pixel centre.
                double DX = X + 0.5 - P0.X, DY = Y + 0.5 - P0.Y;
                // Solves for the source position. With P0 at (0,0), P1 at (20,0), P2 at (0,20) and
                // a 10 by 10 source, AX = BY = 2 and Det = 4. Pixel (5,3) has its centre at
                // (5.5,3.5), giving U = 2.75 and V = 1.75, so source pixel (2,1).
                double U = (DX * BY - DY * BX) / Det, V = (AX * DY - AY * DX) / Det;
                // Tested before the cast, because truncation would turn -0.3 into 0 and smear the
                // first row or column past the edge.
                if (U < 0 || V < 0 || U >= Width || V >= Height) continue;
                int SXi = static_cast<int>(U), SYi = static_cast<int>(V);
                // Only white mask pixels let the source through; positions outside the mask count
                // as not white.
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

// Draws with one raster code where the mask is white and with another elsewhere. Rop carries the
// first in bits 16 to 23 and the second in bits 24 to 31: 0xAACC0020 copies the source under white
// and leaves the rest alone, since 0xAA keeps the destination. Without a mask, only the first is
// used.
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
    NoteDrawn(*D, Box);
    // Reads the box from the surface; positions off the surface stay 0, and neither Restore nor
    // the final merge writes them back.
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
    // The code for the non-white part runs first and is moved to bits 16 to 23, where BitBlt
    // expects it. Its result is saved in BackResult.
    BitBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, (DWORD(Back) << 16));
    std::vector<std::uint32_t> BackResult;
    Snapshot(BackResult);
    // The second operation must start from the original destination, as its raster code may
    // combine with what is there.
    Restore(Before);
    BitBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, (DWORD(Fore) << 16));
    for (int J = 0; J < Height; ++J)
        for (int I = 0; I < Width; ++I) {
            int MX = MaskX + I, MY = MaskY + J;
            // Positions outside the mask count as black and so take the second operation's result.
            bool White = M->Surface->Inside(MX, MY) && IsMonoWhite(M->Surface->Row(MY)[MX]);
            int TX = Box.Left + I + D->Origin.X, TY = Box.Top + J + D->Origin.Y;
            // The surface already shows the first operation, so only the other pixels are
            // replaced. Where clipping kept BitBlt from drawing, BackResult holds the old pixel
            // and nothing changes.
            if (!White && D->Target->Inside(TX, TY)) D->Target->Row(TY)[TX] = BackResult[J * Width + I];
        }
    // The merge wrote to the surface after BitBlt had done its own sync, so the section's bytes
    // have to be refreshed again.
    if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
    return TRUE;
}

// Loads the DIB into a temporary 32-bit bitmap and lets StretchBlt do the scaling, clipping and
// raster work. The whole DIB is converted even if only a part is drawn. Success returns the height
// of the source block, failure 0.
int StretchDIBits(HDC DC, int X, int Y, int Width, int Height, int SrcX, int SrcY, int SrcWidth,
                  int SrcHeight, const void* Bits, const BITMAPINFO* Info, UINT Usage, DWORD Rop) {
    if (!Info || !Bits) return 0;
    const BITMAPINFOHEADER& H = Info->bmiHeader;
    int Rows = H.biHeight < 0 ? -H.biHeight : H.biHeight;
    HBITMAP B = CreateCompatibleBitmap(nullptr, H.biWidth, Rows);
    // Runs on every return from here on. On the full path that is after M has let go of the bitmap
    // and been deleted.
    ScopeGuard FreeBitmap([B] { DeleteObject(B); });
    if (!B || !SetDIBits(nullptr, B, 0, static_cast<UINT>(Rows), Bits, Info, Usage)) return 0;
    // Source coordinates of a DIB count from its bottom row when bottom-up.
    if (H.biHeight > 0) SrcY = Rows - SrcY - SrcHeight;
    HDC M = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(M, B);
    BOOL Ok = StretchBlt(DC, X, Y, Width, Height, M, SrcX, SrcY, SrcWidth, SrcHeight, Rop);
    // The old bitmap goes back in before the DC is deleted, so that B is no longer selected when
    // the guard deletes it.
    SelectObject(M, Old);
    DeleteDC(M);
    return Ok ? std::abs(SrcHeight) : 0;
}

// Size comes from Header and pixel format from Info, while the depth follows the DC through
// CreateCompatibleBitmap and not the header's bit count. Bits are loaded only if CBM_INIT is set
// and both Bits and Info are given; otherwise the bitmap stays as created.
HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, DWORD Init, const void* Bits,
                       const BITMAPINFO* Info, UINT Usage) {
    if (!Header) return nullptr;
    int Rows = Header->biHeight < 0 ? -Header->biHeight : Header->biHeight;
    HBITMAP B = CreateCompatibleBitmap(DC, Header->biWidth, Rows);
    if (B && (Init & CBM_INIT) && Bits && Info)
        SetDIBits(DC, B, 0, static_cast<UINT>(Rows), Bits, Info, Usage);
    return B;
}
