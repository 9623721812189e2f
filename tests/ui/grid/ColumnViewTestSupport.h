// A table view of columns on the test form: three columns over a string,
// an integer and a string column of values.
#pragma once

#include "TableViewTestSupport.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableView.h"

#include <cstddef>
#include <initializer_list>

class TTestColumnView : public TcxGridTableView {
    K_CLASS(TTestColumnView, TcxGridTableView)
public:
    explicit TTestColumnView(TComponent* AOwner = nullptr) : TcxGridTableView(AOwner) {}
    TcxGridViewHandlerClass GetViewInfoClass() override {
        return ViewInfoClass ? ViewInfoClass : TcxGridTableView::GetViewInfoClass();
    }
    static inline TcxGridViewHandlerClass ViewInfoClass = nullptr;
};

// Three columns named by Names, captioned from the name's Skip-th letter on,
// over a text, an integer and a text value.
inline void AddThreeColumns(TcxGridTableView* View, std::initializer_list<const char*> Names, std::size_t Skip,
                            Integer Width) {
    for (const char* Name : Names) {
        TcxGridColumn* Column = View->CreateColumn();
        Column->SetName(Name);
        Column->SetCaption(Name + Skip);
        Column->SetWidth(Width);
    }
    TcxCustomDataController* D = View->GetDataController();
    D->ChangeValueTypeClass(0, cxValueTypeClass<TcxStringValueType>());
    D->ChangeValueTypeClass(1, cxValueTypeClass<TcxIntegerValueType>());
    D->ChangeValueTypeClass(2, cxValueTypeClass<TcxStringValueType>());
}

// "n<i>", i, and "even"/"odd" for each of ACount records.
inline void FillThreeColumns(TcxCustomDataController* D, Integer ACount) {
    D->SetRecordCount(ACount);
    for (Integer I = 0; I < ACount; ++I) {
        D->SetValue(I, 0, Variant(AnsiString("n") + IntToStr(I)));
        D->SetValue(I, 1, Variant(I));
        D->SetValue(I, 2, Variant(AnsiString(I % 2 ? "odd" : "even")));
    }
}

class TColumnViewTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TTestColumnView>(Form);
        View->SetName("View1");
        Level->SetGridView(View);
        AddThreeColumns(View, {"View1Name", "View1Count", "View1Kind"}, 5, 60);
    }
    void Fill(Integer ACount) { FillThreeColumns(View->GetDataController(), ACount); }
    TcxGridColumn* Column(Integer I) { return View->GetColumn(I); }
    TcxGridTableOptionsView* Options() { return View->GetOptionsView(); }
    TcxGridLevel* Level = nullptr;
    TTestColumnView* View = nullptr;
};
