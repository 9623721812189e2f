#include "report/objects/frOleView.h"

#include "report/objects/frObjects.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frReportFile.h"

#include "platform/db/BlobField.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/OleCtnrs.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

namespace {

constexpr Integer HintOle = 55222, CaptionText = 53440, InsertText = 53441, EditText = 53442,
                  CloseText = 53443;

constexpr int ClientW = 251, ClientH = 120;
constexpr TfrFormLayout ImagePlace{"Image1", 8, 8, 32, 32};
constexpr TfrFormLayout InsertPlace{"B1", 147, 8, 96, 25};
constexpr TfrFormLayout EditPlace{"B2", 147, 38, 96, 25};
constexpr TfrFormLayout ClosePlace{"B3", 147, 87, 96, 25};

TfrOleForm* EditorForm = nullptr;

// A hidden container for an object, parented to the editor window while
// there is one.
TOleContainer* NewContainer(TComponent* Owner) {
    auto* C = new TOleContainer(Owner);
    C->SetVisible(false);
    C->SetAllowInPlace(false);
    C->SetAutoVerbMenu(false);
    C->SetBorderStyle(bsNone);
    C->SetSizeMode(smClip);
    if (EditorForm) C->SetParent(EditorForm);
    return C;
}

// Without the services a button that would make or open a document says
// why nothing happens.
void TellNoOleServices() {
    MessageBoxText("Embedded documents of other programs cannot be made or opened here.",
                   LoadReportString(CaptionText), MB_OK | MB_ICONINFORMATION);
}

} // namespace

TfrOleForm* frOleForm() {
    return EditorForm;
}

void CopyOleObject(TOleContainer* Source, TOleContainer* Target) {
    if (!Source->HasObject()) {
        Target->DestroyObject();
        return;
    }
    TMemoryStream S;
    Source->SaveToStream(&S);
    S.SetPosition(0);
    Target->LoadFromStream(&S);
}

TfrOleForm::TfrOleForm(TComponent* AOwner) : TForm(AOwner) {
    frSetUpDialog(this, ClientW, ClientH, LoadReportString(CaptionText));
    Image1 = PlaceOnForm<TImage>(this, ImagePlace);
    Image1->SetCenter(true);
    std::unique_ptr<TBitmap> Picture(frLoadObjectBitmap("CXBMBLOB_OLE"));
    Image1->GetPicture()->SetGraphic(Picture.get());
    OleContainer1 = NewContainer(this);
    OleContainer1->SetParent(this);
    InsertButton = PlaceOnForm<TButton>(this, InsertPlace);
    InsertButton->SetCaption(LoadReportString(InsertText));
    InsertButton->OnClick = [this](TObject*) {
        if (!OleServicesPresent()) return TellNoOleServices();
        if (OleContainer1->InsertObjectDialog()) OleContainer1->DoVerb(ovPrimary);
    };
    EditButton = PlaceOnForm<TButton>(this, EditPlace);
    EditButton->SetCaption(LoadReportString(EditText));
    EditButton->OnClick = [this](TObject*) {
        if (!OleServicesPresent()) return TellNoOleServices();
        if (OleContainer1->HasObject()) OleContainer1->DoVerb(ovPrimary);
    };
    CloseButton = PlaceOnForm<TButton>(this, ClosePlace);
    CloseButton->SetCaption(LoadReportString(CloseText));
    CloseButton->SetModalResult(mrOk);
    CloseButton->SetDefault(true);
}

TfrOLEView::TfrOLEView() {
    Flags = flStretched;
    BaseName = "Ole";
    OleContainer = NewContainer(nullptr);
}

TfrOLEView::~TfrOLEView() {
    // Always ours: the editor window hands its containers back before it goes.
    delete OleContainer;
}

void TfrOLEView::DefineProperties() {
    inherited::DefineProperties();
    AddProperty("OLE", frdtHasEditor, [this](TObject*) { ShowEditor(); });
    AddProperty("Stretched", frdtBoolean);
    AddProperty("DataField", frdtOneObject | frdtHasEditor | frdtString, frHookedEditor(&TfrEditorHooks::DataField));
}

void TfrOLEView::GetBlob(TObject* BlobField) {
    auto* Field = dynamic_cast<TBlobField*>(BlobField);
    if (!Field) return;
    // Emptied first: a value that does not load must not show the last record's document.
    OleContainer->DestroyObject();
    if (Field->GetIsNull()) return;
    TMemoryStream S;
    Field->SaveToStream(&S);
    if (S.GetSize() == 0) return;
    S.SetPosition(0);
    // The value's size bounds the document: another program's is kept as it
    // is, as in a report file, and shows the placeholder.
    OleContainer->LoadStoredForm(&S, S.GetSize());
}

void TfrOLEView::Draw(TCanvas* ACanvas) {
    BeginDraw(ACanvas);
    CalcGaps();
    OleContainer->SetBounds(OleContainer->GetLeft(), OleContainer->GetTop(), Width, Height);
    ShowBackground();
    if (Width > 0 && Height > 0 && Canvas && !DisableDrawing) {
        if (OleContainer->HasObject()) {
            OleContainer->DrawContent(Canvas, PaintRect);
        } else {
            frDrawPlaceholder(Canvas, PaintRect, Left, Top, "[OLE]");
        }
    }
    ShowFrame();
    RestoreCoord();
}

void TfrOLEView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    if (!ReadStreamByte(Stream)) {
        OleContainer->DestroyObject();
        return;
    }
    // A report file's entry tells where the record ends: whatever stands
    // before that is the document, in whichever program's form. Another
    // program's bytes say nothing of their own end, so the entry's is held
    // to where the next entry begins: an end that points too far would
    // swallow the objects after it, one too short would read the document's
    // tail as entries.
    if (frReadingEntry.Stream == Stream && frReadingEntry.End != frEndUntold) {
        const Int64 At = Stream->GetPosition(), End = frReadingEntry.End;
        if (!FillsWithOwnForm(Stream, End - At)) {
            const Int64 Next = frReadingEntry.FirstEntryFrom ? frReadingEntry.FirstEntryFrom(At) : End;
            if (Next != End || Next < 0)
                throw EfrMisplacedEnd("the document of another program it holds does not end where the "
                                      "report says",
                                      Next);
        }
        OleContainer->LoadStoredForm(Stream, End - At);
        return;
    }
    const Int64 At = Stream->GetPosition();
    try {
        OleContainer->LoadFromStream(Stream);
    } catch (EReadError&) {
        // Not the container's form: another program's bytes, whose end
        // nothing here tells but, where the entries store none (a prepared
        // page), the rest of the stream reading as whole entries.
        Stream->SetPosition(At);
        if (IsOleContainerForm(Stream)) throw; // ours, but damaged
        const Int64 Next = frReadingEntry.Stream == Stream && frReadingEntry.FirstEntryFrom
                               ? frReadingEntry.FirstEntryFrom(At)
                               : -1;
        if (Next >= At) {
            OleContainer->LoadStoredForm(Stream, Next - At);
            return;
        }
        throw EfrUnboundedRecord(
            "The report cannot be read: " + (Name.empty() ? AnsiString("an object") : Name) +
            " holds a document of another program, and the report does not tell where "
            "that document ends.");
    }
}

void TfrOLEView::SaveToStream(TStream* Stream) {
    inherited::SaveToStream(Stream);
    const bool Held = OleContainer->HasObject();
    WriteStreamByte(Stream, Held ? 1 : 0);
    if (!Held) return;
    // Bare, as the other program wrote it, only where the entry tells the
    // reader where the record ends.
    if (frWritingEntry.Stream == Stream)
        OleContainer->SaveStoredForm(Stream);
    else
        OleContainer->SaveToStream(Stream);
}

void TfrOLEView::Resized() {
    if ((Flags & flStretched) || !OleContainer->HasObject()) return;
    OleContainer->Run();
    const Integer PixelsPerInch = Screen ? Screen->GetPixelsPerInch() : 96;
    OleContainer->SetExtent(TPoint{MulDiv(Width, 2540, PixelsPerInch), MulDiv(Height, 2540, PixelsPerInch)});
}

void TfrOLEView::ShowEditor() {
    TfrOleForm* Form = EditorForm;
    if (!Form) return;
    ScopeGuard Empty([Form] { Form->OleContainer1->DestroyObject(); });
    CopyOleObject(OleContainer, Form->OleContainer1);
    if (ShowDialogForm(Form) != mrOk) return;
    if (TfrReportDesigner* Designer = frOpenDesigner()) Designer->BeforeChange();
    CopyOleObject(Form->OleContainer1, OleContainer);
}

void frInitOleView() {
    if (!EditorForm) EditorForm = new TfrOleForm(nullptr);
    RegisterReportObject(TfrOLEView::ClassRef(), EditorForm->Image1->GetPicture()->GetBitmap(),
                         LoadReportString(HintOle));
}

void frDoneOleView() {
    UnregisterReportObject(TfrOLEView::ClassRef());
    if (!EditorForm) return;
    // The objects' containers outlive the window: they are the objects'.
    for (Integer I = EditorForm->GetControlCount() - 1; I >= 0; --I) {
        TControl* C = EditorForm->GetControl(I);
        if (dynamic_cast<TOleContainer*>(C) && !C->Owner()) C->SetParent(nullptr);
    }
    TfrOleForm* Form = EditorForm;
    EditorForm = nullptr;
    Form->Free();
}
