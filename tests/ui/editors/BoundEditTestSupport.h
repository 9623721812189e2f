// A text editor on the data-aware binding, bound to a memory table of one
// field per kind, as the data-aware editors use it: the fixture focuses it,
// types into it and moves the focus away.
#pragma once

#include "TextEditTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editors/cxDBEditDataBinding.h"

// Text properties whose value source can be chosen per focus state (the
// spin and date editors take the value while focused, the text otherwise).
class TTestSourceProperties : public TcxTextEditProperties {
    K_CLASS(TTestSourceProperties, TcxTextEditProperties)
public:
    explicit TTestSourceProperties(TPersistent* AOwner = nullptr) : TcxTextEditProperties(AOwner) {}
    int GetEditValueSource(bool Focused) override { return Focused ? FocusedSource : UnfocusedSource; }
    int FocusedSource = 1, UnfocusedSource = 1;
};

// Counts the loads that reach the editor, so a test sees that the editor was not reloaded.
class TCountingBinding : public TcxDBTextEditDataBinding {
    K_CLASS(TCountingBinding, TcxDBTextEditDataBinding)
public:
    explicit TCountingBinding(TcxCustomEdit* AEdit) : TcxDBTextEditDataBinding(AEdit) {}
    void DataChanged() override {
        if (!IsRefreshDisabled()) ++Loads;
        TcxDBTextEditDataBinding::DataChanged();
    }
    int Loads = 0;
};

class TTestBoundEdit : public TcxCustomTextEdit {
    K_CLASS(TTestBoundEdit, TcxCustomTextEdit)
public:
    explicit TTestBoundEdit(TComponent* AOwner = nullptr)
        : TcxCustomTextEdit(AOwner, TTestSourceProperties::ClassRef()) {}
    TcxEditDataBinding* CreateDataBinding() override { return new TCountingBinding(this); }
    TCountingBinding* Binding() { return static_cast<TCountingBinding*>(GetDataBinding()); }
    TTestSourceProperties* Props() { return static_cast<TTestSourceProperties*>(GetProperties()); }
};

// NAME string(20), COUNT integer, RATE float, DAY date, A and B integers;
// one row, browsing.
struct TBoundTable {
    TBoundTable() {
        auto* D = Table.GetFieldDefs();
        D->Add("NAME", ftString, 20);
        D->Add("COUNT", ftInteger);
        D->Add("RATE", ftFloat);
        D->Add("DAY", ftDate);
        D->Add("A", ftInteger);
        D->Add("B", ftInteger);
        Table.Open();
        Append("first", 5, 2.5);
        Append("second", 6, 3.5);
        Table.First();
        Source.SetDataSet(&Table);
    }
    void Append(const char* Name, int Count, double Rate) {
        Table.Append();
        F("NAME")->SetAsString(Name);
        F("COUNT")->SetAsInteger(Count);
        F("RATE")->SetAsFloat(Rate);
        F("DAY")->SetAsDateTime(45000);
        F("A")->SetAsInteger(1);
        F("B")->SetAsInteger(2);
        Table.Post();
    }
    TField* F(const char* Name) { return Table.FieldByName(Name); }
    TkbmMemTable Table;
    TDataSource Source;
};

struct TBoundEditFixture : TTextEditFixture<TTestBoundEdit> {
    TBoundTable Data;
    TcxTextEdit* Other = nullptr;

    void SetUp() override {
        TTextEditFixture::SetUp();
        Other = new TcxTextEdit(Form);
        Other->AfterConstruction();
        Other->SetParent(Form);
        Other->SetBounds(10, 60, 120, 21);
        Pump();
    }
    void Bind(const char* Field) {
        Edit->Binding()->SetDataSource(&Data.Source);
        Edit->Binding()->SetDataField(Field);
        Pump();
    }
    void Leave() {
        Other->SetFocus();
        Pump();
    }
};
