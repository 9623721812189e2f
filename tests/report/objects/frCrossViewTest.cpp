#include "report/objects/frCrossView.h"

#include "report/objects/frCross.h"
#include "report/objects/frObjects.h"

#include "report/engine/ReportBuildSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class CrossView : public ReportBuild {
protected:
    void SetUp() override
    {
        ReportBuild::SetUp();
        frInitReportObjects();
        Table = new TArrayDataSet(Owner.get());
        Table->SetName("Sales");
        Table->GetFieldDefs()->Add("R", ftString, 40);
        Table->GetFieldDefs()->Add("C", ftString, 20);
        Table->GetFieldDefs()->Add("V", ftInteger);
        Table->GetFieldDefs()->Add("W", ftInteger);
        for (auto& Row : std::vector<std::vector<Variant>>{{"a", "x", 1, 10}, {"a", "y", 2, 20}, {"b", "x", 3, 30},
                                                           {"b", "y", 4, 40}})
            Table->AddRow(Row);
    }
    void TearDown() override
    {
        Owner.reset();
        frDoneReportObjects();
        ReportBuild::TearDown();
    }
    TfrCrossView* AddCross(const AnsiString& Name, const AnsiString& Cells = "V+;", TfrPage* On = nullptr)
    {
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
    std::vector<AnsiString> TextsStarting(const AnsiString& Prefix, const AnsiString& CrossName = "Cross1")
    {
        std::vector<AnsiString> Texts;
        for (const TPrinted& P : Printed())
            if (P.Name.starts_with(Prefix) && P.Name.ends_with(CrossName))
                Texts.push_back(P.Text);
        return Texts;
    }
    TArrayDataSet* Table = nullptr;
};

TEST_F(CrossView, DumpForDevelopment)
{
    AddCross("Cross1");
    Prepare();
    for (const TPrinted& P : Printed())
        std::printf("%d %-28s %-14s %4d %4d %4d %4d\n", P.Page, P.Name.c_str(), P.Text.c_str(), P.Left, P.Top,
                    P.Width, P.Height);
}

} // namespace
