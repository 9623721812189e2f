/*
 * Works out what text becomes once a table has stored it, by converting it from the user's code
 * page into the table's and back. Text can be replaced by that result, or a mirror's post handler
 * compares the two and raises an error where they differ. Both paths ask the table for its code
 * page first, so it must be open by then; otherwise text passes as it is and no handler is set.
 */
#include "core/StoredText.h"

#include "core/PendingEdits.h"
#include "core/TableAsLoaded.h"
#include "platform/db/Field.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OSNames.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfLang.h"
#include "storage/memtable/MemTable.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

AnsiString Converted(Integer From, Integer To, const AnsiString& Text) {
    if (Text.empty()) return Text;
    // A double-byte page may take two bytes for one.
    AnsiString Out(Text.size() * 2 + 2, '\0');
    const Integer N = ConvertCodePage(From, To, Text.data(), Out.data(), static_cast<Integer>(Text.size()));
    // The count is held within the buffer: a negative one gives empty text, and 3 bytes of input
    // can give at most 8.
    Out.resize(static_cast<std::size_t>(std::clamp<Integer>(N, 0, static_cast<Integer>(Out.size()))));
    return Out;
}

// The code page Table's text crosses into from the user's; none for a table
// not open, one in the user's own, or one translated by a handler of its own.
std::optional<Integer> ConvertingCodePage(const TDbf* Table) {
    const TDbfFile* File = Table->GetDbfFile();
    if (File == nullptr || Table->OnTranslate) return std::nullopt;
    const Integer CodePage = File->GetUseCodePage();
    if (CodePage == static_cast<Integer>(GetACP())) return std::nullopt;
    return CodePage;
}

} // namespace

AnsiString TextAsStored(Integer CodePage, const AnsiString& Text) {
    const Integer User = static_cast<Integer>(GetACP());
    if (CodePage == User) return Text;
    // A letter CodePage lacks is already replaced on the inner crossing, so the outer one cannot
    // bring it back and the result differs from Text.
    return Converted(CodePage, User, Converted(User, CodePage, Text));
}

AnsiString TextTheTableHolds(TDbf* Table, const AnsiString& Text) {
    const std::optional<Integer> CodePage = ConvertingCodePage(Table);
    return CodePage ? TextAsStored(*CodePage, Text) : Text;
}

void RefuseTextTheTableCannotHold(TkbmCustomMemTable* Mirror, TDbf* Table, const AnsiString& TableFileName) {
    // A table translated by a handler of its own converts as that says.
    const std::optional<Integer> Page = ConvertingCodePage(Table);
    if (!Page) return;
    const Integer CodePage = *Page;
    std::vector<AnsiString> Names;
    for (Integer I = 0; I < Table->GetFieldCount(); ++I)
        if (TField* F = Table->GetField(I);
            IsConvertedText(F) && Mirror->FindField(F->GetFieldName()) != nullptr)
            Names.push_back(F->GetFieldName());
    if (Names.empty()) return;
    // The handler is copied before it is replaced, so that the check can pass control on to it. A
    // second call for the same mirror would stack another check in front of the first.
    const TDataSetNotifyEvent Before = Mirror->BeforePost;
    Mirror->BeforePost = TDataSetNotifyEvent([Names, CodePage, TableFileName, Before](TDataSet* D) {
        for (const AnsiString& Name : Names) {
            // Looked up by name at each post, so no field pointer is kept between posts.
            TField* F = D->FindField(Name);
            if (F == nullptr || F->IsNull()) continue;
            const AnsiString Typed = F->GetAsString();
            const AnsiString Stored = TextAsStored(CodePage, Typed);
            if (Stored == Typed) continue;
            // Leaves before Before runs, so the earlier handler sees only records that passed.
            throw ERefusedValue(
                F, Typed,
                "the table \"" + TableFileName + "\" holds its text in code page " + IntToStr(CodePage) +
                    ", which lacks some of these letters, and would store it as \"" + Stored + "\".");
        }
        if (Before) Before(D);
    });
}

AnsiString LackingLettersMessage(const WideString& Lacking) {
    // A pair of surrogates is one letter.
    const auto Letters =
        std::count_if(Lacking.begin(), Lacking.end(), [](WideChar C) { return C < 0xDC00 || C >= 0xE000; });
    // The pair D83D DE00 counts 1, as its second half is skipped, and takes the singular wording.
    const bool One = Letters == 1;
    return "\"" + NameTextOfShown(Lacking) + "\" cannot be typed: Keldro keeps its text in code page " +
           IntToStr(static_cast<Integer>(GetACP())) +
           ", that of the language settings it was started with, which lacks " +
           (One ? "this letter" : "these letters") + ", and types \"?\" in " + (One ? "its" : "their") +
           " place. To type " + (One ? "it" : "them") +
           ", start Keldro with a language setting (LANG) whose code page has " + (One ? "it" : "them") +
           "; until then such letters are typed as \"?\" without another word.";
}
