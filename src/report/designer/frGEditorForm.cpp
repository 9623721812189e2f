/*
 * Edits the picture of a report's picture object on a working copy. ShowEditor copies the object's
 * picture in, runs the dialog and copies it back only after OK, so loading, clearing and pasting
 * do not touch the report before that. Each of these changes the copy and invalidates the paint
 * box, whose handler draws the picture, "[None]", or a placeholder with the reason it cannot be
 * drawn.
 */
#include "report/designer/frGEditorForm.h"

#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPictureView.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/WindowDefs.h"

#include <new>

namespace {

constexpr Integer PictureText = 55228;   // "[Picture]", the placeholder's
constexpr Integer ErrorCaptionText = 55206;

// The designer the editor works for: the one that made it, else the open one.
TfrReportDesigner* DesignerOf(const TComponent* Editor) {
    // An editor owned by something else, or by nothing, falls back to the open designer. The
    // result can be null, so callers test it.
    auto* D = dynamic_cast<TfrReportDesigner*>(Editor->Owner());
    return D ? D : frOpenDesigner();
}

} // namespace

AnsiString frPictureFileFilter() {
    return AnsiString("Picture file") + " (*.bmp *.jpg *.ico *.wmf *.emf)|*.bmp;*.jpg;*.ico;*.wmf;*.emf|" +
           "All files" + "|*.*";
}

TRect frPicturePreviewRect(int W, int H, int BoxW, int BoxH) {
    // A picture too large in either direction is stretched over the whole box without keeping its
    // proportions. A smaller one keeps its size and is centred: 100 x 50 in 378 x 208 starts at
    // 139, 79 and ends at 239, 129.
    if (W > BoxW || H > BoxH) return Rect(0, 0, BoxW, BoxH);
    const int X = (BoxW - W) / 2, Y = (BoxH - H) / 2;
    return Rect(X, Y, X + W, Y + H);
}

TfrGEditorForm::TfrGEditorForm(TComponent* AOwner) : TfrObjEditorForm(AOwner) {
    SetName("frGEditorForm");
    frSetUpDialog(this, 396, 262, "Picture");
    // Lets the form see the paste keys before the focused button does.
    SetKeyPreview(true);
    // The working copy belongs to the form and is deleted in the destructor, as a TPicture is no
    // component and has no owner.
    Picture = new TPicture();
    Panel1 = PlaceOnForm<TPanel>(this, {"Panel1", 8, 8, 380, 210});
    Panel1->SetCaption("");
    Panel1->SetBevelOuter(bvLowered);
    PB1 = new TPaintBox(this);
    PB1->SetName("PB1");
    PB1->SetParent(Panel1);
    // One pixel in from each side of the 380 x 210 panel, which leaves its bevel visible.
    PB1->SetBounds(1, 1, 378, 208);
    PB1->OnPaint = [this](TObject*) { PaintPreview(); };
    LoadBtn = PlaceOnForm<TButton>(this, {"LoadBtn", 8, 228, 75, 25});
    LoadBtn->SetCaption("&Load...");
    LoadBtn->OnClick = [this](TObject*) { LoadPicture(); };
    ClearBtn = PlaceOnForm<TButton>(this, {"ClearBtn", 89, 228, 75, 25});
    ClearBtn->SetCaption("&Clear");
    ClearBtn->OnClick = [this](TObject*) { ClearPicture(); };
    OkBtn = frPlaceOkButton(this, {"OkBtn", 232, 228, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 313, 228, 75, 25});
}

TfrGEditorForm::~TfrGEditorForm() {
    delete Picture;
}

void TfrGEditorForm::PaintPreview() {
    TCanvas* C = PB1->GetCanvas();
    const int W = PB1->GetWidth(), H = PB1->GetHeight();
    C->GetBrush()->SetColor(clWindow);
    C->FillRect(Rect(0, 0, W, H));
    TGraphic* G = Picture->GetGraphic();
    // An empty graphic is treated like none at all.
    if (!G || G->GetEmpty()) {
        const AnsiString None = "[None]";
        C->GetFont()->SetColor(clWindowText);
        C->TextOut((W - C->TextWidth(None)) / 2, 100, None);
        return;
    }
    // The handlers below only note the message; the placeholder is drawn after the try block, for
    // all of them alike.
    AnsiString Failed;
    try {
        C->StretchDraw(frPicturePreviewRect(Picture->GetWidth(), Picture->GetHeight(), W, H), G);
        return;
    } catch (const EInvalidGraphic& E) {
        Failed = E.GetMessage();
    } catch (const EOutOfResources& E) {
        Failed = E.GetMessage();
    } catch (const EOutOfMemory& E) {
        Failed = E.GetMessage();
    } catch (const std::bad_alloc&) {
        Failed = "Out of memory.";
    }
    // What the designer shows for a picture it cannot draw, and under it
    // why, in words (a box from inside a paint would come back with every
    // repaint).
    C->FillRect(Rect(0, 0, W, H));
    frDrawPlaceholder(C, Rect(0, 0, W, H), 0, 0, LoadReportString(PictureText));
    // The size explanation is preferred to the exception's own message, because it names the
    // object and the dimensions.
    const AnsiString Why = frPictureSizeTooLarge(G->GetWidth(), G->GetHeight())
                               ? frPictureTooLargeText(FViewName, G->GetWidth(), G->GetHeight())
                               : Failed;
    TRect Words = Rect(8, 40, W - 8, H - 8);
    C->GetFont()->SetColor(clWindowText);
    // The canvas selects its font into the device context only on demand. Drawing with the raw
    // handle bypasses that, so the font must be made valid first.
    C->RequiredState(TCanvasState{csHandleValid, csFontValid});
    // Keeps the placeholder visible behind the words.
    SetBkMode(C->GetHandle(), TRANSPARENT);
    ::DrawText(C->GetHandle(), Why.c_str(), static_cast<int>(Why.size()), &Words,
               DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

// Asks only about the size and draws nothing, so it can warn before the first repaint fails. An
// empty picture has nothing to warn about.
void TfrGEditorForm::TellIfTooLarge() {
    TGraphic* G = Picture->GetGraphic();
    if (!G || G->GetEmpty() || !frPictureSizeTooLarge(G->GetWidth(), G->GetHeight())) return;
    MessageBoxText(frPictureTooLargeText(FViewName, G->GetWidth(), G->GetHeight()),
                   LoadReportString(ErrorCaptionText), MB_OK | MB_ICONWARNING);
}

void TfrGEditorForm::LoadPicture() {
    TOpenDialog Dialog(nullptr);
    Dialog.SetFilter(frPictureFileFilter());
    if (!Dialog.Execute()) return;
    try {
        Picture->LoadFromFile(Dialog.GetFileName());
    } catch (const Exception& E) {
        // A file that is no picture leaves the working copy as it was.
        MessageBoxText(E.GetMessage(), "Error", MB_OK | MB_ICONERROR);
        PB1->Invalidate();
        return;
    }
    PB1->Invalidate();
    // Loaded, but too large for any drawing: said once, as the user chose it.
    TellIfTooLarge();
}

void TfrGEditorForm::ClearPicture() {
    // Empties the copy but keeps the TPicture object. After OK this empties the report object's
    // picture as well.
    Picture->Assign(nullptr);
    PB1->Invalidate();
}

void TfrGEditorForm::PastePicture() {
    // Other clipboard contents are ignored without a message, and the current picture stays.
    if (!Clipboard()->HasFormat(CF_BITMAP)) return;
    Picture->Assign(Clipboard());
    PB1->Invalidate();
}

void TfrGEditorForm::KeyDown(Word& Key, TShiftState Shift) {
    const bool Shifted = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
    // Shift+Insert and Ctrl+V, each with the other modifier up; Ctrl+Shift+V goes on to the base
    // class.
    if ((Key == VK_INSERT && Shifted && !Ctrl) || (Key == 'V' && Ctrl && !Shifted)) {
        PastePicture();
        // Zero marks the key as handled, so nothing else acts on it.
        Key = 0;
        return;
    }
    TfrObjEditorForm::KeyDown(Key, Shift);
}

// A view that is not a picture gives mrCancel without showing the dialog.
Integer TfrGEditorForm::ShowEditor(TfrView* View) {
    auto* P = dynamic_cast<TfrPictureView*>(View);
    if (!P) return mrCancel;
    // Kept for the messages about pictures that are too large.
    FViewName = P->Name;
    Picture->Assign(P->Picture);
    const Integer R = ShowDialogForm(this);
    if (R == mrOk) {
        // Must come before the assignment, while the object still holds its old picture. Cancel
        // never gets here, so it announces no change.
        if (auto* D = DesignerOf(this)) D->BeforeChange();
        P->Picture->Assign(Picture);
    }
    return R;
}

namespace {

bool EditPicture(TfrDesignerForm* Designer, TfrView* View) {
    // The designer is passed as owner, which is where DesignerOf looks first.
    auto* Form = new TfrGEditorForm(Designer);
    ScopeGuard Free([Form] { Form->Free(); });
    return Form->ShowEditor(View) == mrOk;
}

} // namespace

void frRegisterPictureEditor() {
    // The designer reaches this editor through the table entry, so registration has to come before
    // the first edit.
    frDesignerEntries.EditPicture = &EditPicture;
}
