// The filter tests' view: the demo's link over a memory table of IDX
// (integer), NAME (string) and QTY (integer). Item identifiers are 11, 12,
// 13: a view that lacks one is made by leaving an item out.
#pragma once

#include "editors-demo/FilterDemoLink.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Component.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataFilter.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxFilterControl.h"
#include "ui/editors/cxSpinEdit.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

using TTestFilterDataController = TFilterDemoDataController;
using TTestFilterColumn = TFilterDemoColumn;
using TTestFilterLink = TFilterDemoLink;

// A table of IDX, NAME, QTY with a link over it.
struct TFilterFixtureData {
    struct TRow {
        int Idx;
        const char* Name; // nil: Null
        int Qty;
    };
    explicit TFilterFixtureData(const std::vector<TRow>& Rows, bool WithQty = true) {
        Table.GetFieldDefs()->Add("IDX", ftInteger);
        Table.GetFieldDefs()->Add("NAME", ftString, 20);
        Table.GetFieldDefs()->Add("QTY", ftInteger);
        Table.Open();
        for (const TRow& R : Rows) {
            Table.Append();
            Table.FieldByName("IDX")->SetAsInteger(R.Idx);
            if (R.Name) Table.FieldByName("NAME")->SetAsString(R.Name);
            Table.FieldByName("QTY")->SetAsInteger(R.Qty);
            Table.Post();
        }
        Table.First();
        Source.SetDataSet(&Table);
        Link.AddColumn("IDX", 11, &IdxProperties);
        Link.AddColumn("NAME", 12, &NameProperties);
        if (WithQty) Link.AddColumn("QTY", 13, &QtyProperties);
        Link.Controller.SetDataSource(&Source);
    }

    // The IDX values of the records the controller keeps.
    std::set<int> KeptByController() {
        std::set<int> S;
        for (Integer R = 0; R < Link.Controller.GetRowCount(); ++R)
            S.insert(Link.Controller.GetValue(Link.Controller.GetRowInfo(R).RecordIndex, 0).AsInteger());
        return S;
    }
    // The IDX values the table keeps under a filter expression.
    std::set<int> KeptByTable(const AnsiString& Expression) {
        std::set<int> S;
        Table.SetFilter(Expression);
        Table.SetFiltered(!Expression.empty());
        for (Table.First(); !Table.GetEof(); Table.Next())
            S.insert(Table.FieldByName("IDX")->GetAsInteger());
        Table.SetFiltered(false);
        return S;
    }

    TkbmMemTable Table{nullptr};
    TDataSource Source;
    TcxSpinEditProperties IdxProperties;
    TcxTextEditProperties NameProperties;
    TcxSpinEditProperties QtyProperties;
    TTestFilterLink Link;
};
