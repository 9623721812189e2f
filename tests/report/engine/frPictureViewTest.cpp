// Picture objects: where the graphic goes, what prints where, the picture
// record with its end position, and the script's picture handles.
#include "report/engine/frPictureView.h"

#include "LargePictureSupport.h"
#include "ReportGlobalsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frInterpretator.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frVariables.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/BlobField.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using PictureView = ReportGlobals;

void Fill(TBitmap& B, TColor C) {
    B.GetCanvas()->GetBrush()->SetColor(C);
    B.GetCanvas()->FillRect(TRect{0, 0, B.GetWidth(), B.GetHeight()});
}

// A picture object at (10, 10) of the size showing a red bitmap of its own size.
std::unique_ptr<TfrPictureView> Picture(Integer W, Integer H, Integer PW, Integer PH, Word Flags) {
    auto P = std::make_unique<TfrPictureView>();
    P->SetBounds(10, 10, W, H);
    P->Flags = Flags;
    TBitmap B(PW, PH);
    Fill(B, clRed);
    P->Picture->SetGraphic(&B);
    return P;
}

TRect RectOf(TfrPictureView& P) {
    P.CalcGaps();
    TRect R = P.PictureRect();
    P.RestoreCoord();
    return R;
}
} // namespace

TEST_F(PictureView, TheGraphicsRectangleFollowsStretchAspectAndCenter) {
    struct TCase {
        Integer PW, PH;
        Word Flags;
        TRect Want;
    };
    // The object is 100 x 100 at (10, 10); its paint rectangle is (10, 10, 111, 111).
    const TCase Cases[] = {
        {200, 100, flStretched, {10, 10, 111, 111}},
        {200, 100, flStretched | flPictRatio, {10, 10, 111, 60}},
        {200, 100, flStretched | flPictRatio | flPictCenter, {10, 35, 111, 85}},
        {100, 200, flStretched | flPictRatio | flPictCenter, {35, 10, 85, 111}},
        {200, 100, flStretched | flPictCenter, {10, 10, 111, 111}}, // center needs the aspect
        {40, 20, 0, {10, 10, 50, 30}},
        {40, 20, flPictCenter, {40, 50, 80, 70}},
        {300, 200, flPictCenter, {-89, -39, 211, 161}}, // larger: moved left and up
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.PW << " x " << C.PH << " flags " << C.Flags);
        auto P = Picture(100, 100, C.PW, C.PH, C.Flags);
        EXPECT_EQ(RectOf(*P), C.Want);
    }
}

TEST_F(PictureView, AnIconPrintsOnTheScreenButNotOnAPrinter) {
    TBitmap Colour(8, 8), Mask(8, 8);
    Fill(Colour, clBlue);
    Fill(Mask, clBlack);
    ICONINFO Info{TRUE, 0, 0, Mask.GetHandle(), Colour.GetHandle()};
    TIcon Icon;
    Icon.SetHandle(CreateIconIndirect(&Info));
    ASSERT_FALSE(Icon.GetEmpty());
    for (Byte OnPrinter : {0, 1}) {
        SCOPED_TRACE(int(OnPrinter));
        TfrPictureView P;
        P.SetBounds(0, 0, 20, 20);
        P.Flags = flStretched;
        P.Picture->SetGraphic(&Icon);
        P.OnPrinter = OnPrinter;
        TBitmap Sheet(30, 30);
        Fill(Sheet, clWhite);
        P.Draw(Sheet.GetCanvas());
        EXPECT_EQ(Sheet.GetCanvas()->GetPixel(10, 10), OnPrinter ? clWhite : clBlue);
    }
    // A bitmap prints on both.
    auto B = Picture(20, 20, 4, 4, flStretched);
    B->SetBounds(0, 0, 20, 20);
    B->OnPrinter = 1;
    TBitmap Sheet(30, 30);
    Fill(Sheet, clWhite);
    B->Draw(Sheet.GetCanvas());
    EXPECT_EQ(Sheet.GetCanvas()->GetPixel(10, 10), clRed);
}

TEST_F(PictureView, AMetafilePictureDrawsAsTheDrawingItRecorded) {
    auto DrawScene = [](TCanvas* C) {
        C->GetBrush()->SetColor(clWhite);
        C->FillRect(TRect{0, 0, 60, 40});
        C->GetPen()->SetColor(clNavy);
        C->GetBrush()->SetColor(clAqua);
        C->Ellipse(5, 5, 55, 35);
        C->GetFont()->SetName("Arial");
        C->GetFont()->SetSize(8);
        C->GetBrush()->SetStyle(bsClear);
        C->TextOut(12, 12, "Total");
    };
    TMetafile M;
    M.SetWidth(60);
    M.SetHeight(40);
    {
        TMetafileCanvas C(&M, nullptr);
        DrawScene(&C);
    }
    TfrPictureView P;
    P.SetBounds(0, 0, 59, 39); // the paint rectangle is one pixel wider and taller
    P.Flags = flStretched;
    P.Picture->SetGraphic(&M);
    TBitmap Played(60, 40), Direct(60, 40);
    DocMode = 1; // printing: no designer corner marks
    P.Draw(Played.GetCanvas());
    DrawScene(Direct.GetCanvas());
    int Differ = 0;
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 60; ++X)
            Differ += Played.GetCanvas()->GetPixel(X, Y) != Direct.GetCanvas()->GetPixel(X, Y);
    EXPECT_EQ(Differ, 0);
    DocMode = 0;
}

TEST_F(PictureView, ARecordKeepsItsGraphicAndEndPosition) {
    frVersion = 25;
    // Cleared: kind 0, the blob type, and the end just after the end field.
    TfrPictureView Empty;
    Empty.BlobType = btJPG;
    TMemoryStream S;
    Empty.SaveToStream(&S);
    const Int64 Size = S.GetSize();
    auto* Bytes = static_cast<const Byte*>(S.GetMemory());
    EXPECT_EQ(Bytes[Size - 6], 0);
    EXPECT_EQ(Bytes[Size - 5], btJPG);
    Integer End = 0;
    std::memcpy(&End, Bytes + Size - 4, 4);
    EXPECT_EQ(End, Size);

    auto P = Picture(30, 30, 3, 2, flStretched);
    P->BlobType = btWMF;
    TMemoryStream T;
    P->SaveToStream(&T);
    WriteStreamByte(&T, 0x5A); // what follows the record
    T.SetPosition(0);
    TfrPictureView Q;
    Q.LoadFromStream(&T);
    EXPECT_EQ(ReadStreamByte(&T), 0x5A);
    EXPECT_EQ(Q.BlobType, btWMF);
    auto* B = dynamic_cast<TBitmap*>(Q.Picture->GetGraphic());
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->GetWidth(), 3);
    EXPECT_EQ(B->GetCanvas()->GetPixel(2, 1), clRed);
}

TEST_F(PictureView, AGraphicThatFailsToLoadLeavesThePictureEmptyAndTheStreamAtTheEnd) {
    frVersion = 25;
    TfrPictureView Source;
    TMemoryStream S;
    Source.SaveToStream(&S);
    // Turn the record into a JPEG of four bytes that are no JPEG.
    std::vector<Byte> Bytes(static_cast<const Byte*>(S.GetMemory()),
                            static_cast<const Byte*>(S.GetMemory()) + S.GetSize());
    Bytes[Bytes.size() - 6] = 4;
    Integer End = static_cast<Integer>(Bytes.size() + 4);
    std::memcpy(&Bytes[Bytes.size() - 4], &End, 4);
    Bytes.insert(Bytes.end(), {1, 2, 3, 4, 0x77});
    TMemoryStream In;
    In.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    In.SetPosition(0);
    auto P = Picture(30, 30, 3, 2, flStretched);
    EXPECT_THROW(P->LoadFromStream(&In), EInvalidGraphic);
    EXPECT_EQ(P->Picture->GetGraphic(), nullptr);
    EXPECT_EQ(In.GetPosition(), End);

    // End positions before their own field or past the stream are refused.
    for (Integer Bad : {End - 9, static_cast<Integer>(Bytes.size() + 1)}) {
        std::memcpy(&Bytes[Bytes.size() - 9], &Bad, 4);
        TMemoryStream B;
        B.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
        B.SetPosition(0);
        TfrPictureView R;
        EXPECT_THROW(R.LoadFromStream(&B), EReadError) << Bad;
        EXPECT_EQ(R.Picture->GetGraphic(), nullptr);
    }
}

TEST_F(PictureView, ScriptsReachPicturesOnlyThroughLiveHandles) {
    auto Red = Picture(10, 10, 5, 5, flStretched);
    TfrPictureView Other;
    Variant Handle = Red->GetPropValue("PICTURE");
    ASSERT_EQ(frPictureOfHandle(Handle.AsInteger()), Red->Picture);
    Other.SetPropValue("Picture", Handle);
    ASSERT_NE(Other.Picture->GetGraphic(), nullptr);
    EXPECT_EQ(Other.Picture->GetWidth(), 5);
    Integer Gone;
    {
        TfrPictureView Temporary;
        Gone = Temporary.GetPropValue("PICTURE").AsInteger();
    }
    for (Integer Bad : {Gone, 0, -1, 123456789}) {
        EXPECT_THROW(Other.SetPropValue("PICTURE", Variant(int(Bad))), EInvalidGraphicOperation) << Bad;
        EXPECT_EQ(Other.Picture->GetWidth(), 5);
    }
}

TEST_F(PictureView, PropertiesMethodsAndFactory) {
    TfrPictureView P;
    EXPECT_EQ(P.Kind, gtPicture);
    EXPECT_EQ(P.Flags, 5);
    EXPECT_EQ(frScriptConstants()->IndexOf("btWMF") >= 0, true);
    P.SetPropValue("Center", Variant(true));
    P.SetPropValue("KeepAspect", Variant(false));
    EXPECT_EQ(P.Flags, flStretched | flPictCenter);
    EXPECT_TRUE(P.GetPropValue("CENTER").AsBoolean());
    EXPECT_FALSE(P.GetPropValue("KEEPASPECT").AsBoolean());
    P.SetPropValue("KEEPASPECT", Variant(true));
    EXPECT_TRUE(P.GetPropValue("KeepAspect").AsBoolean());
    EXPECT_EQ(P.Flags, flStretched | flPictCenter | flPictRatio);
    P.SetPropValue("BlobType", Variant(int(btICO)));
    EXPECT_EQ(P.BlobType, btICO);
    EXPECT_EQ(P.GetPropValue("BLOBTYPE").AsInteger(), btICO);
    auto Q = Picture(10, 10, 5, 5, flStretched);
    Q->DoMethod("LOADFROMFILE", Variant("'no such file.bmp'"), Variant(), Variant());
    EXPECT_EQ(Q->Picture->GetGraphic(), nullptr);
    std::unique_ptr<TfrView> Made(CreateReportObject(gtPicture, ""));
    EXPECT_NE(dynamic_cast<TfrPictureView*>(Made.get()), nullptr);
}

TEST_F(PictureView, BlobFieldsLoadByTheirBlobType) {
    TBitmap Source(3, 2);
    Fill(Source, clLime);
    TMemoryStream Saved;
    Source.SaveToStream(&Saved);
    const AnsiString BitmapBytes(static_cast<const char*>(Saved.GetMemory()), std::size_t(Saved.GetSize()));
    TArrayDataSet Table;
    Table.GetFieldDefs()->Add("Pic", ftGraphic);
    // Rows: a bitmap file, null, four bytes that are no picture of any kind.
    for (int I = 0; I < 3; ++I)
        Table.AddRow({});
    Table.Rows()[0].Cells[0] = {false, BitmapBytes};
    Table.Rows()[2].Cells[0] = {false, AnsiString("\x01\x02\x03\x04", 4)};
    Table.Open();
    TField* Field = Table.FieldByName("Pic");

    TfrPictureView P;
    P.BlobType = btBMP;
    P.GetBlob(Field);
    auto* B = dynamic_cast<TBitmap*>(P.Picture->GetGraphic());
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->GetWidth(), 3);
    EXPECT_EQ(B->GetCanvas()->GetPixel(2, 1), clLime);

    Table.Next();
    P.GetBlob(Field);
    EXPECT_EQ(P.Picture->GetGraphic(), nullptr);

    // A value that does not load leaves no picture behind, not the last record's.
    Table.First();
    P.GetBlob(Field);
    ASSERT_NE(P.Picture->GetGraphic(), nullptr);
    Table.Last();
    for (Byte Type : {btBMP, btJPG, btICO, btWMF}) {
        SCOPED_TRACE(int(Type));
        P.Picture->SetGraphic(&Source);
        P.BlobType = Type;
        EXPECT_THROW(P.GetBlob(Field), EInvalidGraphic);
        TGraphic* G = P.Picture->GetGraphic();
        EXPECT_TRUE(!G || G->GetEmpty());
    }
}

TEST_F(PictureView, InspectorRowsFollowTheViewRows) {
    TfrPictureView P;
    P.DefineProperties();
    struct TRow {
        const char* Name;
        Word Type;
    };
    const TRow Rows[] = {{"Picture", 64},   {"Stretched", 8},   {"Center", 8},
                         {"KeepAspect", 8}, {"DataField", 321}, {"BlobType", frdtEnum}};
    const Integer First = P.PropertyCount() - Integer(std::size(Rows));
    for (Integer I = 0; I < Integer(std::size(Rows)); ++I) {
        TfrPropRec* R = P.Property(First + I);
        EXPECT_EQ(R->PropName, Rows[I].Name);
        EXPECT_EQ(R->PropType, Rows[I].Type) << Rows[I].Name;
    }
    TfrPropRec* Blob = P.FindPropRec("BlobType");
    EXPECT_EQ(Blob->Enum->GetCommaText(), "btBMP,btJPG,btICO,btWMF");
    EXPECT_EQ(Blob->EnumValues.GetElement(3).AsInteger(), 3);
    EXPECT_NE(P.FindPropRec("FrameTyp"), nullptr);
}

TEST_F(PictureView, AnEmptyPictureShowsAPlaceholderOnlyWhileDesigning) {
    auto Marked = [](TBitmap& Sheet, TRect Area) {
        int Count = 0;
        for (int Y = Area.Top; Y < Area.Bottom; ++Y)
            for (int X = Area.Left; X < Area.Right; ++X)
                Count += Sheet.GetCanvas()->GetPixel(X, Y) != clWhite;
        return Count;
    };
    for (Integer Mode : {0, 1}) {
        SCOPED_TRACE(Mode);
        DocMode = Mode;
        TfrPictureView P;
        P.SetBounds(10, 10, 120, 60);
        TBitmap Sheet(150, 80);
        Fill(Sheet, clWhite);
        P.Draw(Sheet.GetCanvas());
        const int Text = Marked(Sheet, TRect{30, 13, 100, 26}), Glyph = Marked(Sheet, TRect{13, 14, 26, 25});
        if (Mode == 0) {
            EXPECT_GT(Text, 0);
            EXPECT_GT(Glyph, 0);
        } else {
            EXPECT_EQ(Marked(Sheet, TRect{0, 0, 150, 80}), 0);
        }
    }
    DocMode = 0;
}

// A JPEG whose header claims far more than its bytes hold is not decoded:
// the picture draws as an empty one (the placeholder while designing) and
// leaves the object where it was, page after page.
TEST_F(PictureView, APictureItsDataCannotMakeDrawsAsAnEmptyOne) {
    TJPEGImage Jpeg;
    Jpeg.LoadFromFile(std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/vcl/oversized_header.jpg");
    ASSERT_EQ(Jpeg.GetWidth(), 8192);
    for (Integer Mode : {0, 1}) {
        SCOPED_TRACE(Mode);
        DocMode = Mode;
        TfrPictureView P;
        P.SetBounds(10, 10, 120, 60);
        P.Picture->SetGraphic(&Jpeg);
        TBitmap Sheet(150, 80);
        Fill(Sheet, clWhite);
        for (int Paint = 0; Paint < 2; ++Paint) {
            EXPECT_NO_THROW(P.Draw(Sheet.GetCanvas()));
            EXPECT_EQ(P.Left, 10);
            EXPECT_EQ(P.Width, 120);
        }
        int Marked = 0;
        for (int Y = 0; Y < 80; ++Y)
            for (int X = 0; X < 150; ++X)
                Marked += Sheet.GetCanvas()->GetPixel(X, Y) != clWhite;
        EXPECT_EQ(Marked > 0, Mode == 0) << "the placeholder only while designing";
    }
    DocMode = 0;
}

// A picture refused for its size (more than 8,192 x 8,192 pixels) shows the
// placeholder wherever it is drawn, designer, screen or printer, and says
// it is too large; one refused for a header its few bytes cannot fill stays
// blank outside the designer, as an empty picture does.
TEST_F(PictureView, APictureTooLargeToDecodeShowsThePlaceholderOnScreenAndOnPaper) {
    const struct {
        const char* What;
        Integer Width, Height;
        bool TooLarge;
    } Cases[] = {
        {"10,000 x 10,000", 10000, 10000, true},
        {"8,193 x 8,192", 8193, 8192, true},
        {"4,000 x 4,000 over a few bytes", 4000, 4000, false},
    };
    for (const auto& C : Cases) {
        std::unique_ptr<TJPEGImage> Jpeg = NewJpegClaiming(C.Width, C.Height);
        for (Integer Mode : {0, 1})
            for (Integer OnPrinter : {0, 1}) {
                SCOPED_TRACE(std::string(C.What) + " mode " + std::to_string(Mode) + " printer " +
                             std::to_string(OnPrinter));
                DocMode = Mode;
                TfrPictureView P;
                P.SetBounds(10, 10, 120, 60);
                P.Flags = flStretched;
                P.OnPrinter = OnPrinter;
                P.Picture->SetGraphic(Jpeg.get());
                TBitmap Sheet(150, 80);
                Fill(Sheet, clWhite);
                EXPECT_NO_THROW(P.Draw(Sheet.GetCanvas()));
                EXPECT_TRUE(P.GetDrawFailed());
                EXPECT_EQ(P.GetTooLarge(), C.TooLarge);
                int Text = 0, Glyph = 0;
                for (int Y = 13; Y < 26; ++Y)
                    for (int X = 13; X < 100; ++X)
                        (X < 26 ? Glyph : Text) += Sheet.GetCanvas()->GetPixel(X, Y) != clWhite;
                const bool Placeholder = Mode == 0 || C.TooLarge;
                EXPECT_EQ(Text > 0, Placeholder) << "the placeholder's text";
                EXPECT_EQ(Glyph > 0, Placeholder) << "the placeholder's picture";
            }
    }
    DocMode = 0;
}

// The objects of one page drawn one after the other: each JPEG decodes at
// the size it is drawn and keeps that small picture, so the page holds one
// small picture each instead of all of them at full size, and drawing the
// page again (on the screen or for the printer) decodes nothing.
TEST_F(PictureView, APageOfJpegPicturesKeepsOneSmallPictureEach) {
    TBitmap Source(1024, 768);
    Fill(Source, clBlue);
    TJPEGImage Jpeg;
    Jpeg.Assign(&Source);
    Jpeg.JPEGNeeded();
    TMemoryStream Data;
    Data.Write(Jpeg.GetData().data(), static_cast<LongInt>(Jpeg.GetData().size()));
    std::vector<std::unique_ptr<TfrPictureView>> Page;
    for (int I = 0; I < 8; ++I) {
        Data.SetPosition(0);
        TJPEGImage Loaded;
        Loaded.LoadFromStream(&Data);
        auto P = std::make_unique<TfrPictureView>();
        P->SetBounds(10 + 130 * (I % 4), 10 + 70 * (I / 4), 120, 60);
        P->Flags = flStretched;
        P->Picture->SetGraphic(&Loaded);
        Page.push_back(std::move(P));
    }
    // 120 x 60 is covered by the eighth scale, 128 x 96; decoding holds the
    // bitmap the codec writes into, besides the pictures kept.
    constexpr UInt64 Small = 128u * 96u;
    const struct {
        Byte OnPrinter;
        UInt64 Decodes, Peak, Kept; // Peak and Kept in small pictures
    } Passes[] = {{0, 8, 7 + 1, 8}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    for (const auto& Pass : Passes) {
        const Byte OnPrinter = Pass.OnPrinter;
        SCOPED_TRACE(int(OnPrinter));
        TBitmap Sheet(540, 160);
        Fill(Sheet, clWhite);
        const UInt64 Before = TJPEGImage::DecodedPixelsHeld();
        const UInt64 DecodesBefore = TJPEGImage::DecodeCount();
        TJPEGImage::ResetDecodedPixelsPeak();
        for (auto& P : Page) {
            P->OnPrinter = OnPrinter;
            P->Draw(Sheet.GetCanvas());
        }
        EXPECT_EQ(TJPEGImage::DecodeCount() - DecodesBefore, Pass.Decodes);
        EXPECT_EQ(TJPEGImage::DecodedPixelsPeak() - Before, Pass.Peak * Small);
        EXPECT_EQ(TJPEGImage::DecodedPixelsHeld() - Before, Pass.Kept * Small);
        const COLORREF Last = Sheet.GetCanvas()->GetPixel(10 + 130 * 3 + 60, 10 + 70 + 30);
        EXPECT_GT(GetBValue(Last), 200) << "the last picture was drawn";
        EXPECT_LT(GetRValue(Last), 60);
    }
}

namespace {
// A JPEG of one colour, W x H.
TJPEGImage* NewJpeg(Integer W, Integer H, TColor Colour) {
    TBitmap Source(W, H);
    Fill(Source, Colour);
    auto* J = new TJPEGImage;
    J->Assign(&Source);
    J->JPEGNeeded();
    TMemoryStream Data;
    Data.Write(J->GetData().data(), static_cast<LongInt>(J->GetData().size()));
    Data.SetPosition(0);
    J->LoadFromStream(&Data); // the data alone, as a page reads it
    return J;
}

// One prepared A4 page of the objects added, drawn as the preview draws a
// page at 100 %: onto a sheet of the page's size, the objects unpacked from
// the page's stream.
struct TPrintedPage {
    TPrintedPage() : Design(9, 0, 0, 0, -1), Pages(nullptr) { Pages.Insert(0, &Design); }
    void Add(TfrView& V) {
        const Integer Saved = frVersion;
        frVersion = frCurrentVersion;
        V.StreamMode = 1;
        WriteStreamByte(Info().Stream.get(), V.Kind);
        V.SaveToStream(Info().Stream.get());
        V.StreamMode = 0;
        frVersion = Saved;
    }
    void AddPicture(TGraphic* G, const TRect& At, Word Flags = flStretched) {
        TfrPictureView P;
        P.SetBounds(At.Left, At.Top, At.Right - At.Left, At.Bottom - At.Top);
        P.Flags = Flags;
        P.Picture->SetGraphic(G);
        Add(P);
    }
    TfrPageInfo& Info() { return Pages.GetPageInfo(0); }
    TRect Sheet() { return TRect{0, 0, Info().PrnInfo.PageWidth, Info().PrnInfo.PageHeight}; }
    bool Draw(TBitmap& On, bool SkipCovered = false) {
        Info().Visible = true;
        return Pages.Draw(0, On.GetCanvas(), Sheet(), SkipCovered);
    }
    TfrPage Design;
    TfrEMFPages Pages;
};

int Differing(TBitmap& A, TBitmap& B) {
    int N = 0;
    for (Integer Y = 0; Y < A.GetHeight(); ++Y)
        for (Integer X = 0; X < A.GetWidth(); ++X)
            N += A.GetCanvas()->GetPixel(X, Y) != B.GetCanvas()->GetPixel(X, Y);
    return N;
}

// A graphic whose drawing fails as a graphic the memory cannot hold does.
class TUnmakeableGraphic : public TBitmap {
    K_CLASS(TUnmakeableGraphic, TBitmap)
public:
    TUnmakeableGraphic() : TBitmap(4, 4) {}
    std::function<void()> Fail;
    void Draw(TCanvas*, const TRect&) override { Fail(); }
};
} // namespace

// A picture drawn larger than any bitmap may be (8,192 x 8,192 pixels)
// shows what the sheet shows of it, and the objects after it on the page
// are drawn; a picture that cannot be drawn at all, for want of memory or
// resources, shows as an empty one and the page goes on too.
TEST_F(PictureView, APictureLargerThanAnyBitmapShowsWhatTheSheetShowsAndThePageGoesOn) {
    std::unique_ptr<TJPEGImage> Blue(NewJpeg(64, 64, clBlue));
    TBitmap Green(8, 8);
    Fill(Green, clLime);
    const struct {
        const char* What;
        TRect At;
        Word Flags;
    } Cases[] = {
        {"stretched 12,000 wide", {-2000, -2000, 10000, 10000}, flStretched},
        {"stretched 9,000 x 8,200", {0, 0, 9000, 8200}, flStretched},
        {"centred, 12,000 high", {0, -3000, 900, 9000}, flStretched | flPictCenter},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TPrintedPage Page;
        Page.AddPicture(Blue.get(), C.At, C.Flags);
        Page.AddPicture(&Green, TRect{300, 400, 340, 440});
        TBitmap Sheet(Page.Sheet().Right, Page.Sheet().Bottom);
        Fill(Sheet, clWhite);
        EXPECT_NO_THROW(Page.Draw(Sheet));
        EXPECT_EQ(Sheet.GetCanvas()->GetPixel(320, 420), clLime) << "the picture after it";
        const COLORREF Shown = Sheet.GetCanvas()->GetPixel(200, 200);
        EXPECT_GT(GetBValue(Shown), 200) << "what the sheet shows of the large one";
        EXPECT_LT(GetRValue(Shown), 60);
    }
    const std::function<void()> Failures[] = {
        [] { throw EOutOfResources("Out of system resources"); },
        [] { throw EOutOfMemory("Out of memory"); },
        [] { throw std::bad_alloc(); },
    };
    for (const auto& Failure : Failures) {
        TUnmakeableGraphic Unmakeable;
        Unmakeable.Fail = Failure;
        for (Integer Mode : {0, 1}) {
            DocMode = Mode;
            TfrPictureView P;
            P.SetBounds(10, 10, 60, 40);
            P.Picture->SetGraphic(&Unmakeable);
            // The picture's own copy of the graphic fails alike.
            static_cast<TUnmakeableGraphic*>(P.Picture->GetGraphic())->Fail = Failure;
            TBitmap Sheet(80, 60);
            Fill(Sheet, clWhite);
            EXPECT_NO_THROW(P.Draw(Sheet.GetCanvas()));
            EXPECT_TRUE(P.GetDrawFailed());
        }
        DocMode = 0;
    }
}

// A page draws a picture that a later JPEG picture covers whole only when
// asked to draw every object: skipping it decodes less and changes no
// pixel. What "whole" means: the picture's fill, frame lines and image all
// lie under the later image, which lies in its own object; a later picture
// that turns out not to draw makes the page ask to be drawn again, and
// then hides nothing.
TEST_F(PictureView, APictureWhollyUnderALaterJpegIsNotDrawn) {
    std::unique_ptr<TJPEGImage> Red(NewJpeg(64, 64, clRed)), Blue(NewJpeg(64, 64, clBlue)),
        Wide(NewJpeg(128, 64, clBlue)), RedWide(NewJpeg(128, 64, clRed));
    TBitmap Bits(64, 64);
    Fill(Bits, clBlue);
    struct TObject {
        TGraphic* Graphic;
        TRect At;
        Word Flags = flStretched;
        Word FrameTyp = 0;
        Single FrameWidth = 1;
        std::uint32_t FillColor = clNoColor;
    };
    const struct {
        const char* What;
        std::vector<TObject> Objects; // the first one a red JPEG at (100, 100, 200, 180)
        UInt64 Decodes;               // with skipping
    } Cases[] = {
        {"the same place", {{Red.get(), {100, 100, 200, 180}}, {Blue.get(), {100, 100, 200, 180}}}, 1},
        {"a larger one", {{Red.get(), {100, 100, 200, 180}}, {Blue.get(), {90, 90, 210, 190}}}, 1},
        {"one pixel short", {{Red.get(), {100, 100, 200, 180}}, {Blue.get(), {100, 100, 199, 180}}}, 2},
        {"under the earlier one", {{Blue.get(), {90, 90, 210, 190}}, {Red.get(), {100, 100, 200, 180}}}, 2},
        {"under a bitmap", {{Red.get(), {100, 100, 200, 180}}, {&Bits, {90, 90, 210, 190}}}, 1},
        {"framed, its lines outside",
         {{Red.get(), {100, 100, 200, 180}, flStretched, 15, 4}, {Blue.get(), {100, 100, 200, 180}}},
         2},
        {"framed, its lines inside",
         {{Red.get(), {100, 100, 200, 180}, flStretched, 15, 4}, {Blue.get(), {92, 92, 208, 188}}},
         1},
        {"kept to its aspect, smaller than its object",
         {{Red.get(), {100, 100, 200, 180}}, {Wide.get(), {100, 100, 200, 200}, flStretched | flPictRatio}},
         2},
        {"unstretched, its image beyond its object and the later one",
         {{Red.get(), {100, 100, 120, 120}, flPictCenter}, {Blue.get(), {95, 95, 125, 125}}},
         2},
        {"unstretched, its image under the later one",
         {{Red.get(), {100, 100, 120, 120}, flPictCenter}, {Blue.get(), {60, 60, 160, 160}}},
         1},
        // 128 x 64 kept to its aspect is drawn 101 x 50 in 100 x 60 and in
        // 100 x 75 alike, but a fill takes the whole object.
        {"unfilled, under one kept to its aspect",
         {{RedWide.get(), {100, 100, 200, 160}, flStretched | flPictRatio},
          {Wide.get(), {100, 100, 200, 175}, flStretched | flPictRatio}},
         1},
        {"filled, its fill beyond one kept to its aspect",
         {{RedWide.get(), {100, 100, 200, 160}, flStretched | flPictRatio, 0, 1, 0xFFFF00},
          {Wide.get(), {100, 100, 200, 175}, flStretched | flPictRatio}},
         2},
        {"under two, the lower one covered too",
         {{Red.get(), {100, 100, 200, 180}},
          {Blue.get(), {100, 100, 200, 180}},
          {Red.get(), {95, 95, 205, 185}}},
         1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TPrintedPage Page;
        for (const TObject& O : C.Objects) {
            TfrPictureView P;
            P.SetBounds(O.At.Left, O.At.Top, O.At.Right - O.At.Left, O.At.Bottom - O.At.Top);
            P.Flags = O.Flags;
            P.FrameTyp = O.FrameTyp;
            P.FrameWidth = O.FrameWidth;
            P.FillColor = O.FillColor;
            P.Picture->SetGraphic(O.Graphic);
            Page.Add(P);
        }
        TBitmap All(320, 260), Skipping(320, 260);
        Fill(All, clWhite);
        Fill(Skipping, clWhite);
        TJPEGKeepNothing Once; // every drawing decodes what it draws
        UInt64 Decodes = TJPEGImage::DecodeCount();
        EXPECT_TRUE(Page.Draw(Skipping, true));
        EXPECT_EQ(TJPEGImage::DecodeCount() - Decodes, C.Decodes);
        Page.Draw(All);
        EXPECT_EQ(Differing(All, Skipping), 0);
    }
    // A picture covers only within its own object: a page leaves out an
    // object whose place does not show, though its image may reach there.
    {
        TPrintedPage Page;
        Page.AddPicture(Red.get(), TRect{240, 100, 250, 110});
        // Its image, 64 x 64, lies over (194, 74, 258, 138); the page leaves
        // it out where (210, 90, 240, 120) does not show.
        Page.AddPicture(Blue.get(), TRect{220, 100, 230, 110}, flPictCenter);
        TBitmap Sheet(400, 200);
        Fill(Sheet, clWhite);
        HRGN Clip = CreateRectRgn(240, 90, 400, 200);
        SelectClipRgn(Sheet.GetCanvas()->GetHandle(), Clip);
        DeleteObject(Clip);
        EXPECT_TRUE(Page.Draw(Sheet, true));
        SelectClipRgn(Sheet.GetCanvas()->GetHandle(), nullptr);
        const COLORREF Shown = Sheet.GetCanvas()->GetPixel(245, 105);
        EXPECT_GT(GetRValue(Shown), 200) << "the object under the image shows";
        EXPECT_LT(GetBValue(Shown), 60);
    }
    // A covering JPEG whose data turns out not to decode.
    TJPEGImage Refused;
    Refused.LoadFromFile(std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/vcl/oversized_header.jpg");
    TPrintedPage Page;
    Page.AddPicture(Red.get(), TRect{100, 100, 200, 180});
    Page.AddPicture(&Refused, TRect{100, 100, 200, 180});
    TBitmap Sheet(320, 260);
    Fill(Sheet, clWhite);
    EXPECT_FALSE(Page.Draw(Sheet, true)) << "drawn again";
    Fill(Sheet, clWhite);
    EXPECT_TRUE(Page.Draw(Sheet, true));
    const COLORREF Beneath = Sheet.GetCanvas()->GetPixel(150, 140);
    EXPECT_GT(GetRValue(Beneath), 200) << "the picture beneath shows";
    EXPECT_LT(GetBValue(Beneath), 60);
}

// A page's JPEG picture takes its bytes once: unpacking reads them from
// the page's own stream into the image, and the picture object shares
// them; a copy of the picture shares them too.
TEST_F(PictureView, AnUnpackedJpegPictureTakesItsBytesOnce) {
    std::unique_ptr<TJPEGImage> Blue(NewJpeg(64, 64, clBlue));
    const std::vector<Byte>& Bytes = Blue->GetData();
    TPrintedPage Page;
    for (int I = 0; I < 3; ++I)
        Page.AddPicture(Blue.get(), TRect{10 + 80 * I, 10, 80 + 80 * I, 80});
    const UInt64 Before = TJPEGImage::DataBytesTaken();
    Page.Pages.UnpackPage(0);
    EXPECT_EQ(TJPEGImage::DataBytesTaken() - Before, 3 * Bytes.size());
    const auto& Objects = Page.Info().Page->Objects;
    ASSERT_EQ(Objects.size(), 3u);
    for (TfrView* V : Objects) {
        auto* J = dynamic_cast<TJPEGImage*>(static_cast<TfrPictureView*>(V)->Picture->GetGraphic());
        ASSERT_NE(J, nullptr);
        EXPECT_EQ(J->GetData(), Bytes);
    }
    TfrPictureView Copy;
    const UInt64 Unpacked = TJPEGImage::DataBytesTaken();
    Copy.Picture->Assign(static_cast<TfrPictureView*>(Objects[0])->Picture);
    EXPECT_EQ(TJPEGImage::DataBytesTaken(), Unpacked);
    EXPECT_EQ(dynamic_cast<TJPEGImage*>(Copy.Picture->GetGraphic())->GetData(), Bytes);
}

TEST_F(PictureView, LoadFromFileEvaluatesItsArgumentAndPicksTheClassByExtension) {
    const AnsiString File = AnsiString(::testing::TempDir()) + "picture-load.bmp";
    TBitmap Source(4, 3);
    Fill(Source, clBlue);
    Source.SaveToFile(File);
    TfrPictureView P;
    P.DoMethod("LOADFROMFILE", Variant("'" + File.substr(0, File.size() - 4) + "' + '.bmp'"), Variant(),
               Variant());
    auto* B = dynamic_cast<TBitmap*>(P.Picture->GetGraphic());
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->GetWidth(), 4);
    EXPECT_EQ(B->GetCanvas()->GetPixel(3, 2), clBlue);
    // An empty name clears the picture.
    P.DoMethod("LOADFROMFILE", Variant("''"), Variant(), Variant());
    EXPECT_EQ(P.Picture->GetGraphic(), nullptr);
    std::remove(File.c_str());
}

// A script names any path: a FIFO named like a picture once blocked the
// build for ever. Only regular files are read; anything else leaves the
// picture empty, as a missing file does. A writer stands ready at the FIFO
// with a whole bitmap, so that a reader that opened it would load a picture
// instead of waiting; the test lets the writer finish afterwards.
TEST_F(PictureView, LoadFromFileReadsOnlyRegularFiles) {
    const AnsiString Fifo = AnsiString(::testing::TempDir()) + "picture-fifo.bmp";
    std::remove(Fifo.c_str());
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    TBitmap Source(4, 3);
    Fill(Source, clBlue);
    TMemoryStream Bytes;
    Source.SaveToStream(&Bytes);
    std::thread Writer([&] {
        const int Fd = ::open(Fifo.c_str(), O_WRONLY); // until a reader opens
        if (Fd < 0) return;
        (void)!::write(Fd, Bytes.GetMemory(), size_t(Bytes.GetSize()));
        ::close(Fd);
    });
    TfrPictureView P;
    TBitmap Old(2, 2);
    P.Picture->SetGraphic(&Old);
    P.DoMethod("LOADFROMFILE", Variant("'" + Fifo + "'"), Variant(), Variant());
    const bool Emptied = P.Picture->GetGraphic() == nullptr;
    const int Reader = ::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK); // lets the writer through
    Writer.join();
    if (Reader >= 0) ::close(Reader);
    std::remove(Fifo.c_str());
    EXPECT_TRUE(Emptied);
    // A directory named like a picture is not a file either.
    const AnsiString Folder = AnsiString(::testing::TempDir()) + "picture-folder.bmp";
    ::mkdir(Folder.c_str(), 0700);
    P.Picture->SetGraphic(&Old);
    P.DoMethod("LOADFROMFILE", Variant("'" + Folder + "'"), Variant(), Variant());
    EXPECT_EQ(P.Picture->GetGraphic(), nullptr);
    ::rmdir(Folder.c_str());
}

// A script's LoadFromFile reads no more than a picture can come from: the
// name picks the class before anything is read, a file larger than any
// picture is refused unread, a file the kernel makes as it is read gives no
// more than it says it holds (those of /proc say nothing), and a Cancel
// stops the read of a large file. The large files are sparse: they take no
// room on the disk.
TEST_F(PictureView, LoadFromFileReadsNoMoreThanAPictureCanBe) {
    const AnsiString Dir = AnsiString(::testing::TempDir());
    auto Sparse = [&](const AnsiString& Name, off_t Size) {
        const AnsiString Path = Dir + Name;
        const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(Fd, 0);
        EXPECT_EQ(::ftruncate(Fd, Size), 0);
        ::close(Fd);
        return Path;
    };
    auto Link = [&](const AnsiString& Name, const char* Target) {
        const AnsiString Path = Dir + Name;
        std::remove(Path.c_str());
        EXPECT_EQ(::symlink(Target, Path.c_str()), 0);
        return Path;
    };
    const AnsiString Huge = Sparse("picture-huge.bmp", (off_t(1) << 28) + (1 << 16) + 1);
    const AnsiString Large = Sparse("picture-large.bmp", off_t(64) << 20);
    const AnsiString Pagemap = Link("picture-pagemap.bmp", "/proc/self/pagemap");
    const AnsiString Unnamed = Link("picture-pagemap", "/proc/self/pagemap");
    ScopeGuard Remove([&] {
        for (const AnsiString& F : {Huge, Large, Pagemap, Unnamed})
            std::remove(F.c_str());
    });
    DocMode = 1;
    int Polls = 0;
    ScriptStopRequested = [&] { return ++Polls == 3; };
    ScopeGuard Restore([] {
        DocMode = 0;
        ScriptStopRequested = nullptr;
    });
    const struct {
        const char* Name;
        AnsiString File;
        const char* Told; // the start of the error's message; null: Cancel
        int Polls;
    } Cases[] = {
        {"larger than any picture", Huge,
         "Picture file too large: a picture is read from at most 268500992 bytes", 0},
        {"no picture's extension", Unnamed, "Unknown picture file extension (.)", 0},
        {"a file of /proc", Pagemap, "", 0},
        {"a large file read while Cancel is pressed", Large, nullptr, 3},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Polls = 0;
        TfrPictureView P;
        TBitmap Old(2, 2);
        P.Picture->SetGraphic(&Old);
        AnsiString Message;
        bool Aborted = false;
        try {
            P.DoMethod("LOADFROMFILE", Variant("'" + C.File + "'"), Variant(), Variant());
        } catch (const EAbort&) {
            Aborted = true;
        } catch (const Exception& E) {
            Message = E.GetMessage();
        }
        EXPECT_EQ(Aborted, C.Told == nullptr);
        if (C.Told) {
            EXPECT_EQ(Message.substr(0, std::strlen(C.Told)), C.Told);
        }
        EXPECT_FALSE(Message.empty() && !Aborted) << "no picture comes of it";
        EXPECT_EQ(Polls, C.Polls);
    }
}

// The record's graphic kind numbers each class of graphic, and reading it
// back makes a graphic of that class.
TEST_F(PictureView, ARecordNumbersEachKindOfGraphic) {
    frVersion = 25;
    TBitmap Colour(8, 8), Mask(8, 8);
    Fill(Colour, clBlue);
    Fill(Mask, clBlack);
    ICONINFO Info{TRUE, 0, 0, Mask.GetHandle(), Colour.GetHandle()};
    TIcon Icon;
    Icon.SetHandle(CreateIconIndirect(&Info));
    TMetafile Meta;
    Meta.SetWidth(20);
    Meta.SetHeight(10);
    {
        TMetafileCanvas C(&Meta, nullptr);
        C.GetBrush()->SetColor(clAqua);
        C.FillRect(TRect{0, 0, 20, 10});
    }
    std::unique_ptr<TJPEGImage> Jpeg(NewJpeg(16, 8, clRed));
    TfrPictureView Empty;
    TMemoryStream None;
    Empty.SaveToStream(&None);
    const Int64 Common = None.GetSize() - 6; // kind, blob type and end follow
    const struct {
        TGraphic* Graphic;
        Byte Kind;
        std::function<bool(TGraphic*)> IsOfClass;
    } Cases[] = {
        {&Colour, 1, [](TGraphic* G) { return dynamic_cast<TBitmap*>(G) != nullptr; }},
        {&Meta, 2, [](TGraphic* G) { return dynamic_cast<TMetafile*>(G) != nullptr; }},
        {&Icon, 3, [](TGraphic* G) { return dynamic_cast<TIcon*>(G) != nullptr; }},
        {Jpeg.get(), 4, [](TGraphic* G) { return dynamic_cast<TJPEGImage*>(G) != nullptr; }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.Kind));
        TfrPictureView P;
        P.Picture->SetGraphic(C.Graphic);
        TMemoryStream S;
        P.SaveToStream(&S);
        ASSERT_GT(S.GetSize(), Common + 6);
        EXPECT_EQ(static_cast<const Byte*>(S.GetMemory())[Common], C.Kind);
        S.SetPosition(0);
        TfrPictureView Q;
        Q.LoadFromStream(&S);
        EXPECT_EQ(S.GetPosition(), S.GetSize());
        EXPECT_TRUE(C.IsOfClass(Q.Picture->GetGraphic()));
        EXPECT_EQ(Q.Picture->GetWidth(), C.Graphic->GetWidth());
    }
}

// A record older than the blob type (a version-23 file) has none: the end
// position follows the kind, and the blob type stays as it was.
TEST_F(PictureView, AnOldRecordHasNoBlobType) {
    frVersion = 23;
    ScopeGuard Current([] { frVersion = 25; });
    TBitmap Source(3, 2);
    Fill(Source, clLime);
    TMemoryStream Image;
    Source.SaveToStream(&Image);
    TMemoryStream S;
    WriteStreamString(&S, "Picture1");
    for (Integer X : {10, 10, 40, 30})
        WriteStreamInteger(&S, X);
    WriteStreamWord(&S, flStretched);
    WriteStreamWord(&S, 0);
    WriteStreamInteger(&S, 1);
    WriteStreamInteger(&S, 0);
    WriteStreamWord(&S, 0);
    WriteStreamInteger(&S, 0x1FFFFFFF);
    WriteStreamInteger(&S, 0);
    WriteStreamString(&S, "");
    TStringList Empty;
    WriteStreamStrings(&S, &Empty);
    WriteStreamStrings(&S, &Empty);
    WriteStreamWord(&S, Word(-1));
    WriteStreamByte(&S, 1); // a bitmap
    WriteStreamInteger(&S, Integer(S.GetPosition() + 4 + Image.GetSize()));
    S.CopyFrom(&Image, 0);
    WriteStreamByte(&S, 0x5A); // what follows the record
    S.SetPosition(0);
    TfrPictureView P;
    P.BlobType = btICO;
    P.LoadFromStream(&S);
    EXPECT_EQ(ReadStreamByte(&S), 0x5A);
    EXPECT_EQ(P.BlobType, btICO);
    EXPECT_EQ(P.Picture->GetWidth(), 3);
}

// A JPEG blob (or any but a bitmap) loads as the class its blob type names.
TEST_F(PictureView, AJpegBlobLoadsAsAJpeg) {
    std::unique_ptr<TJPEGImage> Jpeg(NewJpeg(16, 8, clBlue));
    TArrayDataSet Table;
    Table.GetFieldDefs()->Add("Pic", ftGraphic);
    Table.AddRow({});
    Table.Rows()[0].Cells[0] = {false, AnsiString(reinterpret_cast<const char*>(Jpeg->GetData().data()),
                                                  Jpeg->GetData().size())};
    Table.Open();
    TfrPictureView P;
    P.BlobType = btJPG;
    P.GetBlob(Table.FieldByName("Pic"));
    auto* Loaded = dynamic_cast<TJPEGImage*>(P.Picture->GetGraphic());
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->GetWidth(), 16);
    EXPECT_EQ(Loaded->GetHeight(), 8);
}

// Every picture object made defines the blob types' script constants anew,
// and takes its base name.
TEST_F(PictureView, EachPictureDefinesTheBlobTypeConstants) {
    for (int Round = 0; Round < 2; ++Round) {
        frScriptConstants()->Clear();
        TfrPictureView P;
        EXPECT_EQ(P.BaseName, "Picture");
        const std::pair<const char*, int> Constants[] = {{"btBMP", 0}, {"btJPG", 1}, {"btICO", 2}, {"btWMF", 3}};
        for (const auto& [Name, Value] : Constants) {
            ASSERT_GE(frScriptConstants()->IndexOf(Name), 0) << Name;
            EXPECT_EQ(frScriptConstants()->GetVariable(Name).AsInteger(), Value) << Name;
        }
    }
}

// An unstretched picture on a scaled page takes its scaled size, and is
// centred by it.
TEST_F(PictureView, AnUnstretchedPictureTakesTheScale) {
    DocMode = 1; // printing: the scale is the page's
    ScopeGuard Designing([] { DocMode = 0; });
    for (Word Flags : {Word(0), flPictCenter}) {
        SCOPED_TRACE(Flags);
        auto P = Picture(100, 100, 40, 20, Flags);
        P->ScaleX = 2;
        P->ScaleY = 2;
        // The object is (20, 20, 221, 221) on the page; the picture 80 x 40.
        EXPECT_EQ(RectOf(*P), (Flags ? TRect{80, 100, 160, 140} : TRect{20, 20, 100, 60}));
    }
}

// Around the picture the object's fill shows, and its frame over all.
TEST_F(PictureView, ThePictureLiesOnItsFillUnderItsFrame) {
    DocMode = 1;
    ScopeGuard Designing([] { DocMode = 0; });
    auto P = Picture(60, 40, 10, 10, 0);
    P->FillColor = clYellow;
    P->FrameTyp = 15;
    TBitmap Sheet(90, 70);
    Fill(Sheet, clWhite);
    P->Draw(Sheet.GetCanvas());
    TCanvas* C = Sheet.GetCanvas();
    EXPECT_EQ(C->GetPixel(15, 15), clRed) << "the picture";
    EXPECT_EQ(C->GetPixel(40, 30), clYellow) << "the fill";
    EXPECT_EQ(C->GetPixel(10, 30), clBlack) << "the frame";
    EXPECT_EQ(C->GetPixel(40, 50), clBlack);
    EXPECT_EQ(C->GetPixel(80, 60), clWhite);
}

// While designing an empty picture shows the "[Picture]" text from 20
// pixels in and the empty picture's glyph before it, both within the object.
TEST_F(PictureView, ThePlaceholderStandsAtItsPlaceWithinTheObject) {
    auto Inked = [](TBitmap& Sheet, TRect Area) {
        int Count = 0;
        for (int Y = Area.Top; Y < Area.Bottom; ++Y)
            for (int X = Area.Left; X < Area.Right; ++X)
                Count += Sheet.GetCanvas()->GetPixel(X, Y) != clWhite;
        return Count;
    };
    TBitmap Glyph;
    Glyph.SetHandle(GetReportLocale()->LoadBitmap("FR_EMPTY"));
    ASSERT_GT(Glyph.GetWidth(), 0);
    ASSERT_LT(Glyph.GetWidth(), 18);
    TfrPictureView P;
    P.SetBounds(10, 10, 120, 60);
    TBitmap Sheet(150, 80);
    Fill(Sheet, clWhite);
    P.Draw(Sheet.GetCanvas());
    // Inside the corner marks: the glyph at (11, 12), the text at (30, 13).
    const Integer GlyphRight = 11 + Glyph.GetWidth();
    EXPECT_GT(Inked(Sheet, TRect{11, 12, GlyphRight, 12 + Glyph.GetHeight()}), 0);
    EXPECT_EQ(Inked(Sheet, TRect{GlyphRight, 15, 30, 26}), 0) << "nothing between glyph and text";
    EXPECT_GT(Inked(Sheet, TRect{30, 13, 80, 26}), 0);
    EXPECT_EQ(Inked(Sheet, TRect{11, 30, 125, 65}), 0);
    // A low object clips the text.
    TfrPictureView Low;
    Low.SetBounds(10, 10, 120, 6);
    TBitmap Short(150, 40);
    Fill(Short, clWhite);
    Low.Draw(Short.GetCanvas());
    EXPECT_GT(Inked(Short, TRect{30, 13, 130, 17}), 0);
    EXPECT_EQ(Inked(Short, TRect{30, 18, 130, 40}), 0) << "nothing below the object";
}

// On a printer a metafile is played into its rectangle as it is; a bitmap
// goes as device-independent bits stretched into the rectangle, colour on
// colour, or black on white when it is monochrome.
TEST_F(PictureView, APrinterTakesMetafilesAsTheyAreAndBitmapsAsBits) {
    TMetafile Meta;
    Meta.SetWidth(40);
    Meta.SetHeight(20);
    {
        TMetafileCanvas C(&Meta, nullptr);
        C.Ellipse(2, 2, 38, 18);
    }
    TBitmap Mono(16, 16);
    Fill(Mono, clWhite);
    Mono.SetMonochrome(true);
    TBitmap Colour(16, 16);
    Fill(Colour, clRed);
    const struct {
        const char* What;
        TGraphic* Graphic;
        int Mode; // 0: no bits
    } Cases[] = {{"metafile", &Meta, 0}, {"bitmap", &Colour, COLORONCOLOR}, {"monochrome", &Mono, BLACKONWHITE}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TfrPictureView P;
        P.SetBounds(10, 10, 59, 29);
        P.Flags = flStretched;
        P.Picture->SetGraphic(C.Graphic);
        P.OnPrinter = 1;
        DocMode = 1;
        TMetafile Page;
        Page.SetWidth(100);
        Page.SetHeight(60);
        {
            TMetafileCanvas Canvas(&Page, nullptr);
            P.Draw(&Canvas);
        }
        DocMode = 0;
        int Ellipses = 0, FirstMode = 0;
        std::vector<TRect> Bits;
        const auto& D = Page.GetData();
        EnumEnhMetaFileBits(D.data(), D.size(), [&](DWORD Type, const std::uint8_t* Record, std::size_t Size) {
            std::int32_t V[4] = {};
            Ellipses += Type == EMR_ELLIPSE;
            if (Type == EMR_SETSTRETCHBLTMODE && Size >= 12 && !FirstMode) std::memcpy(&FirstMode, Record + 8, 4);
            if (Type == EMR_STRETCHDIBITS && Size >= 80) {
                std::memcpy(V, Record + 24, 8);
                std::memcpy(V + 2, Record + 72, 8);
                Bits.push_back(TRect{V[0], V[1], V[0] + V[2], V[1] + V[3]});
            }
            return true;
        });
        if (C.Mode == 0) {
            EXPECT_EQ(Ellipses, 1);
            EXPECT_TRUE(Bits.empty());
        } else {
            EXPECT_EQ(FirstMode, C.Mode);
            EXPECT_EQ(Bits, (std::vector<TRect>{TRect{10, 10, 70, 40}}));
        }
    }
}

// A report kept in a static object outlives the library's own statics: its
// pictures are destroyed at exit after everything the first picture set up.
TEST(PictureViewAtExit, APictureHeldByAStaticObjectIsDestroyedCleanlyAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Constructed before any picture: destroyed after what pictures use.
            static std::unique_ptr<TfrPictureView> Held;
            Held = std::make_unique<TfrPictureView>();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
