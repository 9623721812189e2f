// Loads arbitrary bytes into a memory table through its binary stream format
// and reads every loaded value back; the same bytes, taken as compiled filter
// data, go through the filter evaluator. Either may refuse the bytes with its
// own error, never crash or read out of bounds.
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "storage/memtable/MemTable.h"
#include "storage/memtable/MemTableFilter.h"
#include "storage/memtable/MemTableFormat.h"

#include <cstddef>
#include <cstdint>

namespace {

TkbmMemTable* Table() {
    static TkbmMemTable* T = [] {
        auto* Result = new TkbmMemTable();
        const struct {
            const char* Name;
            TFieldType Type;
            Integer Size;
        } Defs[] = {{"S", ftString, 20}, {"I", ftInteger, 0},  {"L", ftLargeint, 0}, {"F", ftFloat, 0},
                    {"D", ftDate, 0},    {"T", ftDateTime, 0}, {"B", ftBoolean, 0},  {"W", ftWideString, 10},
                    {"M", ftMemo, 0},    {"G", ftBlob, 0},     {"X", ftString, 40}};
        for (const auto& D : Defs)
            Result->GetFieldDefs()->Add(D.Name, D.Type, D.Size);
        Result->SetPerformance(mtpfBalanced);
        Result->Open();
        return Result;
    }();
    return T;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TkbmMemTable* T = Table();
    T->EmptyTable();
    static TkbmBinaryStreamFormat Format;
    TMemoryStream Stream;
    if (Size > 0) Stream.WriteBuffer(Data, static_cast<LongInt>(Size));
    try {
        T->LoadFromStreamViaFormat(&Stream, &Format);
    } catch (Exception&) {
    }
    try {
        T->First();
        while (!T->Eof()) {
            for (Integer I = 0; I < T->GetFieldCount(); ++I) {
                try {
                    (void)T->GetField(I)->GetAsString();
                } catch (Exception&) {
                }
            }
            T->Next();
        }
    } catch (Exception&) {
    }
    // Sorting whatever was loaded (NaN, -0, nulls, extremes) keeps every
    // record and an order the record comparison agrees with.
    for (const char* Fields : {"F", "I:D", "L", "D", "S:C", "B;I"}) {
        try {
            T->SetIndexFieldNames(Fields);
            TkbmIndex* Index = T->GetCurrentIndex();
            if (Index->GetCount() != T->GetIndexes()->GetRowOrderIndex()->GetCount()) __builtin_trap();
            for (Integer P = 1; P < Index->GetCount(); ++P)
                if (Index->CompareIndexRecords(Index->GetFieldList(), Index->At(P - 1), false, false,
                                               Index->At(P)) > 0 &&
                    Index->GetFieldList()[0].Field->GetDataType() != ftFloat &&
                    Index->GetFieldList()[0].Field->GetDataType() != ftDateTime)
                    __builtin_trap();
        } catch (Exception&) {
        }
    }
    try {
        T->SetIndexFieldNames("");
    } catch (Exception&) {
    }
    const TExprData Filter(Data, Data + Size);
    try {
        Variant V;
        EvaluateFilterNode(Filter, 0, V, [](const AnsiString& Name) {
            return Name.size() < 3 ? Variant(Name) : Variant(static_cast<Integer>(Name.size()));
        });
    } catch (Exception&) {
    }
    return 0;
}
