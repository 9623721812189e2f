#include "report/objects/frCrossView.h"

#include "ReportObjectsSupport.h"
#include "report/objects/frCross.h"
#include "report/objects/frCrossForm.h"
#include "report/objects/frObjects.h"

#include "report/engine/ReportBuildSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frVariables.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct TCellOut {
    AnsiString Text;
    Integer Frame;
    bool operator==(const TCellOut&) const = default;
};

std::ostream& operator<<(std::ostream& O, const TCellOut& C) {
    return O << "{\"" << C.Text << "\", " << C.Frame << "}";
}

class CrossView : public ReportBuild {
protected:
    void SetUp() override {
        ReportBuild::SetUp();
        frInitReportObjects();
        Table = new TArrayDataSet(Owner.get());
        Table->SetName("Sales");
        Table->GetFieldDefs()->Add("R", ftString, 40);
        Table->GetFieldDefs()->Add("C", ftString, 20);
        Table->GetFieldDefs()->Add("V", ftInteger);
        Table->GetFieldDefs()->Add("W", ftInteger);
        for (auto& Row : std::vector<std::vector<Variant>>{
                 {"a", "x", 1, 10}, {"a", "y", 2, 20}, {"b", "x", 3, 30}, {"b", "y", 4, 40}})
            Table->AddRow(Row);
    }
    void TearDown() override {
        Owner.reset();
        frDoneReportObjects();
        ReportBuild::TearDown();
    }
    TfrCrossView* AddCross(const AnsiString& Name, const AnsiString& Cells = "V+;", TfrPage* On = nullptr) {
        TfrPage* P = On ? On : Page;
        auto* V = new TfrCrossView;
        V->Name = Name;
        V->ObjectPage = P;
        V->Memo->SetText("Sales\r\nR;\r\nC;\r\n" + Cells);
        P->Objects.push_back(V);
        return V;
    }
    // Printed texts of the objects whose names start with Prefix + the
    // cross-tab's number, keyed by position (top, left) for reading order.
    std::vector<AnsiString> TextsStarting(const AnsiString& Prefix, const AnsiString& CrossName = "Cross1") {
        std::vector<AnsiString> Texts;
        for (const TPrinted& P : Printed())
            if (P.Name.starts_with(Prefix) && P.Name.ends_with(CrossName)) Texts.push_back(P.Text);
        return Texts;
    }
    // Text and frame of every printed object whose name starts with Prefix
    // and ends with the cross-tab's name, in print order.
    std::vector<TCellOut> Cells(const AnsiString& Prefix, const AnsiString& CrossName = "Cross1") {
        std::vector<TCellOut> Out;
        TfrEMFPages* E = Report->EMFPages;
        for (Integer I = 0; I < E->GetCount(); ++I) {
            E->UnpackPage(I);
            for (TfrView* V : E->GetPageInfo(I).Page->Objects)
                if (V->Name.starts_with(Prefix) && V->Name.ends_with(CrossName)) {
                    AnsiString Text;
                    for (Integer L = 0; L < V->Memo->GetCount(); ++L)
                        Text += (L ? "|" : "") + V->Memo->Get(L);
                    Out.push_back({Text, V->FrameTyp});
                }
        }
        CurPage = nullptr;
        return Out;
    }
    TArrayDataSet* Table = nullptr;
};

TEST_F(CrossView, TwoByTwoPrintsCellsTotalsHeadersAndFrames) {
    AddCross("Cross1");
    Prepare();
    struct {
        const char* Prefix;
        std::vector<TCellOut> Want;
    } Cases[] = {
        {"CrossMemo@0",
         {{"1", 13}, {"2", 13}, {"3", 13}, {"3", 7}, {"4", 7}, {"7", 7}, {"4", 15}, {"6", 15}, {"10", 15}}},
        {"CrossMemo0", {{"a", 12}, {"b", 14}, {"Grand total", 14}}},
        {"CrossMemo_1", {{"x", 15}, {"y", 15}, {"Grand total", 15}}},
        {"CrossMemo_0", {{"     C", 15}}},
        {"CrossMemo~0~0", {{"V+  ", 15}}},
        {"CrossMemo~1~0", {{"R", 15}}},
    };
    for (auto& K : Cases)
        EXPECT_EQ(Cells(K.Prefix), K.Want) << K.Prefix;
    // The cross-tab object itself never reaches a page; its templates neither.
    EXPECT_TRUE(Cells("Cross1").empty());
    EXPECT_TRUE(Cells("CellMemo").empty());
}

// The data set and the fields may be named by the aliases the report's
// dictionary gives them.
TEST_F(CrossView, DictionaryAliasesNameTheDataSetAndFields) {
    AddCross("Cross1");
    Prepare();
    const std::vector<AnsiString> Plain = TextsStarting("CrossMemo@0"),
                                  PlainRows = TextsStarting("CrossMemo0");
    ASSERT_EQ(Plain.size(), 9u);
    TearDown();
    SetUp();
    Report->Dictionary->FieldAliases->SetVariable("Sales", "Shop");
    Report->Dictionary->FieldAliases->SetVariable("Sales.R", "Region");
    Report->Dictionary->FieldAliases->SetVariable("Sales.V", "Amount");
    TfrCrossView* V = AddCross("Cross1");
    V->Memo->SetText("Shop\r\nRegion;\r\nC;\r\nAmount+;");
    Prepare();
    EXPECT_EQ(TextsStarting("CrossMemo@0"), Plain);
    EXPECT_EQ(TextsStarting("CrossMemo0"), PlainRows);
}

TEST_F(CrossView, HeaderAndGrandTotalSwitches) {
    struct {
        bool ShowHeader, ShowGrandTotal;
        std::vector<AnsiString> Cells, RowHeads, ColumnHeads, Corners, Title;
    } Cases[] = {
        {false,
         true,
         {"1", "2", "3", "3", "4", "7", "4", "6", "10"},
         {"a", "b", "Grand total"},
         {"x", "y", "Grand total"},
         {},
         {}},
        {true, false, {"1", "2", "3", "4"}, {"a", "b"}, {"x", "y"}, {"V+  ", "R"}, {"     C"}},
    };
    for (auto& K : Cases) {
        SCOPED_TRACE(K.ShowHeader);
        TearDown();
        SetUp();
        TfrCrossView* V = AddCross("Cross1");
        V->ShowHeader = K.ShowHeader;
        V->ShowGrandTotal = K.ShowGrandTotal;
        Prepare();
        EXPECT_EQ(TextsStarting("CrossMemo@0"), K.Cells);
        EXPECT_EQ(TextsStarting("CrossMemo0"), K.RowHeads);
        EXPECT_EQ(TextsStarting(K.ShowHeader ? "CrossMemo_1" : "CrossMemo_0"), K.ColumnHeads);
        EXPECT_EQ(TextsStarting("CrossMemo~"), K.Corners);
        EXPECT_EQ(TextsStarting(K.ShowHeader ? "CrossMemo_0" : "CrossMemo_1"), K.Title);
    }
}

TEST_F(CrossView, LongNamesBecomeAsterisksWithALegend) {
    TfrCrossView* V = AddCross("Cross1");
    V->Dictionary->SetText("C=Customer class\r\nR=Region of the sale\r\nV+=Sum");
    V->MaxNameLen = 6;
    Prepare();
    EXPECT_EQ(TextsStarting("CrossMemo_0"), (std::vector<AnsiString>{"     *"}));
    EXPECT_EQ(TextsStarting("CrossMemo~1~0"), (std::vector<AnsiString>{"**"}));
    EXPECT_EQ(TextsStarting("CrossMemo~0~0"), (std::vector<AnsiString>{"Sum  "}));
    EXPECT_EQ(TextsStarting("CrossFooterMemo"),
              (std::vector<AnsiString>{"* - Customer class|** - Region of the sale"}));
}

TEST_F(CrossView, TwoCellFieldsStackWithCaptions) {
    TfrCrossView* V = AddCross("Cross1", "V+;W+max;");
    V->DataCaption = "Values";
    Prepare();
    EXPECT_EQ(TextsStarting("CrossMemo@0"),
              (std::vector<AnsiString>{"1", "2", "3", "3", "4", "7", "4", "6", "10"}));
    EXPECT_EQ(TextsStarting("CrossMemo@1"),
              (std::vector<AnsiString>{"10", "20", "20", "30", "40", "40", "30", "40", "40"}));
    EXPECT_EQ(TextsStarting("CrossMemo~1~1"), (std::vector<AnsiString>{"Values"}));
    std::vector<AnsiString> Captions = TextsStarting("CrossMemo1");
    ASSERT_EQ(Captions.size(), 3u);
    EXPECT_EQ(Captions[0], "V+|W+max");
}

TEST_F(CrossView, IncompleteDefinitionOrNoDataPrintsNothing) {
    for (const char* Text : {"Sales\r\nR;\r\nC;", "Sales\r\nR;\r\n \r\nV+;"}) {
        TearDown();
        SetUp();
        TfrCrossView* V = AddCross("Cross1");
        V->Memo->SetText(Text);
        AddBand(btReportTitle, 0, 20, "Title");
        AddMemo("Hello", 0, 0, 50, 18, "hello");
        Prepare();
        EXPECT_EQ(TextsOf("Hello"), (std::vector<AnsiString>{"hello"}));
        EXPECT_TRUE(TextsStarting("CrossMemo").empty());
    }
    TearDown();
    SetUp();
    Table->Rows().clear();
    AddCross("Cross1");
    Prepare();
    EXPECT_TRUE(TextsStarting("CrossMemo").empty());
}

TEST_F(CrossView, MissingFieldOrDataSetIsTheBuildsError) {
    struct {
        const char* Definition;
        const char* Error;
    } Cases[] = {
        {"Sales\r\nR;NOPE;\r\nC;\r\nV+;", "Field 'NOPE' not found"},
        {"Nowhere\r\nR;\r\nC;\r\nV+;", "Object 'Nowhere' not found"},
    };
    for (auto& K : Cases) {
        TearDown();
        SetUp();
        TfrCrossView* V = AddCross("Cross1");
        V->Memo->SetText(K.Definition);
        EXPECT_FALSE(Report->PrepareReportPages()) << K.Error;
        EXPECT_NE(Report->ErrorText.find(K.Error), AnsiString::npos) << Report->ErrorText;
        EXPECT_TRUE(TextsStarting("CrossMemo").empty());
    }
}

TEST_F(CrossView, RecordRevisionsReadWhatTheyHold) {
    struct {
        Byte Revision;
        bool ShowGrandTotal;
        Integer DataWidth, HeaderWidth;
        const char* Dictionary;
        Integer MaxNameLen;
        const char* DataCaption;
    } Cases[] = {
        {0, true, -1, -1, "", 100, "Data"},
        {1, false, 120, 90, "", 100, "Data"},
        {2, false, 120, 90, "A=Alpha|B=Beta", 7, "Data"},
        {3, false, 120, 90, "A=Alpha|B=Beta", 7, "Values"},
    };
    for (auto& K : Cases) {
        SCOPED_TRACE(int(K.Revision));
        TMemoryStream S;
        {
            TfrCrossView Src;
            Src.Name = "Src";
            Src.RecordRevision = K.Revision;
            Src.TfrView::SaveToStream(&S);
        }
        WriteStreamByte(&S, 1);
        WriteStreamByte(&S, 1);
        WriteStreamByte(&S, 0);
        if (K.Revision >= 1) {
            WriteStreamByte(&S, 0);
            WriteStreamInteger(&S, 120);
            WriteStreamInteger(&S, 90);
        }
        if (K.Revision >= 2) {
            WriteStreamString(&S, "A=Alpha\r\nB=Beta");
            WriteStreamInteger(&S, 7);
        }
        if (K.Revision >= 3) WriteStreamString(&S, "Values");
        TfrCrossView Dst;
        Dst.ShowGrandTotal = !K.ShowGrandTotal;
        Dst.DataWidth = Dst.HeaderWidth = Dst.MaxNameLen = 5;
        Dst.Dictionary->SetText("junk=1");
        Dst.DataCaption = "junk";
        S.SetPosition(0);
        Dst.LoadFromStream(&S);
        EXPECT_EQ(S.GetPosition(), S.GetSize());
        EXPECT_TRUE(Dst.InternalFrame);
        EXPECT_TRUE(Dst.RepeatCaptions);
        EXPECT_FALSE(Dst.ShowHeader);
        EXPECT_EQ(Dst.ShowGrandTotal, K.ShowGrandTotal);
        EXPECT_EQ(Dst.DataWidth, K.DataWidth);
        EXPECT_EQ(Dst.HeaderWidth, K.HeaderWidth);
        AnsiString Dict;
        for (Integer I = 0; I < Dst.Dictionary->GetCount(); ++I)
            Dict += (I ? "|" : "") + Dst.Dictionary->Get(I);
        EXPECT_EQ(Dict, K.Dictionary);
        EXPECT_EQ(Dst.MaxNameLen, K.MaxNameLen);
        EXPECT_EQ(Dst.DataCaption, K.DataCaption);
        // Written back, the record is revision 3 and reads the same.
        TMemoryStream Out;
        Dst.SaveToStream(&Out);
        Out.SetPosition(0);
        TfrCrossView Again;
        Again.LoadFromStream(&Out);
        EXPECT_EQ(Again.RecordRevision, 3);
        EXPECT_EQ(Again.DataCaption, K.DataCaption);
        EXPECT_EQ(Again.Dictionary->GetCount(), Dst.Dictionary->GetCount());
        EXPECT_EQ(Again.DataWidth, K.DataWidth);
    }
}

TEST_F(CrossView, DefaultsPropertiesAndPopup) {
    TfrCrossView V;
    EXPECT_EQ(V.Kind, gtAddIn);
    EXPECT_EQ(V.BaseName, "Cross");
    EXPECT_EQ(V.FrameTyp, 15);
    EXPECT_EQ(V.Restrictions, 17);
    EXPECT_EQ(V.Width, 348);
    EXPECT_EQ(V.Height, 94);
    EXPECT_EQ(V.Visible, 0);
    EXPECT_EQ(V.Flags & 0x6000, 0x6000);
    EXPECT_EQ(V.RowHeight, 18);
    struct {
        const char* Name;
        Variant Set;
    } Props[] = {{"InternalFrame", true},   {"RepeatCaptions", true}, {"ShowHeader", false},
                 {"ShowGrandTotal", false}, {"DataWidth", 40},        {"HeaderWidth", 50},
                 {"MaxNameLen", 9},         {"DataCaption", "Sum"}};
    V.DefineProperties();
    EXPECT_EQ(V.FindPropRec("Name"), nullptr);
    ASSERT_NE(V.FindPropRec("Dictionary"), nullptr);
    EXPECT_EQ(V.FindPropRec("Dictionary")->PropType, 320);
    for (auto& P : Props) {
        ASSERT_NE(V.FindPropRec(P.Name), nullptr) << P.Name;
        V.SetPropValue(P.Name, P.Set);
        EXPECT_EQ(VarToStr(V.GetPropValue(P.Name)), VarToStr(P.Set)) << P.Name;
    }
    {
        // The base's separator and "Stretched", then the object's three.
        TPopupMenu Menu(nullptr);
        V.DefinePopupMenu(&Menu);
        TMenuItem* Items = Menu.GetItems();
        ASSERT_EQ(Items->GetCount(), 5);
        EXPECT_TRUE(Items->GetItem(0)->IsLine());
        EXPECT_EQ(Items->GetItem(1)->GetCaption(), "Stretched");
        EXPECT_EQ(Items->GetItem(2)->GetCaption(), "Repeat captions");
        EXPECT_EQ(Items->GetItem(4)->GetCaption(), "Show header");
        EXPECT_FALSE(Items->GetItem(4)->GetChecked());
        // A click is one change of the designer's.
        TStandInDesigner Designer;
        Items->GetItem(4)->Click();
        EXPECT_EQ(Designer.Changes, 1);
        EXPECT_TRUE(Items->GetItem(4)->GetChecked());
    }
    EXPECT_TRUE(V.ShowHeader);
    V.Restrictions |= 8;
    {
        TPopupMenu Menu(nullptr);
        V.DefinePopupMenu(&Menu);
        Menu.GetItems()->GetItem(4)->Click();
    }
    EXPECT_TRUE(V.ShowHeader) << "a restricted object keeps its setting";
    // The editor is the designer's: without it nothing opens; with it the
    // object is handed over.
    frUnregisterCrossForms();
    V.ShowEditor();
    TfrCrossView* Edited = nullptr;
    frCrossEditor = [&](TfrCrossView* E) { Edited = E; };
    V.ShowEditor();
    frCrossEditor = nullptr;
    EXPECT_EQ(Edited, &V);
    // The dictionary is not set by name.
    V.Dictionary->SetText("R=Region");
    V.SetPropValue("Dictionary", "X=Y");
    EXPECT_EQ(V.Dictionary->GetText(), "R=Region\r\n");
}

TEST_F(CrossView, RegisteredWithPictureAndHint) {
    bool Found = false;
    for (Integer I = 0; I < frAddInCount(); ++I)
        if (frAddIn(I).ClassRef == TfrCrossView::ClassRef()) {
            Found = true;
            EXPECT_EQ(frAddIn(I).ButtonHint, "Insert Cross-tab object");
            ASSERT_NE(frAddIn(I).ButtonBmp, nullptr);
            EXPECT_FALSE(frAddIn(I).ButtonBmp->GetEmpty());
        }
    EXPECT_TRUE(Found);
}

TEST_F(CrossView, TemplateMemosAreMadeOnceAndGoWithTheObject) {
    TfrCrossView* V = AddCross("Cross1");
    V->CreateTemplateMemos();
    V->CreateTemplateMemos();
    size_t Objects = Page->Objects.size();
    EXPECT_EQ(Objects, 8u);
    TfrMemoView* Cell = V->TemplateMemo("CellMemo");
    ASSERT_NE(Cell, nullptr);
    EXPECT_EQ(Cell->Memo->GetText(), "Cell\r\n");
    EXPECT_EQ(Cell->Alignment, frtaRight);
    TfrMemoView* Grand = V->TemplateMemo("GrandRowTotalMemo");
    EXPECT_EQ(Grand->FillColor, 0xC0C0C0u);
    EXPECT_EQ(Grand->Alignment, 10);
    EXPECT_EQ(Grand->Restrictions, 112);
    Page->Delete(0);
    EXPECT_TRUE(Page->Objects.empty());
}

TEST_F(CrossView, HookChainFollowsItsOwnReport) {
    Integer OwnBuilds = 0, OwnEnds = 0;
    Report->CrossTabBuildHook = [&] { ++OwnBuilds; };
    Report->OnEndDoc = TEndDocEvent([&] { ++OwnEnds; });
    TfrCrossView* First = AddCross("Cross1");
    TfrCrossView* Second = AddCross("Cross2");
    EXPECT_EQ(frCrossViewsOf(Report), (std::vector<TfrCrossView*>{First, Second}));
    // A second report alive with a cross-tab of its own.
    auto Owner2 = std::make_unique<TComponent>(nullptr);
    auto* Report2 = new TfrReport(Owner2.get());
    Report2->Activate();
    Integer OtherBuilds = 0;
    Report2->CrossTabBuildHook = [&] { ++OtherBuilds; };
    auto Other = std::make_unique<TfrCrossView>();
    Report->Activate();
    EXPECT_EQ(frCrossViewsOf(Report2), (std::vector<TfrCrossView*>{Other.get()}));
    // The first cross-tab goes: the second still builds, and so does the
    // other report's.
    Page->Delete(0);
    EXPECT_EQ(frCrossViewsOf(Report), (std::vector<TfrCrossView*>{Second}));
    Prepare();
    EXPECT_EQ(OwnBuilds, 1);
    EXPECT_GE(OwnEnds, 1);
    EXPECT_EQ(TextsStarting("CrossMemo@0", "Cross2").size(), 9u);
    Other->Visible = 1;
    Report2->CrossTabBuildHook();
    EXPECT_EQ(Other->Visible, 0);
    EXPECT_EQ(OtherBuilds, 1);
    Other.reset();
    Report2->CrossTabBuildHook();
    EXPECT_EQ(OtherBuilds, 2);
    EXPECT_TRUE(frCrossViewsOf(Report2).empty());
    // With its last cross-tab gone the report has its own handlers again.
    Page->Clear();
    EXPECT_TRUE(frCrossViewsOf(Report).empty());
    Report->CrossTabBuildHook();
    EXPECT_EQ(OwnBuilds, 2);
    Report->Activate();
}

// In the designer the object shows its template memos at their places and
// its picture in the bottom right corner.
TEST_F(CrossView, DrawShowsTemplatesAndPicture) {
    TfrCrossView* V = AddCross("Cross1");
    V->SetBounds(10, 10, 348, 94);
    TBitmap B;
    B.SetSize(400, 130);
    TCanvas* C = B.GetCanvas();
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(TRect{0, 0, 400, 130});
    Integer Saved = DocMode;
    DocMode = 0;
    V->Draw(C);
    DocMode = Saved;
    // Drawing a cross-tab just placed made its seven templates.
    EXPECT_EQ(Page->Objects.size(), 8u);
    auto Dark = [&](Integer X0, Integer Y0, Integer X1, Integer Y1) {
        Integer N = 0;
        for (Integer Y = Y0; Y < Y1; ++Y)
            for (Integer X = X0; X < X1; ++X)
                N += (C->GetPixel(X, Y) & 0xFFFFFF) == 0;
        return N;
    };
    // Each template memo's frame and text inside the object, at its offset.
    for (TPoint At : {TPoint{92, 8}, TPoint{8, 28}, TPoint{92, 28}, TPoint{8, 68}})
        EXPECT_GT(Dark(10 + At.X + 2, 10 + At.Y + 2, 10 + At.X + 78, 10 + At.Y + 16), 0)
            << At.X << "," << At.Y;
    // The grand total templates are filled grey.
    EXPECT_EQ(C->GetPixel(10 + 260 + 3, 10 + 8 + 3) & 0xFFFFFF, 0xC0C0C0);
    // The picture: its black grid starts 20 pixels left of and above the corner.
    EXPECT_GT(Dark(10 + 348 - 20, 10 + 94 - 20, 10 + 348, 10 + 94), 20);
    // Drawing moved no template memo.
    EXPECT_EQ(V->TemplateMemo("CellMemo")->Left, 0);
}

TEST_F(CrossView, OwnsOnlyTheObjectsItGenerated) {
    TfrCrossView* V = AddCross("Cross1");
    struct {
        const char* Name;
        bool Owned;
    } Cases[] = {
        {"CrossMemo@0Cross1", true},   {"CrossMemo_12Cross1", true}, {"CrossMemo~1~0Cross1", true},
        {"CrossMemo3Cross1", true},    {"CrossData2Cross1", true},   {"CrossFooterMemoCross1", false},
        {"CrossMemo@0Cross10", false}, {"CrossMemo@0Cross", false},  {"CrossMemo~1Cross1", false},
        {"CrossMemo@Cross1", false},   {"CellMemoCross1", false},    {"Cross1", false},
    };
    for (auto& K : Cases)
        EXPECT_EQ(V->OwnsObject(K.Name), K.Owned) << K.Name;
    V->Name = "1";
    EXPECT_FALSE(V->OwnsObject("CrossMemo@0Cross1"));
}

// Two cross-tabs whose names share a beginning keep to their own memos.
TEST_F(CrossView, CrossTabsWithSimilarNamesFillOnlyTheirOwn) {
    AddCross("Cross1");
    TfrPage* Second = AddPage();
    TfrCrossView* Other = AddCross("Cross10", "W+;", Second);
    Other->DataWidth = 70;
    Prepare();
    std::vector<TCellOut> Mine = Cells("CrossMemo@0", "Cross1");
    std::vector<TCellOut> Theirs = Cells("CrossMemo@0", "Cross10");
    ASSERT_EQ(Mine.size(), 9u);
    ASSERT_EQ(Theirs.size(), 9u);
    EXPECT_EQ(Mine.back().Text, "10");
    EXPECT_EQ(Theirs.back().Text, "100");
    // Its columns stand 70 apart, as it asked.
    std::vector<Integer> Lefts;
    for (const TPrinted& P : Printed())
        if (P.Name == "CrossMemo@0Cross10" && Lefts.size() < 3) Lefts.push_back(P.Left);
    ASSERT_EQ(Lefts.size(), 3u);
    EXPECT_EQ(Lefts[1] - Lefts[0], 70);
    EXPECT_EQ(Lefts[2] - Lefts[1], 70);
    for (const TPrinted& P : Printed()) {
        if (P.Name == "CrossMemo@0Cross10") {
            EXPECT_EQ(P.Width, 70);
        }
        if (P.Name == "CrossMemo@0Cross1") {
            EXPECT_NE(P.Width, 70);
        }
    }
}

// Columns that do not fit the page width go on; the title caption stops at
// the margin and starts again at the first column of the next page, its
// right side at the margin drawn only when captions repeat.
TEST_F(CrossView, CaptionsBreakAtTheRightMargin) {
    for (bool Repeat : {false, true}) {
        SCOPED_TRACE(Repeat);
        TearDown();
        SetUp();
        Table->Rows().clear();
        for (Integer I = 0; I < 40; ++I)
            Table->AddRow({"a", AnsiString("column ") + char('A' + I / 10) + char('0' + I % 10), I, I});
        TfrCrossView* V = AddCross("Cross1");
        V->RepeatCaptions = Repeat;
        Prepare();
        ASSERT_GE(PageCount(), 2);
        std::vector<TPrinted> Titles = Named("CrossMemo_0Cross1");
        ASSERT_GE(Titles.size(), 2u);
        EXPECT_EQ(Titles[0].Page, 0);
        EXPECT_EQ(Titles[0].Text, "     C");
        EXPECT_EQ(Titles[1].Page, 1);
        // The first ends at the margin; its frame keeps the right side only
        // when captions repeat.
        EXPECT_LE(Titles[0].Left + Titles[0].Width, Page->RightMargin());
        EXPECT_EQ((Cells("CrossMemo_0")[0].Frame & 1) != 0, Repeat);
    }
}

// A cross-tab kept apart from its report's pages outlives the report: it
// forgets the report and goes without touching it.
TEST_F(CrossView, OutlivesItsReport) {
    auto Owner2 = std::make_unique<TComponent>(nullptr);
    auto* Report2 = new TfrReport(Owner2.get());
    Report2->Activate();
    auto Kept = std::make_unique<TfrCrossView>();
    auto Second = std::make_unique<TfrCrossView>();
    Report->Activate();
    EXPECT_EQ(Kept->Report, Report2);
    Owner2.reset();
    EXPECT_EQ(Kept->Report, nullptr);
    EXPECT_EQ(Second->Report, nullptr);
    EXPECT_TRUE(frCrossViewsOf(Report2).empty());
    Kept.reset();
    Second.reset();
    // Chains of other reports work on.
    AddCross("Cross1");
    Prepare();
    EXPECT_EQ(TextsStarting("CrossMemo@0").size(), 9u);
}

// Built in two passes, the bands made in the first serve the final one too.
TEST_F(CrossView, TwoPassesPrintOnce) {
    AddCross("Cross1");
    Report->TwoPass = 1;
    Prepare();
    EXPECT_EQ(TextsStarting("CrossMemo@0"),
              (std::vector<AnsiString>{"1", "2", "3", "3", "4", "7", "4", "6", "10"}));
    // A second preparation builds the table again from the reloaded design.
    Prepare();
    EXPECT_EQ(TextsStarting("CrossMemo0"), (std::vector<AnsiString>{"a", "b", "Grand total"}));
}

// The fuzz target's seeds are records that read: their settings as written.
TEST_F(CrossView, SeedRecordsRead) {
    struct {
        const char* File;
        Byte Revision;
        const char* Cells;
        const char* DataCaption;
        Integer MaxNameLen;
    } Cases[] = {
        {"revision3-two-levels.bin", 3, "F+;I+count;F+avg;", "Values", 8},
        {"revision0-dates.bin", 0, "F+min;F+max;", "Data", 100},
        {"revision2-no-cells.bin", 2, "", "Data", 100},
    };
    for (auto& K : Cases) {
        SCOPED_TRACE(K.File);
        TFileStream F(AnsiString(KELDRO_SOURCE_DIR) + "/tests/fixtures/seeds/crosstab_record_fuzz/" + K.File,
                      fmOpenRead);
        TfrCrossView V;
        V.LoadFromStream(&F);
        EXPECT_EQ(F.GetPosition(), F.GetSize());
        EXPECT_EQ(V.RecordRevision, K.Revision);
        EXPECT_EQ(V.Memo->GetCount(), 4);
        EXPECT_EQ(V.Memo->Get(3), K.Cells);
        EXPECT_EQ(V.DataCaption, K.DataCaption);
        EXPECT_EQ(V.MaxNameLen, K.MaxNameLen);
    }
}

// The dictionary is written as its lines joined by CR LF; reading must be
// the exact inverse, or a text ending in a line break (the fuzz input
// dictionary-trailing-break.bin: a NUL and two line feeds) loses its last
// empty line and a template changes every time it is saved.
TEST_F(CrossView, DictionarySavesTheSameBytesAfterALoad) {
    auto Saved = [](TfrCrossView& V) {
        TMemoryStream S;
        V.SaveToStream(&S);
        return AnsiString(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    };
    auto Reloaded = [&](const AnsiString& Bytes) {
        TMemoryStream S;
        S.WriteBuffer(Bytes.data(), LongInt(Bytes.size()));
        S.SetPosition(0);
        auto V = std::make_unique<TfrCrossView>();
        V->LoadFromStream(&S);
        return V;
    };
    const struct {
        const char* Text;
        Integer Lines;
    } Cases[] = {{"A=1", 1}, {"A=1\r\n", 2}, {"A=1\n\n", 3}, {"\n", 2}, {"\r", 2}, {"", 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        TfrCrossView Src;
        Src.Name = "Cross1";
        AnsiString Once = Saved(Src);
        // The dictionary string sits before MaxNameLen (4 bytes) and the
        // caption "Data" (2 + 4 + 1 bytes).
        const size_t At = Once.size() - 11 - 3;
        ASSERT_EQ(Once.substr(At), AnsiString("\0\0\0", 3) + Once.substr(At + 3));
        AnsiString Text = C.Text;
        Once = Once.substr(0, At) + char(Text.size()) + '\0' + Text + Once.substr(At + 2);
        auto V = Reloaded(Once);
        EXPECT_EQ(V->Dictionary->GetCount(), C.Lines);
        const AnsiString First = Saved(*V);
        EXPECT_EQ(Saved(*Reloaded(First)), First);
    }
    TFileStream F(AnsiString(KELDRO_SOURCE_DIR) +
                      "/tests/fixtures/seeds/crosstab_record_fuzz/dictionary-trailing-break.bin",
                  fmOpenRead);
    TfrCrossView V;
    V.LoadFromStream(&F);
    ASSERT_EQ(V.Dictionary->GetCount(), 3);
    EXPECT_EQ(V.Dictionary->Get(0), AnsiString("S=Name\0", 7));
    EXPECT_EQ(V.Dictionary->Get(1), "");
    EXPECT_EQ(V.Dictionary->Get(2), "");
    const AnsiString First = Saved(V);
    EXPECT_NE(First.find(AnsiString("S=Name\0\r\n\r\n\0", 12)), AnsiString::npos) << "ends in its line break";
    EXPECT_EQ(Saved(*Reloaded(First)), First);
}

TEST_F(CrossView, DictionaryEditorStartsFromTheFieldNames) {
    TfrCrossView* V = AddCross("Cross1", "V+;W+max;");
    V->Memo->SetText("Sales\r\nR+;\r\nC;\r\nV+;W+max;");
    frFillCrossDictionary(V);
    EXPECT_EQ(V->Dictionary->GetText(), "R=\r\nC=\r\nV+=\r\nW+max=\r\n");
    V->Dictionary->SetText("R=Region");
    frFillCrossDictionary(V);
    EXPECT_EQ(V->Dictionary->GetCount(), 1);
    // The property's editor hands a copy to the dialog; OK copies it back.
    V->DefineProperties();
    frCrossDictionaryEditor = [](TfrCrossView*, TStringList* Lines) {
        Lines->Add("C=Class");
        return true;
    };
    V->FindPropRec("Dictionary")->PropEditor(V);
    frCrossDictionaryEditor = nullptr;
    EXPECT_EQ(V->Dictionary->GetText(), "R=Region\r\nC=Class\r\n");
    V->FindPropRec("Dictionary")->PropEditor(V);
    EXPECT_EQ(V->Dictionary->GetCount(), 2);
    Integer Shown = 0;
    frCrossEditor = [&](TfrCrossView* Edited) { Shown += Edited == V; };
    V->ShowEditor();
    frCrossEditor = nullptr;
    V->ShowEditor();
    EXPECT_EQ(Shown, 1);
}

} // namespace

// Cells in 800 points, each row taller than an empty page: the cross-tab
// ends after a bounded number of pages, each row shown whole once at the top
// of a page, cut off at its end and named. The build is stopped after a
// bound of pages, so a split that starts page after page without placing a
// row fails at once.
TEST_F(CrossView, CellsTallerThanAnEmptyPageEndAfterABoundedNumberOfPages) {
    TfrCrossView* V = AddCross("Cross1");
    V->CreateTemplateMemos();
    for (const char* Role : {"CellMemo", "RowHeaderMemo", "RowTotalMemo", "GrandRowTotalMemo"})
        V->TemplateMemo(Role)->GetFont()->SetSize(800);
    Integer Begun = 0;
    Report->OnBeginPage = [&](Integer) {
        if (++Begun > 60) Report->StopRequested = true;
    };
    Prepare();
    // The header row and the three rows each on a page, and the columns,
    // each wider than what is left, on two pages more for each.
    ASSERT_LE(PageCount(), 12) << "pages without end";
    const std::vector<TPrinted> Heads = Named("CrossMemo0Cross1");
    ASSERT_EQ(Heads.size(), 3u);
    Integer Last = 0;
    for (const TPrinted& H : Heads) {
        EXPECT_GT(H.Page, Last);
        EXPECT_EQ(H.Top, Page->TopMargin());
        Last = H.Page;
    }
    EXPECT_EQ(TextsStarting("CrossMemo0"), (std::vector<AnsiString>{"a", "b", "Grand total"}));
    const AnsiString Said =
        "\rToo tall: a row of cross-tab cells taller than an empty page is printed cut off at the page's end";
    EXPECT_EQ(Report->BuildNotes,
              (std::vector<AnsiString>{"Object: CrossMemo@0Cross1" + Said, "Object: CrossMemo0Cross1" + Said}));
}
