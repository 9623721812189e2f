// Line and sub-report objects (see frLineView.h).
#include "report/engine/frLineView.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"

#include "platform/rtl/Arith.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr Word DoubleFrame = 5;
} // namespace

TfrLineView::TfrLineView() {
    Kind = gtLine;
    FrameTyp = frftLeft;
    FillColor = 0xFFFFFF;
    BaseName = "Line";
}

void TfrLineView::DefineProperties() {
    inherited::DefineProperties();
    AddProperty("Stretched", frdtBoolean);
}

// Flattens the box to its longer side: 30 x 4 becomes 30 x 0 with a top frame, 4 x 30 becomes 0 x
// 30 with a left one. Equal sides count as vertical. A second call changes nothing.
void TfrLineView::TakeDirection() {
    if (Height < Width) {
        Height = 0;
        FrameTyp = frftTop;
    } else {
        Width = 0;
        FrameTyp = frftLeft;
    }
}

void TfrLineView::Resized() {
    TakeDirection();
}

void TfrLineView::Draw(TCanvas* ACanvas) {
    BeginDraw(ACanvas);
    TakeDirection();
    CalcGaps();
    ShowFrame();
    RestoreCoord();
}

HRGN TfrLineView::GetClipRgn(bool Enlarged) {
    const Double W = FrameWidth;
    const bool Double2 = FrameStyle == DoubleFrame;
    // How far the stroke reaches to either side of the line. Width 3 gives 1 and 1 for a single
    // frame, 4 and 4 for a double one.
    Integer Outer = Integer(std::trunc(Double2 ? 1.5 * W : 0.5 * W));
    Integer Inner =
        Double2 ? Integer(std::trunc(std::trunc((W - 1) / 2) + W)) : Integer(std::trunc((W - 1) / 2));
    // Positions and widths come from files unchecked: the region is worked
    // out wide and held within the integer range.
    const Int64 L = Left, T = Top, W1 = Int64(Width) + 1, H1 = Int64(Height) + 1, E = Enlarged ? 10 : 0;
    Int64 R[4];
    // Only the axis across the line grows by the stroke. The right and bottom edges of a region
    // are exclusive, hence the extra 1 in W1 and H1: a vertical line at 100 of width 1 covers 100
    // to 101, one pixel.
    if (FrameTyp == frftLeft)
        R[0] = L - Outer, R[1] = T, R[2] = L + W1 + Inner, R[3] = T + H1;
    else
        R[0] = L, R[1] = T - Outer, R[2] = L + W1, R[3] = T + H1 + Inner;
    auto Edge = [](Int64 V) {
        return int(std::clamp<Int64>(V, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    // The caller owns the returned region and must release it with DeleteObject.
    return CreateRectRgn(Edge(R[0] - E), Edge(R[1] - E), Edge(R[2] + E), Edge(R[3] + E));
}

TfrSubReportView::TfrSubReportView() {
    Kind = gtSubReport;
    BaseName = "SubReport";
}

void TfrSubReportView::Draw(TCanvas* ACanvas) {
    BeginDraw(ACanvas);
    FrameWidth = 1;
    CalcGaps();
    // Only the painting is skipped here; RestoreCoord still has to follow BeginDraw.
    if (!DisableDrawing && Canvas) {
        TFont* F = Canvas->GetFont();
        F->SetName("Arial");
        F->SetSize(8);
        F->SetStyle(TFontStyles{});
        F->SetColor(clBlack);
        F->SetCharset(DEFAULT_CHARSET);
        TPen* P = Canvas->GetPen();
        P->SetStyle(psSolid);
        P->SetWidth(1);
        P->SetColor(clBlack);
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clWhite);
        Canvas->Rectangle(Left, Top, Left + Width + 1, Top + Height + 1);
        // The name is written over the white box without a background of its own, clipped to
        // PaintRect.
        Canvas->GetBrush()->SetStyle(bsClear);
        Canvas->TextRect(PaintRect, Left + 2, Top + 2, Name);
    }
    RestoreCoord();
}

void TfrSubReportView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    // The page index follows the inherited data, in the same order as SaveToStream writes it;
    // changing one side alone misreads everything after it.
    SubReportPageIndex = ReadStreamInteger(Stream);
}

void TfrSubReportView::SaveToStream(TStream* Stream) {
    inherited::SaveToStream(Stream);
    WriteStreamInteger(Stream, SubReportPageIndex);
}

void TfrSubReportView::DefinePopupMenu(TPopupMenu*) {}
