// The data dictionary editor filling its lists for a report whose
// dictionary holds N variables (in N / 10 categories, every other one a
// field of the data set) and N field aliases, the data set having N fields
// (N = 10^2, 10^3, 10^4):
// - Open: the editor made, its working copies taken and every list filled
//   (variable tree, field-alias tree and list, band sources, the values
//   combo and the first node's values), then the data set's fields listed
//   in the values list and its node opened in the field-alias tree;
// - the floor: the same number of tree nodes and list items added with
//   their texts known beforehand, without a single lookup (what any fill
//   must do at least), and the three lists copied.
// Reported: time per operation. Aim: Open from 10^2 to 10^4 at most 120x
// (linear growth is 100x).
// Both are what the user waits for on opening the dictionary: the floor is
// work Open cannot do without (the same nodes and items, the copies), so it
// bounds Open from below.
// Measured (Release, `make bench`, pinned to one core with taskset -c 7 on
// a machine under load 24; two rounds of three repetitions, CPU time per
// operation, min / median of the six):
//   N        Open              floor             Open / floor (min)
//   10^2     1.40 / 1.51 ms    0.050 / 0.052 ms  28x
//   10^3     3.63 / 3.97 ms    0.41 / 0.44 ms    8.9x
//   10^4     47.9 / 53.1 ms    4.26 / 4.34 ms    11.2x
// 10^2 -> 10^4: 34x. At 10^4 the rest of Open is the field names of the
// data set put in order one insertion at a time and the alias index.
#include "report/designer/frDictForm.h"

#include "report/engine/frDataDictionary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "storage/memtable/MemTable.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TLibrary {
    TLibrary() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
    }
    std::unique_ptr<TfrGlobals> Globals;
};

void EnsureLibrary() {
    static TLibrary* Library = new TLibrary;
    (void)Library;
}

struct TDictionaryReport {
    explicit TDictionaryReport(Integer N) {
        Owner = new TForm(Application);
        Owner->SetName("BenchForm");
        auto* Table = new TkbmMemTable(Owner);
        Table->SetName("Table");
        for (Integer I = 0; I < N; ++I) Table->GetFieldDefs()->Add("F" + IntToStr(I), ftInteger);
        Report = new TfrReport(Owner);
        TfrVariables* V = Report->Dictionary->Variables;
        for (Integer I = 0; I < N; ++I) {
            if (I % 10 == 0) V->SetVariable(" Category" + IntToStr(I / 10), AnsiString());
            V->SetVariable("Var" + IntToStr(I), I % 2 ? AnsiString("Table.\"F" + IntToStr(I) + "\"") : AnsiString());
        }
        TfrVariables* A = Report->Dictionary->FieldAliases;
        A->SetVariable("Table", AnsiString("Data"));
        for (Integer I = 0; I < N; ++I)
            A->SetVariable("Table.F" + IntToStr(I), I % 3 ? AnsiString("Alias" + IntToStr(I)) : AnsiString());
        CurReport = Report;
    }
    ~TDictionaryReport() {
        CurReport = nullptr;
        delete Owner;
    }
    TForm* Owner = nullptr;
    TfrReport* Report = nullptr;
};

void BM_DictionaryOpen(benchmark::State& State) {
    EnsureLibrary();
    const Integer N = Integer(State.range(0));
    TDictionaryReport R(N);
    for (auto _ : State) {
        TfrDictForm Form(nullptr, R.Report);
        Form.ValCombo->SetItemIndex(0);
        Form.ValComboChosen();
        TTreeNode* Root = Form.FieldAliasesTree->GetItems()->GetFirstNode();
        if (Root && Root->GetCount() > 0) Root->GetItem(0)->Expand(false);
        benchmark::DoNotOptimize(Form.ValList->GetItems()->GetCount());
    }
    State.SetComplexityN(N);
}
BENCHMARK(BM_DictionaryOpen)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: as many nodes and items, texts made beforehand, no lookups.
void BM_DictionaryOpenFloor(benchmark::State& State) {
    EnsureLibrary();
    const Integer N = Integer(State.range(0));
    TDictionaryReport R(N);
    std::vector<AnsiString> Texts;
    for (Integer I = 0; I < N; ++I) Texts.push_back("Var" + IntToStr(I));
    for (auto _ : State) {
        TForm Form(nullptr);
        TfrVariables Copy, Aliases;
        Copy.Assign(R.Report->Dictionary->Variables);
        Aliases.Assign(R.Report->Dictionary->FieldAliases);
        auto* Tree = new TTreeView(&Form);
        auto* Fields = new TTreeView(&Form);
        auto* List = new TListBox(&Form);
        TTreeNode* Category = nullptr;
        for (Integer I = 0; I < N; ++I) {
            if (I % 10 == 0) Category = Tree->GetItems()->Add(nullptr, Texts[size_t(I)]);
            Tree->GetItems()->AddChild(Category, Texts[size_t(I)]);
        }
        TTreeNode* Root = Fields->GetItems()->Add(nullptr, "Root");
        List->GetItems()->BeginUpdate();
        for (Integer I = 0; I < N; ++I) {
            Fields->GetItems()->AddChild(Root, Texts[size_t(I)]);
            List->GetItems()->Add(Texts[size_t(I)]);
        }
        List->GetItems()->EndUpdate();
        benchmark::DoNotOptimize(List->GetItems()->GetCount());
    }
}
BENCHMARK(BM_DictionaryOpenFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
