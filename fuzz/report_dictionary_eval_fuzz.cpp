// Feeds arbitrary bytes to the data dictionary of a report being built and
// evaluates every variable it read through the report's name lookup, as
// memo texts do: the first byte picks the stream version the oldest layout's
// name list is read in (21..25), the rest is the dictionary block. Variables
// may name each other in any shape (chains, fans, cycles) and name the
// report's own data set's fields and special names; every value is either
// found or raises an Exception, in time linear in the variables named, and
// a Cancel waiting in the message queue stops a long evaluation.
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frParser.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "storage/memtable/MemTable.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr UINT CancelMessage = WM_USER + 41;

class TCancelWindow : public TForm {
public:
    explicit TCancelWindow(TfrReport* AReport) : TForm(nullptr), Report(AReport) {}
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CancelMessage) {
            Report->StopRequested = true;
            return;
        }
        TForm::WndProc(Message);
    }
    TfrReport* Report;
};

// A report on its own form with a table Table1 (N integer, S string) of two
// rows behind the report data set Data1.
struct TWorld {
    TWorld() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
        Owner = std::make_unique<TComponent>(nullptr);
        auto* Table = new TkbmMemTable(Owner.get());
        Table->SetName("Table1");
        Table->GetFieldDefs()->Add("N", ftInteger);
        Table->GetFieldDefs()->Add("S", ftString, 10);
        Table->Open();
        for (Integer I = 1; I <= 2; ++I) {
            Table->Append();
            Table->FieldByName("N")->SetAsInteger(I);
            Table->FieldByName("S")->SetAsString(I == 1 ? "one" : "two");
            Table->Post();
        }
        Table->First();
        auto* Source = new TDataSource(Owner.get());
        Source->SetDataSet(Table);
        auto* Data = new TfrDBDataSet(Owner.get());
        Data->SetName("Data1");
        Data->SetDataSource(Source);
        Report = new TfrReport(Owner.get());
        Report->SetName("Report1");
        Report->Dataset = Data;
        Cancel = std::make_unique<TCancelWindow>(Report);
        SetDialogResponder([](const TDialogRequest&, TDialogAnswer& Answer) {
            Answer.Result = IDCANCEL;
            return true;
        });
    }
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TComponent> Owner;
    TfrReport* Report = nullptr; // owned by Owner
    std::unique_ptr<TCancelWindow> Cancel;
};

// Never destroyed: its windows would outlive the window layer's tables at
// exit; it stays reachable instead.
TWorld& World() {
    static TWorld* W = new TWorld;
    return *W;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    TWorld& W = World();
    frVersion = 21 + Data[0] % 5;
    TMemoryStream S;
    if (Size > 1) S.WriteBuffer(Data + 1, LongInt(Size - 1));
    S.SetPosition(0);
    TfrDataDictionary* D = W.Report->Dictionary;
    try {
        D->LoadFromStream(&S);
    } catch (const EReadError&) {
        D->Clear();
        return 0;
    }
    W.Report->Activate();
    W.Report->StopRequested = false;
    const Integer SavedMode = DocMode;
    DocMode = 1;
    D->ClearCache();
    PostMessageA(W.Cancel->GetHandle(), CancelMessage, 0, 0);
    // Names as a memo's brackets pass them and as bare names (upper-cased).
    for (Integer I = 0; I < D->Variables->GetCount() && !W.Report->StopRequested; ++I) {
        const AnsiString Name = D->Variables->GetName(I);
        for (const AnsiString& Asked : {Name, AnsiString(AnsiUpperCase(Name))}) {
            try {
                Variant Value;
                W.Report->GetValue(Asked, Value);
                (void)VarToStr(Value);
            } catch (const Exception&) {
            }
        }
    }
    Application->ProcessMessages();
    DocMode = SavedMode;
    D->ClearCache();
    D->Clear();
    EvaluatingName.clear();
    return 0;
}
