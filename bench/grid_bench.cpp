// A data change of a table view of 10^3, 10^4 and 10^5 records: the view
// data refresh and the view info cache resize it runs, with no record
// object made (checked after every run), beside
//   - assigning a list of N empty entries: the floor of a refresh that
//     keeps one entry per row. The view keeps entries only for the rows
//     asked for now, so its refresh does not grow with N and stays below
//     this line; it is kept to show that.
//
// The grid's change queue at EndUpdate: 10^2 and 10^3 queued record
// changes over a screen of 20 rows by 5 columns (100 distinct cells, so the
// larger queue repeats each ten times), beside
//   - the pairwise compaction written plainly (every change compared with
//     every earlier survivor, then with every later one): the peer, and
//   - queuing and freeing the same changes with no compaction: the floor,
//     a true lower bound (every change is made, queued and freed).
//
// The data-set-bound table view over a memory table of 10^3, 10^4 and 10^5
// records (the first paint and the page scroll also at 10^6; the key IDX,
// text, integer, float and Boolean fields) in an 800 x 600 site:
//   - binding it to the table, which loads the records, then the first full
//     layout and paint, beside
//   - reading every value of the table once: the floor, a true lower bound
//     (the load reads each value and does more);
//   - both again at 10^5 and 10^6 on memory just given back to the system,
//     as a process's first load finds it (each new page costs far more
//     than writing it on some machines; "faults" counts them);
//   - laying the shown view out again as the site is resized.
// Each reports "records": the record objects the view made (aim: about the
// rows on screen, whatever the record count).
//
// On the same shown view:
//   - one page scroll (the top record moves by the rows on screen and the
//     site repaints), beside the floor: the texts of every cell of a page
//     drawn on the site with one text call each over the rows' background,
//     a true lower bound (every cell of a new page is new, and the view
//     draws more: lines, header, focus). A paint of the whole view was the
//     floor before; the view does not repaint what a page scroll keeps;
//   - sorting by the first column, as a header click does (order set, view
//     laid out and painted), beside the floor: the record numbers sorted by
//     the column's collation keys made beforehand, laid end to end, with a
//     stable radix sort (no two keys compared), plus the same layout and
//     paint of the view, a true lower bound (aim: at most 3x). A
//     comparison sort of the same keys runs beside it; it is no floor;
//   - the first click on a column not sorted before, beside its floor: the
//     keys made from the column's texts, radix sorted, the same layout and
//     paint, a true lower bound;
//   - grouping by the Boolean column and back, beside the same floor;
//   - one keystroke of incremental search: a match on the next row, and a
//     text that matches nothing, which looks at every record and wraps;
//   - opening a column's filter drop-down, over N distinct values and over
//     ten, beside the data engine's own value list of the same column
//     filled: the floor, a true lower bound (the drop-down fills it and
//     then measures and shows the entries; aim: at most 2x).
#include "platform/db/DataSetWalk.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Conversions.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxData.h"
#include "ui/data/cxDataFilter.h"
#include "ui/data/cxDataSearch.h"
#include "ui/data/cxFilterValueList.h"
#include "ui/data/cxValueType.h"
#include "ui/editors/cxListBox.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridColumnHeaderViewInfo.h"
#include "ui/grid/cxGridDBDataController.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridFilterPopup.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <benchmark/benchmark.h>

#include "platform/os/ByteCollation.h"
#include "platform/os/CodePage.h"
#include "platform/os/Locale.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace {

// Page faults of the process so far: a page the system hands out afresh
// costs far more than the writes to it on some machines, so the benches
// that allocate much report how many they took.
long PageFaults() {
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return U.ru_minflt + U.ru_majflt;
}

struct TApp {
    TApp() { InitApplication(); }
    ~TApp() { DoneApplication(); }
};

// A change of one cell of one record, as the data binding queues them.
class TCellChange : public TcxCustomGridViewChange {
    K_CLASS(TCellChange, TcxCustomGridViewChange)
public:
    TCellChange(TcxCustomGridView* AView, int ARecord, int AItem)
        : TcxCustomGridViewChange(AView), Record(ARecord), Item(AItem) {}
    void Execute() override { benchmark::DoNotOptimize(Record + Item); }
    bool IsCoveredBy(TcxCustomGridChange* ALater) override {
        return (Is<TcxGridLayoutChange>(ALater) || Is<TcxGridSizeChange>(ALater) || Is<TcxGridDataChange>(ALater)) &&
               GetGridView() && static_cast<TcxCustomGridViewChange*>(ALater)->GetGridView() == GetGridView();
    }
    bool SameAs(TcxCustomGridChange* AChange) override {
        if (!TcxCustomGridViewChange::SameAs(AChange)) return false;
        auto* C = static_cast<TCellChange*>(AChange);
        return C->Record == Record && C->Item == Item;
    }
    std::size_t GetMergeKey() override {
        return (TcxCustomGridViewChange::GetMergeKey() * 31 + static_cast<std::size_t>(Record)) * 31 +
               static_cast<std::size_t>(Item);
    }
    bool CanCoverOthers() override { return false; }
    int Record, Item;
};

TcxCustomGridView* const ViewKey = reinterpret_cast<TcxCustomGridView*>(0x1000);

std::vector<TcxCustomGridChange*> MakeChanges(int N) {
    std::vector<TcxCustomGridChange*> Changes;
    for (int I = 0; I < N; ++I) Changes.push_back(new TCellChange(ViewKey, I % 20, (I / 20) % 5));
    return Changes;
}

void GridEndUpdate(benchmark::State& State) {
    TApp App;
    auto* Grid = cxCreateGridComponent<TcxGrid>(nullptr);
    for (auto _ : State) {
        Grid->BeginUpdate();
        for (TcxCustomGridChange* C : MakeChanges(static_cast<int>(State.range(0)))) Grid->AddChange(C);
        Grid->EndUpdate();
    }
    State.SetComplexityN(State.range(0));
    Grid->Free();
}
BENCHMARK(GridEndUpdate)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

// The peer: the compaction as written pair by pair.
void PairwiseCompaction(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<TcxCustomGridChange*> Queue = MakeChanges(static_cast<int>(State.range(0)));
        std::vector<TcxCustomGridChange*> Fresh;
        for (TcxCustomGridChange* C : Queue) {
            bool Duplicate = false;
            if (C->CanMergeDuplicates())
                for (TcxCustomGridChange* F : Fresh)
                    if (F->SameAs(C)) {
                        Duplicate = true;
                        break;
                    }
            if (Duplicate)
                C->Free();
            else
                Fresh.push_back(C);
        }
        for (std::size_t I = 0; I < Fresh.size();) {
            bool Covered = false;
            for (std::size_t J = I + 1; J < Fresh.size() && !Covered; ++J) Covered = Fresh[I]->IsCoveredBy(Fresh[J]);
            if (Covered) {
                Fresh[I]->Free();
                Fresh.erase(Fresh.begin() + static_cast<std::ptrdiff_t>(I));
            } else
                ++I;
        }
        for (TcxCustomGridChange* C : Fresh) {
            C->Execute();
            C->Free();
        }
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(PairwiseCompaction)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

// The floor: making, queuing and freeing the changes.
void QueueAndFree(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<TcxCustomGridChange*> Queue = MakeChanges(static_cast<int>(State.range(0)));
        benchmark::DoNotOptimize(Queue.data());
        for (TcxCustomGridChange* C : Queue) C->Free();
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(QueueAndFree)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

class TBenchItem : public TcxCustomGridTableItem {
    K_CLASS(TBenchItem, TcxCustomGridTableItem)
public:
    explicit TBenchItem(TComponent* AOwner = nullptr) : TcxCustomGridTableItem(AOwner) {}
};

class TBenchRecordsViewInfo : public TcxCustomGridRecordsViewInfo {
    K_CLASS(TBenchRecordsViewInfo, TcxCustomGridRecordsViewInfo)
public:
    explicit TBenchRecordsViewInfo(TcxCustomGridTableViewInfo* AViewInfo) : TcxCustomGridRecordsViewInfo(AViewInfo) {}
    Integer GetItemLeftBound(Integer) override { return 0; }
    Integer GetItemTopBound(Integer AIndex) override { return AIndex * 20; }
    Integer GetItemsOffset(Integer ADelta) override { return -ADelta * 20; }
    void OffsetItem(Integer, Integer) override {}
};

class TBenchTableViewInfo : public TcxCustomGridTableViewInfo {
    K_CLASS(TBenchTableViewInfo, TcxCustomGridTableViewInfo)
public:
    explicit TBenchTableViewInfo(TcxCustomGridView* AView) : TcxCustomGridTableViewInfo(AView) {}
    TcxCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() override { return TBenchRecordsViewInfo::ClassRef(); }
};

class TBenchTableView : public TcxCustomGridTableView {
    K_CLASS(TBenchTableView, TcxCustomGridTableView)
public:
    explicit TBenchTableView(TComponent* AOwner = nullptr) : TcxCustomGridTableView(AOwner) {}
    const TComponentMeta* GetItemClass() override { return TBenchItem::ClassRef(); }
    TcxGridViewHandlerClass GetViewInfoClass() override { return TBenchTableViewInfo::ClassRef(); }
};

void TableViewDataChange(benchmark::State& State) {
    TApp App;
    TComponent Owner(nullptr);
    auto* View = cxCreateGridComponent<TBenchTableView>(&Owner);
    View->CreateItem();
    View->GetDataController()->ChangeValueTypeClass(0, cxValueTypeClass<TcxIntegerValueType>());
    View->GetDataController()->SetRecordCount(static_cast<Integer>(State.range(0)));
    for (auto _ : State) View->DataChanged();
    if (View->GetViewData()->GetCreatedRecordCount() != 0) State.SkipWithError("a record object was made");
    if (View->GetViewData()->GetRecordCount() != State.range(0)) State.SkipWithError("wrong record count");
    State.SetComplexityN(State.range(0));
}
BENCHMARK(TableViewDataChange)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

// One empty entry per row (the floor while the view kept one).
void EmptyEntriesFloor(benchmark::State& State) {
    std::vector<void*> List;
    for (auto _ : State) {
        List.assign(static_cast<std::size_t>(State.range(0)), nullptr);
        benchmark::DoNotOptimize(List.data());
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(EmptyEntriesFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

// --- the data-set-bound table view -----------------------------------------------

// A memory table of N records: the key IDX, a text, an integer, a float and a
// Boolean field, filled once outside every timing.
// With ATen, a sixth field TEN holds one of ten texts.
struct TBenchTable {
    explicit TBenchTable(Integer N, bool ATen = false) {
        TFieldDefs* F = Table.GetFieldDefs();
        F->Add("IDX", ftInteger);
        F->Add("NAME", ftString, 20);
        F->Add("COUNT", ftInteger);
        F->Add("WEIGHT", ftFloat);
        F->Add("CHECKED", ftBoolean);
        if (ATen) F->Add("TEN", ftString, 10);
        Table.Open();
        for (Integer I = 0; I < N; ++I) {
            Table.Append();
            Table.FieldByName("IDX")->SetAsInteger(I);
            Table.FieldByName("NAME")->SetAsString(AnsiString("Name ") + IntToStr(I));
            Table.FieldByName("COUNT")->SetAsInteger(I);
            Table.FieldByName("WEIGHT")->SetAsFloat(I * 0.5);
            Table.FieldByName("CHECKED")->SetAsBoolean(I % 3 == 0);
            if (ATen) Table.FieldByName("TEN")->SetAsString(AnsiString("Kind ") + IntToStr(I % 10));
            Table.Post();
        }
        Table.First();
        Source.SetDataSet(&Table);
    }
    TkbmMemTable Table;
    TDataSource Source;
};

const char* const BenchFields[4] = {"NAME", "COUNT", "WEIGHT", "CHECKED"};

// A form showing a grid with one data-set-bound table view of four columns
// over a memory table of N records.
struct TTableBench {
    // With ATen, a fifth column over the table's TEN field.
    explicit TTableBench(Integer N, bool ATen = false) : Data(N, ATen) {
        Form = new TForm(Application);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, 820, 620);
        Form->AfterConstruction();
        Form->Show();
        Grid = cxCreateGridComponent<TcxGrid>(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 800, 600);
        auto* Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TcxGridDBTableView>(Form);
        Level->SetGridView(View);
        View->GetDataController()->SetKeyFieldNames("IDX");
        for (const char* Field : BenchFields) {
            auto* C = static_cast<TcxGridDBColumn*>(View->CreateColumn());
            C->GetDataBinding()->SetFieldName(Field);
            C->SetWidth(150);
        }
        if (ATen) {
            auto* C = static_cast<TcxGridDBColumn*>(View->CreateColumn());
            C->GetDataBinding()->SetFieldName("TEN");
            C->SetWidth(100);
        }
    }
    ~TTableBench() {
        View->GetDataController()->SetDataSource(nullptr);
        Form->Free();
    }
    void Bind() { View->GetDataController()->SetDataSource(&Data.Source); }
    void Unbind() { View->GetDataController()->SetDataSource(nullptr); }
    void LayoutAndPaint(Integer AWidth, Integer AHeight) {
        View->GetViewInfo()->MainCalculate(TRect{0, 0, AWidth, AHeight});
        View->GetPainter()->Paint();
    }
    // Bound, laid out and painted at 800 x 600.
    void Show() {
        Bind();
        LayoutAndPaint(800, 600);
    }
    TBenchTable Data;
    TForm* Form = nullptr;
    TcxGrid* Grid = nullptr;
    TcxGridDBTableView* View = nullptr;
};

// Binding the view to the table, loading its records, the first layout and
// paint. One load runs untimed first, so that every timed load finds the
// memory of the one before it in the heap, at every N alike (at 10^6 a run
// times one load, which was otherwise the first of the process while the
// smaller N averaged later ones). With AFresh, all freed heap goes back to
// the system before each load, as before the first load of a process: each
// timed load then pays for every page it writes.
void FirstPaint(benchmark::State& State, bool AFresh) {
    TApp App;
    TTableBench B(static_cast<Integer>(State.range(0)));
    B.Show();
    long Faults = 0;
    for (auto _ : State) {
        State.PauseTiming();
        B.Unbind();
        if (AFresh) malloc_trim(0);
        const long Before = PageFaults();
        State.ResumeTiming();
        B.Show();
        Faults += PageFaults() - Before;
    }
    State.counters["records"] = B.View->GetViewData()->GetCreatedRecordCount();
    State.counters["faults"] =
        benchmark::Counter(static_cast<double>(Faults), benchmark::Counter::kAvgIterations);
    if (B.View->GetDataController()->GetRecordCount() != State.range(0)) State.SkipWithError("records not loaded");
    if (B.View->GetViewInfo()->GetRowsViewInfo()->GetVisibleCount() == 0) State.SkipWithError("no row laid out");
    State.SetComplexityN(State.range(0));
}
void TableViewFirstPaint(benchmark::State& State) {
    FirstPaint(State, false);
}
BENCHMARK(TableViewFirstPaint)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
void TableViewFirstPaintFreshMemory(benchmark::State& State) {
    FirstPaint(State, true);
}
BENCHMARK(TableViewFirstPaintFreshMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The floor, a true lower bound: every value the view's load reads (the key
// IDX and the four shown fields) read once, by the table's walk (the cursor
// stays) and each field's typed read, into arrays of one entry per value,
// which any load of the records into a data controller must do. (Moving the
// cursor and reading variants stood here before; the load does neither now.
// The key was left out before, though the load reads it.) The arrays are
// made once, outside the timing; with AFresh they are made in each timed
// run on memory just given back to the system, as the fresh-memory load
// finds it.
void ReadFloor(benchmark::State& State, bool AFresh) {
    TApp App;
    TBenchTable T(static_cast<Integer>(State.range(0)));
    auto* Key = static_cast<TIntegerField*>(T.Table.FieldByName("IDX"));
    auto* Name = static_cast<TStringField*>(T.Table.FieldByName("NAME"));
    auto* Count = static_cast<TIntegerField*>(T.Table.FieldByName("COUNT"));
    TField* Weight = T.Table.FieldByName("WEIGHT");
    TField* Checked = T.Table.FieldByName("CHECKED");
    const auto N = static_cast<std::size_t>(State.range(0));
    struct TArrays {
        explicit TArrays(std::size_t N) : Keys(N), Names(N), Counts(N), Weights(N), Checks(N) {}
        std::vector<Integer> Keys;
        std::vector<AnsiString> Names;
        std::vector<Integer> Counts;
        std::vector<double> Weights;
        std::vector<Word> Checks;
    };
    auto A = std::make_unique<TArrays>(N);
    std::size_t Read = 0;
    long Faults = 0;
    for (auto _ : State) {
        if (AFresh) {
            State.PauseTiming();
            A.reset();
            malloc_trim(0);
            State.ResumeTiming();
        }
        const long Before = PageFaults();
        if (AFresh) A = std::make_unique<TArrays>(N);
        std::unique_ptr<TDataSetWalk> Walk = static_cast<IDataSetWalkSource&>(T.Table).CreateWalk();
        if (!Walk) {
            State.SkipWithError("no walk");
            return;
        }
        Read = 0;
        for (; Read < N && Walk->Next(); ++Read) {
            Key->GetValue(A->Keys[Read]);
            Name->GetValue(A->Names[Read]);
            Count->GetValue(A->Counts[Read]);
            Weight->GetData(&A->Weights[Read]);
            Checked->GetData(&A->Checks[Read]);
        }
        benchmark::DoNotOptimize(A->Keys.data());
        benchmark::DoNotOptimize(A->Names.data());
        benchmark::DoNotOptimize(A->Counts.data());
        Faults += PageFaults() - Before;
    }
    State.counters["faults"] =
        benchmark::Counter(static_cast<double>(Faults), benchmark::Counter::kAvgIterations);
    if (Read != N) State.SkipWithError("wrong record count");
    State.SetComplexityN(State.range(0));
}
void TableReadFloor(benchmark::State& State) {
    ReadFloor(State, false);
}

// The floor of a load that reads each record whole, as the view's load now
// does where the table offers its records as bytes (so the field-by-field
// floor above is no lower bound for it): the same walk, each value taken
// from the record's bytes at the place the table gives for its field, into
// arrays of one entry per value (the texts up to their first zero byte, as
// the field reads them). The places are asked once, outside the loop, as a
// load asks them once.
void RecordReadFloor(benchmark::State& State) {
    TApp App;
    TBenchTable T(static_cast<Integer>(State.range(0)));
    const auto N = static_cast<std::size_t>(State.range(0));
    std::vector<Integer> Keys(N), Counts(N);
    std::vector<AnsiString> Names(N);
    std::vector<double> Weights(N);
    std::vector<Byte> Checks(N);
    std::size_t Read = 0;
    for (auto _ : State) {
        std::unique_ptr<TDataSetWalk> Walk = static_cast<IDataSetWalkSource&>(T.Table).CreateWalk();
        if (!Walk) {
            State.SkipWithError("no walk");
            return;
        }
        TDataSetWalk::TSlot Slot[5];
        const char* const Names5[5] = {"IDX", "NAME", "COUNT", "WEIGHT", "CHECKED"};
        for (int F = 0; F < 5; ++F)
            Slot[F] = Walk->SlotOf(T.Table.FieldByName(Names5[F]));
        Read = 0;
        for (; Read < N && Walk->Next(); ++Read) {
            const char* R = Walk->GetRecordBytes();
            const char* P = R + Slot[0].Offset;
            if (*P) std::memcpy(&Keys[Read], P + 1, 4);
            P = R + Slot[1].Offset;
            if (*P) Names[Read].assign(P + 1, strnlen(P + 1, static_cast<std::size_t>(Slot[1].Size)));
            P = R + Slot[2].Offset;
            if (*P) std::memcpy(&Counts[Read], P + 1, 4);
            P = R + Slot[3].Offset;
            if (*P) std::memcpy(&Weights[Read], P + 1, 8);
            P = R + Slot[4].Offset;
            Checks[Read] = *P && (P[1] || P[2]);
        }
        benchmark::DoNotOptimize(Keys.data());
        benchmark::DoNotOptimize(Names.data());
        benchmark::DoNotOptimize(Counts.data());
        benchmark::DoNotOptimize(Weights.data());
        benchmark::DoNotOptimize(Checks.data());
    }
    if (Read != N) State.SkipWithError("wrong record count");
    State.SetComplexityN(State.range(0));
}
BENCHMARK(RecordReadFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TableReadFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
void TableReadFloorFreshMemory(benchmark::State& State) {
    ReadFloor(State, true);
}
BENCHMARK(TableReadFloorFreshMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The shown view laid out and painted again at another size each time.
void TableViewRelayoutOnResize(benchmark::State& State) {
    TApp App;
    TTableBench B(static_cast<Integer>(State.range(0)));
    B.Show();
    bool Small = false;
    for (auto _ : State) {
        Small = !Small;
        B.Grid->SetBounds(0, 0, Small ? 760 : 800, Small ? 560 : 600);
        B.LayoutAndPaint(Small ? 760 : 800, Small ? 560 : 600);
    }
    State.counters["records"] = B.View->GetViewData()->GetCreatedRecordCount();
    State.SetComplexityN(State.range(0));
}
BENCHMARK(TableViewRelayoutOnResize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Pages down from the top, back to the top at the end.
void TableViewPageScroll(benchmark::State& State) {
    TApp App;
    const auto N = static_cast<Integer>(State.range(0));
    TTableBench B(N);
    B.Show();
    TcxCustomGridTableController* C = B.View->GetController();
    const Integer Page = B.View->GetViewInfo()->GetRowsViewInfo()->GetVisibleCount();
    if (Page <= 0) State.SkipWithError("no row laid out");
    HWND Site = B.View->GetSite()->GetHandle();
    for (auto _ : State) {
        Integer Delta = Page;
        if (C->GetTopRecordIndex() + 2 * Page >= N) Delta = -C->GetTopRecordIndex();
        // The controller scrolls the view and moves the pixels.
        C->SetTopRecordIndex(C->GetTopRecordIndex() + Delta);
        UpdateWindow(Site);
        // What the message loop does between two scrolls.
        Application->ProcessMessages();
    }
    State.counters["records"] = B.View->GetViewData()->GetCreatedRecordCount();
    State.SetComplexityN(State.range(0));
}
BENCHMARK(TableViewPageScroll)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The floor: one page of cells (as many rows as the view shows, its four
// columns) drawn on the site: each row's background filled, each cell's
// text drawn with one call. The texts are read beforehand.
void PageScrollFloor(benchmark::State& State) {
    TApp App;
    TTableBench B(static_cast<Integer>(State.range(0)));
    B.Show();
    const Integer Page = B.View->GetViewInfo()->GetRowsViewInfo()->GetVisibleCount();
    if (Page <= 0) State.SkipWithError("no row laid out");
    TcxCustomDataController* D = B.View->GetDataController();
    std::vector<AnsiString> Texts;
    for (Integer R = 0; R < Page; ++R)
        for (Integer C = 0; C < 4; ++C)
            Texts.push_back(D->GetDisplayText(D->GetRowInfo(R).RecordIndex, C));
    HWND Site = B.View->GetSite()->GetHandle();
    HBRUSH Brush = CreateSolidBrush(RGB(255, 255, 255));
    for (auto _ : State) {
        HDC DC = GetDC(Site);
        for (Integer R = 0; R < Page; ++R) {
            const RECT Row{0, 20 + R * 20, 600, 40 + R * 20};
            FillRect(DC, &Row, Brush);
            for (Integer C = 0; C < 4; ++C) {
                const AnsiString& T = Texts[static_cast<std::size_t>(R * 4 + C)];
                TextOutA(DC, C * 150 + 2, Row.top + 2, T.data(), static_cast<int>(T.size()));
            }
        }
        ReleaseDC(Site, DC);
    }
    DeleteObject(Brush);
    State.SetComplexityN(State.range(0));
}
BENCHMARK(PageScrollFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Ascending and descending in turn, as two header clicks.
void TableViewSortByHeader(benchmark::State& State) {
    TApp App;
    TTableBench B(static_cast<Integer>(State.range(0)));
    B.Show();
    bool Up = false;
    for (auto _ : State) {
        Up = !Up;
        B.View->GetColumn(0)->SetSortOrder(Up ? soAscending : soDescending);
        B.LayoutAndPaint(800, 600);
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(TableViewSortByHeader)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void TableViewGroupByColumn(benchmark::State& State) {
    TApp App;
    TTableBench B(static_cast<Integer>(State.range(0)));
    B.Show();
    bool Grouped = false;
    for (auto _ : State) {
        Grouped = !Grouped;
        B.View->GetColumn(3)->SetGroupIndex(Grouped ? 0 : -1);
        B.LayoutAndPaint(800, 600);
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(TableViewGroupByColumn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Beside the floor, no floor itself: the record numbers sorted by a
// comparison sort (std::stable_sort) of the column's collation keys, made
// beforehand as the controller makes them, ascending and descending in
// turn; then the same layout and paint of the shown view. A sort that
// compares no two keys does less (RadixSortFloor below).
void StableSortFloor(benchmark::State& State) {
    TApp App;
    const auto N = static_cast<Integer>(State.range(0));
    TTableBench B(N);
    B.Show();
    TcxCustomDataController* D = B.View->GetDataController();
    const DWORD Flags = D->GetOptions().Contains(dcoCaseInsensitive) ? NORM_IGNORECASE : 0;
    std::vector<std::string> Keys(static_cast<std::size_t>(N));
    for (Integer I = 0; I < N; ++I) {
        const AnsiString S = AnsiString("Name ") + IntToStr(I);
        TByteCollation::For(GetACP())->AppendSortKey(S.data(), S.size(), Flags, Keys[static_cast<std::size_t>(I)]);
    }
    auto Less = [&](Integer A, Integer C) {
        const std::string& X = Keys[static_cast<std::size_t>(A)];
        const std::string& Y = Keys[static_cast<std::size_t>(C)];
        const int R = std::memcmp(X.data(), Y.data(), std::min(X.size(), Y.size()));
        return R != 0 ? R < 0 : X.size() < Y.size();
    };
    std::vector<Integer> Order(static_cast<std::size_t>(N));
    bool Up = false;
    for (auto _ : State) {
        Up = !Up;
        std::iota(Order.begin(), Order.end(), 0);
        if (Up)
            std::stable_sort(Order.begin(), Order.end(), Less);
        else
            std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer C) { return Less(C, A); });
        benchmark::DoNotOptimize(Order.data());
        B.LayoutAndPaint(800, 600);
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(StableSortFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A stable most-significant-byte-first radix sort of Order by the keys, laid
// end to end in Bytes (key I from Starts[I] to Starts[I + 1]); a key that
// ends sorts before its longer continuations, or after them when Down. No
// comparison of two keys is made: the least work a sort by these keys can do.
void RadixSortByKeys(std::vector<Integer>& Order, const std::vector<unsigned char>& Bytes,
                     const std::vector<std::size_t>& Starts, bool Down) {
    std::vector<Integer> Spare(Order.size());
    struct TRange {
        std::size_t Begin, End, Depth;
    };
    std::vector<TRange> Work{{0, Order.size(), 0}};
    std::size_t Count[257];
    while (!Work.empty()) {
        const TRange R = Work.back();
        Work.pop_back();
        if (R.End - R.Begin < 2) continue;
        // Bucket 0: the key ends here; bucket B + 1: its byte at Depth is B.
        auto Bucket = [&](Integer I) -> std::size_t {
            const std::size_t At = Starts[static_cast<std::size_t>(I)] + R.Depth;
            return At < Starts[static_cast<std::size_t>(I) + 1] ? std::size_t{Bytes[At]} + 1 : 0;
        };
        std::fill(std::begin(Count), std::end(Count), 0);
        for (std::size_t K = R.Begin; K < R.End; ++K)
            ++Count[Bucket(Order[K])];
        std::size_t Pos[257];
        std::size_t Next = R.Begin;
        for (int B = 0; B < 257; ++B) {
            const int Slot = Down ? 256 - B : B;
            Pos[Slot] = Next;
            Next += Count[Slot];
        }
        for (std::size_t K = R.Begin; K < R.End; ++K)
            Spare[Pos[Bucket(Order[K])]++] = Order[K];
        std::copy(Spare.begin() + static_cast<std::ptrdiff_t>(R.Begin),
                  Spare.begin() + static_cast<std::ptrdiff_t>(R.End),
                  Order.begin() + static_cast<std::ptrdiff_t>(R.Begin));
        // Keys that ended are equal: they keep their order.
        for (int Slot = 1; Slot < 257; ++Slot)
            if (Count[Slot] > 1) Work.push_back({Pos[Slot] - Count[Slot], Pos[Slot], R.Depth + 1});
    }
}

// The floor of both, a true lower bound: the record numbers sorted by the
// column's collation keys, made beforehand as the controller makes them
// (case-blind when the controller is) and laid end to end, with the radix
// sort above, ascending and descending in turn; then the same layout and
// paint of the shown view.
void RadixSortFloor(benchmark::State& State) {
    TApp App;
    const auto N = static_cast<Integer>(State.range(0));
    TTableBench B(N);
    B.Show();
    TcxCustomDataController* D = B.View->GetDataController();
    const DWORD Flags = D->GetOptions().Contains(dcoCaseInsensitive) ? NORM_IGNORECASE : 0;
    std::vector<unsigned char> Bytes;
    std::vector<std::size_t> Starts{0};
    std::string Key;
    for (Integer I = 0; I < N; ++I) {
        const AnsiString S = AnsiString("Name ") + IntToStr(I);
        Key.clear();
        TByteCollation::For(GetACP())->AppendSortKey(S.data(), S.size(), Flags, Key);
        Bytes.insert(Bytes.end(), Key.begin(), Key.end());
        Starts.push_back(Bytes.size());
    }
    std::vector<Integer> Order(static_cast<std::size_t>(N));
    bool Up = false;
    for (auto _ : State) {
        Up = !Up;
        std::iota(Order.begin(), Order.end(), 0);
        RadixSortByKeys(Order, Bytes, Starts, !Up);
        benchmark::DoNotOptimize(Order.data());
        B.LayoutAndPaint(800, 600);
    }
    // The radix order is the order of the keys compared.
    auto Less = [&](Integer A, Integer C) {
        const auto* X = Bytes.data() + Starts[static_cast<std::size_t>(A)];
        const auto* Y = Bytes.data() + Starts[static_cast<std::size_t>(C)];
        const std::size_t XN = Starts[static_cast<std::size_t>(A) + 1] - Starts[static_cast<std::size_t>(A)];
        const std::size_t YN = Starts[static_cast<std::size_t>(C) + 1] - Starts[static_cast<std::size_t>(C)];
        const int R = std::memcmp(X, Y, std::min(XN, YN));
        return R != 0 ? R < 0 : XN < YN;
    };
    std::vector<Integer> Check(Order.size());
    std::iota(Check.begin(), Check.end(), 0);
    if (Up)
        std::stable_sort(Check.begin(), Check.end(), Less);
    else
        std::stable_sort(Check.begin(), Check.end(), [&](Integer A, Integer C) { return Less(C, A); });
    if (Check != Order) State.SkipWithError("the radix order differs");
    State.SetComplexityN(State.range(0));
}
BENCHMARK(RadixSortFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The first click on a column that was not sorted: the controller has no
// keys of it yet. Each round takes the order off untimed, then clicks.
void TableViewFirstSortClick(benchmark::State& State) {
    TApp App;
    TTableBench B(static_cast<Integer>(State.range(0)));
    B.Show();
    for (auto _ : State) {
        State.PauseTiming();
        B.View->GetColumn(0)->SetSortOrder(soNone);
        B.LayoutAndPaint(800, 600);
        State.ResumeTiming();
        B.View->GetColumn(0)->SetSortOrder(soAscending);
        B.LayoutAndPaint(800, 600);
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(TableViewFirstSortClick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The floor of a first click, a true lower bound: the column's collation
// keys made from its texts (no sort can skip reading every value once),
// the record numbers radix sorted by them, then the same layout and paint.
void FirstSortClickFloor(benchmark::State& State) {
    TApp App;
    const auto N = static_cast<Integer>(State.range(0));
    TTableBench B(N);
    B.Show();
    TcxCustomDataController* D = B.View->GetDataController();
    const DWORD Flags = D->GetOptions().Contains(dcoCaseInsensitive) ? NORM_IGNORECASE : 0;
    std::vector<AnsiString> Texts;
    for (Integer I = 0; I < N; ++I)
        Texts.push_back(AnsiString("Name ") + IntToStr(I));
    std::vector<unsigned char> Bytes;
    std::vector<std::size_t> Starts;
    std::vector<Integer> Order(static_cast<std::size_t>(N));
    std::string Key;
    for (auto _ : State) {
        Bytes.clear();
        Starts.assign(1, 0);
        for (const AnsiString& S : Texts) {
            Key.clear();
            TByteCollation::For(GetACP())->AppendSortKey(S.data(), S.size(), Flags, Key);
            Bytes.insert(Bytes.end(), Key.begin(), Key.end());
            Starts.push_back(Bytes.size());
        }
        std::iota(Order.begin(), Order.end(), 0);
        RadixSortByKeys(Order, Bytes, Starts, false);
        benchmark::DoNotOptimize(Order.data());
        B.LayoutAndPaint(800, 600);
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(FirstSortClickFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Arg 1: 0 a match on the next row, 1 no match anywhere.
void TableViewIncSearchKeystroke(benchmark::State& State) {
    TApp App;
    const auto N = static_cast<Integer>(State.range(0));
    TTableBench B(N);
    B.Show();
    TcxCustomDataController* D = B.View->GetDataController();
    const bool Miss = State.range(1) != 0;
    const AnsiString Text = Miss ? AnsiString("Nothing") : AnsiString("Name ") + IntToStr(N / 2 + 1);
    bool Found = false;
    for (auto _ : State) {
        State.PauseTiming();
        D->GetSearch()->Cancel();
        D->ChangeFocusedRecordIndex(N / 2);
        State.ResumeTiming();
        Found = D->GetSearch()->Locate(0, Text);
    }
    if (Found == Miss) State.SkipWithError("the search found the wrong thing");
    State.SetComplexityN(State.range(0));
}
BENCHMARK(TableViewIncSearchKeystroke)
    ->Args({1000, 0})->Args({10000, 0})->Args({100000, 0})
    ->Args({1000, 1})->Args({10000, 1})->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

// Opening the filter drop-down of a column: its value list loaded, the
// entries measured and the list shown under the button. Arg 1: 0 the NAME
// column (N distinct values), 1 the TEN column (10 values).
void FilterDropDownOpen(benchmark::State& State) {
    TApp App;
    TTableBench B(static_cast<Integer>(State.range(0)), true);
    B.Show();
    TcxGridColumn* Column = B.View->GetColumn(State.range(1) ? 4 : 0);
    TcxGridColumnHeaderViewInfo* Header = B.View->GetViewInfo()->GetHeaderViewInfo()->FindItem(Column);
    auto* Button = Header ? static_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(
                                Header->FindArea(TcxGridColumnHeaderFilterButtonViewInfo::ClassRef()))
                          : nullptr;
    if (!Button) {
        State.SkipWithError("no filter button");
        return;
    }
    TcxGridFilterPopup* Popup = B.View->GetController()->GetFilterPopup();
    // Open without a loop of its own, so that the benchmark goes on.
    Popup->SetModalMode(false);
    Integer Entries = 0;
    for (auto _ : State) {
        Popup->Popup(Button);
        State.PauseTiming();
        Entries = Popup->GetListBox()->GetItems()->GetCount();
        Popup->ClosePopup();
        State.ResumeTiming();
    }
    State.counters["entries"] = Entries;
    if (Entries != (State.range(1) ? 12 : State.range(0) + 2)) State.SkipWithError("wrong entry count");
    State.SetComplexityN(State.range(0));
}
BENCHMARK(FilterDropDownOpen)
    ->Args({1000, 0})->Args({10000, 0})->Args({100000, 0})
    ->Args({1000, 1})->Args({10000, 1})->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

// The floor: the data engine's own value list of the same column filled,
// which the drop-down does and then more.
void FilterValueListFloor(benchmark::State& State) {
    TApp App;
    TTableBench B(static_cast<Integer>(State.range(0)), true);
    B.Show();
    const Integer Item = State.range(1) ? 4 : 0;
    std::unique_ptr<TcxDataFilterValueList> List(dynamic_cast<TcxDataFilterValueList*>(
        B.View->GetDataController()->GetFilter()->CreateValueList()));
    for (auto _ : State) {
        List->Load(Item);
        benchmark::DoNotOptimize(List->Count());
    }
    State.counters["entries"] = List->Count();
    State.SetComplexityN(State.range(0));
}
BENCHMARK(FilterValueListFloor)
    ->Args({1000, 0})->Args({10000, 0})->Args({100000, 0})
    ->Args({1000, 1})->Args({10000, 1})->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
