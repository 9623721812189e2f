#include "report/objects/frBarCodeView.h"
#include "report/objects/frCheckBoxView.h"
#include "report/objects/frObjects.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include "ReportObjectsSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

class BarCodeView : public ReportObjects {
protected:
    // Draws V on a white bitmap; the dark pixels' box (inclusive), or an
    // empty rect when nothing dark was drawn.
    TRect DrawnBox(TfrBarCodeView& V, int Size = 400) {
        TBitmap Bmp;
        Bmp.SetSize(Size, Size);
        Bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
        Bmp.GetCanvas()->FillRect(TRect{0, 0, Size, Size});
        V.Draw(Bmp.GetCanvas());
        TRect Box{Size, Size, -1, -1};
        for (int Y = 0; Y < Size; ++Y)
            for (int X = 0; X < Size; ++X) {
                const COLORREF P = Bmp.PixelAt(X, Y) & 0xFFFFFF;
                if ((P & 0xFF) < 0x80 && ((P >> 8) & 0xFF) < 0x80 && ((P >> 16) & 0xFF) < 0x80)
                    Box = {std::min<int>(Box.Left, X), std::min<int>(Box.Top, Y), std::max<int>(Box.Right, X),
                           std::max<int>(Box.Bottom, Y)};
            }
        return Box;
    }
};

TEST_F(BarCodeView, NewObjectSizesItselfToItsSymbol) {
    TfrBarCodeView V;
    EXPECT_EQ(V.Memo->GetText(), "12345678\r\n");
    EXPECT_EQ(V.BaseName, "Bar");
    EXPECT_EQ(V.BarType, bcCode39);
    EXPECT_EQ(V.CheckSum, 1);
    EXPECT_EQ(V.ShowText, 1);
    V.SetBounds(10, 10, 50, 60);
    DrawnBox(V);
    // Code 39 of 8 characters and a check: (1 + 8 + 1 + 1) x 13 - 1 modules.
    EXPECT_EQ(V.Width, 11 * 13 - 1);
    EXPECT_EQ(V.Barcode->GetText(), "12345678");
    V.Zoom = 2;
    DrawnBox(V);
    EXPECT_EQ(V.Width, 2 * (11 * 13 - 1));
    EXPECT_EQ(V.Barcode->GetHeight(), 60 - 14);
}

TEST_F(BarCodeView, TextLiesAlongTheEdgeOfItsAngle) {
    // The bars stop 14 pixels short of the text's edge; the text fills part
    // of that strip.
    struct Case {
        double Angle;
        int Side; // 0 bottom, 1 right, 2 top, 3 left
    } Cases[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}};
    for (const Case& C : Cases) {
        TfrBarCodeView V;
        V.BarType = bcCodeEAN8;
        V.Memo->SetText("9638507");
        V.Angle = C.Angle;
        const bool Upright = C.Angle == 90 || C.Angle == 270;
        V.SetBounds(20, 20, Upright ? 60 : 10, Upright ? 10 : 60);
        TRect Box = DrawnBox(V);
        ASSERT_GE(Box.Right, Box.Left) << C.Angle;
        // The strip next to the text edge holds dark pixels (the text),
        // and the bars begin 14 pixels in.
        const TRect Obj{V.Left, V.Top, V.Left + V.Width, V.Top + V.Height};
        const int Extent = Upright ? V.Height : V.Width;
        EXPECT_EQ(Extent, 67) << C.Angle;
        switch (C.Side) {
        case 0:
            EXPECT_GT(Box.Bottom, Obj.Bottom - 14);
            break;
        case 1:
            EXPECT_GT(Box.Right, Obj.Right - 14);
            break;
        case 2:
            EXPECT_LT(Box.Top, Obj.Top + 14);
            break;
        case 3:
            EXPECT_LT(Box.Left, Obj.Left + 14);
            break;
        }
        V.ShowText = 0;
        Box = DrawnBox(V);
        switch (C.Side) {
        // The bars reach the edge (their outline takes one pixel more).
        case 0:
            EXPECT_GE(Box.Bottom, Obj.Bottom - 1);
            break;
        case 1:
            EXPECT_GE(Box.Right, Obj.Right - 1);
            break;
        case 2:
            EXPECT_LE(Box.Top, Obj.Top);
            break;
        case 3:
            EXPECT_LE(Box.Left, Obj.Left);
            break;
        }
    }
}

TEST_F(BarCodeView, CodesThatDrawTheSample) {
    struct Case {
        const char* Memo;
        Byte Type;
        const char* Drawn;
    } Cases[] = {
        {"[Total]", bcCode39, "12345678"},   {"", bcCode39, "12345678"},
        {"ABC", bcCodeEAN8, "12345670"}, // not a number on a numeric type: the sample
        {"1234567", bcCodeEAN8, "12345670"}, {"ABC", bcCode39, "ABC"},
    };
    for (const Case& C : Cases) {
        TfrBarCodeView V;
        V.Memo->Clear();
        if (*C.Memo) V.Memo->Add(C.Memo);
        V.BarType = C.Type;
        V.SetBounds(0, 0, 10, 60);
        DrawnBox(V);
        EXPECT_EQ(V.Barcode->GetText(), C.Drawn) << C.Memo;
    }
}

TEST_F(BarCodeView, RejectedCodeDrawsBackgroundAndFrameOnly) {
    TfrBarCodeView V;
    V.Memo->SetText("abc"); // Code 39 has no small letters
    V.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    V.SetBounds(10, 10, 100, 50);
    TRect Box;
    EXPECT_NO_THROW(Box = DrawnBox(V));
    EXPECT_EQ(V.Width, 100); // not resized
    // Only the frame is dark.
    EXPECT_EQ(Box, (TRect{10, 10, 110, 60}));
}

// A filled object covers all it stands on, its symbol drawn on the fill;
// without a fill the symbol's bars stand on white and only the text beneath
// them lies on what was there.
TEST_F(BarCodeView, TheSymbolStandsOnItsFillOrOnWhite) {
    const COLORREF Under = RGB(0, 255, 0);
    struct TCase {
        const char* Name;
        std::uint32_t Fill;
        COLORREF Expected;
        bool WholeObject; // else the bars' half
    };
    for (const TCase& C : {TCase{"red fill", RGB(255, 0, 0), RGB(255, 0, 0), true},
                           TCase{"yellow fill", RGB(255, 255, 0), RGB(255, 255, 0), true},
                           TCase{"no fill", clNoColor, RGB(255, 255, 255), false}}) {
        SCOPED_TRACE(C.Name);
        TfrBarCodeView V;
        V.FillColor = C.Fill;
        V.SetBounds(20, 20, 100, 60);
        TBitmap Bmp;
        Bmp.SetSize(300, 200);
        Bmp.GetCanvas()->GetBrush()->SetColor(Under);
        Bmp.GetCanvas()->FillRect(TRect{0, 0, 300, 200});
        V.Draw(Bmp.GetCanvas());
        int Filled = 0, Uncovered = 0, White = 0;
        const int Bottom = C.WholeObject ? V.Top + V.Height - 1 : V.Top + V.Height / 2;
        for (int Y = V.Top + 1; Y < Bottom; ++Y)
            for (int X = V.Left + 1; X < V.Left + V.Width - 1; ++X) {
                const COLORREF P = Bmp.PixelAt(X, Y) & 0xFFFFFF;
                Filled += P == C.Expected;
                Uncovered += P == Under;
                White += P == 0xFFFFFF;
            }
        EXPECT_GT(Filled, 0);
        EXPECT_EQ(Uncovered, 0);
        if (C.Expected != 0xFFFFFF) {
            EXPECT_EQ(White, 0) << "the symbol is drawn on the fill";
        }
    }
}

// An object its script hides prints nothing; one that prints expands its
// Tag for the page and keeps its own Tag as it was.
TEST_F(BarCodeView, AHiddenObjectPrintsNothingAndThePrintedTagIsExpandedForThePageOnly) {
    TfrBarCodeView Hidden;
    Hidden.Visible = false;
    TMemoryStream Nothing;
    Hidden.Print(&Nothing);
    EXPECT_EQ(Nothing.GetSize(), 0) << "a hidden object printed";

    auto SavedFormat = frFormatReference;
    ScopeGuard Restore([&] { frFormatReference = SavedFormat; });
    frFormatReference = [](const AnsiString& Reference, AnsiString& Text) { Text = "<" + Reference + ">"; };
    TfrBarCodeView V;
    V.SetBounds(0, 0, 100, 60);
    V.Tag = "t[1 + 2]";
    TMemoryStream S;
    V.StreamMode = 1;
    V.Print(&S);
    EXPECT_EQ(V.Tag, "t[1 + 2]") << "the object's own Tag changed";
    S.SetPosition(0);
    ReadStreamByte(&S);
    ReadStreamString(&S);
    TfrBarCodeView P;
    P.StreamMode = 1;
    P.LoadFromStream(&S);
    EXPECT_EQ(P.Tag, "t<1 + 2>");
}

// A place beyond what the page reader holds is refused before anything is
// written, and the object keeps its own place and Tag, as after a page it
// printed on (the check box as the bar code).
TEST_F(BarCodeView, APlaceThePageCannotHoldIsRefusedAndTheObjectStaysAsItWas) {
    auto SavedFormat = frFormatReference;
    ScopeGuard Restore([&] { frFormatReference = SavedFormat; });
    frFormatReference = [](const AnsiString& Reference, AnsiString& Text) { Text = "<" + Reference + ">"; };
    TfrBarCodeView Code;
    TfrCheckBoxView Box;
    Box.Memo->Add("1");
    for (TfrView* V : {static_cast<TfrView*>(&Code), static_cast<TfrView*>(&Box)}) {
        SCOPED_TRACE(V->ClassName());
        V->SetBounds(10, 20000, 100, 60);
        V->Tag = "t[1 + 2]";
        V->StreamMode = 1;
        TMemoryStream S;
        EXPECT_THROW(V->Print(&S), EParserError);
        EXPECT_EQ(S.GetSize(), 0) << "a part of the record was written";
        EXPECT_EQ(V->Tag, "t[1 + 2]");
        EXPECT_EQ(V->Top, 20000);
        EXPECT_EQ(V->Width, 100);
    }
}

TEST_F(BarCodeView, FailedExpressionPrintsAsNothing) {
    TfrBarCodeView V;
    V.Memo->SetText("0");
    V.SetBounds(10, 10, 100, 50);
    EXPECT_EQ(DrawnBox(V).Right, -1);
    V.Memo->SetText("");
    V.Memo->Add("");
    EXPECT_EQ(DrawnBox(V).Right, -1);
}

TEST_F(BarCodeView, RecordBlockRoundTripsAndCarriesReservedBytes) {
    TfrBarCodeView V;
    V.Name = "Bar1";
    V.CheckSum = 0;
    V.BarType = bcCodeEAN13;
    V.Zoom = 3;
    V.Angle = 270;
    TMemoryStream S;
    V.SaveToStream(&S);
    // The block is the record's last 24 bytes.
    ASSERT_GE(S.GetSize(), 24);
    std::vector<Byte> Bytes(static_cast<size_t>(S.GetSize()));
    std::memcpy(Bytes.data(), S.GetMemory(), Bytes.size());
    Byte* Block = Bytes.data() + Bytes.size() - 24;
    const Byte Expected[8] = {0, 1, 0, bcCodeEAN13, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(Block, Expected, 8), 0);
    double Z, A;
    std::memcpy(&Z, Block + 8, 8);
    std::memcpy(&A, Block + 16, 8);
    EXPECT_EQ(Z, 3.0);
    EXPECT_EQ(A, 270.0);

    // Version 1 halves the zoom; reserved bytes come back as they were.
    Block[4] = 1;
    Block[5] = 0xAB;
    Block[7] = 0xCD;
    TMemoryStream In;
    In.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    In.SetPosition(0);
    TfrBarCodeView R;
    R.LoadFromStream(&In);
    EXPECT_EQ(R.Zoom, 1.5);
    EXPECT_EQ(R.BarRecordVersion, 2);
    EXPECT_EQ(R.Angle, 270.0);
    EXPECT_EQ(R.BarType, bcCodeEAN13);
    TMemoryStream Out;
    R.SaveToStream(&Out);
    const Byte* OutBlock = static_cast<const Byte*>(Out.GetMemory()) + Out.GetSize() - 24;
    EXPECT_EQ(OutBlock[5], 0xAB);
    EXPECT_EQ(OutBlock[7], 0xCD);

    // A short block raises the stream's read error, nothing is half-read.
    TMemoryStream Short;
    Short.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size() - 5));
    Short.SetPosition(0);
    TfrBarCodeView T;
    EXPECT_THROW(T.LoadFromStream(&Short), Exception);
}

// The angle of a record is any double; it is read as the quarter turn the
// object draws, so that a NaN or a huge value cannot fail every paint
// (the barcode_fuzz seeds record-angle-nan and record-angle-huge).
TEST_F(BarCodeView, RecordAngleIsHeldToAQuarterTurn) {
    constexpr double AnyTurn = -1; // the remainder of a huge value is some turn or other
    const struct {
        double Stored, Read;
    } Cases[] = {
        {0, 0},
        {90, 90},
        {180, 180},
        {270, 270},
        {-90, 270},
        {450, 90},
        {44, 0},
        {46, 90},
        {359, 0},
        {1e303, AnyTurn},
        {-1e303, AnyTurn},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Stored);
        TfrBarCodeView V;
        V.Angle = C.Stored;
        TMemoryStream S;
        V.SaveToStream(&S);
        S.SetPosition(0);
        TfrBarCodeView R;
        R.LoadFromStream(&S);
        if (C.Read == AnyTurn)
            EXPECT_TRUE(R.Angle == 0 || R.Angle == 90 || R.Angle == 180 || R.Angle == 270) << R.Angle;
        else
            EXPECT_EQ(R.Angle, C.Read);
        R.SetBounds(10, 10, 120, 60);
        EXPECT_NO_THROW(DrawnBox(R));
    }
}

TEST_F(BarCodeView, PrintEvaluatesTheExpression) {
    TfrBarCodeView V;
    V.Memo->SetText("[1234 * 10000 + 5678]");
    V.SetBounds(0, 0, 100, 60);
    EXPECT_EQ(DrawnBox(V).Right >= 0, true);
    EXPECT_EQ(V.Barcode->GetText(), "12345678"); // the designer shows the sample
    TMemoryStream S;
    V.StreamMode = 1;
    V.Print(&S);
    S.SetPosition(0);
    EXPECT_EQ(ReadStreamByte(&S), gtAddIn);
    EXPECT_EQ(ReadStreamString(&S), "TfrBarCodeView");
    TfrBarCodeView P;
    P.StreamMode = 1;
    P.LoadFromStream(&S);
    EXPECT_EQ(P.Memo->Get(0), "12345678");

    V.Memo->SetText("[1 +]");
    TMemoryStream F;
    V.Print(&F);
    F.SetPosition(0);
    ReadStreamByte(&F);
    ReadStreamString(&F);
    TfrBarCodeView Q;
    Q.StreamMode = 1;
    Q.LoadFromStream(&F);
    EXPECT_EQ(Q.Memo->Get(0), "0");
}

} // namespace

namespace {

TEST_F(BarCodeView, XmlElementCarriesTheCodeAndItsSettings) {
    struct Case {
        AnsiString Code;
        Byte Type, CheckSum, ShowText;
        Double Angle, Zoom;
        AnsiString Expected;
    };
    const Case Cases[] = {
        {"A&B", bcCode39, 1, 1, 0, 1,
         " Text=\"A&#38;B\" BarType=\"3\" CalcCheckSum=\"1\" Rotation=\"0\" ShowText=\"1\" Zoom=\"1\""},
        {"400638133393", bcCodeEAN13, 0, 0, 90, 2.5,
         " Text=\"400638133393\" BarType=\"14\" CalcCheckSum=\"0\" Rotation=\"90\" ShowText=\"0\" "
         "Zoom=\"2.5\""},
    };
    for (const Case& C : Cases) {
        TfrBarCodeView V;
        V.Name = "Bar1";
        V.Memo->SetText(C.Code);
        V.BarType = C.Type;
        V.CheckSum = C.CheckSum;
        V.ShowText = C.ShowText;
        V.Angle = C.Angle;
        V.Zoom = C.Zoom;
        TStringStream Out;
        V.SaveToFR3Stream(&Out);
        const AnsiString Xml = Out.GetDataString();
        EXPECT_EQ(Xml.rfind("<TfrxBarCodeView Name=\"Bar1\"", 0), 0u) << Xml;
        const size_t At = Xml.find(" Restrictions=");
        ASSERT_NE(At, AnsiString::npos) << Xml;
        const size_t After = Xml.find('"', Xml.find('"', At) + 1) + 1;
        EXPECT_EQ(Xml.substr(After), C.Expected) << Xml;
    }
    // An empty memo writes no Text.
    TfrBarCodeView V;
    V.Memo->Clear();
    TStringStream Out;
    V.SaveToFR3Stream(&Out);
    EXPECT_EQ(Out.GetDataString().find(" Text="), AnsiString::npos);
}

TEST_F(BarCodeView, PostNetBarsStandOnTheBottomEdge) {
    TfrBarCodeView V;
    V.BarType = bcCodePostNet;
    V.ShowText = 0;
    V.Memo->SetText("12345");
    V.SetBounds(10, 10, 50, 40);
    TBitmap Bmp;
    Bmp.SetSize(200, 60);
    Bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    Bmp.GetCanvas()->FillRect(TRect{0, 0, 200, 60});
    V.Draw(Bmp.GetCanvas());
    auto DarkIn = [&](int Y) {
        int N = 0;
        for (int X = V.Left; X < V.Left + V.Width; ++X)
            N += (Bmp.PixelAt(X, Y) & 0xFFFFFF) == 0;
        return N;
    };
    // Every bar reaches the bottom row; only the full ones the top.
    const int Top = DarkIn(V.Top + 1), Bottom = DarkIn(V.Top + V.Height - 2);
    EXPECT_GT(Top, 0);
    EXPECT_GT(Bottom, Top);
}

TEST_F(BarCodeView, EditorAndDataFieldProperties) {
    TfrBarCodeView V;
    V.DefineProperties();
    const TfrPropRec* Barcode = V.FindPropRec("Barcode");
    ASSERT_NE(Barcode, nullptr);
    EXPECT_EQ(Barcode->PropType, 320);
    const TfrPropRec* Field = V.FindPropRec("DataField");
    ASSERT_NE(Field, nullptr);
    EXPECT_EQ(Field->PropType, 321);
}

TEST_F(BarCodeView, RegistersWithItsPictureAndHint) {
    Integer Found = -1;
    for (Integer I = 0; I < frAddInCount(); ++I)
        if (frAddIn(I).ClassRef == TfrBarCodeView::ClassRef()) Found = I;
    ASSERT_GE(Found, 0);
    EXPECT_EQ(frAddIn(Found).ButtonHint, "55338");
    ASSERT_NE(frAddIn(Found).ButtonBmp, nullptr);
    EXPECT_EQ(frAddIn(Found).ButtonBmp->GetWidth(), 22);
    std::unique_ptr<TfrView> Made(CreateReportObject(gtAddIn, "TfrBarCodeView"));
    EXPECT_NE(dynamic_cast<TfrBarCodeView*>(Made.get()), nullptr);
    frDoneReportObjects();
    for (Integer I = 0; I < frAddInCount(); ++I)
        EXPECT_NE(frAddIn(I).ClassRef, TfrBarCodeView::ClassRef());
}

} // namespace
