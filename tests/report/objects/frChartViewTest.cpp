/*
 * Follows the chart object from its text lists through the built series to drawn pixels and stream
 * records. The first memo line holds labels or titles and the lines after it values, with
 * semicolons between items; BuildChart turns them into series and returns false when the lists do
 * not fit. During a report OnHook gathers those lists from other objects, and Print writes them
 * out and empties them. A saved record carries either the options and lists or a metafile picture,
 * and the tests read both back.
 */
#include "report/objects/frChartView.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Chart.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"

#include "ReportObjectsSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class ChartView : public ReportObjects {
protected:
    // Pixels of the object drawn at (10, 10) on a grey sheet.
    std::vector<COLORREF> DrawnPixels(TfrChartView& V, int Size = 200) {
        // The object draws at its own bounds, so the caller sets them first. Pixels are gathered
        // row by row, which puts (X, Y) at Y * Size + X, and the top byte is masked off.
        TBitmap Bmp;
        Bmp.SetSize(Size, Size);
        Bmp.GetCanvas()->GetBrush()->SetColor(clGray);
        Bmp.GetCanvas()->FillRect(TRect{0, 0, Size, Size});
        V.Draw(Bmp.GetCanvas());
        std::vector<COLORREF> P;
        for (int Y = 0; Y < Size; ++Y)
            for (int X = 0; X < Size; ++X)
                P.push_back(Bmp.PixelAt(X, Y) & 0xFFFFFF);
        return P;
    }
};

TEST(ChartNumbers, ParsedLeniently) {
    // Commas are dropped as thousands marks, and text before or after the number is passed over:
    // x-3.25y gives -3.25. Where no number can be made, as in --5, the result is 0 and not an
    // error.
    struct Case {
        const char* Text;
        double Value;
    } Cases[] = {
        {"1,234.50 EUR", 1234.5}, {"junk", 0},    {"", 0},          {"-12", -12},
        {"  7 ", 7},              {"EUR 3.5", 3.5}, {"1,000,000", 1e6}, {"--5", 0},
        {"12%", 12},              {"x-3.25y", -3.25},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TfrChartView::ParseNumber(C.Text), C.Value) << C.Text;
}

TEST(ChartTopGroup, KeepsTheLargestAndSumsTheRest) {
    using Items = std::vector<std::pair<Double, AnsiString>>;
    // With N = 2 the items 5, 1, 7, 3 become 7 and 5, and the rest sums to 1 + 3 = 4 under the
    // given label. An empty label drops the rest altogether.
    struct Case {
        Items In;
        Integer N;
        const char* Rest;
        Items Out;
    } Cases[] = {
        {{{5, "a"}, {1, "b"}, {7, "c"}, {3, "d"}}, 2, "Other", {{7, "c"}, {5, "a"}, {4, "Other"}}},
        {{{5, "a"}, {1, "b"}, {7, "c"}, {3, "d"}}, 2, "", {{7, "c"}, {5, "a"}}},
        // Equal items all stay, in their order; none is lost from the rest.
        {{{5, "a"}, {5, "A"}, {1, "b"}, {1, "B"}}, 2, "R", {{5, "a"}, {5, "A"}, {2, "R"}}},
        // Negative and wide values order by value, not by text.
        {{{-10, "n"}, {1e15, "w"}, {3, "x"}, {-2, "m"}}, 2, "R", {{1e15, "w"}, {3, "x"}, {-12, "R"}}},
        {{{1, "a"}, {2, "b"}}, 2, "R", {{1, "a"}, {2, "b"}}}, // N not below the count: unchanged
    };
    for (Case& C : Cases) {
        // TopGroup rewrites the list in place, so it works on a copy.
        Items I = C.In;
        TfrChartView::TopGroup(I, C.N, C.Rest);
        EXPECT_EQ(I, C.Out);
    }
}

TEST_F(ChartView, EachTypeBuildsItsSeriesAndPoints) {
    struct Case {
        Byte Type;
        TClass Class;
    } Cases[] = {{0, TLineSeries::ClassRef()},  {1, TAreaSeries::ClassRef()},     {2, TPointSeries::ClassRef()},
                 {3, TBarSeries::ClassRef()},   {4, THorizBarSeries::ClassRef()}, {5, TPieSeries::ClassRef()}};
    for (const Case& C : Cases) {
        TfrChartView V;
        V.Options.ChartType = C.Type;
        V.Memo->Add("a;b;c");
        // The thousands comma goes and x counts as 0 but still makes a point, so labels and values
        // stay paired. The last item needs no semicolon after it.
        V.Memo->Add("1;2,000;x");
        ASSERT_TRUE(V.BuildChart());
        ASSERT_EQ(V.Chart->SeriesCount(), 1);
        TChartSeries* S = V.Chart->Series(0);
        EXPECT_EQ(S->ClassType(), C.Class);
        ASSERT_EQ(S->Count(), 3);
        EXPECT_EQ(S->Point(1).Value, 2000);
        EXPECT_EQ(S->Point(2).Value, 0);
        EXPECT_EQ(S->Point(2).Label, "c");
        EXPECT_TRUE(S->ColorEachPoint);
        EXPECT_TRUE(S->Marks.Visible);
        EXPECT_EQ(V.Chart->View3DOptions.Elevation, 315);
        EXPECT_EQ(V.Chart->View3DOptions.Rotation, 360);
        EXPECT_EQ(V.Chart->View3DWalls, C.Type != 5) << "a pie has no walls";
        EXPECT_EQ(V.Chart->View3DOptions.Orthogonal, C.Type != 5);
        // Drawn: more than the chart's background shows.
        V.SetBounds(10, 10, 180, 120);
        V.FillColor = 0xFFFFFF;
        auto P = DrawnPixels(V);
        // Neither the white fill nor the grey sheet counts, so what is left must come from the
        // chart itself.
        int Coloured = 0;
        for (COLORREF X : P)
            Coloured += X != 0xFFFFFF && X != 0x808080;
        EXPECT_GT(Coloured, 100) << int(C.Type);
    }
}

TEST_F(ChartView, SeveralSeriesNeedOneLinePerTitle) {
    TfrChartView V;
    // Now the first line gives the series titles and each further line the values of one series.
    // The value lines may differ in length: three for North, two for South.
    V.Options.IsSingle = 0;
    V.Options.ChartType = 3;
    V.Memo->SetText("North;South;\r\n1;2;3;\r\n4;5;");
    ASSERT_TRUE(V.BuildChart());
    ASSERT_EQ(V.Chart->SeriesCount(), 2);
    EXPECT_EQ(V.Chart->Series(1)->Title, "South");
    EXPECT_EQ(V.Chart->Series(0)->Count(), 3);
    EXPECT_EQ(V.Chart->Series(1)->Point(1).Value, 5);
    // A third line of values has no title to go with it, so the chart is refused.
    V.Memo->Add("6;");
    EXPECT_FALSE(V.BuildChart());
}

TEST_F(ChartView, MismatchedListsDrawBackgroundAndFrameOnly) {
    TfrChartView V;
    // Three labels against two values.
    V.Memo->SetText("a;b;c;\r\n1;2;");
    V.FillColor = 0x0000FF;
    V.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    V.SetBounds(10, 10, 100, 80);
    EXPECT_FALSE(V.BuildChart());
    auto P = DrawnPixels(V);
    // Inside the frame: only the fill colour.
    for (int Y = 12; Y < 88; ++Y)
        for (int X = 12; X < 108; ++X)
            ASSERT_EQ(P[size_t(Y * 200 + X)], 0x0000FFu) << X << "," << Y;
    // (50, 10) lies on the object's top edge, where the frame is drawn black.
    EXPECT_EQ(P[size_t(10 * 200 + 50)], 0u); // the frame
}

namespace {
// Counts the canvas's change notices, which stand for drawing calls.
struct TDrawCounter : TObject {
    int Calls = 0;
    void Changing(TObject*) { ++Calls; }
};
} // namespace

// Found by fuzzing: a chart record whose dashed frame is two million pixels
// wide drew each line as two million strokes, for seconds and hundreds of
// megabytes; only the strokes the sheet shows are drawn now.
TEST_F(ChartView, AFrameMillionsOfPixelsWideDrawsWhatTheSheetShows) {
    // The finding: the fuzzer's selector byte, then the record.
    std::ifstream In(std::string(KELDRO_SOURCE_DIR) +
                         "/tests/fixtures/seeds/chart_record_fuzz/record-dashed-frame-millions-wide",
                     std::ios::binary);
    const std::vector<Byte> Seed{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    ASSERT_GT(Seed.size(), 1u);
    TfrChartView V;
    // The selector byte in front belongs to the fuzzer and not to the record, so loading starts at
    // the second byte.
    Load(&V, std::vector<Byte>(Seed.begin() + 1, Seed.end()));
    // These three make sure the fixture still holds a dashed frame of that width on all four
    // sides; without them the count below could pass for the wrong reason.
    ASSERT_EQ(V.FrameStyle, 1);
    ASSERT_GT(V.FrameWidth, 2e6f);
    ASSERT_EQ(V.FrameTyp & 15, 15);
    // Placed after loading, since the record brings its own bounds.
    V.SetBounds(10, 10, 100, 80);
    TBitmap Bmp;
    Bmp.SetSize(200, 200);
    Bmp.GetCanvas()->GetBrush()->SetColor(clGray);
    Bmp.GetCanvas()->FillRect(TRect{0, 0, 200, 200});
    TDrawCounter Counter;
    Bmp.GetCanvas()->SetOnChanging(TNotifyEvent(&Counter, &TDrawCounter::Changing));
    V.Draw(Bmp.GetCanvas());
    // Taken off again because Counter, declared after the bitmap, is destroyed before it.
    Bmp.GetCanvas()->SetOnChanging(TNotifyEvent());
    // At most a stroke a column or row for each side, besides the chart's
    // own few drawing calls.
    EXPECT_LE(Counter.Calls, 4 * 200 + 50);
    EXPECT_EQ(Bmp.PixelAt(5, 50) & 0xFFFFFF, 0u) << "the strokes reach beyond the object";
}

TEST_F(ChartView, TopGroupOnTheChart) {
    TfrChartView V;
    V.Options.Top10Num = 2;
    V.Top10Label = "Rest";
    V.Memo->SetText("a;b;c;d;\r\n5;1;7;3;");
    ASSERT_TRUE(V.BuildChart());
    TChartSeries* S = V.Chart->Series(0);
    // Four items become three: 7 and 5 stay, 1 and 3 merge into 4.
    ASSERT_EQ(S->Count(), 3);
    EXPECT_EQ(S->Point(0).Value, 7);
    EXPECT_EQ(S->Point(1).Value, 5);
    EXPECT_EQ(S->Point(2).Value, 4);
    EXPECT_EQ(S->Point(2).Label, "Rest");
}

TEST_F(ChartView, GathersFromLabelAndValueObjectsAndStartsAfreshAfterPrint) {
    TfrChartView V;
    V.LegendObj = "Names";
    V.ValueObj = "amounts";
    TfrView Label, Value, Other;
    // The names differ from LegendObj and ValueObj in case only, and must still match.
    Label.Name = "NAMES";
    Value.Name = "Amounts";
    Other.Name = "Other";
    for (auto [L, N] : {std::pair{"x", "1"}, std::pair{"y", "2"}}) {
        Label.ExpandedMemo->SetText(L);
        Value.ExpandedMemo->SetText(N);
        Other.ExpandedMemo->SetText("ignored");
        // Each pass stands for one printed row. The label goes to the first memo line and the
        // value to the second, both closed by a semicolon; an object of another name adds nothing.
        V.OnHook(&Label);
        V.OnHook(&Value);
        V.OnHook(&Other);
    }
    ASSERT_EQ(V.Memo->GetCount(), 2);
    EXPECT_EQ(V.Memo->Get(0), "x;y;");
    EXPECT_EQ(V.Memo->Get(1), "1;2;");
    EXPECT_EQ(V.LastValue, "2");
    TMemoryStream S;
    // The mode decides the form of the record, so the reader below is set to the same one before
    // loading.
    V.StreamMode = 1;
    V.Print(&S);
    // Were the lists kept, the next print would carry these rows a second time.
    EXPECT_EQ(V.Memo->GetCount(), 0);
    EXPECT_EQ(V.SeriesIndex, 0);
    // The printed record carries the gathered lists.
    S.SetPosition(0);
    // The type byte and class name come before the object's own record and must be consumed first,
    // as LoadFromStream does not expect them.
    ReadStreamByte(&S);
    EXPECT_EQ(ReadStreamString(&S), "TfrChartView");
    TfrChartView P;
    P.StreamMode = 1;
    P.LoadFromStream(&S);
    EXPECT_EQ(P.Memo->Get(0), "x;y;");
    EXPECT_EQ(P.LegendObj, "Names");
}

TEST_F(ChartView, OptionsRecordRoundTrips) {
    TfrChartView V;
    V.Options.ChartType = 4;
    V.Options.MarksStyle = 3;
    V.Options.Top10Num = 5;
    // A reserved byte has to survive as well, so the block is carried whole and not only its known
    // fields.
    V.Options.Reserved[7] = 0x5A;
    V.Memo->SetText("a;\r\n1;");
    V.Top10Label = "Others";
    TMemoryStream S;
    V.SaveToStream(&S);
    S.SetPosition(0);
    TfrChartView R;
    R.LoadFromStream(&S);
    // Ending exactly at the stream's end shows that no byte was left over or read twice; a
    // following record would otherwise start at the wrong place.
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    EXPECT_EQ(R.Options.ChartType, 4);
    EXPECT_EQ(R.Options.MarksStyle, 3);
    EXPECT_EQ(R.Options.Top10Num, 5);
    EXPECT_EQ(R.Options.Reserved[7], 0x5A);
    EXPECT_EQ(R.Options.Dim3D, 1);
    EXPECT_EQ(R.Top10Label, "Others");
    EXPECT_EQ(R.Memo->Get(1), "1;");
}

TEST_F(ChartView, PictureRecordIsAWindowsMetafileAndIsKept) {
    TfrChartView V;
    V.SetBounds(0, 0, 120, 90);
    TMemoryStream S;
    // This object has no lists, and its record holds a picture of it.
    V.SaveToStream(&S);
    // After the common record: selector 1, the count, the metafile.
    S.SetPosition(0);
    TfrChartView R;
    R.LoadFromStream(&S);
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    ASSERT_FALSE(R.StoredPicture->GetEmpty());
    // Not enhanced means the old Windows metafile format.
    EXPECT_FALSE(R.StoredPicture->GetEnhanced());
    EXPECT_EQ(R.StoredPicture->GetWidth(), 120);
    // Saved again, the stored picture goes back byte for byte.
    TMemoryStream Again;
    // Loading and saving must not render anew: size first, then every byte.
    R.SaveToStream(&Again);
    ASSERT_EQ(Again.GetSize(), S.GetSize());
    EXPECT_EQ(std::memcmp(Again.GetMemory(), S.GetMemory(), size_t(S.GetSize())), 0);
    // And draws: white chart background over the grey sheet.
    R.SetBounds(10, 10, 120, 90);
    auto P = DrawnPixels(R);
    EXPECT_EQ(P[size_t(50 * 200 + 50)], 0xFFFFFFu);
}

// A stored picture of its own (not the chart this object would render) is
// written back as it was read, not replaced by a rendering.
TEST_F(ChartView, StoredPictureOfItsOwnSurvivesSaving) {
    TMetafile Own;
    Own.SetWidth(50);
    Own.SetHeight(30);
    {
        // The canvas records into Own and hands the drawing over when it is destroyed, so it needs
        // this block to end before Own is used.
        TMetafileCanvas C(&Own, nullptr);
        C.GetBrush()->SetColor(clRed);
        C.FillRect(TRect{5, 5, 45, 25});
    }
    // Must come before GetData, so that the bytes taken are in the old Windows format.
    Own.SetEnhanced(false);
    const auto& Wmf = Own.GetData();
    TfrChartView V;
    V.SetBounds(0, 0, 50, 30);
    TMemoryStream S;
    // The qualified call writes only the common part of the record. The selector 1, a four-byte
    // count and the metafile bytes follow by hand, which makes a record with a picture this object
    // did not render.
    V.TfrView::SaveToStream(&S);
    WriteStreamByte(&S, 1);
    const auto Count = std::int32_t(Wmf.size());
    S.WriteBuffer(&Count, 4);
    S.WriteBuffer(Wmf.data(), Count);
    S.SetPosition(0);
    TfrChartView R;
    R.LoadFromStream(&S);
    TMemoryStream Again;
    R.SaveToStream(&Again);
    ASSERT_EQ(Again.GetSize(), S.GetSize());
    EXPECT_EQ(std::memcmp(Again.GetMemory(), S.GetMemory(), size_t(S.GetSize())), 0);
    R.SetBounds(10, 10, 50, 30);
    auto P = DrawnPixels(R);
    // Sheet point (35, 25) is (25, 15) in a picture placed at (10, 10), well inside the rectangle.
    // Red sits in the low byte.
    EXPECT_EQ(P[size_t(25 * 200 + 35)], 0x0000FFu); // its red rectangle
}

TEST_F(ChartView, BadRecordsRaiseReadErrors) {
    TfrChartView V;
    TMemoryStream Common;
    // A valid common part is saved once and each bad tail is put behind it, so the error can only
    // come from the tail.
    V.TfrView::SaveToStream(&Common);
    struct Case {
        // The first byte is the selector. After a 1 come four count bytes, low byte first: FF FF
        // FF 7F is 2147483647 and FF FF FF FF is -1.
        std::vector<Byte> Tail;
    } Cases[] = {
        {{2}},                      // no such selector
        {{1, 0xFF, 0xFF, 0xFF, 0x7F}}, // count beyond the stream
        {{1, 0xFF, 0xFF, 0xFF, 0xFF}}, // negative count
        {{0, 1, 2, 3}},             // options block cut short
    };
    for (const Case& C : Cases) {
        TMemoryStream S;
        S.WriteBuffer(Common.GetMemory(), LongInt(Common.GetSize()));
        S.WriteBuffer(C.Tail.data(), LongInt(C.Tail.size()));
        S.SetPosition(0);
        TfrChartView R;
        EXPECT_THROW(R.LoadFromStream(&S), Exception);
    }
}

TEST_F(ChartView, RegistersWithItsPictureAndHint) {
    // Stays -1 when the class is not registered, and the assertion below then stops the test
    // before it is used as an index.
    Integer Found = -1;
    for (Integer I = 0; I < frAddInCount(); ++I)
        if (frAddIn(I).ClassRef == TfrChartView::ClassRef()) Found = I;
    ASSERT_GE(Found, 0);
    EXPECT_EQ(frAddIn(Found).ButtonHint, "55225");
    // The caller owns the created object. It is made from the class name alone, so the cast checks
    // that the registry yields the right class.
    std::unique_ptr<TfrView> Made(CreateReportObject(gtAddIn, "TfrChartView"));
    auto* C = dynamic_cast<TfrChartView*>(Made.get());
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->BaseName, "Chart");
    EXPECT_TRUE(C->Flags & flWantHook);
}

} // namespace
