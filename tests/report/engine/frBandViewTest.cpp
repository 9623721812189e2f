// Band objects: inspector rows by band type, the band record of every
// version, script flags and the title tab.
#include "report/engine/frBandView.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

using BandView = ReportGlobals;

TEST_F(BandView, InspectorRowsDependOnTheBandType) {
    struct TCase {
        Byte Type;
        std::vector<const char*> Has, HasNot;
    };
    const TCase Cases[] = {
        {btPageFooter,
         {"OnFirstPage", "OnLastPage", "EOF", "OnBeforePrint"},
         {"ChildBand", "Stretched", "Breaked", "PrintChildIfInvisible", "FrameTyp", "Memo"}},
        {btMasterData,
         {"ChildBand", "Stretched", "FormNewPage", "PrintIfSubsetEmpty", "Breaked", "Columns", "ColumnWidth",
          "ColumnGap", "DataSource"},
         {"OnFirstPage", "RepeatHeader", "Condition"}},
        {btGroupHeader, {"Condition", "Master", "RepeatHeader", "Breaked", "FormNewPage"}, {"Columns"}},
        {btCrossData, {"DataSource"}, {"Stretched", "Columns"}},
        {btOverlay, {"ChildBand", "EOF"}, {"Stretched", "Breaked", "FormNewPage"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Type));
        TfrBandView B;
        B.SetBandType(C.Type);
        B.DefineProperties();
        for (const char* P : C.Has)
            EXPECT_NE(B.FindPropRec(P), nullptr) << P;
        for (const char* P : C.HasNot)
            EXPECT_EQ(B.FindPropRec(P), nullptr) << P;
    }
}

TEST_F(BandView, RecordsOfEveryVersion) {
    TfrBandView B;
    B.SetBandType(btMasterData);
    B.ChildBand = "Child1";
    B.Master = "Master1";
    B.Columns = 3;
    B.ColumnWidth = 150;
    B.ColumnGap = 5;
    B.NewColumnAfter = 2;
    frVersion = 25;
    TMemoryStream S;
    B.SaveToStream(&S);
    EXPECT_EQ(B.RecordRevision, 1);
    S.SetPosition(0);
    TfrBandView R;
    R.LoadFromStream(&S);
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    EXPECT_EQ(R.GetBandType(), btMasterData);
    EXPECT_EQ(R.ChildBand, "Child1");
    EXPECT_EQ(R.Master, "Master1");
    EXPECT_EQ((std::vector<Integer>{R.Columns, R.ColumnWidth, R.ColumnGap, R.NewColumnAfter}),
              (std::vector<Integer>{3, 150, 5, 2}));

    // A version-23 record has none of the band's own fields.
    frVersion = 23;
    TMemoryStream V23;
    WriteStreamString(&V23, "Band7");
    for (Integer X : {0, 40, 500, 30})
        WriteStreamInteger(&V23, X);
    WriteStreamWord(&V23, 48);
    WriteStreamWord(&V23, btGroupHeader);
    for (Integer X : {1, 0})
        WriteStreamInteger(&V23, X);
    WriteStreamWord(&V23, 0);
    WriteStreamInteger(&V23, 0x1FFFFFFF);
    WriteStreamInteger(&V23, 0);
    WriteStreamString(&V23, "[Cond]");
    TStringList Empty;
    WriteStreamStrings(&V23, &Empty);
    WriteStreamStrings(&V23, &Empty);
    WriteStreamWord(&V23, Word(-1));
    V23.SetPosition(0);
    TfrBandView G;
    G.LoadFromStream(&V23);
    EXPECT_EQ(V23.GetPosition(), V23.GetSize());
    EXPECT_EQ(G.GetBandType(), btGroupHeader);
    EXPECT_EQ(G.DisplayFormatText, "[Cond]");
    EXPECT_EQ(G.Columns, 1);
    EXPECT_EQ(G.ColumnWidth, 200);
    EXPECT_EQ(G.ColumnGap, 20);
    EXPECT_EQ(G.ChildBand, "");
    EXPECT_EQ(G.Master, "");
    frVersion = 25;
}

TEST_F(BandView, ScriptFlagsAndValues) {
    TfrBandView B;
    EXPECT_EQ(B.Flags, 48);
    EXPECT_EQ(B.Kind, gtBand);
    struct TCase {
        const char* Name;
        Word Bit;
    };
    const TCase Cases[] = {{"FormNewPage", 2},
                           {"PrintIfSubsetEmpty", 4},
                           {"Breaked", 8},
                           {"OnFirstPage", 16},
                           {"OnLastPage", 32},
                           {"RepeatHeader", 64},
                           {"PrintChildIfInvisible", 128}};
    for (const TCase& C : Cases) {
        B.Flags = 0;
        B.SetPropValue(C.Name, Variant(true));
        EXPECT_EQ(B.Flags, C.Bit) << C.Name;
        EXPECT_TRUE(B.GetPropValue(C.Name).AsBoolean());
    }
    B.SetPropValue("Condition", Variant("[Group]"));
    EXPECT_EQ(B.DisplayFormatText, "[Group]");
    EXPECT_FALSE(B.GetPropValue("EOF").AsBoolean());
    B.SetBandType(0x80 | btChild);
    EXPECT_EQ(B.GetBandType(), btChild);
}

TEST_F(BandView, TitleTabsAreAtLeastAHundredPixelsWide) {
    TfrBandView B;
    B.SetBandType(btChild);
    EXPECT_EQ(B.TitleWidth(), 100);
    frBandNames[btChild] = "A rather long band name that is wide";
    TCanvas* C = TfrGlobals::Instance()->ScratchBitmap->GetCanvas();
    Integer W = C->TextWidth(frBandNames[btChild]);
    ASSERT_GE(W, 92);
    EXPECT_EQ(B.TitleWidth(), W + 8);
    LoadReportTables();
}
