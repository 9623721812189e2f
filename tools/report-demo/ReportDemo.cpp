/*
 * Fills a memory table with numbered rows and builds over it, object by object, a one-page grouped
 * report with a picture column. The report reaches the rows through a chain: the master band names
 * the report data set, which reads a data source, which points to the table. Bands and memos refer
 * to table and data set by name in their texts, so the component names set here and those texts
 * must agree. The constructor only builds; preparing the report is left to the user of the object.
 * One owner component holds the table, source, data set and report and frees them together.
 */
#include "report-demo/ReportDemo.h"

#include "report/engine/frBandView.h"
#include "report/engine/frDataset.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frReport.h"
#include "storage/memtable/MemTable.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

namespace {

// Draws a small one-colour bitmap and returns its stream form as a string, ready to be stored in a
// graphic field.
AnsiString SmallBitmap() {
    TBitmap Bitmap;
    Bitmap.SetSize(16, 16);
    Bitmap.GetCanvas()->GetBrush()->SetColor(TColor(0x3060C0));
    Bitmap.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    TMemoryStream S;
    Bitmap.SaveToStream(&S);
    // The length is passed explicitly because the bitmap's bytes include zeros, at which a plain C
    // string would end.
    return AnsiString(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
}

// Source depends on the band type: for a group header it is the expression whose change starts a
// new group, for master data the name of the data set. The other bands leave it empty.
TfrBandView* AddBand(TfrPage* Page, Byte Type, Integer Top, Integer Height, const AnsiString& Name,
                     const AnsiString& Source = AnsiString()) {
    auto* B = new TfrBandView;
    B->SetBandType(Type);
    B->Name = Name;
    B->SetBounds(0, Top, 700, Height);
    B->DisplayFormatText = Source;
    B->ObjectPage = Page;
    Page->Objects.push_back(B);
    return B;
}

// Left and Top are page coordinates, not offsets into a band, so a memo must be placed within its
// band's range: "GroupText" covers 62 to 80, inside the group header's 60 to 84.
void AddMemo(TfrPage* Page, const AnsiString& Name, Integer Left, Integer Top, Integer Width,
             const AnsiString& Text) {
    auto* M = new TfrMemoView;
    M->Name = Name;
    M->SetBounds(Left, Top, Width, 18);
    M->Memo->SetText(Text);
    M->ObjectPage = Page;
    Page->Objects.push_back(M);
}

} // namespace

TReportDemo::TReportDemo(Integer Records, bool TwoPass) : Owner(std::make_unique<TComponent>(nullptr)) {
    Table = new TkbmMemTable(Owner.get());
    Table->SetName("DemoTable");
    Table->GetFieldDefs()->Add("ID", ftInteger);
    Table->GetFieldDefs()->Add("GRP", ftInteger);
    Table->GetFieldDefs()->Add("NAME", ftString, 30);
    Table->GetFieldDefs()->Add("AMOUNT", ftFloat);
    Table->GetFieldDefs()->Add("PIC", ftGraphic);
    Table->Open();
    // Made once and stored in each row, so the loop does no drawing.
    const AnsiString Image = SmallBitmap();
    // The fields are looked up once, after the table is open, instead of by name for each row.
    TField* Id = Table->FieldByName("ID");
    TField* Grp = Table->FieldByName("GRP");
    TField* Name = Table->FieldByName("NAME");
    TField* Amount = Table->FieldByName("AMOUNT");
    TField* Pic = Table->FieldByName("PIC");
    for (Integer I = 1; I <= Records; ++I) {
        Table->Append();
        Id->SetAsInteger(I);
        // Integer division gives rows 1 to 10 group 1 and row 11 group 2; with 25 records the
        // third group has five rows. Rows of a group must follow one another, since the header
        // breaks on a change of value.
        Grp->SetAsInteger((I - 1) / 10 + 1);
        Name->SetAsString("Find " + IntToStr(I));
        Amount->SetAsFloat(I * 1.5);
        Pic->SetAsString(Image);
        Table->Post();
    }
    // Appending leaves the table on its last row; this puts it back on the first.
    Table->First();
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Table);
    DataSet = new TfrDBDataSet(Owner.get());
    DataSet->SetName("DemoData");
    DataSet->SetDataSource(Source);

    Report = new TfrReport(Owner.get());
    Report->SetName("DemoReport");
    auto* Pages = new TfrPages(Report);
    Report->SetPages(Pages);
    Report->TwoPass = TwoPass ? 1 : 0;
    TfrPage* Page = Pages->GetPage(Pages->Add());
    Page->Name = "Page1";
    AddBand(Page, btReportTitle, 10, 30, "Title");
    AddMemo(Page, "TitleText", 10, 14, 300, "Demo report");
    AddBand(Page, btGroupHeader, 60, 24, "Group", "[DemoTable.GRP]");
    AddMemo(Page, "GroupText", 10, 62, 200, "Group [DemoTable.GRP]");
    TfrBandView* Master = AddBand(Page, btMasterData, 100, 24, "Master", "DemoData");
    // Lets the band grow with its content; the flag is added so that those already set remain.
    Master->Flags |= flStretched;
    AddMemo(Page, "IdText", 10, 102, 60, "[DemoTable.ID]");
    AddMemo(Page, "NameText", 80, 102, 200, "[DemoTable.NAME]");
    AddMemo(Page, "AmountText", 290, 102, 100, "[DemoTable.AMOUNT]");
    auto* Picture = new TfrPictureView;
    Picture->Name = "Pic";
    Picture->SetBounds(400, 102, 20, 20);
    // Built by hand because AddMemo makes only text memos; the picture takes its image from the
    // field named in its memo.
    Picture->Memo->SetText("[DemoTable.\"PIC\"]");
    Picture->ObjectPage = Page;
    Page->Objects.push_back(Picture);
    AddBand(Page, btGroupFooter, 140, 24, "GroupFooter");
    // Placed in the group footer, so the sum covers the rows of one group: rows 1 to 10 give 1.5 x
    // 55 = 82.5.
    AddMemo(Page, "GroupSum", 10, 142, 300, "Sum [SUM([DemoTable.AMOUNT])]");
    TfrBandView* Footer = AddBand(Page, btPageFooter, 200, 24, "Footer");
    Footer->Flags |= flBandOnFirstPage | flBandOnLastPage;
    AddMemo(Page, "PageText", 10, 202, 200, "Page [PAGE#]/[TOTALPAGES]");
}

// Defined here, where TComponent is complete, as unique_ptr needs to delete it.
TReportDemo::~TReportDemo() = default;
