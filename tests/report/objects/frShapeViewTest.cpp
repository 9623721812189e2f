// Shape objects: each kind's figure inside the rectangle, outline and fill
// from the frame and fill settings, the one-byte record and the script name.
#include "report/objects/frShapeView.h"

#include "ReportObjectsSupport.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frVariables.h"
#include "report/engine/frXMLExport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

using ShapeView = ReportObjects;

namespace {
// Draws shapes onto a small white sheet and checks single pixels, then checks the same object
// through its binary record, its script properties, its XML form and the add-in registry. Shape
// builds the common object, and the drawing tests compare probed pixels with the outline and fill
// colours given to it. The kind is a plain byte throughout, so the value 7, which has no figure,
// can be drawn and stored like the named ones.
constexpr TColor Outline = clRed, Inside = clBlue;

struct TProbe {
    Integer X, Y;
    TColor Want;
};

// A 40 x 100 shape at (10, 10): its right and bottom edges are x 50 and y 110.
std::unique_ptr<TfrShapeView> Shape(Byte Kind, std::uint32_t Fill = std::uint32_t(Inside)) {
    auto S = std::make_unique<TfrShapeView>();
    S->SetBounds(10, 10, 40, 100);
    S->ShapeKind = Kind;
    S->FrameColor = std::uint32_t(Outline);
    S->FillColor = Fill;
    // With no frame lines, a coloured pixel on the rectangle's edge can come only from the figure
    // itself.
    S->FrameTyp = 0;
    return S;
}
} // namespace

TEST_F(ShapeView, EachKindDrawsItsFigure) {
    struct TCase {
        Byte Kind;
        std::vector<TProbe> Probes;
    };
    // Each figure has a probe that would fail if its neighbour were drawn instead. For skDiagonal1
    // the line runs from (10, 110) through the midpoint (30, 60), since 10 + 40 / 2 = 30 and 10 +
    // 100 / 2 = 60, while the white (45, 105) shows that nothing beside it is filled.
    const TCase Cases[] = {
        {skRectangle, {{10, 10, Outline}, {50, 110, Outline}, {30, 60, Inside}, {51, 60, clWhite}}},
        // Corners of min(40, 100) / 4 = 10: the corner pixel is outside, a
        // point 3 pixels in is inside (a 25-pixel corner would leave it out).
        {skRoundRectangle, {{10, 10, clWhite}, {30, 10, Outline}, {13, 13, Inside}, {30, 60, Inside}}},
        {skEllipse, {{10, 10, clWhite}, {10, 60, Outline}, {30, 60, Inside}, {49, 12, clWhite}}},
        {skTriangle, {{30, 10, Outline}, {10, 110, Outline}, {10, 10, clWhite}, {30, 100, Inside}}},
        {skDiagonal1, {{10, 110, Outline}, {30, 60, Outline}, {10, 10, clWhite}, {45, 105, clWhite}}},
        {skDiagonal2, {{10, 10, Outline}, {30, 60, Outline}, {10, 110, clWhite}, {45, 15, clWhite}}},
        // A kind from a newer file draws nothing.
        {7, {{10, 10, clWhite}, {30, 60, clWhite}, {50, 110, clWhite}}},
    };
    DocMode = 1;
    for (const TCase& C : Cases) {
        // A new sheet for each kind keeps the previous figure's pixels out of the probes.
        auto Sheet = ReportObjects::Sheet(80, 130);
        Shape(C.Kind)->Draw(Sheet->GetCanvas());
        for (const TProbe& P : C.Probes)
            EXPECT_EQ(Sheet->GetCanvas()->GetPixel(P.X, P.Y), P.Want)
                << "kind " << int(C.Kind) << " at " << P.X << "," << P.Y;
    }
}

TEST_F(ShapeView, WithoutFillOnlyTheOutlineIsDrawnAndTheFrameAroundIt) {
    DocMode = 1;
    auto Sheet = ReportObjects::Sheet(80, 130);
    auto S = Shape(skEllipse, clNoColor);
    S->FrameTyp = frftTop;
    S->FrameColor = std::uint32_t(clGreen);
    S->Draw(Sheet->GetCanvas());
    TCanvas* C = Sheet->GetCanvas();
    EXPECT_EQ(C->GetPixel(30, 60), clWhite);
    EXPECT_EQ(C->GetPixel(10, 60), clGreen);
    // The object's own top frame line across the whole rectangle.
    EXPECT_EQ(C->GetPixel(12, 10), clGreen);
    EXPECT_EQ(S->FillColor, clNoColor);
}

TEST_F(ShapeView, TheKindIsOneByteAfterTheCommonRecord) {
    TfrShapeView Plain;
    auto S = Shape(7);
    const std::vector<Byte> Bytes = Record(S.get()), Base = Record(&Plain);
    // Both records end with a kind byte, so the kind changes the last byte's value but not the
    // length.
    ASSERT_EQ(Bytes.size(), Base.size());
    EXPECT_EQ(Bytes.back(), 7);
    TfrShapeView Back;
    Load(&Back, Bytes);
    EXPECT_EQ(Back.ShapeKind, 7);
    EXPECT_EQ(Record(&Back), Bytes);
    // Dropping the last byte removes just the kind, and loading must then throw rather than keep
    // the default.
    std::vector<Byte> Short(Bytes.begin(), Bytes.end() - 1);
    TfrShapeView Cut;
    EXPECT_THROW(Load(&Cut, Short), EReadError);
}

TEST_F(ShapeView, ScriptsAndTheInspectorKnowTheShapeByName) {
    TfrShapeView S;
    EXPECT_EQ(S.BaseName, "Shape");
    EXPECT_EQ(S.ShapeKind, skRectangle);
    ASSERT_TRUE(frScriptConstants());
    EXPECT_EQ(frScriptConstants()->GetVariable("skTriangle").AsInteger(), 3);
    EXPECT_EQ(frScriptConstants()->GetVariable("skDiagonal2").AsInteger(), 5);
    // The two spellings, "shape" here and "SHAPE" below, show that property names are matched
    // without regard to case.
    S.SetPropValue("shape", Variant(2));
    EXPECT_EQ(S.ShapeKind, skEllipse);
    EXPECT_EQ(S.GetPropValue("SHAPE").AsInteger(), 2);
    S.DefineProperties();
    TfrPropRec* P = S.FindPropRec("Shape");
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->PropType & frdtEnum, frdtEnum);
    // A name's position in the list is its kind number, so index 4 is skDiagonal1.
    EXPECT_EQ(P->Enum->GetCount(), 6);
    EXPECT_EQ(P->Enum->Get(4), "skDiagonal1");
}

TEST_F(ShapeView, TheXmlFormNamesTheKind) {
    auto S = Shape(skTriangle);
    TStringStream Out;
    S->SaveToFR3Stream(&Out);
    // The leading space keeps a longer attribute name ending in Shape from matching.
    EXPECT_NE(Out.GetDataString().find(" Shape=\"3\""), AnsiString::npos) << Out.GetDataString();
}

TEST_F(ShapeView, RegisteredWithItsPictureAndTheHintsNumber) {
    Integer Found = -1;
    for (Integer I = 0; I < frAddInCount(); ++I)
        if (frAddIn(I).ClassRef == TfrShapeView::ClassRef()) Found = I;
    // Stops here if the class was not found, because -1 must not be used as an index below.
    ASSERT_GE(Found, 0);
    EXPECT_EQ(frAddIn(Found).ButtonHint, "55226");
    ASSERT_NE(frAddIn(Found).ButtonBmp, nullptr);
    EXPECT_GT(frAddIn(Found).ButtonBmp->GetWidth(), 0);
    std::unique_ptr<TfrView> Made(CreateReportObject(gtAddIn, "TfrShapeView"));
    EXPECT_NE(dynamic_cast<TfrShapeView*>(Made.get()), nullptr);
}
