// Feeds arbitrary bytes to the cross-tab object's record (design stream,
// current format) and runs what it stored through the cross-tab engine: the
// row, column and cell field lines of its definition and its display-name
// dictionary over a small memory table of a string, an integer, a float and
// a date field. A record either reads or raises the stream's read error and
// writes back to bytes that read the same; the engine either builds or raises
// the data set's "Field not found", never reads out of its cells, and every
// cell it reports lies inside its lists.
#include "report/objects/frCross.h"
#include "report/objects/frCrossView.h"

#include "report/engine/frGlobals.h"

#include "storage/memtable/MemTable.h"

#include "platform/db/DB.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

TkbmMemTable* Table() {
    static std::unique_ptr<TkbmMemTable> T = [] {
        auto M = std::make_unique<TkbmMemTable>(nullptr);
        M->GetFieldDefs()->Add("S", ftString, 10);
        M->GetFieldDefs()->Add("I", ftInteger);
        M->GetFieldDefs()->Add("F", ftFloat);
        M->GetFieldDefs()->Add("D", ftDateTime);
        M->Open();
        const char* Names[] = {"a;b", "A;B", "c+", "", "x"};
        for (int R = 0; R < 12; ++R) {
            M->Append();
            M->FieldByName("S")->SetAsString(Names[R % 5]);
            if (R % 4) M->FieldByName("I")->SetAsInteger(R * 37 % 7 - 3);
            if (R % 3) M->FieldByName("F")->SetAsFloat(R * 1.5e30 - 4);
            M->FieldByName("D")->SetAsFloat(40000 + R % 3);
            M->Post();
        }
        return M;
    }();
    return T.get();
}

bool SameBytes(TMemoryStream& A, TMemoryStream& B) {
    return A.GetSize() == B.GetSize() && std::memcmp(A.GetMemory(), B.GetMemory(), size_t(A.GetSize())) == 0;
}

void RunEngine(TfrCrossView& V) {
    auto Line = [&](Integer I) { return I < V.Memo->GetCount() ? V.Memo->Get(I) : AnsiString(); };
    TfrCross Cross(Table(), Line(3), Line(2), Line(1));
    for (const AnsiString& F : Cross.ColFields)
        Cross.ColumnFieldsCaption += V.DisplayName(TfrCross::PureName(F));
    for (const AnsiString& F : Cross.CellFields)
        Cross.CellCaptions += V.DisplayName(F) + "\r\n";
    Cross.ShowCellCaptions = Cross.CellFields.size() > 1;
    try {
        Cross.Build();
    } catch (const EDatabaseError&) {
        return;
    }
    for (Integer R = 0; R < Cross.RowCount(); ++R)
        for (Integer C = 0; C < Cross.ColumnCount(); ++C)
            for (Integer I = -1; I <= Cross.GetCellItemsCount(); ++I)
                VarToStr(Cross.GetCellByIndex(R, C, I));
    if (Cross.ColumnCount() > 0 && Cross.ColumnLevelCount + 1 >= Cross.RowCount()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    static std::unique_ptr<TfrGlobals> Globals = std::make_unique<TfrGlobals>();
    TMemoryStream S;
    if (Size > 0) S.WriteBuffer(Data, LongInt(Size));
    S.SetPosition(0);
    frVersion = 25;
    TfrCrossView V;
    V.StreamMode = 0;
    try {
        V.LoadFromStream(&S);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream Out, Again;
    V.SaveToStream(&Out);
    Out.SetPosition(0);
    TfrCrossView W;
    W.LoadFromStream(&Out);
    W.SaveToStream(&Again);
    if (!SameBytes(Out, Again)) std::abort();
    // Names the record asks for are kept to a size the engine reads quickly.
    if (V.Memo->GetText().size() > 4096) return 0;
    V.MaxNameLen = V.MaxNameLen % 50;
    RunEngine(V);
    return 0;
}
