// A lookup combo box on the test form over a memory table of ten records,
// and the same driven by keys and the mouse.
#pragma once

#include "ControlTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxLookupList.h"
#include "ui/editors/cxDBEditDefaultValuesProvider.h"
#include "ui/editors/cxDBLookupComboBox.h"
#include "ui/foundation/cxLookAndFeelPainter.h"

#include <gtest/gtest.h>

#include <tuple>

// A list table of ID (integer), NAME and CODE (strings).
struct TListTable {
    // Defines the fields before opening the table, then posts one record for each tuple. First
    // moves the cursor back from the last appended record, so the data source is handed a table
    // standing on its first one.
    explicit TListTable(std::initializer_list<std::tuple<int, const char*, const char*>> Rows) {
        Table.GetFieldDefs()->Add("ID", ftInteger);
        Table.GetFieldDefs()->Add("NAME", ftString, 20);
        Table.GetFieldDefs()->Add("CODE", ftString, 10);
        Table.Open();
        for (auto [Id, Name, Code] : Rows) {
            Table.Append();
            Table.FieldByName("ID")->SetAsInteger(Id);
            Table.FieldByName("NAME")->SetAsString(Name);
            Table.FieldByName("CODE")->SetAsString(Code);
            Table.Post();
        }
        Table.First();
        Source.SetDataSet(&Table);
    }
    TkbmMemTable Table{nullptr};
    // Declared after Table, so it is destroyed first and does not outlive the table it points to.
    TDataSource Source;
};

struct LookupComboBox : TControlTest {
    TListTable List{{1, "ABC", "a"}, {2, "Abd", "b"}, {3, "Bee", "c"}, {4, "Cat", "d"}, {5, "Dog", "e"},
                    {6, "Eel", "f"}, {7, "Fox", "g"}, {8, "Gnu", "h"}, {9, "Hen", "i"}, {10, "Ibis", "j"}};
    TcxLookupComboBox* Combo = nullptr;

    void SetUp() override {
        TControlTest::SetUp();
        Combo = new TcxLookupComboBox(Form);
        Combo->AfterConstruction();
        Combo->SetParent(Form);
        Combo->SetBounds(10, 10, 145, 21);
        Pump();
    }
    TcxLookupComboBoxProperties* Props() { return Combo->GetComboProperties(); }
    TcxCustomLookupEditLookupData* Data() { return Combo->GetLookupEditData(); }
    // SetUp of this fixture leaves the combo without a list, so a test binds it here and picks the
    // shown fields; ID is the key whichever fields are shown.
    void Bind(const char* ListFields = "NAME") {
        Props()->SetListSource(&List.Source);
        Props()->SetKeyFieldNames("ID");
        Props()->SetListFieldNames(ListFields);
    }
};

// The combo on the form, driven by keys and the mouse as a user would.
struct LookupComboBoxInput : LookupComboBox {
    void SetUp() override {
        LookupComboBox::SetUp();
        Bind();
        Combo->SetFocus();
        Pump();
    }
    // The focused window is read once, so the key-up goes where the key-down went even if that
    // moved the focus. Sent messages skip the queue and are not translated into WM_CHAR; Type
    // sends characters itself.
    void Key(Word K) {
        HWND F = GetFocus();
        SendMessage(F, WM_KEYDOWN, K, 0);
        SendMessage(F, WM_KEYUP, K, 0);
        Pump();
    }
    // Asks for the focus again at each character, as the one before may have moved it. The BYTE
    // cast keeps characters above 127 from turning negative.
    void Type(const char* Text) {
        for (const char* C = Text; *C; ++C) {
            SendMessage(GetFocus(), WM_CHAR, static_cast<BYTE>(*C), 0);
            Pump();
        }
    }
    AnsiString Text() {
        AnsiString S;
        Combo->GetDisplayText(S);
        return S;
    }
    TcxLookupDBGrid* Grid() { return Props()->GetGrid(); }
    // The centre of the grid row showing a row index, in the grid's client coordinates.
    TPoint RowPoint(int ARowIndex) {
        for (const TcxLookupGridRowViewInfo& R : Grid()->GetViewInfo()->Rows)
            if (R.RowIndex == ARowIndex)
                return TPoint{(R.Bounds.Left + R.Bounds.Right) / 2, (R.Bounds.Top + R.Bounds.Bottom) / 2};
        // Marks the test as failed without leaving it, so a point still has to be returned.
        ADD_FAILURE() << "row " << ARowIndex << " not shown";
        return TPoint{0, 0};
    }
    // Packs Y into the high word and X into the low one: {30, 45} gives 0x002D001E. The mask keeps
    // a negative X, such as -1 (0xFFFF), out of Y's half.
    void Mouse(UINT Msg, TPoint P, WPARAM Keys = 0) {
        SendMessage(Grid()->GetHandle(), Msg, Keys,
                    static_cast<LPARAM>((P.Y & 0xFFFF) << 16 | (P.X & 0xFFFF)));
        Pump();
    }
};
