/*
 * Brackets each test with the start and stop of the report library and add-in units, and turns
 * views into record bytes and back through a memory stream. Both directions set the global
 * frVersion for one call, then put it back. Derived fixtures start after their base and stop
 * before it.
 */
#include "ReportObjectsSupport.h"

#include "report/objects/frObjects.h"

#include "report/engine/frGlobals.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"

#include <cstring>

void ReportObjects::SetUp() {
    ReportGlobals::SetUp();
    SavedDocMode = DocMode;
    SavedVersion = frVersion;
    frVersion = 25; // the format every report file is written in
    frInitReportObjects();
}

void ReportObjects::TearDown() {
    frDoneReportObjects();
    DocMode = SavedDocMode;
    frVersion = SavedVersion;
    ReportGlobals::TearDown();
}

std::vector<Byte> ReportObjects::Record(TfrView* View, Byte Mode) {
    TMemoryStream S;
    const Integer SavedVersion = frVersion;
    frVersion = 25;
    View->StreamMode = Mode;
    View->SaveToStream(&S);
    frVersion = SavedVersion;
    std::vector<Byte> Bytes(size_t(S.GetSize()));
    if (!Bytes.empty()) std::memcpy(Bytes.data(), S.GetMemory(), Bytes.size());
    return Bytes;
}

void ReportObjects::Load(TfrView* View, const std::vector<Byte>& Bytes, Integer Version, Byte Mode) {
    TMemoryStream S;
    if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    // Writing left the position at the end, so without this the view would find nothing to read.
    S.SetPosition(0);
    const Integer SavedVersion = frVersion;
    frVersion = Version;
    View->StreamMode = Mode;
    // Restored by a destructor, so a read that throws still puts frVersion back.
    struct TRestore {
        Integer V;
        ~TRestore() { frVersion = V; }
    } Restore{SavedVersion};
    View->LoadFromStream(&S);
}

std::unique_ptr<TBitmap> ReportObjects::Sheet(Integer Width, Integer Height) {
    auto B = std::make_unique<TBitmap>(Width, Height);
    TCanvas* C = B->GetCanvas();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(TRect{0, 0, Width, Height});
    return B;
}

TStandInDesigner::TStandInDesigner() {
    frDesigner = this;
}

TStandInDesigner::~TStandInDesigner() {
    // A designer registered since then stays in place.
    if (frDesigner == this) frDesigner = nullptr;
}

void ReportObjectEditor::SetUp() {
    ReportObjects::SetUp();
    Designer = std::make_unique<TStandInDesigner>();
}

void ReportObjectEditor::TearDown() {
    SetDialogResponder(nullptr);
    // Goes before the add-in units shut down, so frDesigner no longer points at it by then.
    Designer.reset();
    ReportObjects::TearDown();
}
