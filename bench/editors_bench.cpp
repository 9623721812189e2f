// Repainting a track bar's marks: the cost follows the marks drawn, not the
// width of the range, and marks denser than the pixels are drawn once per
// column. The floor is drawing as many short lines on the same canvas
// directly.
// Typing into a memo: flat in the line count apart from copying the text,
// with one whole-text copy beside it.
#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxCanvas.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct TBarScene {
    TBarScene(int Max, int Frequency) : Style(nullptr, false), Canvas(Bitmap.GetCanvas()) {
        Bitmap.SetWidth(400);
        Bitmap.SetHeight(40);
        P.SetAutoSize(false);
        P.SetMax(Max);
        P.SetFrequency(Frequency);
        V.Properties = &P;
        V.TickColor = clBlack;
        TcxCustomTrackBarViewData D(&P, &Style, false);
        D.CalculateTrackBarLayout(&Canvas, &V, Rect(0, 0, 400, 40));
    }
    TBitmap Bitmap;
    TcxTrackBarProperties P;
    TcxEditStyle Style;
    TcxCanvas Canvas;
    TcxCustomTrackBarViewInfo V;
};

void BM_TrackBarTicks(benchmark::State& State) {
    TBarScene S(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    const auto Marks = S.V.MarkedValues().size();
    for (auto _ : State)
        S.V.DrawTicks(&S.Canvas);
    State.counters["marks"] = static_cast<double>(Marks);
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * Marks));
}
BENCHMARK(BM_TrackBarTicks)->Args({10000, 1})->Args({2000000000, 100000000})->Args({2147483647, 1});

// Floor: as many two-point lines as the bar draws marks, on the same canvas.
void BM_LineToFloor(benchmark::State& State) {
    TBarScene S(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    const int Marks = static_cast<int>(S.V.MarkedValues().size());
    S.Canvas.GetPen()->SetColor(clBlack);
    for (auto _ : State)
        for (int I = 0; I < Marks; ++I) {
            const int X = 7 + I % 386;
            S.Canvas.MoveTo(X, 30);
            S.Canvas.LineTo(X, 34);
        }
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * Marks);
}
BENCHMARK(BM_LineToFloor)->Args({10000, 1})->Args({2000000000, 100000000})->Args({2147483647, 1});

} // namespace

// --- the combo box with 10^4 items
// Opening the list measures every text once for the list's width: the floor
// is measuring the same texts on the list's canvas. Incremental search per
// typed key: the floor is a case-insensitive prefix scan of the items.
#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "ui/editors/cxComboBox.h"

#include <cstdio>
#include <strings.h>

namespace {

struct TComboScene {
    static constexpr int Count = 10000;
    TForm* Form = nullptr;
    TcxComboBox* Combo = nullptr;
    TComboScene() {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
        Combo = new TcxComboBox(Form);
        Combo->AfterConstruction();
        Combo->SetParent(Form);
        Combo->SetBounds(10, 10, 120, 21);
        TStrings* Items = Combo->GetComboBoxProperties()->GetItems();
        Items->BeginUpdate();
        char Buf[32];
        for (int I = 0; I < Count; ++I) {
            std::snprintf(Buf, sizeof Buf, "Item %05d", I);
            Items->Add(Buf);
        }
        Items->EndUpdate();
        Combo->SetFocus();
        Application->ProcessMessages();
    }
    ~TComboScene() { Form->Free(); }
};

void BM_ComboOpenList(benchmark::State& State) {
    TComboScene S;
    for (auto _ : State) {
        S.Combo->DropDown();
        Application->ProcessMessages();
        S.Combo->CloseUp(false);
    }
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * TComboScene::Count);
}
BENCHMARK(BM_ComboOpenList)->Unit(benchmark::kMillisecond);

// Floor: the 10^4 texts measured once on the open list's canvas.
void BM_ComboMeasureTextsFloor(benchmark::State& State) {
    TComboScene S;
    S.Combo->DropDown();
    Application->ProcessMessages();
    TCanvas* C = S.Combo->GetComboLookupData()->GetComboList()->GetCanvas();
    TStrings* Items = S.Combo->GetComboBoxProperties()->GetItems();
    for (auto _ : State) {
        int W = 0;
        for (int I = 0; I < TComboScene::Count; ++I)
            W = std::max(W, C->TextWidth(Items->Get(I)));
        benchmark::DoNotOptimize(W);
    }
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * TComboScene::Count);
}
BENCHMARK(BM_ComboMeasureTextsFloor)->Unit(benchmark::kMillisecond);

// One typed key's search: the prefix of the last item, so the whole list is passed.
void BM_ComboIncrementalSearchKey(benchmark::State& State) {
    TComboScene S;
    TcxComboBoxLookupData* L = S.Combo->GetComboLookupData();
    for (auto _ : State) {
        AnsiString Text = "item 09999", Tail;
        benchmark::DoNotOptimize(L->Locate(Text, Tail, false));
    }
}
BENCHMARK(BM_ComboIncrementalSearchKey)->Unit(benchmark::kMicrosecond);

// Floor: a case-insensitive prefix scan of the same items.
void BM_ComboPrefixScanFloor(benchmark::State& State) {
    TComboScene S;
    TStrings* Items = S.Combo->GetComboBoxProperties()->GetItems();
    const char* Wanted = "item 09999";
    const std::size_t N = std::strlen(Wanted);
    for (auto _ : State) {
        int Found = -1;
        for (int I = 0; I < TComboScene::Count && Found < 0; ++I) {
            const AnsiString& S2 = Items->Get(I);
            if (S2.size() >= N && strncasecmp(S2.c_str(), Wanted, N) == 0) Found = I;
        }
        benchmark::DoNotOptimize(Found);
    }
}
BENCHMARK(BM_ComboPrefixScanFloor)->Unit(benchmark::kMicrosecond);

} // namespace
// --- memo

namespace {

// A memo of N lines as the pattern form has it (both bars, no wrapping),
// its window shown on a headless form.
struct TMemoScene {
    explicit TMemoScene(int N) {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
        Memo = new TMemo(Form);
        Memo->SetParent(Form);
        Memo->SetBounds(4, 4, 300, 200);
        Memo->SetScrollBars(ssBoth);
        Memo->SetWordWrap(false);
        AnsiString Text;
        for (int I = 0; I < N; ++I)
            Text += "line " + std::to_string(I) + " of the pattern notes\r\n";
        Memo->SetText(Text);
        Memo->Perform(EM_GETLINECOUNT, 0, 0);
    }
    ~TMemoScene() { delete Form; }
    TForm* Form;
    TMemo* Memo;
};

// Typing one character at the end: the layout and undo work on the edited
// line only, so the cost stays flat in the line count apart from the copies
// of the text the edit makes.
void BM_MemoInsertAtEnd(benchmark::State& State) {
    TMemoScene S(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        const auto End = static_cast<WPARAM>(S.Memo->GetText().size());
        S.Memo->Perform(EM_SETSEL, End, static_cast<LPARAM>(End));
        S.Memo->Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("x"));
        benchmark::DoNotOptimize(S.Memo->Perform(EM_GETLINECOUNT, 0, 0));
    }
    State.counters["chars"] = static_cast<double>(S.Memo->GetText().size());
}
BENCHMARK(BM_MemoInsertAtEnd)->Arg(1000)->Arg(10000)->Arg(100000);

// Beside it: one whole copy of a text of the same size.
void BM_MemoTextCopy(benchmark::State& State) {
    TMemoScene S(static_cast<int>(State.range(0)));
    const AnsiString Text = S.Memo->GetText();
    for (auto _ : State) {
        AnsiString Copy = Text;
        benchmark::DoNotOptimize(Copy.data());
    }
    State.counters["chars"] = static_cast<double>(Text.size());
}
BENCHMARK(BM_MemoTextCopy)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace

// --- the lookup combo box over a memory table of 10^3 to 10^5 records
// Opening the list lays out one page of rows whatever the record count; the
// load of the list's records is the data controller's. Typed-ahead locate per
// key is a scan of the list field in row order: its floor is the same
// case-insensitive prefix scan over plain strings.
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDataUtils.h"
#include "ui/editors/cxDBLookupComboBox.h"

#include <vector>

namespace {

struct TLookupScene {
    TForm* Form = nullptr;
    TcxLookupComboBox* Combo = nullptr;
    TkbmMemTable Table{nullptr};
    TDataSource Source;
    std::vector<AnsiString> Names;
    explicit TLookupScene(int Count) {
        InitPlatformOS();
        InitApplication();
        Table.GetFieldDefs()->Add("ID", ftInteger);
        Table.GetFieldDefs()->Add("NAME", ftString, 16);
        Table.GetFieldDefs()->Add("CODE", ftString, 8);
        Table.Open();
        char Buf[32];
        for (int I = 0; I < Count; ++I) {
            // Names in scattered order, so a prefix's first match is anywhere.
            std::snprintf(Buf, sizeof Buf, "N%06d", static_cast<int>((I * 7919LL) % Count));
            Names.push_back(Buf);
            Table.Append();
            Table.FieldByName("ID")->SetAsInteger(I);
            Table.FieldByName("NAME")->SetAsString(Buf);
            Table.FieldByName("CODE")->SetAsString(AnsiString("C") + std::to_string(I % 1000));
            Table.Post();
        }
        Table.First();
        Source.SetDataSet(&Table);
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
        Combo = new TcxLookupComboBox(Form);
        Combo->AfterConstruction();
        Combo->SetParent(Form);
        Combo->SetBounds(10, 10, 145, 21);
        TcxLookupComboBoxProperties* P = Combo->GetComboProperties();
        P->SetListSource(&Source);
        P->SetKeyFieldNames("ID");
        P->SetListFieldNames("NAME;CODE");
        Combo->SetFocus();
        Application->ProcessMessages();
    }
    ~TLookupScene() { Form->Free(); }
};

void BM_LookupOpenList(benchmark::State& State) {
    TLookupScene S(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        S.Combo->DropDown();
        Application->ProcessMessages();
        S.Combo->CloseUp(false);
        Application->ProcessMessages();
    }
}
BENCHMARK(BM_LookupOpenList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One typed key: the locate of a prefix whose first match lies half-way down.
void BM_LookupLocateKey(benchmark::State& State) {
    const int Count = static_cast<int>(State.range(0));
    TLookupScene S(Count);
    TcxCustomLookupEditLookupData* L = S.Combo->GetLookupEditData();
    const AnsiString Prefix = S.Names[static_cast<std::size_t>(Count / 2)];
    for (auto _ : State) {
        AnsiString Text = Prefix, Tail;
        benchmark::DoNotOptimize(L->Locate(Text, Tail, false));
    }
}
BENCHMARK(BM_LookupLocateKey)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same typed key with the list sorted on its list field, case-insensitively:
// the search bisects the rows instead of scanning them.
void BM_LookupLocateKeySorted(benchmark::State& State) {
    const int Count = static_cast<int>(State.range(0));
    TLookupScene S(Count);
    TcxLookupComboBoxProperties* P = S.Combo->GetComboProperties();
    P->GetListOptions()->SetCaseInsensitive(true);
    P->GetListColumns()->GetColumn(0)->SetSortOrder(soAscending);
    TcxCustomLookupEditLookupData* L = S.Combo->GetLookupEditData();
    const AnsiString Prefix = S.Names[static_cast<std::size_t>(Count / 2)];
    bool Found = false;
    for (auto _ : State) {
        AnsiString Text = Prefix, Tail;
        Found = L->Locate(Text, Tail, false);
        benchmark::DoNotOptimize(Found);
    }
    if (!Found) State.SkipWithError("the key was not found");
}
BENCHMARK(BM_LookupLocateKeySorted)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Floor of the scan: the same case-insensitive prefix test over plain strings
// up to the first match.
void BM_LookupLocateScanFloor(benchmark::State& State) {
    const int Count = static_cast<int>(State.range(0));
    TLookupScene S(Count);
    const AnsiString Prefix = S.Names[static_cast<std::size_t>(Count / 2)];
    for (auto _ : State) {
        int Found = -1;
        for (int I = 0; I < Count && Found < 0; ++I)
            if (MatchTextCaseInsensitive(S.Names[static_cast<std::size_t>(I)], Prefix, true)) Found = I;
        benchmark::DoNotOptimize(Found);
    }
}
BENCHMARK(BM_LookupLocateScanFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

// --- the filter control with 10^2, 10^3 and 10^4 rows, scrolled to the middle
// A repaint draws only the visible rows: its cost stays the same at every
// size; its floor is the one copy of the off-screen picture to the window
// that every repaint makes. A mouse move across values lays out and paints
// one row (two when it leaves another): its floor is laying out and painting
// one row. The full layout, which grows with the rows, is reported beside.
#include "platform/win/Gdi.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxFilterControl.h"
#include "ui/editors/cxFilterControlPainter.h"
#include "ui/editors/cxFilterControlViewInfo.h"
#include "ui/editors/cxSpinEdit.h"

#include <cstdint>

namespace {

// Three items, no criteria of its own: enough to lay out and paint rows.
class TBenchFilterLink : public TComponent, public IcxFilterControl {
public:
    TBenchFilterLink() : TComponent(nullptr) {}
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void ItemCaption(Integer Index, AnsiString& Caption) override { Caption = Index == 1 ? "NAME" : "LEVEL"; }
    Integer ItemCount() override { return 3; }
    TcxFilterCriteria* FilterCriteria() override { return nullptr; }
    TObject* ItemLink(Integer Index) override { return reinterpret_cast<TObject*>(std::intptr_t{Index + 1}); }
    void ItemFieldName(Integer Index, AnsiString& Name) override { ItemCaption(Index, Name); }
    TcxCustomEditProperties* ItemProperties(Integer Index) override {
        return Index == 1 ? static_cast<TcxCustomEditProperties*>(&Text) : &Spin;
    }
    TcxValueTypeClass ItemValueType(Integer) override { return nullptr; }
    TcxTextEditProperties Text;
    TcxSpinEditProperties Spin;
};

struct TFilterScene {
    TForm* Form = nullptr;
    TcxFilterControl* Control = nullptr;
    TBenchFilterLink Link;
    explicit TFilterScene(int Rows) {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 640, 480);
        Form->Show();
        Control = new TcxFilterControl(Form);
        Control->SetParent(Form);
        Control->SetBounds(0, 0, 600, 440);
        Control->SetLinkComponent(&Link);
        Control->BeginUpdate();
        for (int I = 0; I < Rows; ++I) {
            TcxConditionViewInfo* C = Control->AddCondition(nullptr);
            C->SetItemIndex(I % 3);
            C->GetValues()->GetValue(0)->Value = Variant(I);
            C->GetValues()->GetValue(0)->ValueCaption = AnsiString(std::to_string(I));
        }
        Control->EndUpdate();
        Control->SetTopRow(Rows / 2);
        Application->ProcessMessages();
    }
    ~TFilterScene() { Form->Free(); }
    TcxConditionViewInfo* VisibleRow(int Offset) {
        return static_cast<TcxConditionViewInfo*>(Control->GetRow(Control->GetTopRow() + Offset));
    }
    void MoveOver(TcxConditionViewInfo* C) {
        const TRect& R = C->GetValues()->GetValue(0)->ValueBounds;
        SendMessage(Control->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    }
};

void BM_FilterControlRepaint(benchmark::State& State) {
    TFilterScene S(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        S.Control->Invalidate();
        S.Control->Update();
    }
    State.counters["rows"] = static_cast<double>(S.Control->GetRowCount());
}
BENCHMARK(BM_FilterControlRepaint)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Floor: the copy of the whole off-screen picture onto the window.
void BM_FilterControlRepaintCopyFloor(benchmark::State& State) {
    TFilterScene S(static_cast<int>(State.range(0)));
    TcxCanvas* Source = S.Control->GetViewInfo()->GetCanvas();
    HDC DC = GetDC(S.Control->GetHandle());
    for (auto _ : State)
        BitBlt(DC, 0, 0, S.Control->GetWidth(), S.Control->GetHeight(), Source->GetHandle(), 0, 0, SRCCOPY);
    ReleaseDC(S.Control->GetHandle(), DC);
}
BENCHMARK(BM_FilterControlRepaintCopyFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Moves between the values of two visible rows, each move painted.
void BM_FilterControlMouseMove(benchmark::State& State) {
    TFilterScene S(static_cast<int>(State.range(0)));
    TcxConditionViewInfo* Rows[2] = {S.VisibleRow(2), S.VisibleRow(5)};
    int I = 0;
    for (auto _ : State) {
        S.MoveOver(Rows[I ^= 1]);
        S.Control->Update();
    }
}
BENCHMARK(BM_FilterControlMouseMove)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Floor: one row laid out and painted off screen.
void BM_FilterControlOneRowFloor(benchmark::State& State) {
    TFilterScene S(static_cast<int>(State.range(0)));
    TcxConditionViewInfo* Row = S.VisibleRow(2);
    TcxFilterControlViewInfo* V = S.Control->GetViewInfo();
    for (auto _ : State) {
        V->CalculateRow(Row);
        V->GetPainter()->PaintRow(Row);
    }
}
BENCHMARK(BM_FilterControlOneRowFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Beside: the full layout, which visits every row.
void BM_FilterControlLayout(benchmark::State& State) {
    TFilterScene S(static_cast<int>(State.range(0)));
    for (auto _ : State)
        S.Control->GetViewInfo()->Calculate();
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * S.Control->GetRowCount());
}
BENCHMARK(BM_FilterControlLayout)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
