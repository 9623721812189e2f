// Feeds arbitrary bytes to the string-list readers (Text, CommaText, DelimitedText plain and strict,
// sorted lists, name=value lookups); they read files, ini values and stored designs. Whatever they read
// must write back and read again to the same strings.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckSame(const TStrings& A, const TStrings& B) {
    if (A.GetCount() != B.GetCount()) std::abort();
    for (Integer I = 0; I < A.GetCount(); ++I)
        if (A.Get(I) != B.Get(I)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const AnsiString Text(reinterpret_cast<const char*>(Data), Size);
    char Delimiter = Size > 0 ? Text[0] : ';';
    char Quote = Size > 1 ? Text[1] : '\'';

    TStringList L;
    L.SetCommaText(Text);
    TStringList Again;
    Again.SetCommaText(L.GetCommaText());
    CheckSame(L, Again);

    L.SetDelimiter(Delimiter);
    L.SetQuoteChar(Quote);
    L.SetDelimitedText(Text);
    Again.SetDelimiter(Delimiter);
    Again.SetQuoteChar(Quote);
    // A delimiter equal to the quote cannot round-trip, nor (unless strict)
    // a blank delimiter or quote, as blanks around items are dropped.
    auto Blank = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
    if (Delimiter != Quote) {
        if (!Blank(Delimiter) && !Blank(Quote)) {
            Again.SetDelimitedText(L.GetDelimitedText());
            CheckSame(L, Again);
        }
        L.SetStrictDelimiter(true);
        Again.SetStrictDelimiter(true);
        L.SetDelimitedText(Text);
        Again.SetDelimitedText(L.GetDelimitedText());
        CheckSame(L, Again);
    }

    TStringStream S(Text);
    L.LoadFromStream(&S);
    for (Integer I = 0; I < L.GetCount(); ++I) {
        L.GetName(I);
        L.GetValueFromIndex(I);
        L.GetValue(L.GetName(I));
    }
    TStringList Sorted;
    Sorted.SetSorted(true);
    Sorted.SetDuplicates(dupIgnore);
    Sorted.AddStrings(&L);
    for (Integer I = 0; I + 1 < Sorted.GetCount(); ++I)
        if (Sorted.CompareStrings(Sorted.Get(I), Sorted.Get(I + 1)) >= 0) std::abort();
    for (Integer I = 0; I < L.GetCount(); ++I)
        if (Sorted.IndexOf(L.Get(I)) < 0) std::abort();
    return 0;
}
