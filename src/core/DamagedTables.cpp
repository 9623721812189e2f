#include "core/DamagedTables.h"

#include "core/ProgramTables.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfFieldDef.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfMemo.h"
#include "storage/memtable/MemTable.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

AnsiString InDir(const AnsiString& Directory, const AnsiString& Name) {
    return Directory + "\\" + Name;
}

AnsiString BaseOf(const AnsiString& TableFileName) {
    return ChangeFileExt(TableFileName, "");
}

bool CopyOne(const AnsiString& From, const AnsiString& To) {
    std::error_code E;
    return fs::copy_file(PathToOS(From), PathToOS(To), fs::copy_options::none, E) && !E;
}

} // namespace

namespace {

// Anything stands at Path: a file, a folder, a link (also one that leads
// nowhere). A name is free only where nothing does.
bool Taken(const AnsiString& Path) {
    std::error_code E;
    const fs::file_status St = fs::symlink_status(PathToOS(Path), E);
    // One that cannot be looked at is taken as free: the move to it then
    // fails, told, rather than the search going on for ever.
    return !E && fs::exists(St);
}

} // namespace

AnsiString FreeDamagedBase(const AnsiString& Directory, const AnsiString& Base, const AnsiString& Mark) {
    for (Integer N = 1;; ++N) {
        const AnsiString Candidate = Base + "." + Mark + (N == 1 ? AnsiString() : IntToStr(N));
        if (!Taken(InDir(Directory, Candidate + ".dbf")) && !Taken(InDir(Directory, Candidate + ".dbt")))
            return Candidate;
    }
}

bool KeepDamagedTable(const AnsiString& Directory, TTableDamage& Damage, bool Move, const AnsiString& Mark) {
    Damage.KeptAs.clear();
    Damage.HasMemo = false;
    const AnsiString Base = BaseOf(Damage.FileName);
    const AnsiString Kept = FreeDamagedBase(Directory, Base, Mark);
    const AnsiString Dbf = InDir(Directory, Base + ".dbf"), Dbt = InDir(Directory, Base + ".dbt");
    const AnsiString KeptDbf = InDir(Directory, Kept + ".dbf"), KeptDbt = InDir(Directory, Kept + ".dbt");
    const bool Memo = FileExists(Dbt);
    // Memos that could not be read because there is no memo file at all.
    Damage.MemoMissing = !Memo;
    // Only a file is kept aside: a folder of that name is not the table's.
    if (!FileExists(Dbf)) return false;
    if (Move) {
        // The memo first: a memo left behind would be taken by the new table.
        if (Memo && !RenameFile(Dbt, KeptDbt)) return false;
        if (!RenameFile(Dbf, KeptDbf)) {
            if (Memo) RenameFile(KeptDbt, Dbt);
            return false;
        }
    } else {
        if (!CopyOne(Dbf, KeptDbf)) {
            DeleteFile(KeptDbf);
            return false;
        }
        if (Memo && !CopyOne(Dbt, KeptDbt)) {
            DeleteFile(KeptDbf);
            DeleteFile(KeptDbt);
            return false;
        }
    }
    Damage.KeptAs = Kept + ".dbf";
    Damage.HasMemo = Memo;
    return true;
}

bool TableHeaderAgreesWithFields(TDbf* D) {
    TDbfFile* File = D->GetDbfFile();
    if (File == nullptr) return true;
    TDbfFieldDefs* Defs = File->GetFieldDefs();
    Integer Record = 1;
    for (Integer I = 0; I < Defs->GetCount(); ++I)
        Record += Defs->GetItem(I)->GetSize();
    const Integer Descriptors = 32 * (Defs->GetCount() + 1) + 1;
    const Integer Header = File->GetHeaderSize();
    return File->GetRecordSize() == Record && Header >= Descriptors && Header <= Descriptors + 263;
}

Integer RecordsCutShort(TDbf* D) {
    TDbfFile* File = D->GetDbfFile();
    if (File == nullptr || File->GetRecordSize() <= 0) return 0;
    const Byte* Header = File->GetHeader();
    if (Header == nullptr) return 0;
    const Int64 Counted = static_cast<Int64>(Header[4]) | (static_cast<Int64>(Header[5]) << 8) |
                          (static_cast<Int64>(Header[6]) << 16) | (static_cast<Int64>(Header[7]) << 24);
    // The whole records the file holds; a part of one after them is not one.
    const Int64 Whole = File->GetRecordCount();
    return Counted > Whole ? static_cast<Integer>(std::min<Int64>(Counted - Whole, 0x7FFFFFFF)) : 0;
}

bool MemoFileCutShort(TDbf* D) {
    TDbfFile* File = D->GetDbfFile();
    TMemoFile* Memo = File != nullptr ? File->GetMemoFile() : nullptr;
    if (Memo == nullptr || Memo->GetStream() == nullptr) return false;
    const Int64 Needed = Int64(Memo->GetNextFreeBlock()) * Memo->GetBlockLen();
    return Memo->GetStream()->GetSize() < Needed;
}

Integer LoadTolerantly(TDataSet* Source, TkbmCustomMemTable* Mirror) {
    Integer Bad = 0;
    Mirror->EmptyTable();
    for (Source->First(); !Source->Eof(); Source->Next()) {
        Mirror->Append();
        for (Integer I = 0; I < Mirror->GetFieldCount(); ++I) {
            TField* D = Mirror->GetField(I);
            if (D->GetFieldKind() != fkData) continue;
            TField* S = Source->FindField(D->GetFieldName());
            if (S == nullptr) continue;
            try {
                if (S->IsNull()) continue;
                if (S->ClassType() == D->ClassType())
                    D->SetAsVariant(S->GetAsVariant());
                else
                    D->SetAsString(S->GetAsString());
            } catch (const Exception&) {
                // The value is lost either way; counting it is what tells the user.
                ++Bad;
                try {
                    D->Clear();
                } catch (const Exception&) {
                    // A field that refuses to be emptied keeps the mirror's default.
                }
            }
        }
        Mirror->Post();
    }
    Mirror->First();
    return Bad;
}

Integer CountOutOfRange(TkbmCustomMemTable* Mirror, const std::vector<TTableColumn>& Layout) {
    Integer Count = 0;
    for (Mirror->First(); !Mirror->Eof(); Mirror->Next())
        for (const TTableColumn& C : Layout) {
            if (C.Min == 0 && C.Max == 0) continue; // no range
            TField* F = Mirror->FindField(C.Name);
            if (F == nullptr || F->IsNull()) continue;
            const Integer V = F->GetAsInteger();
            if (V < C.Min || V > C.Max) ++Count;
        }
    Mirror->First();
    return Count;
}

namespace {

// Something stands at Path that is neither a file nor a folder (nor a link
// to one): a FIFO, a device, a link that leads nowhere.
bool StandsButIsNoFile(const AnsiString& Path) {
    std::error_code E;
    const fs::file_status Own = fs::symlink_status(PathToOS(Path), E);
    if (E || !fs::exists(Own)) return false;
    const fs::file_status Led = fs::status(PathToOS(Path), E);
    return E || (!fs::is_regular_file(Led) && !fs::is_directory(Led));
}

} // namespace

void ProbeReadOnly(TDbf* D, const AnsiString& FileName, const std::function<void(TDbf* D)>& Check) {
    // Opening a FIFO would wait for a writer, a device might never end: such
    // a name is no table, and is set aside as one that cannot be read.
    for (const AnsiString& Name : {FileName, ChangeFileExt(FileName, ".dbt")})
        if (StandsButIsNoFile(Name)) throw Exception("\"" + ExtractFileName(Name) + "\" is not a file");
    if (!FileExists(FileName)) return;
    D->Close();
    D->SetReadOnly(true);
    ScopeGuard Writable([D] {
        D->Close();
        D->SetReadOnly(false);
    });
    D->Open();
    Check(D);
}

namespace {

AnsiString Plural(Integer N, const char* One, const char* Many) {
    return IntToStr(N) + " " + (N == 1 ? One : Many);
}

AnsiString MemoOf(const AnsiString& TableFileName) {
    return ChangeFileExt(TableFileName, ".dbt");
}

// A reason is set inside brackets that the sentence's own full stop closes.
AnsiString WithoutFullStop(AnsiString S) {
    while (!S.empty() && S.back() == '.')
        S.pop_back();
    return S;
}

AnsiString KeptText(const TTableDamage& D) {
    AnsiString S = "\"" + D.KeptAs + "\"";
    if (D.HasMemo) S += " and \"" + MemoOf(D.KeptAs) + "\"";
    return S;
}

} // namespace

AnsiString DamageMessage(const std::vector<TTableDamage>& Damage) {
    AnsiString Text;
    for (const TTableDamage& D : Damage) {
        if (!Text.empty()) Text += "\n\n";
        if (!D.Unsaved.empty()) {
            const bool MemoAlone = ExtractFileExt(D.KeptAs) == ".dbt";
            Text += "A save of the table \"" + D.FileName +
                    "\" was left unfinished, and what it wrote cannot be used (" +
                    WithoutFullStop(D.Unsaved) + "), so it was not put in place.\n\"" + D.FileName +
                    "\" stays as it was; the new " + (MemoAlone ? "memo file" : "table") +
                    " is kept aside, unchanged, as " + (MemoAlone ? "\"" + D.KeptAs + "\"" : KeptText(D)) +
                    ".";
            continue;
        }
        if (!D.Reason.empty()) {
            Text += "The table \"" + D.FileName + "\" is damaged and cannot be read (" +
                    WithoutFullStop(D.Reason) + ").";
            if (!D.KeptAs.empty())
                Text += "\nIt is kept unchanged as " + KeptText(D) +
                        "; an empty table takes its place and is saved when Keldro closes.";
            else
                Text += "\nIt could not be moved aside, so it stays as it is: its list stays empty and is "
                        "not saved when Keldro closes.";
            continue;
        }
        AnsiString What;
        const auto Line = [&What](const AnsiString& S) {
            if (!What.empty()) What += "\n";
            What += S;
        };
        if (D.CutRecords > 0)
            Line("The table \"" + D.FileName + "\" is cut short: " +
                 Plural(D.CutRecords, "record", "records") + (D.CutRecords == 1 ? " is" : " are") + " lost.");
        if (D.BadValues > 0)
            Line(Plural(D.BadValues, "value", "values") + " in \"" + D.FileName +
                 "\" could not be read and " + (D.BadValues == 1 ? "is" : "are") + " left empty.");
        if (D.OutOfRange > 0)
            Line(Plural(D.OutOfRange, "value", "values") + " in \"" + D.FileName + "\" " +
                 (D.OutOfRange == 1 ? "lies" : "lie") + " outside the allowed range and " +
                 (D.OutOfRange == 1 ? "is" : "are") + " kept as " +
                 (D.OutOfRange == 1 ? "it is" : "they are") +
                 "; a saved copy holding one is refused when it is loaded.");
        if (D.ShortMemos > 0 && D.MemoMissing)
            Line("The memo file \"" + MemoOf(D.FileName) +
                 "\" is missing: " + Plural(D.ShortMemos, "memo", "memos") + " of \"" + D.FileName +
                 "\" (descriptions, pictures, patterns) " + (D.ShortMemos == 1 ? "is" : "are") + " lost.");
        else if (D.ShortMemos > 0)
            // A file cut short lacks its end; a garbled block is in a file of
            // its full length.
            Line("The memo file \"" + MemoOf(D.FileName) + "\" " +
                 (D.MemoCut ? "is cut short" : "is damaged") + ": " + Plural(D.ShortMemos, "memo", "memos") +
                 " of \"" + D.FileName + "\" (descriptions, pictures, patterns) " +
                 (D.ShortMemos == 1 ? "is" : "are") + " lost or incomplete.");
        Text += What;
        // Values kept as they are change nothing on disk: there is nothing to keep aside.
        if (D.BadValues == 0 && D.ShortMemos == 0 && D.CutRecords == 0) continue;
        // A table without its memo file is kept as the one file it is.
        const bool Pair = D.KeptAs.empty() ? !D.MemoMissing : D.HasMemo;
        if (!D.KeptAs.empty())
            Text += AnsiString(Pair ? "\nThe files as they were are kept unchanged as "
                                    : "\nThe file as it was is kept unchanged as ") +
                    KeptText(D) + "; the table is saved anew when Keldro closes.";
        else
            Text += AnsiString(Pair ? "\nThe files could not be copied aside, so they stay as they are"
                                    : "\nThe file could not be copied aside, so it stays as it is") +
                    " and the table is not saved when Keldro closes.";
    }
    return Text;
}

AnsiString ReplacedMessage(const std::vector<TTableDamage>& Kept) {
    AnsiString Text;
    for (const TTableDamage& D : Kept) {
        if (!Text.empty()) Text += "\n\n";
        Text += "The table \"" + D.FileName + "\" was replaced by another program while Keldro ran.\n" +
                (D.HasMemo ? "That table is kept unchanged as " : "That file is kept unchanged as ") +
                KeptText(D) + "; Keldro's own records are saved as \"" + D.FileName + "\".";
    }
    return Text;
}
