// The fast fills and copies against the general raster path: every case is
// drawn twice on identical surfaces, once with the fast paths and once
// without, and the two must agree on every word (alpha bytes included),
// on the return value, and on whether the fast path took the case.
#include "platform/win/Gdi.h"
#include "platform/win/WinInternal.h"

#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace WinImpl;

namespace {

constexpr int W = 37, H = 29;

enum class TKind { TopDown, BottomUp, Mono, Dib24 };

std::uint32_t Seed(int X, int Y, int Salt) {
    std::uint32_t V = static_cast<std::uint32_t>(X) * 73856093u ^ static_cast<std::uint32_t>(Y) * 19349663u ^
                      static_cast<std::uint32_t>(Salt) * 83492791u;
    V ^= V >> 13;
    return V * 0x9E3779B1u;
}

HBITMAP MakeBitmap(TKind Kind, int Salt) {
    if (Kind == TKind::Mono) {
        std::vector<BYTE> Bits(static_cast<std::size_t>((W + 15) / 16 * 2) * H);
        for (std::size_t I = 0; I < Bits.size(); ++I)
            Bits[I] = static_cast<BYTE>(Seed(static_cast<int>(I), 0, Salt));
        return CreateBitmap(W, H, 1, 1, Bits.data());
    }
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = W;
    Info.bmiHeader.biHeight = Kind == TKind::TopDown ? -H : H;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = Kind == TKind::Dib24 ? 24 : 32;
    void* Bits = nullptr;
    HBITMAP B = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!B) return nullptr;
    if (Kind == TKind::Dib24) {
        auto* P = static_cast<BYTE*>(Bits);
        for (int I = 0; I < (W * 3 + 3) / 4 * 4 * H; ++I)
            P[I] = static_cast<BYTE>(Seed(I, 1, Salt));
    } else {
        // Every word differs, alpha byte included: a fast path must carry
        // the destination's alpha exactly as the general one does.
        auto* P = static_cast<std::uint32_t*>(Bits);
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                P[Y * W + X] = Seed(X, Y, Salt);
    }
    return B;
}

// A destination and a source memory DC over fresh, seeded bitmaps.
struct TScene {
    HDC Dst = CreateCompatibleDC(nullptr), Src = CreateCompatibleDC(nullptr);
    HBITMAP DstBitmap, SrcBitmap;
    HGDIOBJ OldDst, OldSrc;
    TScene(TKind DstKind, TKind SrcKind)
        : DstBitmap(MakeBitmap(DstKind, 1)), SrcBitmap(MakeBitmap(SrcKind, 2)),
          OldDst(SelectObject(Dst, DstBitmap)), OldSrc(SelectObject(Src, SrcBitmap)) {}
    ~TScene() {
        SelectObject(Dst, OldDst);
        SelectObject(Src, OldSrc);
        DeleteObject(DstBitmap);
        DeleteObject(SrcBitmap);
        DeleteDC(Dst);
        DeleteDC(Src);
    }
    // Every word of both surfaces and the caller-visible bits of sections
    // of another format.
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> Out;
        for (HBITMAP B : {DstBitmap, SrcBitmap}) {
            TBitmapObject* Object = BitmapOf(B);
            const TSurface& S = *Object->Surface;
            for (int Y = 0; Y < S.Height; ++Y)
                Out.insert(Out.end(), S.Row(Y), S.Row(Y) + S.Width);
            for (BYTE Byte : Object->ForeignBits)
                Out.push_back(Byte);
        }
        return Out;
    }
};

struct TCase {
    std::string Name;
    TKind DstKind = TKind::TopDown, SrcKind = TKind::TopDown;
    std::function<void(TScene&)> Prepare;
    std::function<BOOL(TScene&)> Draw;
    bool Fast;
};

struct TOutcome {
    BOOL Result;
    bool TookFast;
    std::vector<std::uint32_t> Pixels;
};

TOutcome Run(const TCase& Case, bool Fast) {
    SetGdiFastPaths(Fast);
    TScene Scene(Case.DstKind, Case.SrcKind);
    if (Case.Prepare) Case.Prepare(Scene);
    unsigned long Before = GdiFastPathCalls();
    BOOL Result = Case.Draw(Scene);
    bool Took = GdiFastPathCalls() != Before;
    SetGdiFastPaths(true);
    return {Result, Took, Scene.Pixels()};
}

void ExpectSame(const TCase& Case) {
    SCOPED_TRACE(Case.Name);
    TOutcome General = Run(Case, false);
    TOutcome Fast = Run(Case, true);
    EXPECT_FALSE(General.TookFast);
    EXPECT_EQ(Fast.TookFast, Case.Fast);
    EXPECT_EQ(Fast.Result, General.Result);
    ASSERT_EQ(Fast.Pixels.size(), General.Pixels.size());
    std::size_t Differ = 0, First = 0;
    for (std::size_t I = 0; I < Fast.Pixels.size(); ++I)
        if (Fast.Pixels[I] != General.Pixels[I] && Differ++ == 0) First = I;
    EXPECT_EQ(Differ, 0u) << "first at word " << First;
}

// The clips and coordinate mappings each drawing is tried under; the flag
// says whether the clip is still one rectangle.
struct TSetting {
    const char* Name;
    std::function<void(HDC)> Apply;
    bool Rectangular;
};

const std::vector<TSetting>& Settings() {
    static const std::vector<TSetting> List = {
        {"unclipped", nullptr, true},
        {"rect clip", [](HDC DC) { IntersectClipRect(DC, 4, 3, 30, 22); }, true},
        {"empty clip", [](HDC DC) { IntersectClipRect(DC, 10, 10, 10, 20); }, true},
        {"clip off the surface", [](HDC DC) { IntersectClipRect(DC, 50, 40, 90, 90); }, true},
        {"viewport and window origins",
         [](HDC DC) {
             SetViewportOrgEx(DC, 5, -3, nullptr);
             SetWindowOrgEx(DC, -2, 4, nullptr);
         },
         true},
        {"moved rect clip",
         [](HDC DC) {
             IntersectClipRect(DC, 2, 2, 20, 20);
             OffsetClipRgn(DC, 9, 5);
         },
         true},
        {"elliptic clip",
         [](HDC DC) {
             HRGN R = CreateEllipticRgn(2, 1, 33, 27);
             SelectClipRgn(DC, R);
             DeleteObject(R);
         },
         false},
        {"clip with a hole", [](HDC DC) { ExcludeClipRect(DC, 10, 8, 20, 16); }, false},
    };
    return List;
}

// Rectangles (left, top, right, bottom) at the edges, off the surface,
// empty and inverted.
const std::vector<TRect>& Rects() {
    static const std::vector<TRect> List = {
        {8, 6, 30, 20},
        {0, 0, W, H},
        {-10, -7, 12, 9},
        {25, 20, 200, 150},
        {-90, -90, -40, -40},
        {W, 0, W + 5, H},
        {10, 10, 10, 25},
        {30, 20, 10, 5},
        {W - 1, H - 1, W, H},
        {0, 0, W, 1},
        {0, 0, 1, H},
        {-5, 3, W + 5, 4},
        {INT_MIN / 4, 2, INT_MAX / 4, 3},
    };
    return List;
}

std::string RectName(const TRect& R) {
    return "(" + std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
           std::to_string(R.Bottom) + ")";
}

HBRUSH SysBrushArg(int Index) {
    return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(Index + 1));
}

std::size_t CountDiffering(const std::vector<std::uint32_t>& A, const std::vector<std::uint32_t>& B) {
    std::size_t Differ = 0;
    for (std::size_t I = 0; I < A.size() && I < B.size(); ++I)
        Differ += A[I] != B[I];
    return Differ;
}

} // namespace

TEST(GdiFastTest, FillRectMatchesTheGeneralPath) {
    struct TBrushCase {
        const char* Name;
        std::function<HBRUSH()> Make;
        bool Solid;
        bool Owned;
    };
    const TBrushCase Brushes[] = {
        {"solid", [] { return CreateSolidBrush(RGB(200, 30, 90)); }, true, true},
        {"system colour", [] { return SysBrushArg(COLOR_BTNFACE); }, true, false},
        {"hatched", [] { return CreateHatchBrush(HS_DIAGCROSS, RGB(1, 2, 3)); }, false, true},
        {"null", [] { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }, false, false},
    };
    for (const TBrushCase& Brush : Brushes)
        for (const TSetting& Setting : Settings())
            for (const TRect& R : Rects())
                for (TKind Kind : {TKind::TopDown, TKind::BottomUp, TKind::Dib24, TKind::Mono}) {
                    TCase Case;
                    Case.Name = std::string("FillRect ") + Brush.Name + " " + Setting.Name + " " +
                                RectName(R) + " kind " + std::to_string(static_cast<int>(Kind));
                    Case.DstKind = Kind;
                    Case.Prepare = [&](TScene& S) {
                        if (Setting.Apply) Setting.Apply(S.Dst);
                    };
                    Case.Draw = [&](TScene& S) {
                        HBRUSH B = Brush.Make();
                        BOOL Ok = FillRect(S.Dst, &R, B);
                        if (Brush.Owned) DeleteObject(B);
                        return Ok;
                    };
                    Case.Fast = Brush.Solid && Setting.Rectangular && Kind != TKind::Mono;
                    ExpectSame(Case);
                }
}

TEST(GdiFastTest, PatBltTakesTheFastPathOnlyForConstantFills) {
    // Every raster operation: only the three that write one value per pixel
    // are fast; the others, source ones included, stay general.
    for (int Code = 0; Code < 256; ++Code)
        for (bool Hatched : {false, true})
            for (const TSetting& Setting : {Settings()[0], Settings()[1], Settings()[6]}) {
                TCase Case;
                Case.Name =
                    "PatBlt rop " + std::to_string(Code) + (Hatched ? " hatched " : " solid ") + Setting.Name;
                Case.Prepare = [&](TScene& S) {
                    if (Setting.Apply) Setting.Apply(S.Dst);
                    SelectObject(S.Dst, Hatched ? CreateHatchBrush(HS_CROSS, RGB(9, 200, 7))
                                                : CreateSolidBrush(RGB(9, 200, 7)));
                    SetBkColor(S.Dst, RGB(40, 50, 60));
                };
                Case.Draw = [Code](TScene& S) {
                    BOOL Ok = PatBlt(S.Dst, 30, 25, -22, -17, static_cast<DWORD>(Code) << 16);
                    DeleteObject(SelectObject(S.Dst, GetStockObject(WHITE_BRUSH)));
                    return Ok;
                };
                Case.Fast =
                    Setting.Rectangular && (Code == 0x00 || Code == 0xFF || (Code == 0xF0 && !Hatched));
                ExpectSame(Case);
            }
}

TEST(GdiFastTest, BitBltEveryRopMatchesTheGeneralPath) {
    for (int Code = 0; Code < 256; ++Code) {
        bool UsesSource = ((Code >> 2) & 0x33) != (Code & 0x33);
        TCase Case;
        Case.Name = "BitBlt rop " + std::to_string(Code);
        Case.Prepare = [](TScene& S) {
            SelectObject(S.Dst, CreateSolidBrush(RGB(120, 7, 77)));
            IntersectClipRect(S.Dst, 3, 2, 33, 26);
        };
        Case.Draw = [Code](TScene& S) {
            BOOL Ok = BitBlt(S.Dst, 2, 4, 25, 20, S.Src, 6, 1, static_cast<DWORD>(Code) << 16);
            DeleteObject(SelectObject(S.Dst, GetStockObject(WHITE_BRUSH)));
            return Ok;
        };
        Case.Fast = UsesSource ? Code == 0xCC : (Code == 0x00 || Code == 0xFF || Code == 0xF0);
        ExpectSame(Case);
    }
}

TEST(GdiFastTest, StretchBltCopiesMatchTheGeneralPath) {
    struct TGeometry {
        int X, Y, Width, Height, SrcX, SrcY, SrcWidth, SrcHeight;
    };
    const TGeometry Geometries[] = {
        {3, 2, 20, 15, 5, 4, 20, 15},     // plain copy
        {0, 0, W, H, 0, 0, W, H},         // whole surface
        {-6, -4, 20, 15, 0, 0, 20, 15},   // off the destination's top-left
        {25, 20, 20, 15, 0, 0, 20, 15},   // past its bottom-right
        {3, 2, 20, 15, -8, -5, 20, 15},   // source partly off its surface
        {3, 2, 20, 15, 30, 22, 20, 15},   // source mostly past its end
        {3, 2, 20, 15, 100, 100, 20, 15}, // source wholly off
        {60, 60, 10, 10, 0, 0, 10, 10},   // destination wholly off
        {2, 1, 33, 26, 4, 3, 11, 9},      // enlarged
        {0, 0, W, H, 3, 2, 25, 20},       // enlarged by a fraction
        {0, 0, W, H, 0, 0, W - 1, H - 3}, // enlarged by one column
        {2, 1, 9, 7, 0, 0, W, H},         // reduced
        {30, 2, -20, 15, 2, 3, 20, 15},   // mirrored left-right
        {3, 25, 20, -15, 2, 3, 20, 15},   // upside down
        {3, 2, 20, 15, 25, 20, -20, -15}, // both, through the source's sizes
        {3, 2, 20, 15, 2, 3, -13, 17},    // mirrored and scaled
        {3, 2, 0, 15, 2, 3, 20, 15},      // nothing wide
        {3, 2, 20, 15, 2, 3, 20, 0},      // nothing high in the source
    };
    const std::pair<TKind, TKind> Kinds[] = {
        {TKind::TopDown, TKind::TopDown},  {TKind::BottomUp, TKind::TopDown},
        {TKind::TopDown, TKind::BottomUp}, {TKind::Dib24, TKind::Dib24},
        {TKind::Mono, TKind::TopDown},     {TKind::TopDown, TKind::Mono},
        {TKind::Mono, TKind::Mono},
    };
    for (const TGeometry& G : Geometries)
        for (const auto& [DstKind, SrcKind] : Kinds)
            for (const TSetting& Setting : Settings()) {
                TCase Case;
                Case.Name = "StretchBlt " + std::to_string(G.X) + "," + std::to_string(G.Y) + " " +
                            std::to_string(G.Width) + "x" + std::to_string(G.Height) + " from " +
                            std::to_string(G.SrcX) + "," + std::to_string(G.SrcY) + " " +
                            std::to_string(G.SrcWidth) + "x" + std::to_string(G.SrcHeight) + " kinds " +
                            std::to_string(static_cast<int>(DstKind)) +
                            std::to_string(static_cast<int>(SrcKind)) + " " + Setting.Name;
                Case.DstKind = DstKind;
                Case.SrcKind = SrcKind;
                Case.Prepare = [&](TScene& S) {
                    if (Setting.Apply) Setting.Apply(S.Dst);
                    // A moved source origin must move what is read, not the clip.
                    SetViewportOrgEx(S.Src, 1, -2, nullptr);
                    SetTextColor(S.Dst, RGB(10, 20, 30));
                    SetBkColor(S.Dst, RGB(240, 230, 220));
                };
                Case.Draw = [&](TScene& S) {
                    return StretchBlt(S.Dst, G.X, G.Y, G.Width, G.Height, S.Src, G.SrcX, G.SrcY, G.SrcWidth,
                                      G.SrcHeight, SRCCOPY);
                };
                bool Drawn = G.Width != 0 && G.Height != 0 && G.SrcWidth != 0 && G.SrcHeight != 0;
                Case.Fast = Drawn && Setting.Rectangular && DstKind != TKind::Mono && SrcKind != TKind::Mono;
                ExpectSame(Case);
            }
}

TEST(GdiFastTest, CopiesWithinOneSurfaceReadBeforeTheyWrite) {
    // Overlapping moves in every direction, plain and scaled, and a source
    // clipped by the destination's own visible area.
    struct TMove {
        int DX, DY, Width, Height, SrcWidth, SrcHeight;
    };
    const TMove Moves[] = {
        {3, 2, 20, 15, 20, 15},  {-3, -2, 20, 15, 20, 15}, {0, 4, 30, 20, 30, 20},  {5, 0, 30, 20, 30, 20},
        {0, 0, 30, 20, 30, 20},  {4, -3, 25, 18, 25, 18},  {-4, 3, 25, 18, 25, 18}, {2, 1, 30, 24, 15, 12},
        {-1, -2, 12, 9, 30, 24}, {1, 1, -20, 15, 20, 15},  {-5, 0, 30, 20, 30, 20}, {0, -4, 30, 20, 30, 20},
    };
    for (const TMove& M : Moves)
        for (TKind Kind : {TKind::TopDown, TKind::BottomUp}) {
            TCase Case;
            Case.Name = "move by " + std::to_string(M.DX) + "," + std::to_string(M.DY) + " size " +
                        std::to_string(M.Width) + "x" + std::to_string(M.Height) + " from " +
                        std::to_string(M.SrcWidth) + "x" + std::to_string(M.SrcHeight) + " kind " +
                        std::to_string(static_cast<int>(Kind));
            Case.DstKind = Kind;
            Case.Draw = [&](TScene& S) {
                return StretchBlt(S.Dst, 5 + M.DX, 4 + M.DY, M.Width, M.Height, S.Dst, 5, 4, M.SrcWidth,
                                  M.SrcHeight, SRCCOPY);
            };
            Case.Fast = true;
            ExpectSame(Case);
        }
}

// Window DCs: the device origin lies inside the top-level surface and the
// visible region is the system's; a child's area is one rectangle, a parent
// that clips its children is not.
class GdiFastWindowTest : public TWinTest {};

TEST_F(GdiFastWindowTest, WindowDCsMatchTheGeneralPath) {
    HWND Top = Create("top", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 80, 60);
    HWND Child = Create("child", WS_CHILD | WS_VISIBLE, 12, 9, 40, 30, Top);
    TSurface* Surface = Find(Top)->Surface.get();
    ASSERT_NE(Surface, nullptr);
    auto Seeded = [&] {
        for (int Y = 0; Y < Surface->Height; ++Y)
            for (int X = 0; X < Surface->Width; ++X)
                Surface->Row(Y)[X] = Seed(X, Y, 3);
    };
    auto Pixels = [&] {
        std::vector<std::uint32_t> Out;
        for (int Y = 0; Y < Surface->Height; ++Y)
            Out.insert(Out.end(), Surface->Row(Y), Surface->Row(Y) + Surface->Width);
        return Out;
    };
    struct TWindowCase {
        const char* Name;
        HWND Wnd;
        std::function<void(HDC)> Draw;
        bool Fast;
    };
    const TWindowCase Cases[] = {
        {"child fill", Child,
         [](HDC DC) {
             TRect R{-5, -5, 30, 50};
             FillRect(DC, &R, SysBrushArg(COLOR_HIGHLIGHT));
         },
         true},
        {"child copy onto itself", Child, [](HDC DC) { BitBlt(DC, 3, 2, 40, 30, DC, 0, 0, SRCCOPY); }, true},
        {"child stretch onto itself", Child,
         [](HDC DC) { StretchBlt(DC, 0, 0, 40, 30, DC, 5, 5, 13, 9, SRCCOPY); }, true},
        {"parent around its child", Top,
         [](HDC DC) {
             TRect R{0, 0, 80, 60};
             FillRect(DC, &R, SysBrushArg(COLOR_WINDOW));
         },
         false},
        {"parent copy around its child", Top, [](HDC DC) { BitBlt(DC, 2, 2, 70, 50, DC, 0, 0, SRCCOPY); },
         false},
    };
    for (const TWindowCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::vector<std::uint32_t> Result[2];
        bool Took[2] = {};
        for (int Fast = 0; Fast < 2; ++Fast) {
            Seeded();
            SetGdiFastPaths(Fast == 1);
            HDC DC = GetDC(Case.Wnd);
            unsigned long Before = GdiFastPathCalls();
            Case.Draw(DC);
            Took[Fast] = GdiFastPathCalls() != Before;
            ReleaseDC(Case.Wnd, DC);
            SetGdiFastPaths(true);
            Result[Fast] = Pixels();
        }
        EXPECT_FALSE(Took[0]);
        EXPECT_EQ(Took[1], Case.Fast);
        EXPECT_EQ(Result[0], Result[1]);
        EXPECT_NE(Result[1], (Seeded(), Pixels())) << "the case drew nothing";
    }
}

// The general path itself against the raster operation applied pixel by
// pixel: every code, with and without a source, plain and scaled, under a
// clip of several rectangles (which no fast path takes).
TEST(GdiFastTest, TheGeneralPathMatchesThePixelByPixelRule) {
    constexpr COLORREF BrushColour = RGB(120, 7, 77);
    const TRect Hole{10, 8, 20, 16};
    struct TGeometry {
        int X, Y, Width, Height, SrcX, SrcY, SrcWidth, SrcHeight;
    };
    const TGeometry Geometries[] = {{2, 4, 25, 20, 6, 1, 25, 20}, {1, 2, 33, 24, 3, 2, 11, 9}};
    for (const TGeometry& G : Geometries)
        for (int Code = 0; Code < 256; ++Code) {
            SCOPED_TRACE("rop " + std::to_string(Code) + " width " + std::to_string(G.SrcWidth));
            SetGdiFastPaths(false);
            TScene S(TKind::TopDown, TKind::TopDown);
            const std::vector<std::uint32_t> Before = S.Pixels();
            HBRUSH Brush = CreateSolidBrush(BrushColour);
            HGDIOBJ OldBrush = SelectObject(S.Dst, Brush);
            ExcludeClipRect(S.Dst, Hole.Left, Hole.Top, Hole.Right, Hole.Bottom);
            EXPECT_TRUE(StretchBlt(S.Dst, G.X, G.Y, G.Width, G.Height, S.Src, G.SrcX, G.SrcY, G.SrcWidth,
                                   G.SrcHeight, static_cast<DWORD>(Code) << 16));
            SelectObject(S.Dst, OldBrush);
            DeleteObject(Brush);
            SetGdiFastPaths(true);
            const std::vector<std::uint32_t> After = S.Pixels();
            const std::uint32_t* Dst = Before.data();
            const std::uint32_t* Src = Before.data() + W * H;
            std::size_t Differ = 0;
            for (int Y = 0; Y < H; ++Y)
                for (int X = 0; X < W; ++X) {
                    std::uint32_t Want = Dst[Y * W + X];
                    const bool Inside = X >= G.X && X < G.X + G.Width && Y >= G.Y && Y < G.Y + G.Height;
                    const bool Clipped = X >= Hole.Left && X < Hole.Right && Y >= Hole.Top && Y < Hole.Bottom;
                    const int SX = G.SrcX + (X - G.X) * G.SrcWidth / G.Width,
                              SY = G.SrcY + (Y - G.Y) * G.SrcHeight / G.Height;
                    if (Inside && !Clipped && SX >= 0 && SX < W && SY >= 0 && SY < H)
                        Want = (Want & 0xFF000000u) |
                               (Rop3(static_cast<BYTE>(Code), ColorToPixel(BrushColour), Src[SY * W + SX], Want) &
                                0x00FFFFFFu);
                    if (After[Y * W + X] != Want) ++Differ;
                }
            EXPECT_EQ(Differ, 0u);
        }
}

// Scrolling a window's pixels moves them within one surface: against a
// copy taken first, for moves every way and areas partly off the surface.
TEST(GdiFastTest, ScrollingASurfaceMovesWhatACopyWouldMove) {
    const TRect Areas[] = {{0, 0, W, H}, {3, 2, 30, 25}, {-4, -3, 20, 15}, {20, 10, W + 9, H + 9}, {5, 5, 5, 9}};
    for (const TRect& Area : Areas)
        for (int DY = -3; DY <= 3; ++DY)
            for (int DX = -4; DX <= 4; DX += 2) {
                SCOPED_TRACE(RectName(Area) + " by " + std::to_string(DX) + "," + std::to_string(DY));
                TSurface S;
                S.Allocate(W, H);
                for (int Y = 0; Y < H; ++Y)
                    for (int X = 0; X < W; ++X)
                        S.Row(Y)[X] = Seed(X, Y, 3);
                TSurface Want;
                Want.Allocate(W, H);
                for (int Y = 0; Y < H; ++Y)
                    std::copy_n(S.Row(Y), W, Want.Row(Y));
                const TRect In{std::max<LONG>(Area.Left, 0), std::max<LONG>(Area.Top, 0),
                               std::min<LONG>(Area.Right, W), std::min<LONG>(Area.Bottom, H)};
                for (int Y = In.Top; Y < In.Bottom; ++Y)
                    for (int X = In.Left; X < In.Right; ++X)
                        if (X + DX >= In.Left && X + DX < In.Right && Y + DY >= In.Top && Y + DY < In.Bottom)
                            Want.Row(Y + DY)[X + DX] = S.Row(Y)[X];
                GdiScrollSurface(S, Area, DX, DY);
                for (int Y = 0; Y < H; ++Y)
                    ASSERT_TRUE(std::equal(S.Row(Y), S.Row(Y) + W, Want.Row(Y))) << "row " << Y;
            }
}

// The row loops built for the wider vector units against the plain ones:
// every raster operation, plain, enlarged (the wide enlargement picks eight
// pixels at once) and reduced, through the general path and the fast one.
TEST(GdiFastTest, ThePlainRowLoopsGiveWhatTheWideOnesGive) {
    if (!GdiWideRows()) GTEST_SKIP() << "this processor runs the plain loops only";
    struct TGeometry {
        int X, Y, Width, Height, SrcX, SrcY, SrcWidth, SrcHeight;
    };
    const TGeometry Geometries[] = {{2, 4, 25, 20, 6, 1, 25, 20},
                                    {1, 2, 33, 24, 3, 2, 11, 9},
                                    {0, 0, W, H, 0, 0, W - 1, H - 3},
                                    {2, 1, 9, 7, 0, 0, W, H}};
    auto Draw = [](const TGeometry& G, int Code, bool Fast, bool Wide) {
        SetGdiFastPaths(Fast);
        SetGdiWideRows(Wide);
        TScene S(TKind::TopDown, TKind::TopDown);
        HBRUSH Brush = CreateSolidBrush(RGB(120, 7, 77));
        HGDIOBJ OldBrush = SelectObject(S.Dst, Brush);
        EXPECT_TRUE(StretchBlt(S.Dst, G.X, G.Y, G.Width, G.Height, S.Src, G.SrcX, G.SrcY, G.SrcWidth,
                               G.SrcHeight, static_cast<DWORD>(Code) << 16));
        SelectObject(S.Dst, OldBrush);
        DeleteObject(Brush);
        SetGdiWideRows(true);
        SetGdiFastPaths(true);
        return S.Pixels();
    };
    for (const bool Fast : {false, true})
        for (const TGeometry& G : Geometries)
            for (int Code = 0; Code < 256; ++Code) {
                SCOPED_TRACE("rop " + std::to_string(Code) + " from " + std::to_string(G.SrcWidth) + " to " +
                             std::to_string(G.Width) + (Fast ? " fast" : " general"));
                const std::vector<std::uint32_t> Wide = Draw(G, Code, Fast, true),
                                                 Plain = Draw(G, Code, Fast, false);
                ASSERT_EQ(Wide.size(), Plain.size());
                EXPECT_EQ(CountDiffering(Wide, Plain), 0u);
            }
}

namespace {

// A blit's block: destination and source rectangles, a negative size
// mirroring along its axis.
struct TBlock {
    int X, Y, Width, Height, SrcX, SrcY, SrcWidth, SrcHeight;
};

std::string BlockName(const TBlock& G) {
    return std::to_string(G.X) + "," + std::to_string(G.Y) + " " + std::to_string(G.Width) + "x" +
           std::to_string(G.Height) + " from " + std::to_string(G.SrcX) + "," + std::to_string(G.SrcY) + " " +
           std::to_string(G.SrcWidth) + "x" + std::to_string(G.SrcHeight);
}

// What StretchBlt with Code leaves on a W x H destination Dst by the rule:
// each block pixel inside the clip takes the source pixel its column and
// row scale to (counted from the far side where mirrored), where that lies
// on the source; an operation without a source covers the whole block.
// Alpha bytes stay.
std::vector<std::uint32_t> StretchByTheRule(const TBlock& G, BYTE Code, std::uint32_t Brush,
                                            const std::vector<std::uint32_t>& Dst, int DstW,
                                            const std::vector<std::uint32_t>& Src, int SrcW, int SrcH,
                                            const std::function<bool(int, int)>& Inside);

std::vector<std::uint32_t> ByTheRule(const TBlock& G, BYTE Code, std::uint32_t Brush,
                                     const std::vector<std::uint32_t>& Dst,
                                     const std::vector<std::uint32_t>& Src,
                                     const std::function<bool(int, int)>& Inside) {
    return StretchByTheRule(G, Code, Brush, Dst, W, Src, W, H, Inside);
}

// The clips the rule tests draw under: none, one rectangle (the fast
// path's), and one with a hole (several rectangles: the general path's).
struct TRuleClip {
    const char* Name;
    TRect Keep, Hole;
};
const TRuleClip RuleClips[] = {
    {"unclipped", {0, 0, W, H}, {}},
    {"rect clip", {3, 2, 31, 24}, {}},
    {"clip with a hole", {0, 0, W, H}, {9, 7, 21, 15}},
};

void ApplyClip(HDC DC, const TRuleClip& Clip) {
    IntersectClipRect(DC, Clip.Keep.Left, Clip.Keep.Top, Clip.Keep.Right, Clip.Keep.Bottom);
    if (Clip.Hole.Right > Clip.Hole.Left)
        ExcludeClipRect(DC, Clip.Hole.Left, Clip.Hole.Top, Clip.Hole.Right, Clip.Hole.Bottom);
}

bool InsideClip(const TRuleClip& Clip, int X, int Y) {
    auto In = [X, Y](const TRect& R) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; };
    return In(Clip.Keep) && !In(Clip.Hole);
}

// Draw runs under one way of drawing (0: fast path and wide rows; 1: general
// path, wide rows; 2: general path, plain loops) on DC with a solid brush of
// Color and Clip applied; the brush and the ways are put back after.
template <class Fn> void DrawByWay(HDC DC, int Way, COLORREF Color, const TRuleClip& Clip, Fn Draw) {
    HBRUSH Brush = CreateSolidBrush(Color);
    HGDIOBJ Old = SelectObject(DC, Brush);
    ApplyClip(DC, Clip);
    SetGdiFastPaths(Way == 0);
    SetGdiWideRows(Way != 2);
    Draw();
    SetGdiWideRows(true);
    SetGdiFastPaths(true);
    SelectObject(DC, Old);
    DeleteObject(Brush);
}

std::vector<std::uint32_t> Words(HBITMAP B) {
    const TSurface& S = *BitmapOf(B)->Surface;
    std::vector<std::uint32_t> Out;
    for (int Y = 0; Y < S.Height; ++Y)
        Out.insert(Out.end(), S.Row(Y), S.Row(Y) + S.Width);
    return Out;
}

// One of each row loop the raster operations have and a few that take the
// generic one.
const BYTE RuleCodes[] = {0xCC, 0x33, 0x66, 0x88, 0xEE, 0xC0, 0xFB, 0xBB, 0x44, 0x11,
                          0x5A, 0xF0, 0x00, 0xFF, 0x55, 0xAA, 0xB8, 0x1D, 0xE2, 0x96};

} // namespace

// Scaled and mirrored blits by every way of drawing (fast and general
// paths, wide and plain row loops) against the rule: integer and
// fractional enlargements of odd widths, reductions, mirroring, blocks
// across each edge of both surfaces, under each clip.
TEST(GdiFastTest, StretchedBlitsMatchTheRuleAtEveryScaleAndEdge) {
    const TBlock Blocks[] = {
        {2, 1, 34, 26, 3, 2, 17, 13},      // twice, odd source width
        {0, 0, 36, 27, 5, 4, 12, 9},       // three times
        {1, 1, 35, 20, 9, 3, 7, 5},        // five times, odd widths
        {0, 0, W, H, 4, 6, 1, 1},          // one pixel over the surface
        {0, 0, W, H, 2, 1, W - 4, H - 3},  // by a fraction
        {-9, -6, 30, 24, 0, 0, 15, 12},    // twice, across the left and top edges
        {20, 15, 30, 24, 3, 3, 15, 12},    // twice, across the right and bottom edges
        {1, 1, 30, 24, 25, 20, 15, 12},    // twice, the source across its right and bottom edges
        {1, 1, 30, 24, -8, -5, 15, 12},    // twice, the source across its left and top edges
        {2, 2, 34, 26, W - 17, 0, 17, 13}, // twice, the source's last column its right edge
        {3, 2, 11, 9, 0, 0, W, H},         // reduced
        {35, 1, -34, 26, 3, 2, 17, 13},    // twice, mirrored left-right
        {2, 27, 34, -26, 3, 2, 17, 13},    // twice, upside down
        {2, 1, 34, 26, 20, 15, -17, -13},  // twice, both, through the source's sizes
        {1, 2, 33, 25, 30, 3, -11, 19},    // mirrored, widened by a fraction
    };
    for (const TBlock& G : Blocks)
        for (const TRuleClip& Clip : RuleClips)
            for (const BYTE Code : RuleCodes)
                for (const int Way : {0, 1, 2}) { // fast and wide; general and wide; general and plain
                    SCOPED_TRACE(BlockName(G) + " " + Clip.Name + " rop " + std::to_string(Code) + " way " +
                                 std::to_string(Way));
                    TScene S(TKind::TopDown, TKind::BottomUp);
                    const std::vector<std::uint32_t> Dst = Words(S.DstBitmap), Src = Words(S.SrcBitmap);
                    DrawByWay(S.Dst, Way, RGB(120, 7, 77), Clip, [&] {
                        EXPECT_TRUE(StretchBlt(S.Dst, G.X, G.Y, G.Width, G.Height, S.Src, G.SrcX, G.SrcY,
                                               G.SrcWidth, G.SrcHeight, static_cast<DWORD>(Code) << 16));
                    });
                    const std::vector<std::uint32_t> Want =
                        ByTheRule(G, Code, ColorToPixel(RGB(120, 7, 77)), Dst, Src,
                                  [&Clip](int X, int Y) { return InsideClip(Clip, X, Y); });
                    const std::vector<std::uint32_t> Got = Words(S.DstBitmap);
                    EXPECT_EQ(CountDiffering(Got, Want), 0u);
                    EXPECT_EQ(Words(S.SrcBitmap), Src) << "the source changed";
                }
}

// Blits of a surface onto itself, plain (every direction of move) and
// scaled, read each source pixel before anything overwrites it: against the
// rule applied to the pixels as they were, by every way of drawing.
TEST(GdiFastTest, BlitsOntoTheSameSurfaceMatchTheRuleInEveryDirection) {
    const TBlock Blocks[] = {
        {5, 2, 25, 20, 5, 6, 25, 20},   // up
        {5, 7, 25, 20, 5, 3, 25, 20},   // down
        {2, 4, 25, 20, 7, 4, 25, 20},   // left
        {9, 4, 25, 20, 4, 4, 25, 20},   // right
        {8, 7, 25, 20, 4, 3, 25, 20},   // right and down
        {3, 2, 25, 20, 8, 6, 25, 20},   // left and up
        {10, 1, 25, 20, 4, 6, 25, 20},  // right and up
        {1, 8, 25, 20, 9, 3, 25, 20},   // left and down
        {6, 4, 1, 20, 5, 4, 1, 20},     // right by one, one column
        {4, 4, 31, 1, 3, 4, 31, 1},     // right by one, one row
        {0, 0, W, H, 0, 0, W, H},       // onto itself where it is
        {12, 8, -20, 15, 4, 4, 20, 15}, // mirrored where it overlaps
        {2, 1, 34, 26, 5, 4, 17, 13},   // twice over its own source
        {3, 3, 9, 7, 0, 0, W, H},       // reduced into its own source
        {-6, -4, 30, 24, 2, 2, 30, 24}, // up and left across the edges
        {14, 9, 30, 24, 2, 2, 30, 24},  // down and right across the edges
    };
    for (const TBlock& G : Blocks)
        for (const TRuleClip& Clip : RuleClips)
            for (const BYTE Code : {BYTE(0xCC), BYTE(0x66), BYTE(0xC0), BYTE(0xB8)})
                for (const int Way : {0, 1, 2})
                    for (TKind Kind : {TKind::TopDown, TKind::BottomUp}) {
                        SCOPED_TRACE(BlockName(G) + " " + Clip.Name + " rop " + std::to_string(Code) +
                                     " way " + std::to_string(Way) + " kind " +
                                     std::to_string(static_cast<int>(Kind)));
                        TScene S(Kind, TKind::TopDown);
                        const std::vector<std::uint32_t> Before = Words(S.DstBitmap);
                        DrawByWay(S.Dst, Way, RGB(3, 140, 250), Clip, [&] {
                            EXPECT_TRUE(StretchBlt(S.Dst, G.X, G.Y, G.Width, G.Height, S.Dst, G.SrcX, G.SrcY,
                                                   G.SrcWidth, G.SrcHeight, static_cast<DWORD>(Code) << 16));
                        });
                        // The source seen through the destination DC's own visible area: all of the surface.
                        const std::vector<std::uint32_t> Want =
                            ByTheRule(G, Code, ColorToPixel(RGB(3, 140, 250)), Before, Before,
                                      [&Clip](int X, int Y) { return InsideClip(Clip, X, Y); });
                        const std::vector<std::uint32_t> Got = Words(S.DstBitmap);
                        EXPECT_EQ(CountDiffering(Got, Want), 0u);
                    }
}

// Fills with a solid brush by every raster operation, by every way of
// drawing, against the rule: odd widths, blocks across each edge, and
// sizes given from the far corner.
TEST(GdiFastTest, SolidPatternFillsMatchTheRuleForEveryRasterOperation) {
    const TRect Blocks[] = {{3, 2, 17, 21},     {-4, -3, 13, 9}, {W - 9, H - 7, 15, 11},
                            {30, 25, -23, -17}, {0, 5, W, 1},    {6, 0, 1, H}};
    const std::uint32_t Brush = ColorToPixel(RGB(9, 200, 7));
    for (const TRect& B : Blocks) // left, top, width, height
        for (const TRuleClip& Clip : RuleClips)
            for (int Code = 0; Code < 256; ++Code)
                for (const int Way : {0, 1, 2}) {
                    SCOPED_TRACE(RectName(B) + " " + Clip.Name + " rop " + std::to_string(Code) + " way " +
                                 std::to_string(Way));
                    TScene S(TKind::TopDown, TKind::TopDown);
                    const std::vector<std::uint32_t> Before = Words(S.DstBitmap);
                    DrawByWay(S.Dst, Way, RGB(9, 200, 7), Clip, [&] {
                        EXPECT_TRUE(
                            PatBlt(S.Dst, B.Left, B.Top, B.Right, B.Bottom, static_cast<DWORD>(Code) << 16));
                    });
                    const TRect Area = Normalized({B.Left, B.Top, B.Left + B.Right, B.Top + B.Bottom});
                    std::vector<std::uint32_t> Want = Before;
                    for (int Y = 0; Y < H; ++Y)
                        for (int X = 0; X < W; ++X)
                            if (X >= Area.Left && X < Area.Right && Y >= Area.Top && Y < Area.Bottom &&
                                InsideClip(Clip, X, Y)) {
                                std::uint32_t& D = Want[static_cast<std::size_t>(Y) * W + X];
                                D = (D & 0xFF000000u) |
                                    (Rop3(static_cast<BYTE>(Code), Brush, 0, D) & 0x00FFFFFFu);
                            }
                    const std::vector<std::uint32_t> Got = Words(S.DstBitmap);
                    EXPECT_EQ(CountDiffering(Got, Want), 0u);
                }
}

namespace {

// How a surface's fourth bytes are set: all clear, all set, or each its own.
enum class TAlpha { Clear, Set, Mixed };

// A top-down 32-bit section of the given size, seeded; Salt varies the colours.
struct TSizedSurface {
    int Width, Height;
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    TSizedSurface(int AWidth, int AHeight, int Salt, TAlpha Alpha) : Width(AWidth), Height(AHeight) {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        Info.bmiHeader.biWidth = Width;
        Info.bmiHeader.biHeight = -Height;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        void* Bits = nullptr;
        Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        auto* P = static_cast<std::uint32_t*>(Bits);
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X) {
                const std::uint32_t V = Seed(X, Y, Salt);
                P[Y * Width + X] = Alpha == TAlpha::Mixed ? V
                                   : Alpha == TAlpha::Set ? V | 0xFF000000u
                                                          : V & 0x00FFFFFFu;
            }
        Old = SelectObject(DC, Bitmap);
    }
    ~TSizedSurface() {
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
};

// The rule above for surfaces of any size: Dst is DstW wide, Src SrcW x SrcH.
std::vector<std::uint32_t> StretchByTheRule(const TBlock& G, BYTE Code, std::uint32_t Brush,
                                            const std::vector<std::uint32_t>& Dst, int DstW,
                                            const std::vector<std::uint32_t>& Src, int SrcW, int SrcH,
                                            const std::function<bool(int, int)>& Inside) {
    std::vector<std::uint32_t> Out = Dst;
    const int DstH = static_cast<int>(Dst.size()) / DstW;
    const int DW = std::abs(G.Width), DH = std::abs(G.Height), SW = std::abs(G.SrcWidth),
              SH = std::abs(G.SrcHeight);
    if (DW == 0 || DH == 0 || SW == 0 || SH == 0) return Out;
    const int DX = G.Width < 0 ? G.X - DW : G.X, DY = G.Height < 0 ? G.Y - DH : G.Y;
    const int SX = G.SrcWidth < 0 ? G.SrcX - SW : G.SrcX, SY = G.SrcHeight < 0 ? G.SrcY - SH : G.SrcY;
    const bool FlipX = (G.Width < 0) != (G.SrcWidth < 0), FlipY = (G.Height < 0) != (G.SrcHeight < 0);
    const bool UsesSource = ((Code >> 2) & 0x33) != (Code & 0x33);
    for (int Y = std::max(DY, 0); Y < std::min(DY + DH, DstH); ++Y)
        for (int X = std::max(DX, 0); X < std::min(DX + DW, DstW); ++X) {
            if (!Inside(X, Y)) continue;
            int I = (X - DX) * SW / DW, J = (Y - DY) * SH / DH;
            if (FlipX) I = SW - 1 - I;
            if (FlipY) J = SH - 1 - J;
            const int FromX = SX + I, FromY = SY + J;
            const bool OnSource = FromX >= 0 && FromX < SrcW && FromY >= 0 && FromY < SrcH;
            if (UsesSource && !OnSource) continue;
            const std::uint32_t From = OnSource ? Src[static_cast<std::size_t>(FromY) * SrcW + FromX] : 0;
            std::uint32_t& D = Out[static_cast<std::size_t>(Y) * DstW + X];
            D = (D & 0xFF000000u) | (Rop3(Code, Brush, From, D) & 0x00FFFFFFu);
        }
    return Out;
}

} // namespace

// Stretches by a whole factor, which widen each source pixel in registers,
// by every way of drawing against the general path's plain loops and the
// rule: twice and by other factors, odd widths and heights, phases at
// every clipped edge, blocks across each edge of both surfaces, mirrored
// and upside down, sources whose fourth bytes are clear, set or mixed (the
// destination's always stay), SRCCOPY and a few operations the widening
// leaves to the row loops.
TEST(GdiFastTest, WholeFactorStretchesMatchTheGeneralPathAtEveryEdge) {
    constexpr int DstW = 101, DstH = 37, SrcW = 53, SrcH = 23;
    const TBlock Blocks[] = {
        {0, 0, 100, 36, 2, 3, 50, 18},     // twice
        {1, 2, 98, 34, 0, 0, 49, 17},      // twice, odd source width and height
        {-7, -5, 102, 40, 1, 1, 51, 20},   // twice, across the left and top edges at an odd column
        {-6, -4, 102, 40, 1, 1, 51, 20},   // the same at an even column
        {20, 10, 102, 40, 0, 0, 51, 20},   // twice, across the right and bottom edges
        {0, 0, 98, 34, -3, -2, 49, 17},    // the source across its left and top edges
        {1, 1, 62, 30, 38, 9, 31, 15},     // the source across its right and bottom edges
        {99, 0, -98, 34, 0, 0, 49, 17},    // twice, mirrored left-right
        {0, 0, 98, 34, 49, 2, -49, 17},    // the same through the source's width
        {0, 35, 98, -34, 0, 0, 49, 17},    // twice, upside down
        {100, 36, -98, -34, 2, 1, 49, 17}, // twice, both
        {0, 0, 99, 36, 1, 1, 33, 12},      // three times
        {3, 1, 95, 35, 2, 2, 19, 7},       // five times
        {90, 2, -77, 33, 4, 1, 11, 11},    // seven times, mirrored
        {0, 0, 96, 32, 0, 0, 6, 4},        // sixteen times
        {1, 1, 85, 34, 3, 3, 5, 2},        // seventeen times
        {0, 0, 98, 37, 0, 0, 49, 13},      // twice across, by a fraction down
        {0, 0, 98, 10, 0, 0, 49, 23},      // twice across, reduced down
        {5, 5, 2, 9, 7, 7, 1, 3},          // one source pixel wide
        {-40, 0, 98, 34, 0, 0, 49, 17},    // twice, mostly off the left edge
    };
    const TRuleClip Clips[] = {
        {"unclipped", {0, 0, DstW, DstH}, {}},
        {"left edge at an odd column", {13, 0, DstW, DstH}, {}},
        {"left edge at an even column", {14, 0, DstW, DstH}, {}},
        {"right edge at an odd column", {0, 0, 77, DstH}, {}},
        {"top and bottom edges", {0, 3, DstW, 30}, {}},
        {"one column", {41, 0, 42, DstH}, {}},
        {"one row", {0, 11, DstW, 12}, {}},
        {"every edge", {3, 2, 92, 33}, {}},
        {"clip with a hole", {0, 0, DstW, DstH}, {30, 7, 61, 15}},
    };
    struct TOp {
        BYTE Code;
        bool AllAlphas;
    };
    const TOp Ops[] = {{0xCC, true}, {0x33, false}, {0x66, false}, {0xB8, false}};
    const std::uint32_t Brush = ColorToPixel(RGB(120, 7, 77));
    for (const TBlock& G : Blocks)
        for (const TRuleClip& Clip : Clips)
            for (const TOp& Op : Ops)
                for (const TAlpha Alpha : {TAlpha::Mixed, TAlpha::Clear, TAlpha::Set}) {
                    if (!Op.AllAlphas && Alpha != TAlpha::Mixed) continue;
                    std::vector<std::uint32_t> Results[3];
                    std::vector<std::uint32_t> Want;
                    for (const int Way : {0, 1, 2}) { // fast and wide; general and wide; general and plain
                        SCOPED_TRACE(BlockName(G) + " " + Clip.Name + " rop " + std::to_string(Op.Code) +
                                     " alpha " + std::to_string(static_cast<int>(Alpha)) + " way " +
                                     std::to_string(Way));
                        TSizedSurface Dst(DstW, DstH, 1, TAlpha::Mixed), Src(SrcW, SrcH, 2, Alpha);
                        const std::vector<std::uint32_t> Before = Words(Dst.Bitmap),
                                                         Source = Words(Src.Bitmap);
                        bool TookFast = false;
                        DrawByWay(Dst.DC, Way, RGB(120, 7, 77), Clip, [&] {
                            const unsigned long Calls = GdiFastPathCalls();
                            EXPECT_TRUE(StretchBlt(Dst.DC, G.X, G.Y, G.Width, G.Height, Src.DC, G.SrcX, G.SrcY,
                                                   G.SrcWidth, G.SrcHeight, static_cast<DWORD>(Op.Code) << 16));
                            TookFast = GdiFastPathCalls() != Calls;
                        });
                        EXPECT_EQ(TookFast, Way == 0 && Op.Code == 0xCC && Clip.Hole.Right == 0);
                        EXPECT_EQ(Words(Src.Bitmap), Source) << "the source changed";
                        Results[Way] = Words(Dst.Bitmap);
                        if (Way == 0)
                            Want = StretchByTheRule(G, Op.Code, Brush, Before, DstW, Source, SrcW, SrcH,
                                                    [&Clip](int X, int Y) { return InsideClip(Clip, X, Y); });
                        std::size_t Differ = 0, First = 0;
                        for (std::size_t I = 0; I < Want.size(); ++I)
                            if (Results[Way][I] != Want[I] && Differ++ == 0) First = I;
                        EXPECT_EQ(Differ, 0u) << "first at pixel " << First % DstW << "," << First / DstW;
                    }
                    EXPECT_EQ(Results[0], Results[2]);
                    EXPECT_EQ(Results[1], Results[2]);
                }
}

// The widening itself, at every factor it takes, every phase, row lengths
// around each multiple of sixteen, one to three rows, both directions:
// against the rule, each row's fourth bytes kept, and with the source row
// ending (or, mirrored, beginning) at an unreadable page, so that reading
// one pixel past what the row needs would stop the test.
TEST(GdiFastTest, WideningReadsOnlyTheRowsPixelsAndKeepsTheFourthByte) {
    if (!WidensToRows()) GTEST_SKIP() << "this processor has no widening row loop";
    const long PageSize = sysconf(_SC_PAGESIZE);
    ASSERT_GT(PageSize, 0);
    const std::size_t Page = static_cast<std::size_t>(PageSize);
    // Three pages: the middle one readable, the outer ones not.
    void* Map = mmap(nullptr, 3 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(Map, MAP_FAILED);
    auto* Bytes = static_cast<unsigned char*>(Map);
    ASSERT_EQ(mprotect(Bytes, Page, PROT_NONE), 0);
    ASSERT_EQ(mprotect(Bytes + 2 * Page, Page, PROT_NONE), 0);
    auto* Readable = reinterpret_cast<std::uint32_t*>(Bytes + Page);
    const int WordCount = static_cast<int>(Page / sizeof(std::uint32_t));
    for (int I = 0; I < WordCount; ++I)
        Readable[I] = Seed(I, 5, 6);
    std::size_t Cases = 0;
    for (const int Factor : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 33, MaxWidenFactor})
        for (int Phase = 0; Phase<Factor; Phase += Factor> 8 ? Factor / 4 + 1 : 1)
            for (const int N : {1, 2, 7, 15, 16, 17, 31, 32, 33, 47, 48, 49, 130})
                for (const int RowCount : {1, 2, 3})
                    for (const bool Mirrored : {false, true}) {
                        SCOPED_TRACE("factor " + std::to_string(Factor) + " phase " + std::to_string(Phase) +
                                     " length " + std::to_string(N) + " rows " + std::to_string(RowCount) +
                                     (Mirrored ? " mirrored" : ""));
                        const int Reads = (Phase + N - 1) / Factor + 1;
                        ASSERT_LE(Reads, WordCount);
                        // The row's source pixels against the unreadable page.
                        const std::uint32_t* From =
                            Mirrored ? Readable + (Reads - 1) : Readable + (WordCount - Reads);
                        std::vector<std::vector<std::uint32_t>> Rows(RowCount), Want(RowCount);
                        std::vector<std::uint32_t*> Pointers;
                        for (int Y = 0; Y < RowCount; ++Y) {
                            // A word past each end of the row that must stay.
                            Rows[Y].resize(static_cast<std::size_t>(N) + 2);
                            for (int K = 0; K < N + 2; ++K)
                                Rows[Y][K] = Seed(K, Y, 7);
                            Want[Y] = Rows[Y];
                            for (int K = 0; K < N; ++K) {
                                const int Step = (Phase + K) / Factor;
                                Store(Want[Y][K + 1], Mirrored ? From[-Step] : From[Step]);
                            }
                            Pointers.push_back(Rows[Y].data() + 1);
                        }
                        WidenToRows(Pointers.data(), RowCount, From, Phase, Factor, N, Mirrored);
                        for (int Y = 0; Y < RowCount; ++Y)
                            EXPECT_EQ(Rows[Y], Want[Y]) << "row " << Y;
                        ++Cases;
                    }
    EXPECT_GT(Cases, 0u);
    munmap(Map, 3 * Page);
}
