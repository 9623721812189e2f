// The expression builder's pickers filling their lists, for 10^2, 10^3 and
// 10^4 variables (one category of the report's dictionary, in the
// variables dialog) and fields (one data set, in the data field dialog):
// each iteration makes the dialog, which lists the categories or data sets,
// reselects the remembered one and lists its variables or fields.
// Floor: the names appended to a plain vector, the least any list of them
// costs.
// Reported: time per dialog; compare 10^2 with 10^4 for the growth.
// Aim: 10^2 -> 10^4 at most 120x.
#include "report/designer/frExprForm.h"
#include "report/designer/frFieldsForm.h"
#include "report/designer/frVarForm.h"

#include "report/engine/frDataDictionary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "storage/memtable/MemTable.h"

#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

TComponent* BenchForm = nullptr;
TComponent* FindBenchForm(const AnsiString& Name) {
    return BenchForm && SameText(Name, BenchForm->GetName()) ? BenchForm : nullptr;
}

struct TLibrary {
    TLibrary() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
    }
    std::unique_ptr<TfrGlobals> Globals;
};

// Made once and left to the process's end: the window system's tables go
// before static objects would.
void EnsureLibrary() {
    static TLibrary* Library = new TLibrary;
    (void)Library;
}

// A form holding a data set of Count fields, a report whose dictionary has
// one category of Count variables.
struct TPickerWorld {
    explicit TPickerWorld(Integer Count) {
        Main = std::make_unique<TForm>(nullptr);
        Main->SetName("frmBench");
        BenchForm = Main.get();
        RegisterFindGlobalComponentProc(&FindBenchForm);
        auto* Table = new TkbmMemTable(Main.get());
        Table->SetName("tbBig");
        for (Integer I = 0; I < Count; ++I) Table->GetFieldDefs()->Add("F" + IntToStr(I), ftInteger);
        Report = std::make_unique<TfrReport>(nullptr);
        TfrVariables* V = Report->Dictionary->Variables;
        V->SetVariable(" Big", AnsiString());
        for (Integer I = 0; I < Count; ++I) V->SetVariable("V" + IntToStr(I), AnsiString());
        CurReport = Report.get();
        frPickerMemory().VarCategory = "Big";
        frPickerMemory().FieldsDataSet = "frmBench.tbBig";
    }
    ~TPickerWorld() {
        CurReport = nullptr;
        UnregisterFindGlobalComponentProc(&FindBenchForm);
        BenchForm = nullptr;
    }
    std::unique_ptr<TForm> Main;
    std::unique_ptr<TfrReport> Report;
};

void BM_VariablesDialogFill(benchmark::State& State) {
    EnsureLibrary();
    const Integer N = Integer(State.range(0));
    TPickerWorld W(N);
    for (auto _ : State) {
        TfrVarForm Form(nullptr, W.Report->Dictionary);
        if (Form.VarLB->GetCount() != N) State.SkipWithError("the variables are not all listed");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VariablesDialogFill)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FieldsDialogFill(benchmark::State& State) {
    EnsureLibrary();
    const Integer N = Integer(State.range(0));
    TPickerWorld W(N);
    for (auto _ : State) {
        TfrFieldsForm Form(nullptr, W.Report->Dictionary);
        if (Form.FieldsLB->GetCount() != N) State.SkipWithError("the fields are not all listed");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FieldsDialogFill)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NameListFloor(benchmark::State& State) {
    const Integer N = Integer(State.range(0));
    std::vector<AnsiString> Names;
    for (Integer I = 0; I < N; ++I) Names.push_back("V" + IntToStr(I));
    for (auto _ : State) {
        std::vector<AnsiString> List;
        for (const AnsiString& S : Names) List.push_back(S);
        benchmark::DoNotOptimize(List.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NameListFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
