// Metafile DCs and the players: what a recording keeps (objects, saved
// states), Windows metafiles played like drawing directly, and hostile
// records stepped over without harm.
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Green = RGB(0, 128, 0);

// A white 32-bit sheet with its DC.
struct TSheet {
    // The default initialiser makes the DC before the constructor's body runs, so the section made
    // there already has a DC to be created for and selected into.
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    int W, H;
    TSheet(int AW, int AH) : W(AW), H(AH) {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        Info.bmiHeader.biWidth = W;
        // A negative height makes the section top-down, with the top row first in memory.
        Info.bmiHeader.biHeight = -H;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        void* Bits = nullptr;
        Bitmap = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        Old = SelectObject(DC, Bitmap);
        TRect R{0, 0, W, H};
        FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~TSheet() {
        // The bitmap leaves the DC before it is deleted: GDI does not delete a bitmap that is
        // still selected into a DC.
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    // Reads row by row from the top left, so pixel (X, Y) stands at index Y * W + X and two sheets
    // of one size can be compared as plain vectors.
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> P;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                P.push_back(GetPixel(DC, X, Y));
        return P;
    }
};

// Builds the bytes of a metafile by hand, low byte first as both metafile formats store their
// numbers. The number methods return the object, so calls chain in file order: U16(0x02FC) appends
// FC, then 02.
struct TBytes {
    std::vector<std::uint8_t> V;
    TBytes& U16(unsigned X) {
        V.push_back(static_cast<std::uint8_t>(X));
        V.push_back(static_cast<std::uint8_t>(X >> 8));
        return *this;
    }
    // The low word goes first: 0x000000FF becomes FF 00 00 00.
    TBytes& U32(std::uint32_t X) { return U16(X & 0xFFFF).U16(X >> 16); }
    TBytes& Str(const char* S, std::size_t N) {
        V.insert(V.end(), S, S + N);
        return *this;
    }
};

// A Windows metafile record: size in words, function, parameters.
void Wmf(TBytes& B, unsigned Fn, std::vector<int> Words) {
    // The size counts itself (two words) and the function (one word) as well as the parameters, so
    // a rectangle with its four parameters is 7 words long. A wrong size here would make the
    // reader look for the next record in the wrong place.
    B.U32(static_cast<std::uint32_t>(3 + Words.size())).U16(Fn);
    for (int W : Words)
        B.U16(static_cast<unsigned>(W) & 0xFFFF);
}

// Records what Draw does into an enhanced metafile in memory and returns its bytes. The frame is
// in hundredths of a millimetre, so at 96 pixels to the inch 96 pixels make 2540. The division
// rounds down: 40 pixels make 1058.
std::vector<std::uint8_t> Record(int W, int H, const std::function<void(HDC)>& Draw) {
    TRect Frame{0, 0, W * 2540 / 96, H * 2540 / 96};
    HDC DC = CreateEnhMetaFileA(nullptr, nullptr, &Frame, nullptr);
    Draw(DC);
    return CloseEnhMetaFileBits(DC);
}

// Counts the records of one type. The callback returns true to be given the next record. The
// result of the enumeration itself is dropped, so a caller cannot tell a damaged recording from
// one with few such records.
int CountRecords(const std::vector<std::uint8_t>& D, DWORD Type) {
    int N = 0;
    EnumEnhMetaFileBits(D.data(), D.size(), [&](DWORD T, const std::uint8_t*, std::size_t) {
        N += T == Type;
        return true;
    });
    return N;
}
} // namespace

TEST(GdiMetafile, WindowsMetafilePlaysLikeDrawingDirectly) {
    TBytes B;
    // Placeable header: box 0, 0, 96, 48 at 96 units per inch.
    B.U32(WMF_PLACEABLE_KEY).U16(0).U16(0).U16(0).U16(96).U16(48).U16(96).U32(0).U16(0);
    // The object count is 2, for the brush and the pen below. The fields for the file's size and
    // its largest record stay 0, so the player has to find its way by the size of each record.
    B.U16(1).U16(9).U16(0x300).U32(0).U16(2).U32(0).U16(0);
    // The colour is split into two words, low word first: 0x00FF and 0 give 0x000000FF, which is
    // red. Created objects take the lowest free slot, so the brush is object 0 and the pen after
    // it object 1.
    Wmf(B, 0x02FC, {0, 0x00FF, 0, 0});    // brush: solid red
    Wmf(B, 0x012D, {0});                  // select it
    Wmf(B, 0x02FA, {0, 2, 0, 0x8000, 0}); // pen: solid green, width 2
    Wmf(B, 0x012D, {1});
    // Windows metafile records hold their parameters in the reverse of the call's order, so bottom
    // and right come before top and left, and y comes before x.
    Wmf(B, 0x041B, {30, 40, 10, 8}); // rectangle 8, 10, 40, 30
    Wmf(B, 0x0999, {1, 2, 3});       // unknown: skipped
    Wmf(B, 0x0214, {44, 50});        // move to 50, 44
    Wmf(B, 0x0213, {5, 90});         // line to 90, 5
    // A record of three words with function 0 ends the file.
    Wmf(B, 0x0000, {});

    TSheet Played(96, 48), Direct(96, 48);
    TRect R{0, 0, 96, 48};
    // The target has the size of the placeable box, 96 units at 96 to the inch, so one unit is one
    // pixel and the two sheets can match exactly.
    ASSERT_TRUE(PlayWinMetaFileBits(Played.DC, B.V.data(), B.V.size(), &R));
    HBRUSH Brush = CreateSolidBrush(Red);
    HPEN Pen = CreatePen(PS_SOLID, 2, Green);
    HGDIOBJ OB = SelectObject(Direct.DC, Brush), OP = SelectObject(Direct.DC, Pen);
    Rectangle(Direct.DC, 8, 10, 40, 30);
    MoveToEx(Direct.DC, 50, 44, nullptr);
    LineTo(Direct.DC, 90, 5);
    // The first objects go back into the DC so that the brush and the pen are free to be deleted.
    SelectObject(Direct.DC, OB);
    SelectObject(Direct.DC, OP);
    DeleteObject(Brush);
    DeleteObject(Pen);
    EXPECT_EQ(Played.Pixels(), Direct.Pixels());
    // Equal sheets could both be blank, so two pixels are checked by colour: (20, 20) lies inside
    // the rectangle and (8, 20) on its left edge.
    EXPECT_EQ(GetPixel(Played.DC, 20, 20), Red);
    EXPECT_EQ(GetPixel(Played.DC, 8, 20), Green);

    TMetaFileInfo Info;
    ASSERT_TRUE(GetWinMetaFileInfo(B.V.data(), B.V.size(), Info));
    EXPECT_EQ(Info.Width, 96);
    EXPECT_EQ(Info.Height, 48);
}

TEST(GdiMetafile, ReplacedObjectsAreDeletedAndSavedOnesKept) {
    std::vector<std::uint8_t> D = Record(40, 40, [](HDC DC) {
        // Each brush is deleted before the next is made, so one slot in the recording's handle
        // table can serve all fifty.
        for (int I = 0; I < 50; ++I) {
            HBRUSH B = CreateSolidBrush(RGB(I, 0, 0));
            HGDIOBJ Old = SelectObject(DC, B);
            Rectangle(DC, 0, 0, 2, 2);
            SelectObject(DC, Old);
            DeleteObject(B);
        }
        HPEN RedPen = CreatePen(PS_SOLID, 1, Red), GreenPen = CreatePen(PS_SOLID, 1, Green);
        SelectObject(DC, RedPen);
        SaveDC(DC);
        SelectObject(DC, GreenPen);
        // Brings the red pen back without a SelectObject, so playback has to restore the selected
        // pen along with the rest of the saved state.
        RestoreDC(DC, -1);
        MoveToEx(DC, 5, 20, nullptr);
        LineTo(DC, 35, 20);
        SelectObject(DC, GetStockObject(BLACK_PEN));
        DeleteObject(RedPen);
        DeleteObject(GreenPen);
    });
    std::uint16_t Handles = 0;
    // The handle count is a 16-bit field at byte 56 of the enhanced metafile header. Slot 0
    // belongs to the metafile itself; beside it the recording needs room for the two pens, and the
    // brushes can reuse what is free. Without reuse the count would pass 50.
    std::memcpy(&Handles, D.data() + 56, 2);
    EXPECT_LE(Handles, 4);
    EXPECT_EQ(CountRecords(D, EMR_CREATEBRUSHINDIRECT), 50);
    EXPECT_GE(CountRecords(D, EMR_DELETEOBJECT), 50);
    TSheet S(40, 40);
    TRect R{0, 0, 40, 40};
    ASSERT_TRUE(PlayEnhMetaFileBits(S.DC, D.data(), D.size(), &R));
    // The pen selected before SaveDC draws after RestoreDC.
    EXPECT_EQ(GetPixel(S.DC, 20, 20), Red);
}

TEST(GdiMetafile, HostileRecordsAreSteppedOver) {
    std::vector<std::uint8_t> Good = Record(40, 40, [](HDC DC) {
        SelectObject(DC, GetStockObject(BLACK_BRUSH));
        Rectangle(DC, 20, 20, 30, 30);
    });
    // Makes an enhanced record: type, size in bytes with the 8-byte head counted, then 32-bit
    // parameters. One parameter gives a size of 12.
    auto Rec = [](DWORD Type, std::vector<std::uint32_t> Params) {
        TBytes B;
        B.U32(Type).U32(static_cast<std::uint32_t>(8 + 4 * Params.size()));
        for (auto P : Params)
            B.U32(P);
        return B.V;
    };
    // The size fields of these records are right, so the walk from one to the next works; what is
    // wrong lies in the parameters, such as counts, offsets, handles and coordinates.
    const std::vector<std::vector<std::uint8_t>> Bad{
        Rec(EMR_POLYLINE, {0, 0, 10, 10, 0xFFFFFFF}), // more points than bytes
        Rec(EMR_EXTTEXTOUTA, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0}), // chars past end
        Rec(EMR_STRETCHDIBITS, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0xFFFFF000, 40, 80, 4, 0, 0xCC0020, 1, 1}),
        Rec(EMR_SELECTOBJECT, {60000}),                                            // no such object
        Rec(EMR_DELETEOBJECT, {0x80000005}),                                       // a stock object
        Rec(EMR_RESTOREDC, {static_cast<std::uint32_t>(-5)}),                      // never saved
        Rec(EMR_ELLIPSE, {0x80000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF}),        // far beyond any page
        Rec(EMR_EXTCREATEFONTINDIRECTW, {1, static_cast<std::uint32_t>(-100000)}), // short, giant font
    };
    // The header record is 88 bytes long. The bad records go in right behind it, before the good
    // drawing, and the header's own totals stay as they were recorded.
    std::vector<std::uint8_t> D(Good.begin(), Good.begin() + 88);
    for (const auto& B : Bad)
        D.insert(D.end(), B.begin(), B.end());
    D.insert(D.end(), Good.begin() + 88, Good.end());
    TSheet S(40, 40);
    TRect R{0, 0, 40, 40};
    EXPECT_TRUE(PlayEnhMetaFileBits(S.DC, D.data(), D.size(), &R));
    // The good rectangle comes after the bad records, so its black centre shows that playing went
    // on past them.
    EXPECT_EQ(GetPixel(S.DC, 25, 25), RGB(0, 0, 0));

    // A record whose size runs past the data ends the enumeration as a failure.
    std::vector<std::uint8_t> Cut(Good.begin(), Good.end() - 4);
    EXPECT_FALSE(EnumEnhMetaFileBits(Cut.data(), Cut.size(),
                                     [](DWORD, const std::uint8_t*, std::size_t) { return true; }));
    std::vector<std::uint8_t> Zero = Good;
    std::memset(Zero.data() + 92, 0, 4); // the second record's size
    // A size of zero would leave the walk standing on the same record for ever, so it has to count
    // as a failure.
    EXPECT_FALSE(EnumEnhMetaFileBits(Zero.data(), Zero.size(),
                                     [](DWORD, const std::uint8_t*, std::size_t) { return true; }));
    EXPECT_EQ(GetPixel(S.DC, 5, 5), White);
}

TEST(GdiMetafile, PlayingStopsDrawingOnceItsWorkIsSpent) {
    // Page-sized shapes by the hundred: a hostile file's way to stall the
    // reader. What comes after the budget is not drawn.
    std::vector<std::uint8_t> D = Record(40, 40, [](HDC DC) {
        SelectObject(DC, GetStockObject(NULL_PEN));
        SelectObject(DC, GetStockObject(WHITE_BRUSH));
        // The 400 rectangles of 16000 by 16000 cover the whole page, white on white. The black
        // rectangle recorded after them is the one that would be seen if it were still drawn.
        for (int I = 0; I < 400; ++I)
            Rectangle(DC, -8000, -8000, 8000, 8000);
        SelectObject(DC, GetStockObject(BLACK_BRUSH));
        Rectangle(DC, 5, 5, 15, 15);
        // Shapes wholly outside the page cost nothing.
    });
    TSheet S(40, 40);
    TRect R{0, 0, 40, 40};
    // Running out of budget is no failure: the player still reports success.
    ASSERT_TRUE(PlayEnhMetaFileBits(S.DC, D.data(), D.size(), &R));
    EXPECT_EQ(GetPixel(S.DC, 10, 10), White);

    std::vector<std::uint8_t> Far = Record(40, 40, [](HDC DC) {
        SelectObject(DC, GetStockObject(BLACK_BRUSH));
        // These start at 3000, far off a page of 40 pixels. There are over ten times as many as
        // above, yet the rectangle after them must still appear.
        for (int I = 0; I < 5000; ++I)
            Ellipse(DC, 3000, 3000, 7000, 7000);
        Rectangle(DC, 5, 5, 15, 15);
    });
    TSheet T(40, 40);
    ASSERT_TRUE(PlayEnhMetaFileBits(T.DC, Far.data(), Far.size(), &R));
    EXPECT_EQ(GetPixel(T.DC, 10, 10), RGB(0, 0, 0));
}

// Each drawing is recorded, played back on a white sheet and compared with
// the same drawing made directly; its own record must be in the recording.
TEST(GdiMetafile, RecordedDrawingPlaysBackToTheDirectPixels) {
    struct TCase {
        const char* Name;
        DWORD Record;
        std::function<void(HDC)> Draw;
    };
    // Runs a drawing with a red brush and a green pen, then puts the old objects back before
    // deleting its own. The cases below capture it by reference, so it has to outlive their table.
    auto WithRed = [](HDC DC, const std::function<void(HDC)>& Draw) {
        HBRUSH Brush = CreateSolidBrush(Red);
        HPEN Pen = CreatePen(PS_SOLID, 1, Green);
        HGDIOBJ OB = SelectObject(DC, Brush), OP = SelectObject(DC, Pen);
        Draw(DC);
        SelectObject(DC, OB);
        SelectObject(DC, OP);
        DeleteObject(Brush);
        DeleteObject(Pen);
    };
    const TCase Cases[] = {
        {"poly-polygon", EMR_POLYPOLYGON,
         [&](HDC DC) {
             WithRed(DC, [](HDC D) {
                 const TPoint P[] = {{4, 4},   {40, 4},  {40, 40}, {4, 40},
                                     {12, 12}, {30, 12}, {30, 30}, {12, 30}};
                 const INT Counts[] = {4, 4};
                 // With ALTERNATE the inner square is a hole, since a point in it lies inside both
                 // outlines.
                 SetPolyFillMode(D, ALTERNATE);
                 PolyPolygon(D, P, Counts, 2);
             });
         }},
        {"frame rectangle", EMR_RECTANGLE,
         [](HDC DC) {
             HBRUSH B = CreateSolidBrush(Red);
             TRect R{10, 5, 60, 30};
             FrameRect(DC, &R, B);
             DeleteObject(B);
         }},
        {"pattern blit", EMR_BITBLT,
         [&](HDC DC) {
             WithRed(DC, [](HDC D) {
                 PatBlt(D, 5, 5, 30, 20, PATCOPY);
                 // Overlaps the first block at x 20 to 34 and y 10 to 24, where red turns to cyan;
                 // on the white sheet around it the result is black.
                 PatBlt(D, 20, 10, 40, 30, DSTINVERT);
             });
         }},
        {"path filled and stroked", EMR_STROKEANDFILLPATH,
         [&](HDC DC) {
             WithRed(DC, [](HDC D) {
                 BeginPath(D);
                 MoveToEx(D, 10, 40, nullptr);
                 LineTo(D, 50, 5);
                 LineTo(D, 90, 40);
                 CloseFigure(D);
                 EndPath(D);
                 StrokeAndFillPath(D);
             });
         }},
        {"clip to a path", EMR_SELECTCLIPPATH,
         [&](HDC DC) {
             WithRed(DC, [](HDC D) {
                 BeginPath(D);
                 Ellipse(D, 10, 4, 70, 44);
                 EndPath(D);
                 SelectClipPath(D, RGN_COPY);
                 PatBlt(D, 0, 0, 96, 48, PATCOPY);
             });
         }},
        {"regions filled, painted, inverted, framed", EMR_FRAMERGN,
         [&](HDC DC) {
             WithRed(DC, [](HDC D) {
                 HRGN A = CreateEllipticRgn(4, 4, 44, 44);
                 HRGN B = CreateRectRgn(50, 4, 90, 20);
                 HBRUSH Blue = CreateSolidBrush(RGB(0, 0, 255));
                 FillRgn(D, A, Blue);
                 PaintRgn(D, B);
                 InvertRgn(D, A);
                 FrameRgn(D, B, Blue, 2, 3);
                 DeleteObject(Blue);
                 DeleteObject(A);
                 DeleteObject(B);
             });
         }},
        {"clip region", EMR_EXTSELECTCLIPRGN,
         [&](HDC DC) {
             WithRed(DC, [](HDC D) {
                 HRGN A = CreateRectRgn(10, 10, 50, 30);
                 SelectClipRgn(D, A);
                 Rectangle(D, 0, 0, 96, 48);
                 // Without lifting the clip, the second rectangle, which starts at x = 60, would
                 // fall wholly outside the region that ends at 50.
                 SelectClipRgn(D, nullptr);
                 Rectangle(D, 60, 30, 90, 46);
                 DeleteObject(A);
             });
         }},
        {"wrapped and prefixed text", EMR_EXTTEXTOUTW,
         [](HDC DC) {
             SetTextColor(DC, Red);
             SetBkMode(DC, TRANSPARENT);
             TRect R{2, 2, 70, 46};
             DrawTextA(DC, "&Wrapped words of a line", -1, &R, DT_WORDBREAK | DT_CENTER);
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<std::uint8_t> Bits = Record(96, 48, C.Draw);
        // Equal pixels alone would not show how the drawing was kept, so the expected record type
        // must occur at least once.
        EXPECT_GT(CountRecords(Bits, C.Record), 0);
        TSheet Played(96, 48), Direct(96, 48);
        TRect R{0, 0, 96, 48};
        ASSERT_TRUE(PlayEnhMetaFileBits(Played.DC, Bits.data(), Bits.size(), &R));
        C.Draw(Direct.DC);
        EXPECT_EQ(Played.Pixels(), Direct.Pixels());
        EXPECT_NE(Direct.Pixels(), TSheet(96, 48).Pixels()); // the drawing shows something
    }
}
