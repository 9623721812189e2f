#include "core/BackupMigration.h"

#include "core/DamagedTables.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/TableAsLoaded.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "storage/dbf/Dbf.h"

#include <vector>

namespace {

// Opening a file takes its fields as the definitions; a table created later
// must get the current layout again.
void ResetBackupDefs(TDbf* B) {
    B->GetFieldDefs()->Clear();
    DefineFields(B, StoredLayout(TStoredTable::Backup));
}

} // namespace

void OpenBackupTable(TProgramTables& Tables, const AnsiString& Directory, TTableDamage* Cut, bool ReadOnly) {
    TDbf* B = Tables.tbB;
    B->Close();
    B->SetFilePath(Directory + "\\");
    // A header that disagrees with its own fields is damage, not age; it is
    // judged before anything is written to the file.
    try {
        ProbeReadOnly(B, Directory + "\\backup.dbf", [Cut](TDbf* D) {
            if (!TableHeaderAgreesWithFields(D)) throw Exception("its header does not match its fields");
            if (Cut != nullptr) Cut->CutRecords = RecordsCutShort(D);
        });
    } catch (...) {
        ResetBackupDefs(B);
        throw;
    }
    // Records cut short would be lost for good once the open mends the
    // count: the file as it is goes aside first, or stays untouched.
    if (ReadOnly || (Cut != nullptr && Cut->CutRecords > 0 && !KeepDamagedTable(Directory, *Cut, false))) {
        B->SetReadOnly(true);
        B->Open();
    } else {
        try {
            B->Open();
        } catch (const Exception&) {
            // A table that reads well but cannot be opened for writing (a
            // protected file or folder) is read and not saved.
            if (!FileExists(Directory + "\\backup.dbf")) throw;
            B->Close();
            B->SetReadOnly(true);
            B->Open();
        }
    }
    // An old file opens without complaint; it is the missing fields of the
    // current layout that make it unusable.
    for (const TTableColumn& C : StoredLayout(TStoredTable::Backup))
        if (B->FindField(C.Name) == nullptr) {
            B->Close();
            B->SetReadOnly(false);
            ResetBackupDefs(B);
            throw EOldBackupLayout("Table \"" + B->GetFullFileName() + "\" lacks the field \"" + C.Name +
                                   "\"");
        }
}

namespace {

void RenameOrStop(const AnsiString& From, const AnsiString& To) {
    if (!RenameFile(From, To))
        throw Exception("The old backup table cannot be moved aside: renaming \"" + ShownPath(From) +
                        "\" to \"" + ShownPath(To) + "\" failed; nothing was changed");
}

void CopyField(TField* From, TField* To) {
    if (From->IsNull()) return;
    switch (To->GetDataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        To->SetAsInteger(From->GetAsInteger());
        break;
    case ftBoolean:
        To->SetAsBoolean(From->GetAsBoolean());
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        To->SetAsDateTime(From->GetAsDateTime());
        break;
    default:
        To->SetAsString(From->GetAsString());
        break;
    }
}

} // namespace

void MigrateBackupTable(TProgramTables& Tables, const AnsiString& Directory) {
    TDbf* B = Tables.tbB;
    TDbf* Bak = Tables.tbBbak;
    B->Close();
    const AnsiString Dir = Directory + "\\";
    const AnsiString OldDbf = Dir + "backup.dbf", OldDbt = Dir + "backup.dbt";
    const AnsiString BakDbf = Dir + "backup.bak.dbf", BakDbt = Dir + "backup.bak.dbt";
    // Both renames or none: a missing memo is no reason to stop, a memo
    // that stays behind would be taken by the new table.
    RenameOrStop(OldDbf, BakDbf);
    if (FileExists(OldDbt)) {
        try {
            RenameOrStop(OldDbt, BakDbt);
        } catch (...) {
            RenameFile(BakDbf, OldDbf);
            throw;
        }
    }
    Bak->Close();
    Bak->SetFilePath(Dir);
    Bak->Open();
    ResetBackupDefs(B);
    B->SetFilePath(Dir);
    // The moved table keeps its language driver, whatever the user's
    // locale now picks for new tables.
    B->SetLanguageId(Bak->GetLanguageId());
    B->Open();
    // Both tables are of the old one's code page (the new one took its
    // language driver when it was made): text goes across as its bytes,
    // where through the user's code page a letter it lacks would be lost.
    const bool SameCodePage = B->GetLanguageId() == Bak->GetLanguageId();
    std::vector<TField*> Raw;
    for (TDbf* D : {B, Bak})
        for (Integer K = 0; K < D->GetFieldCount(); ++K)
            if (TField* F = D->GetFields()->GetField(K); SameCodePage && IsConvertedText(F)) {
                F->SetTransliterate(false);
                Raw.push_back(F);
            }
    {
        // Back before the old table's fields go with its close.
        ScopeGuard Back([&Raw] {
            for (TField* F : Raw)
                F->SetTransliterate(true);
        });
        for (Bak->First(); !Bak->Eof(); Bak->Next()) {
            B->Append();
            for (Integer K = 0; K < Bak->GetFieldCount(); ++K) {
                TField* From = Bak->GetFields()->GetField(K);
                if (TField* To = B->FindField(From->GetFieldName()); To != nullptr && !To->GetReadOnly())
                    CopyField(From, To);
            }
            B->Post();
        }
    }
    Bak->Close();
}
