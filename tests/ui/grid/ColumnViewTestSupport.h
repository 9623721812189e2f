// A table view of columns on the test form: three columns over a string,
// an integer and a string column of values.
#pragma once

#include "TableViewTestSupport.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableView.h"

class TTestColumnView : public TcxGridTableView {
    K_CLASS(TTestColumnView, TcxGridTableView)
public:
    explicit TTestColumnView(TComponent* AOwner = nullptr) : TcxGridTableView(AOwner) {}
    TcxGridViewHandlerClass GetViewInfoClass() override {
        return ViewInfoClass ? ViewInfoClass : TcxGridTableView::GetViewInfoClass();
    }
    static inline TcxGridViewHandlerClass ViewInfoClass = nullptr;
};

class TColumnViewTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TTestColumnView>(Form);
        View->SetName("View1");
        Level->SetGridView(View);
        for (const char* Name : {"View1Name", "View1Count", "View1Kind"}) {
            TcxGridColumn* Column = View->CreateColumn();
            Column->SetName(Name);
            Column->SetCaption(Name + 5);
            Column->SetWidth(60);
        }
        TcxGridDataController* D = View->GetDataController();
        D->ChangeValueTypeClass(0, cxValueTypeClass<TcxStringValueType>());
        D->ChangeValueTypeClass(1, cxValueTypeClass<TcxIntegerValueType>());
        D->ChangeValueTypeClass(2, cxValueTypeClass<TcxStringValueType>());
    }
    void Fill(Integer ACount) {
        TcxGridDataController* D = View->GetDataController();
        D->SetRecordCount(ACount);
        for (Integer I = 0; I < ACount; ++I) {
            D->SetValue(I, 0, Variant(AnsiString("n") + IntToStr(I)));
            D->SetValue(I, 1, Variant(I));
            D->SetValue(I, 2, Variant(AnsiString(I % 2 ? "odd" : "even")));
        }
    }
    TcxGridColumn* Column(Integer I) { return View->GetColumn(I); }
    TcxGridTableOptionsView* Options() { return View->GetOptionsView(); }
    TcxGridLevel* Level = nullptr;
    TTestColumnView* View = nullptr;
};
