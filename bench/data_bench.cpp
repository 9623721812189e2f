// The data controller's bulk paths for N = 10^3, 10^4, 10^5 records of six
// fields (integer, float, currency, 20-character string, date, Boolean;
// about 5 % Null): loading, sorting (each beside std::stable_sort of the
// same keys with the same comparison: the floor; the locale's text order as
// sort keys made beforehand and compared with memcmp, strcoll beside it),
// grouping with expansion and row walks, filtering, deleting (loading and
// deleting beside the same records written plainly: the floor), and the
// typed value stream.
#include "platform/os/ByteCollation.h"
#include "platform/os/CodePage.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxData.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataStorage.h"
#include "ui/data/cxDataSummary.h"
#include "ui/data/cxValueType.h"
#include "ui/data/cxVariants.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Times a data controller against plain-array counterparts that are fed the same made-up records.
// A cell's value, Null or not, is computed from its record index and field number alone, so a
// benchmark and its floor can each build their data separately and still work on equal input. The
// field constants double as the controller's item indexes and as cases when values are made or
// laid out, so one order has to hold throughout. Sorting, filtering and summary runs load one
// controller before the timed loop and undo or repeat the work in each pass. Deleting uses up its
// records, so those runs load afresh with the clock paused.
enum { fInt, fFloat, fCurrency, fString, fDate, fBool, fCount };

// A controller with no grid behind it: its six items are bare objects that serve only as
// identities for the columns.
class TBenchController : public TcxDataController {
public:
    TBenchController() : TcxDataController(nullptr) {
        // Listed in the order of the field constants, because a type's position here becomes its
        // item index. Swapping two entries would make SetValue(I, fInt, ...) write to a column of
        // another type.
        const TcxValueTypeClass Types[fCount] = {
            cxValueTypeClass<TcxIntegerValueType>(),  cxValueTypeClass<TcxFloatValueType>(),
            cxValueTypeClass<TcxCurrencyValueType>(), cxValueTypeClass<TcxStringValueType>(),
            cxValueTypeClass<TcxDateTimeValueType>(), cxValueTypeClass<TcxBooleanValueType>()};
        for (TcxValueTypeClass T : Types) {
            // The controller is handed a raw pointer while FItems keeps ownership. Each object
            // sits on the heap by itself, so its address holds when the vector grows.
            FItems.push_back(std::make_unique<TObject>());
            AddItem(FItems.back().get());
            // The item just added is the last one, so its index is the count less one: 0 for the
            // integer column, 5 for the Boolean.
            ChangeValueTypeClass(GetItemCount() - 1, T);
        }
    }
    // A negative index turns into a huge unsigned one, so at() throws for it just as for an index
    // past the last item.
    TObject* GetItem(Integer Index) override { return FItems.at(static_cast<std::size_t>(Index)).get(); }

private:
    std::vector<std::unique_ptr<TObject>> FItems;
};

// Multiplies the index by a large odd constant in unsigned arithmetic, where wrapping is well
// defined, then flips bits by Salt. The same arguments give the same number on every run, which is
// what lets floors rebuild the controller's data. The lowest bit of the product is that of I, so a
// remainder by an even number keeps the parity pattern of the record index.
unsigned Scatter(Integer I, unsigned Salt) {
    return (static_cast<unsigned>(I) * 2654435761u) ^ (Salt * 40503u);
}

// One remainder in twenty means Null, hence the 5 %. The salts run from 7 to 12 across the fields,
// so the Nulls of different columns fall on different records.
bool IsNullCell(Integer I, Integer Field) {
    return Scatter(I, static_cast<unsigned>(Field) + 7) % 20 == 0;
}

// The longest word has 7 letters and the number at most 7 digits, so the text before padding has
// 14 characters at most and resize only ever pads. Record 0: 40503 % 8 = 7 picks "Hotel", 81006
// follows, and ten 'x' fill it up to 20.
AnsiString StringOf(Integer I) {
    static const char* Words[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel"};
    AnsiString S = Words[Scatter(I, 1) % 8];
    S += std::to_string(Scatter(I, 2) % 1000003u);
    S.resize(20, 'x');
    return S;
}

// The one source of cell contents for both sides of a comparison. Changing a salt or a range here
// changes the controller's data and the floors' together; changing it in one caller would make the
// two incomparable.
Variant ValueOf(Integer I, Integer Field) {
    if (IsNullCell(I, Field)) return Null();
    switch (Field) {
    case fInt:
        return Variant(static_cast<int>(Scatter(I, 3) % 100000u));
    case fFloat:
        // Dividing by 7 gives mostly values with a fraction, so the column is not just integers
        // stored as doubles.
        return Variant(static_cast<double>(Scatter(I, 4) % 1000000u) / 7.0);
    case fCurrency:
        return Variant::MakeCurrencyRaw(static_cast<Int64>(Scatter(I, 5) % 10000000u));
    case fString:
        return Variant(StringOf(I));
    case fDate:
        // Whole days from a range of 5,000, so at 100,000 records each date comes up about 20
        // times and sorting by date meets many ties.
        return Variant::MakeDate(40000.0 + Scatter(I, 6) % 5000u);
    default:
        // The salt's product is even here, so the parity is that of I: even records are True, odd
        // ones False, apart from the Nulls.
        return Variant(Scatter(I, 8) % 2 == 0);
    }
}

// The record count comes first because SetValue addresses existing records by index. All writes
// sit in one update block.
void Load(TBenchController& C, Integer N) {
    C.BeginUpdate();
    C.SetRecordCount(N);
    for (Integer I = 0; I < N; ++I)
        for (Integer F = 0; F < fCount; ++F)
            C.SetValue(I, F, ValueOf(I, F));
    C.EndUpdate();
}

std::unique_ptr<TBenchController> Loaded(Integer N) {
    auto C = std::make_unique<TBenchController>();
    Load(*C, N);
    return C;
}

void BM_Load(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    for (auto _ : State) {
        // The controller is made and destroyed inside the timing, so a pass also pays for setting
        // up six columns and for freeing the records.
        TBenchController C;
        Load(C, N);
        benchmark::DoNotOptimize(C.GetRowCount());
    }
}

// The floor of loading and deleting: the same records, the same size, the
// same values made the same way, written plainly into one array (text on
// the heap, as the storage keeps it); no controller, no per-cell dispatch.
struct TPlainRecords {
    // ARecordSize must cover the layout Load writes: 44 bytes with 8-byte pointers.
    explicit TPlainRecords(std::size_t ARecordSize) : RecordSize(ARecordSize) {}
    // Fills the array from scratch. It overwrites the text pointers of an earlier load without
    // freeing them, so Clear has to come between two loads.
    void Load(Integer N) {
        // Sized in full before any address is taken: Records points into this block, and a later
        // reallocation would leave those pointers dangling.
        Bytes.assign(static_cast<std::size_t>(N) * RecordSize, 0);
        Records.resize(static_cast<std::size_t>(N));
        for (Integer I = 0; I < N; ++I) {
            Byte* B = Bytes.data() + static_cast<std::size_t>(I) * RecordSize;
            Records[static_cast<std::size_t>(I)] = B;
            // Byte 0 is the header and stays zero. Each field then takes a flag byte, 1 when it
            // has a value, followed by its cell: integer flag at 1 and cell at 2, float at 6 and
            // 7, currency at 15 and 16, text at 24 and 25.
            std::size_t Offset = 1;
            for (Integer F = 0; F < fCount; ++F) {
                const Variant V = ValueOf(I, F);
                B[Offset] = !VarIsNull(V);
                Byte* Cell = B + Offset + 1;
                switch (F) {
                case fInt: {
                    const Integer X = B[Offset] ? V.AsInteger() : 0;
                    // Copied as bytes because cells follow the flag bytes without padding and so
                    // are not aligned for their type.
                    std::memcpy(Cell, &X, sizeof X);
                    Offset += 1 + sizeof X;
                    break;
                }
                case fString: {
                    // The cell holds an owning pointer, or a null pointer for a Null text, which
                    // Free can delete without a test.
                    AnsiString* X = B[Offset] ? new AnsiString(V.AsString()) : nullptr;
                    std::memcpy(Cell, &X, sizeof X);
                    Offset += 1 + sizeof X;
                    break;
                }
                case fBool:
                    // The flag is tested first, so AsBoolean is not asked of a Null.
                    Cell[0] = B[Offset] && V.AsBoolean();
                    Offset += 2;
                    break;
                // Float, currency and date share this case; each takes eight bytes, the currency
                // converted to a double.
                default: {
                    const double X = B[Offset] ? V.AsDouble() : 0;
                    std::memcpy(Cell, &X, sizeof X);
                    Offset += 1 + sizeof X;
                }
                }
            }
        }
    }
    // Releases only the record's text; its bytes belong to the array. The pointer in the cell is
    // not reset, so a record may be freed only once.
    void Free(Byte* B) {
        AnsiString* X;
        std::memcpy(&X, B + StringOffset, sizeof X);
        delete X;
    }
    // Each record whose index is a multiple of Step kept, the others freed.
    void Delete(Integer Step) {
        // Survivors are packed to the front by moving pointers, while the record bytes stay put.
        // Kept never passes I, so no unread entry is overwritten. With Step 2 and five records, 0,
        // 2 and 4 are kept and 1 and 3 are freed.
        std::size_t Kept = 0;
        for (std::size_t I = 0; I < Records.size(); ++I) {
            // Every index is a multiple of 1, so without the first test Step 1 would keep
            // everything instead of nothing.
            if (Step > 1 && I % static_cast<std::size_t>(Step) == 0)
                Records[Kept++] = Records[I];
            else
                Free(Records[I]);
        }
        // Cuts off entries already moved or freed, so that Clear releases each remaining text
        // once.
        Records.resize(Kept);
    }
    // The texts go first, since the pointers to them are stored in the bytes dropped last.
    void Clear() {
        for (Byte* B : Records)
            Free(B);
        Records.clear();
        Bytes = {};
    }
    std::size_t RecordSize;
    // Header, then int, float, currency: (1 + 4) + 2 * (1 + 8); the null byte.
    static constexpr std::size_t StringOffset = 1 + 5 + 9 + 9 + 1;
    std::vector<Byte> Bytes;
    // One address into Bytes for each live record; deleting shortens this list only.
    std::vector<Byte*> Records;
};

// Asks a real controller with the same six columns, so that the floor walks through as much memory
// per record as the controller's storage does.
std::size_t ControllerRecordSize() {
    TBenchController C;
    return static_cast<std::size_t>(C.GetDataStorage()->GetValueDefs()->GetRecordSize());
}

void BM_LoadFloor(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    const std::size_t Size = ControllerRecordSize();
    for (auto _ : State) {
        TPlainRecords P(Size);
        P.Load(N);
        benchmark::DoNotOptimize(P.Records.data());
        // Freed inside the timing, to match the controller's destruction in BM_Load.
        P.Clear();
    }
}

// Deleting every record (Step 1) or every other one (Step 2).
template <int Step> void BM_DeleteFloor(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    TPlainRecords P(ControllerRecordSize());
    for (auto _ : State) {
        State.PauseTiming();
        P.Load(N);
        State.ResumeTiming();
        P.Delete(Step);
        benchmark::DoNotOptimize(P.Records.data());
        State.PauseTiming();
        // Frees whatever the deletion kept; the next pass would otherwise load over texts still in
        // use.
        P.Clear();
        State.ResumeTiming();
    }
}

// Sorting: each iteration clears the sorting and sorts again.
template <class Setup> void SortBench(benchmark::State& State, Setup&& Apply) {
    // The controller is loaded once and sorted anew in each pass, with the clearing left out of
    // the time.
    auto C = Loaded(static_cast<Integer>(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        C->ClearSorting(false);
        State.ResumeTiming();
        Apply(*C);
        // Reading the first row uses the sorted result inside the timing.
        benchmark::DoNotOptimize(C->GetRowInfo(0));
    }
}

void BM_SortInt(benchmark::State& State) {
    SortBench(State, [](TBenchController& C) { C.ChangeSorting(fInt, soAscending); });
}
void BM_SortString(benchmark::State& State) {
    SortBench(State, [](TBenchController& C) { C.ChangeSorting(fString, soAscending); });
}
void BM_SortStringAnsiCI(benchmark::State& State) {
    auto C = Loaded(static_cast<Integer>(State.range(0)));
    // The options must be set before the first sort, and SortBench makes its own controller, so
    // this benchmark has its own loop.
    C->SetOptions({dcoAnsiSort, dcoCaseInsensitive});
    for (auto _ : State) {
        State.PauseTiming();
        C->ClearSorting(false);
        State.ResumeTiming();
        C->ChangeSorting(fString, soAscending);
        benchmark::DoNotOptimize(C->GetRowInfo(0));
    }
}
void BM_SortTwoFields(benchmark::State& State) {
    SortBench(State, [](TBenchController& C) {
        // Both keys are set in one update block. The Boolean leads with at most three distinct
        // values, Null included, so the date decides most of the order.
        C.BeginUpdate();
        C.ChangeSorting(fBool, soAscending);
        C.ChangeSorting(fDate, soDescending);
        C.EndUpdate();
    });
}

// The floors: the same keys (Null first, then the value; ties by record
// index) sorted with std::stable_sort and the same comparison.
template <class T, class Cmp> void FloorBench(benchmark::State& State, Integer Field, Cmp&& Compare) {
    const Integer N = static_cast<Integer>(State.range(0));
    std::vector<T> Keys(static_cast<std::size_t>(N));
    std::vector<char> Nulls(static_cast<std::size_t>(N));
    for (Integer I = 0; I < N; ++I) {
        Nulls[static_cast<std::size_t>(I)] = IsNullCell(I, Field);
        if (!Nulls[static_cast<std::size_t>(I)])
            Keys[static_cast<std::size_t>(I)] = static_cast<T>(ValueOf(I, Field));
    }
    std::vector<Integer> Order(static_cast<std::size_t>(N));
    for (auto _ : State) {
        // Starts each pass from record order. Without it the second pass would sort an already
        // sorted array, and ties would not be settled by record index.
        std::iota(Order.begin(), Order.end(), 0);
        std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) {
            const char NA = Nulls[static_cast<std::size_t>(A)], NB = Nulls[static_cast<std::size_t>(B)];
            // True only when A alone is Null, which puts Null first; two Nulls compare as equal.
            // The keys of Null cells are default values and are not looked at.
            if (NA || NB) return NA > NB;
            return Compare(Keys[static_cast<std::size_t>(A)], Keys[static_cast<std::size_t>(B)]) < 0;
        });
        benchmark::DoNotOptimize(Order.data());
    }
}

void BM_SortIntFloor(benchmark::State& State) {
    FloorBench<int>(State, fInt, [](int A, int B) { return (A > B) - (A < B); });
}
void BM_SortStringFloor(benchmark::State& State) {
    FloorBench<AnsiString>(State, fString,
                           [](const AnsiString& A, const AnsiString& B) { return A.compare(B); });
}
// The locale's case-blind order as sort keys made before the sort and
// compared with memcmp; strcoll in C.UTF-8 beside it.
template <class Cmp> void StringKeyFloor(benchmark::State& State, bool MakeKeys, Cmp&& Compare) {
    const Integer N = static_cast<Integer>(State.range(0));
    std::vector<std::string> Keys(static_cast<std::size_t>(N));
    std::vector<char> Nulls(static_cast<std::size_t>(N));
    for (Integer I = 0; I < N; ++I) {
        const auto U = static_cast<std::size_t>(I);
        Nulls[U] = IsNullCell(I, fString);
        // Leaves the key empty; the sort checks the Null flags before it compares keys.
        if (Nulls[U]) continue;
        const AnsiString S = ValueOf(I, fString).AsString();
        if (MakeKeys)
            TByteCollation::For(GetACP())->AppendSortKey(S.data(), S.size(), NORM_IGNORECASE, Keys[U]);
        else
            Keys[U] = S;
    }
    std::vector<Integer> Order(static_cast<std::size_t>(N));
    for (auto _ : State) {
        std::iota(Order.begin(), Order.end(), 0);
        std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) {
            const auto UA = static_cast<std::size_t>(A), UB = static_cast<std::size_t>(B);
            if (Nulls[UA] || Nulls[UB]) return Nulls[UA] > Nulls[UB];
            return Compare(Keys[UA], Keys[UB]) < 0;
        });
        benchmark::DoNotOptimize(Order.data());
    }
}
void BM_SortStringAnsiCIFloor(benchmark::State& State) {
    StringKeyFloor(State, true, [](const std::string& A, const std::string& B) {
        // Compares the shared length first. If that part is equal, the shorter key goes first, so
        // a key that is the start of another precedes it.
        const int R = std::memcmp(A.data(), B.data(), std::min(A.size(), B.size()));
        return R != 0 ? R : (A.size() > B.size()) - (A.size() < B.size());
    });
}
// Not a floor (it runs the collation's own key making): the keyed sort
// with its keys made inside the timing, once a record, from the stored
// texts, as the controller's sort makes them; shows what the sort adds.
void BM_SortStringAnsiCIMakeKeysReference(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    std::vector<AnsiString> Texts(static_cast<std::size_t>(N));
    std::vector<char> Nulls(static_cast<std::size_t>(N));
    for (Integer I = 0; I < N; ++I) {
        Nulls[static_cast<std::size_t>(I)] = IsNullCell(I, fString);
        if (!Nulls[static_cast<std::size_t>(I)]) Texts[static_cast<std::size_t>(I)] = StringOf(I);
    }
    const TByteCollation* Collation = TByteCollation::For(GetACP());
    std::vector<std::string> Keys(static_cast<std::size_t>(N));
    std::vector<Integer> Order(static_cast<std::size_t>(N));
    for (auto _ : State) {
        // Keys are rebuilt in every pass. Clearing a string normally keeps its memory, so passes
        // after the first mostly measure key making and not allocation.
        for (std::size_t U = 0; U < Keys.size(); ++U) {
            Keys[U].clear();
            if (!Nulls[U])
                Collation->AppendSortKey(Texts[U].data(), Texts[U].size(), NORM_IGNORECASE, Keys[U]);
        }
        std::iota(Order.begin(), Order.end(), 0);
        std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) {
            const auto UA = static_cast<std::size_t>(A), UB = static_cast<std::size_t>(B);
            if (Nulls[UA] || Nulls[UB]) return Nulls[UA] > Nulls[UB];
            const int R =
                std::memcmp(Keys[UA].data(), Keys[UB].data(), std::min(Keys[UA].size(), Keys[UB].size()));
            // The same order as in the floor with ready-made keys, written as a plain less-than.
            return R != 0 ? R < 0 : Keys[UA].size() < Keys[UB].size();
        });
        benchmark::DoNotOptimize(Order.data());
    }
}
void BM_SortStringAnsiCIStrcoll(benchmark::State& State) {
    // After an error is set the timed loop runs no passes, though the keys are still prepared.
    if (!std::setlocale(LC_COLLATE, "C.UTF-8")) State.SkipWithError("no C.UTF-8 locale");
    StringKeyFloor(State, false, [](const std::string& A, const std::string& B) {
        return std::strcoll(A.c_str(), B.c_str());
    });
    // The locale belongs to the whole process, so it is put back for the benchmarks that run
    // later.
    std::setlocale(LC_COLLATE, "C");
}
void BM_SortTwoFieldsFloor(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    // Both fields of a record side by side, so a comparison reads just two small structs.
    struct TKey {
        char NullA, NullB;
        bool A;
        double B;
    };
    std::vector<TKey> Keys(static_cast<std::size_t>(N));
    for (Integer I = 0; I < N; ++I) {
        TKey& K = Keys[static_cast<std::size_t>(I)];
        K.NullA = IsNullCell(I, fBool);
        K.NullB = IsNullCell(I, fDate);
        // A Null gets a fixed placeholder value; the comparison consults the flag first.
        K.A = !K.NullA && ValueOf(I, fBool).AsBoolean();
        K.B = K.NullB ? 0 : ValueOf(I, fDate).AsDouble();
    }
    std::vector<Integer> Order(static_cast<std::size_t>(N));
    for (auto _ : State) {
        std::iota(Order.begin(), Order.end(), 0);
        std::stable_sort(Order.begin(), Order.end(), [&](Integer X, Integer Y) {
            const TKey &P = Keys[static_cast<std::size_t>(X)], &Q = Keys[static_cast<std::size_t>(Y)];
            // Differing flags settle the first key at once. If both are Null, or the values match,
            // the date decides.
            if (P.NullA != Q.NullA) return P.NullA > Q.NullA;
            if (!P.NullA && P.A != Q.A) return P.A < Q.A;
            // The reverse of the test on the first key: in descending order Null goes last.
            if (P.NullB != Q.NullB) return P.NullB < Q.NullB; // descending
            if (!P.NullB && P.B != Q.B) return P.B > Q.B;
            // Equal records must compare as not less either way; the stable sort then leaves them
            // in record order.
            return false;
        });
        benchmark::DoNotOptimize(Order.data());
    }
}

// Grouping on one level (~100 groups) or two (10 x 10), every group
// expanded, then the row info of every row.
template <bool TwoLevels> void BM_Group(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    TBenchController C;
    C.BeginUpdate();
    C.SetRecordCount(N);
    for (Integer I = 0; I < N; ++I) {
        // Record 0 gives 445533 % 100 = 33: group 33 on one level, or group 3 with subgroup 3 on
        // two.
        const unsigned K = Scatter(I, 11) % 100u;
        if (TwoLevels) {
            C.SetValue(I, fInt, Variant(static_cast<int>(K / 10)));
            C.SetValue(I, fFloat, Variant(static_cast<double>(K % 10)));
        } else {
            C.SetValue(I, fInt, Variant(static_cast<int>(K)));
        }
    }
    C.EndUpdate();
    for (auto _ : State) {
        // With two levels, both group indexes are set in one update block.
        C.BeginUpdate();
        C.ChangeGroupIndex(fInt, 0);
        if (TwoLevels) C.ChangeGroupIndex(fFloat, 1);
        C.EndUpdate();
        // Collapsed groups would hide their records, and the walk below would then visit group
        // rows only.
        C.FullExpand();
        Integer Sum = 0;
        for (Integer R = 0; R < C.GetRowCount(); ++R)
            Sum += C.GetRowInfo(R).RecordIndex;
        benchmark::DoNotOptimize(Sum);
        State.PauseTiming();
        C.BeginUpdate();
        // An index of -1 takes a column out of the grouping. Together with clearing the sorting,
        // this gives each pass the same ungrouped start.
        C.ChangeGroupIndex(fInt, -1);
        C.ChangeGroupIndex(fFloat, -1);
        C.ClearSorting(false);
        C.EndUpdate();
        State.ResumeTiming();
    }
}

// The grouping floor: the same group keys sorted stably (record order
// within a group, as the grouping keeps it), the group boundaries found in
// one pass, and the same walk of every row (a group row, then its records).
template <bool TwoLevels> void BM_GroupFloor(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    std::vector<unsigned> Keys(static_cast<std::size_t>(N));
    for (Integer I = 0; I < N; ++I) {
        // With two levels K = 37 becomes 3 * 16 + 7 = 55. The inner digit stays below 16, so
        // dividing by 16 gives back the outer group, 3.
        const unsigned K = Scatter(I, 11) % 100u;
        // Two levels order by the pair (K / 10, K % 10): the same order as K.
        Keys[static_cast<std::size_t>(I)] = TwoLevels ? (K / 10) * 16 + K % 10 : K;
    }
    std::vector<Integer> Order(static_cast<std::size_t>(N));
    // Holds what a fully expanded view would show: -2 for an outer group row, -1 for a group row
    // on the last level, and record indexes from 0 up.
    std::vector<Integer> Rows;
    for (auto _ : State) {
        std::iota(Order.begin(), Order.end(), 0);
        std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) {
            return Keys[static_cast<std::size_t>(A)] < Keys[static_cast<std::size_t>(B)];
        });
        Rows.clear();
        for (std::size_t I = 0; I < Order.size(); ++I) {
            const unsigned K = Keys[static_cast<std::size_t>(Order[I])];
            // A group begins where the key differs from the one before; the first row has none
            // before it and always begins one. Sorted keys 55, 55, 56 give -2, -1, record, record,
            // -1, record.
            if (I == 0 || K != Keys[static_cast<std::size_t>(Order[I - 1])]) {
                // The outer row is added before the inner one, and only when the outer part of the
                // key changes.
                if (TwoLevels && (I == 0 || K / 16 != Keys[static_cast<std::size_t>(Order[I - 1])] / 16))
                    Rows.push_back(-2);
                Rows.push_back(-1);
            }
            Rows.push_back(Order[I]);
        }
        Integer Sum = 0;
        for (Integer R : Rows)
            Sum += R;
        benchmark::DoNotOptimize(Sum);
    }
}

// Timed are setting the filter and reading the row count; taking the filter off again is not.
void BM_Filter(benchmark::State& State) {
    auto C = Loaded(static_cast<Integer>(State.range(0)));
    for (auto _ : State) {
        C->SetIncrementalFilter(fString, "b");
        benchmark::DoNotOptimize(C->GetRowCount());
        State.PauseTiming();
        C->ResetIncrementalFilter();
        State.ResumeTiming();
    }
}

void BM_SelectAllDeleteSelection(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        auto C = Loaded(N);
        // Multiple selection is switched on before SelectAll is called.
        C->SetMultiSelect(true);
        State.ResumeTiming();
        C->SelectAll();
        C->DeleteSelection();
        benchmark::DoNotOptimize(C->GetRecordCount());
        State.PauseTiming();
        // Destroyed here on purpose: at the end of the loop body the clock runs again, and the
        // destructor would count as deletion time.
        C.reset();
        State.ResumeTiming();
    }
}

void BM_DeleteEveryOther(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    // The same records that the floor with Step 2 frees, in ascending order: 1, 3, 5 and so on,
    // 500 of them for 1,000 records.
    std::vector<Integer> Odd;
    for (Integer I = 1; I < N; I += 2)
        Odd.push_back(I);
    for (auto _ : State) {
        State.PauseTiming();
        auto C = Loaded(N);
        State.ResumeTiming();
        C->GetProvider()->DeleteRecords(Odd);
        benchmark::DoNotOptimize(C->GetRecordCount());
        State.PauseTiming();
        C.reset();
        State.ResumeTiming();
    }
}

void BM_TypedValues(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    std::vector<Variant> Values;
    // Takes a different field for each record in turn, so the stream mixes all six kinds of value
    // with some Nulls.
    for (Integer I = 0; I < N; ++I)
        Values.push_back(ValueOf(I, I % fCount));
    for (auto _ : State) {
        // A new stream for each pass, so its growth is part of the time.
        TMemoryStream S;
        for (const Variant& V : Values)
            WriteTypedValue(&S, V);
        // Writing leaves the position at the end; reading has to start at the front and ask for
        // exactly as many values as were written.
        S.SetPosition(0);
        Variant V;
        for (Integer I = 0; I < N; ++I)
            ReadTypedValue(&S, V);
        benchmark::DoNotOptimize(V);
    }
}

// Summaries: five columns by five kinds, recalculated each iteration; with
// Selected, over the selected records after SelectAll.
void AddSummaryItems(TcxDataSummaryItems* Items, TBenchController& C) {
    const Integer Columns[] = {fInt, fFloat, fCurrency, fDate, fBool};
    const TcxSummaryKind Kinds[] = {skSum, skMin, skMax, skCount, skAverage};
    for (Integer Column : Columns)
        for (TcxSummaryKind Kind : Kinds) {
            TcxDataSummaryItem* S = Items->Add();
            // The link is the very object the controller was given for that column.
            S->SetItemLink(C.GetItem(Column));
            S->SetKind(Kind);
        }
}

// Must follow loading and, with groups, the expansion, because SelectAll works on the rows as they
// stand at that moment.
void SelectAllIf(TBenchController& C, bool Selected) {
    if (!Selected) return;
    C.SetMultiSelect(true);
    C.SelectAll();
    C.GetSummary()->SetOptions(TcxSummaryOptions{soSelectedRecords});
}

template <bool Selected> void BM_FooterSummaries(benchmark::State& State) {
    auto C = Loaded(static_cast<Integer>(State.range(0)));
    C->GetSummary()->BeginUpdate();
    AddSummaryItems(C->GetSummary()->GetFooterSummaryItems(), *C);
    C->GetSummary()->EndUpdate();
    SelectAllIf(*C, Selected);
    for (auto _ : State) {
        // Called outright because nothing changes between passes.
        C->GetSummary()->Recalculate(false);
        benchmark::DoNotOptimize(C->GetSummary()->GetFooterSummaryValue(0));
    }
    // Reports the integer column's sum, so a change in the result shows up next to the times.
    State.counters["sum0"] = static_cast<double>(C->GetSummary()->GetFooterSummaryValue(0));
}

template <bool Selected> void BM_GroupSummaries(benchmark::State& State) {
    const Integer N = static_cast<Integer>(State.range(0));
    auto C = Loaded(N);
    // Overwrites each text, Nulls included, with one letter from 'a' to 'j'; record 0 gets 445533
    // % 10 = 3, a 'd'. The Boolean column then serves as the inner level.
    C->BeginUpdate();
    // Ten groups of ten subgroups on two extra columns' worth of keys.
    for (Integer I = 0; I < N; ++I)
        C->SetValue(I, fString, Variant(AnsiString(1, static_cast<char>('a' + Scatter(I, 11) % 10u))));
    C->ChangeGroupIndex(fString, 0);
    C->ChangeGroupIndex(fBool, 1);
    C->EndUpdate();
    C->GetSummary()->BeginUpdate();
    AddSummaryItems(C->GetSummary()->GetDefaultGroupSummaryItems(), *C);
    C->GetSummary()->EndUpdate();
    // Expanded, so that SelectAll selects the data rows, not only groups.
    C->FullExpand();
    SelectAllIf(*C, Selected);
    for (auto _ : State) {
        C->GetSummary()->Recalculate(false);
        benchmark::DoNotOptimize(C->GetSummary()->GetGroupSummaryValues(0));
    }
    // Position 3 is the count of the integer column, taken from the group with index 0.
    State.counters["count0"] = static_cast<double>(C->GetSummary()->GetGroupSummaryValues(0)[3]);
}

// Begins with an arrow because it continues the expression that BENCHMARK(...) leaves open; the
// semicolon comes from the line that uses it.
#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Load) SIZES;
BENCHMARK(BM_LoadFloor) SIZES;
BENCHMARK(BM_SortInt) SIZES;
BENCHMARK(BM_SortIntFloor) SIZES;
BENCHMARK(BM_SortString) SIZES;
BENCHMARK(BM_SortStringFloor) SIZES;
BENCHMARK(BM_SortStringAnsiCI) SIZES;
BENCHMARK(BM_SortStringAnsiCIFloor) SIZES;
BENCHMARK(BM_SortStringAnsiCIMakeKeysReference) SIZES;
BENCHMARK(BM_SortStringAnsiCIStrcoll) SIZES;
BENCHMARK(BM_SortTwoFields) SIZES;
BENCHMARK(BM_SortTwoFieldsFloor) SIZES;
BENCHMARK(BM_Group<false>) SIZES;
BENCHMARK(BM_Group<true>) SIZES;
BENCHMARK(BM_GroupFloor<false>) SIZES;
BENCHMARK(BM_GroupFloor<true>) SIZES;
BENCHMARK(BM_Filter) SIZES;
BENCHMARK(BM_SelectAllDeleteSelection) SIZES;
// Step 1 frees every record, the counterpart of the select-all deletion registered just above.
BENCHMARK(BM_DeleteFloor<1>) SIZES;
BENCHMARK(BM_DeleteEveryOther) SIZES;
BENCHMARK(BM_DeleteFloor<2>) SIZES;
BENCHMARK(BM_FooterSummaries<false>) SIZES;
BENCHMARK(BM_FooterSummaries<true>) SIZES;
BENCHMARK(BM_GroupSummaries<false>) SIZES;
BENCHMARK(BM_GroupSummaries<true>) SIZES;
BENCHMARK(BM_TypedValues)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
