#include "core/TableAsLoaded.h"

#include "core/ProgramTables.h"
#include "platform/db/Field.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfFile.h"
#include "storage/memtable/MemTable.h"

#include <cerrno>
#include <sys/stat.h>

bool IsConvertedText(TField* Field) {
    const TFieldType T = Field->GetDataType();
    return (T == ftString || T == ftFixedChar || T == ftMemo) && Field->GetTransliterate();
}

namespace {

// Field's value as the file holds it, without the crossing into the user's
// code page.
AnsiString StoredValue(TField* Field) {
    Field->SetTransliterate(false);
    ScopeGuard Back([Field] { Field->SetTransliterate(true); });
    return Field->GetAsString();
}

// A value as the comparison sees it: an empty memo reads as a present one
// from the file and as none from the mirror, and both write alike.
AnsiString ValueOf(TField* Field) {
    return Field->IsNull() ? AnsiString() : Field->GetAsString();
}

} // namespace

void TTableAsLoaded::Take(TDbf* Table, TkbmCustomMemTable* Mirror, bool Whole) {
    FRecords.clear();
    FWhole = Whole;
    FPath = PathToOS(Table->GetFullFileName());
    struct stat St {};
    FIdentified = ::stat(FPath.c_str(), &St) == 0;
    FDevice = FIdentified ? static_cast<std::uint64_t>(St.st_dev) : 0;
    FInode = FIdentified ? static_cast<std::uint64_t>(St.st_ino) : 0;
    // Both are left on their first record.
    ScopeGuard Rewind([&] {
        Mirror->First();
        Table->First();
    });
    // A table in the user's own code page reads as its bytes: nothing to
    // keep, and no second pass over its records and memos at start.
    if (const TDbfFile* File = Table->GetDbfFile();
        File != nullptr && !Table->OnTranslate && File->GetUseCodePage() == static_cast<Integer>(GetACP()))
        return;
    std::vector<std::pair<TField*, TField*>> Texts;
    for (Integer I = 0; I < Table->GetFieldCount(); ++I)
        if (TField* F = Table->GetField(I); IsConvertedText(F))
            if (TField* D = Mirror->FindField(F->GetFieldName())) Texts.emplace_back(F, D);
    if (Texts.empty()) return;
    Table->First();
    for (Mirror->First(); !Mirror->Eof() && !Table->Eof(); Mirror->Next(), Table->Next()) {
        for (const auto& [S, D] : Texts) {
            if (S->IsNull() || D->IsNull()) continue;
            TText Text{D->GetAsString(), StoredValue(S)};
            // Text that reads as its bytes (plain letters, or a table in the
            // user's own code page) encodes back to them.
            if (Text.Read == Text.Stored) continue;
            FRecords[Mirror->GetBookmark()][UpperCase(S->GetFieldName())] = std::move(Text);
        }
    }
    // Both hold the same records in the same order once the load is done;
    // anything else keeps no bytes, and text is then encoded as it reads.
    if (!Mirror->Eof() || !Table->Eof()) FRecords.clear();
}

bool SameRecords(TDataSet* A, TDataSet* B, const std::vector<TTableColumn>& Layout) {
    if (!A->GetActive() || !B->GetActive()) return false;
    if (A->GetState() != dsBrowse || B->GetState() != dsBrowse) return false;
    std::vector<std::pair<TField*, TField*>> Pairs;
    for (const TTableColumn& C : Layout) {
        TField* FA = A->FindField(C.Name);
        TField* FB = B->FindField(C.Name);
        if (FA == nullptr || FB == nullptr) return false;
        Pairs.emplace_back(FA, FB);
    }
    B->First();
    for (A->First(); !A->Eof(); A->Next(), B->Next()) {
        if (B->Eof()) return false;
        for (const auto& [FA, FB] : Pairs)
            if (ValueOf(FA) != ValueOf(FB)) return false;
    }
    return B->Eof();
}

bool TTableAsLoaded::Unchanged(TkbmCustomMemTable* Mirror, TDbf* Table,
                               const std::vector<TTableColumn>& Layout) const {
    return FWhole && SameRecords(Mirror, Table, Layout);
}

TTableAsLoaded::TOnDisk TTableAsLoaded::OnDisk() const {
    if (!FIdentified) return TOnDisk::Loaded;
    struct stat St {};
    if (::stat(FPath.c_str(), &St) != 0) return errno == ENOENT ? TOnDisk::Missing : TOnDisk::Loaded;
    return static_cast<std::uint64_t>(St.st_dev) == FDevice && static_cast<std::uint64_t>(St.st_ino) == FInode
               ? TOnDisk::Loaded
               : TOnDisk::Other;
}

const AnsiString* TTableAsLoaded::StoredBytes(TkbmCustomMemTable* Mirror, TField* Field) const {
    if (FRecords.empty()) return nullptr;
    const auto Record = FRecords.find(Mirror->GetBookmark());
    if (Record == FRecords.end()) return nullptr;
    const auto Text = Record->second.find(UpperCase(Field->GetFieldName()));
    if (Text == Record->second.end()) return nullptr;
    TField* Now = Mirror->FindField(Field->GetFieldName());
    if (Now == nullptr || Now->IsNull() || Now->GetAsString() != Text->second.Read) return nullptr;
    return &Text->second.Stored;
}
