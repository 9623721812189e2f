/*
 * Implements an editor that shows a blob value as an icon or short text and edits memos and
 * pictures in a popup. ResolveBlobEditKind first settles the kind, on which the icon, text, button
 * and popup depend. Opening runs PreparePopupControls, which builds the inner editor and its
 * buttons; keys and buttons close through ClosePopupBy, which records a result; PopupWindowClosed
 * then decides whether the edited value is taken over. The inner controls serve one opening and
 * are then parked in FClosedControls, because the call that closes the popup can come from one of
 * them.
 */
#include "ui/editors/cxBlobEdit.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/SysColors.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxDrawTextUtils.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditPopupWindowViewInfo.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxTextEditPaintUtils.h"
#include "ui/editors/cxEditPopupWindow.h"
#include "ui/editors/cxExtEditUtils.h"
#include "ui/foundation/cxButtons.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxClasses.h"

#include <algorithm>

const TResStringRec cxSBlobMemo = {0, "cxSBlobMemo", "(MEMO)"};
const TResStringRec cxSBlobMemoEmpty = {0, "cxSBlobMemoEmpty", "(memo)"};
const TResStringRec cxSBlobPicture = {0, "cxSBlobPicture", "(PICTURE)"};
const TResStringRec cxSBlobPictureEmpty = {0, "cxSBlobPictureEmpty", "(picture)"};
const TResStringRec cxSBlobButtonOK = {0, "cxSBlobButtonOK", "&OK"};
const TResStringRec cxSBlobButtonCancel = {0, "cxSBlobButtonCancel", "&Cancel"};
const TResStringRec cxSBlobButtonClose = {0, "cxSBlobButtonClose", "&Close"};
const TResStringRec cxSEditOle = {0, "cxSEditOle", "OLE"};
const TResStringRec cxSEditBlob = {0, "cxSEditBlob", "BLOB"};

namespace {

const bool BlobEditRegistered = [] {
    RegisterEditProperties(TcxBlobEditProperties::ClassRef(), &scxSEditRepositoryBlobItem);
    return true;
}();

constexpr int IconWidth = 18, IconHeight = 16;
// Drawing flags of the closed text: single line, vertically centred, no prefix, end ellipsis.
constexpr int BlobTextFlags = 0xA10;

// Null and the empty string both count as empty here, where the icon is chosen. The placeholder
// texts in GetBlobDisplayText test only for Null, so an empty string gives "(MEMO)" there.
bool IsEmptyBlobValue(const Variant& V) {
    return VarIsNull(V) || (VarIsStr(V) && V.AsString().empty());
}

} // namespace

TCustomImageList* GetBlobEditIcons() {
    // Built on the first call and shared by later ones; callers get a plain pointer and must not
    // delete the list.
    static std::unique_ptr<TCustomImageList> Icons = [] {
        // The order is a contract with TcxBlobEditViewData::ValueToDisplay: each kind has a pair,
        // the empty icon first and the filled one next, so memo is 2 and 3 and picture 4 and 5.
        static const char* const Names[] = {"CXBMBLOB_BLOB_NULL", "CXBMBLOB_BLOB",      "CXBMBLOB_MEMO_NULL",
                                            "CXBMBLOB_MEMO",      "CXBMBLOB_PICT_NULL", "CXBMBLOB_PICT",
                                            "CXBMBLOB_OLE_NULL",  "CXBMBLOB_OLE"};
        auto List = std::make_unique<TCustomImageList>(IconWidth, IconHeight);
        for (int I = 0; I < 8; ++I) {
            TBitmap B;
            B.LoadFromResourceName(HInstance, Names[I]);
            List->AddMasked(&B, RGB(128, 128, 0));
        }
        return List;
    }();
    return Icons.get();
}

// Works on the kind as it stands, so callers run ResolveBlobEditKind first. The icon style gives
// an empty string unless the full text of a memo is asked for.
WideString GetBlobDisplayText(const Variant& Value, TcxCustomBlobEditProperties* P, bool FullText) {
    const TcxBlobEditKind Kind = P->GetBlobEditKind();
    if (FullText && Kind == bekMemo && VarIsStr(Value)) return AnsiToWide(Value.AsString());
    switch (P->GetBlobPaintStyle()) {
    case bpsDefault:
        if (Kind == bekMemo)
            return AnsiToWide(LoadLibraryResourceString(VarIsNull(Value) ? &cxSBlobMemoEmpty : &cxSBlobMemo));
        if (Kind == bekPict)
            return AnsiToWide(
                LoadLibraryResourceString(VarIsNull(Value) ? &cxSBlobPictureEmpty : &cxSBlobPicture));
        return WideString();
    case bpsText: {
        if (Kind != bekMemo || !VarIsStr(Value)) return WideString();
        const AnsiString S = Value.AsString();
        std::size_t Start = 0;
        // Leading blanks and control characters are skipped before the cut, so they do not use up
        // the cxBlobTextLength characters. A memo of two spaces, "Red", a line feed and "Blue"
        // becomes "Red Blue". If there is nothing but blanks, Start reaches the size and substr
        // gives an empty string.
        while (Start < S.size() && static_cast<unsigned char>(S[Start]) <= ' ')
            ++Start;
        AnsiString Text = S.substr(Start, cxBlobTextLength);
        // The unsigned cast matters: with a signed char, letters above 127 would be negative and
        // turn into spaces.
        for (char& C : Text)
            if (static_cast<unsigned char>(C) < 32) C = ' ';
        return AnsiToWide(Text);
    }
    default:
        return WideString();
    }
}

// --- properties

TcxCustomBlobEditProperties::TcxCustomBlobEditProperties(TPersistent* AOwner)
    : TcxCustomPopupEditProperties(AOwner) {
    FPictureGraphicClass = TcxImageProperties().GetDefaultGraphicClass();
    SetPopupMinWidth(160);
    SetPopupMinHeight(140);
    // Width 250, height 200 and the immediate popup are repeated as defaults in Published. The two
    // places must agree, because a property equal to its declared default is not streamed and
    // comes back as the constructor's value.
    SetPopupWidth(250);
    SetPopupHeight(200);
    SetImmediatePopup(true);
    if (GetButtons() && GetButtons()->GetCount() > 0) GetButtons()->GetItem(0)->SetKind(bkEllipsis);
}

TcxEditPopupWindowFactory TcxCustomBlobEditProperties::GetPopupWindowClass() {
    return [](TControl* AOwnerControl) -> TcxCustomEditPopupWindow* {
        return new TcxBlobEditPopupWindow(AOwnerControl);
    };
}

// With MemoAutoReplace, a typed character replaces the whole memo text instead of being inserted:
// typing "x" over a long memo leaves "x" with the caret after it. Pictures, read-only memos and
// memos without the option take the inherited path.
void TcxBlobEditPopupWindow::SendChar(char C) {
    auto* Edit = dynamic_cast<TcxCustomBlobEdit*>(GetEdit());
    auto* Memo = Edit ? dynamic_cast<TcxPopupMemo*>(Edit->GetPopupEditor()) : nullptr;
    if (!Memo || Memo->GetProperties()->GetReadOnly() || !Edit->GetProperties()->GetMemoAutoReplace()) {
        TcxPopupEditPopupWindow::SendChar(C);
        return;
    }
    Memo->SetInternalDisplayValue(Variant(AnsiString(1, C)));
    Memo->SetSelStart(1);
    Memo->SetUserModified(true);
}

const TComponentMeta* TcxCustomBlobEditProperties::GetContainerClass() {
    return TcxBlobEdit::ClassRef();
}

TcxCustomTextEditViewData* TcxCustomBlobEditProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                       bool AIsInplace) {
    return new TcxBlobEditViewData(this, AStyle, AIsInplace);
}

// Only memo and picture get the drop-down arrow, the same two kinds for which CanDropDown is true.
void TcxCustomBlobEditProperties::SetBlobEditKind(TcxBlobEditKind Value) {
    FBlobEditKind = Value;
    if (GetButtons() && GetButtons()->GetCount() > 0)
        GetButtons()->GetItem(0)->SetKind(Value == bekMemo || Value == bekPict ? bkDown : bkEllipsis);
    Changed();
}

void TcxCustomBlobEditProperties::ResolveBlobEditKind() {
    // The choice is made once: the kind stored below is no longer bekAuto, so later calls return
    // here, and the provider is asked again only after the kind is set back to bekAuto.
    if (FBlobEditKind != bekAuto) return;
    const bool Locked = IsChangeLocked();
    // Resolving happens in the middle of measuring, drawing and text queries, so the change lock
    // is held while SetBlobEditKind updates the button and calls Changed(). The guard puts back
    // the previous state instead of simply unlocking, so a caller that already holds the lock
    // keeps it.
    SetChangeLock(true);
    ScopeGuard Unlock([this, Locked] { SetChangeLock(Locked); });
    // Without a provider, or with a provider code outside 2 to 4, the kind becomes bekBlob.
    TcxBlobEditKind Kind = bekBlob;
    if (TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider()) {
        switch (D->GetDefaultBlobKind()) {
        case 2:
            Kind = bekPict;
            break;
        case 3:
            Kind = bekMemo;
            break;
        case 4:
            Kind = bekOle;
            break;
        default:
            Kind = bekBlob;
            break;
        }
    }
    SetBlobEditKind(Kind);
}

void TcxCustomBlobEditProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText,
                                                 bool FullText) {
    ResolveBlobEditKind();
    // Null gives no text at all, so the empty-memo and empty-picture placeholders do not appear
    // through this method.
    if (VarIsNull(EditValue)) {
        DisplayText.clear();
        return;
    }
    switch (FBlobEditKind) {
    case bekMemo:
        DisplayText = GetBlobDisplayText(EditValue, this, FullText);
        break;
    case bekPict:
        DisplayText = AnsiToWide(LoadLibraryResourceString(&cxSBlobPicture));
        break;
    case bekOle:
        DisplayText = AnsiToWide(LoadLibraryResourceString(&cxSEditOle));
        break;
    case bekBlob:
        DisplayText = AnsiToWide(LoadLibraryResourceString(&cxSEditBlob));
        break;
    default:
        DisplayText.clear();
        break;
    }
}

// Gives 1 only for a memo whose provider has no field text handler, and 0 otherwise. A missing
// provider counts as having no handler.
int TcxCustomBlobEditProperties::GetEditValueSource(bool) {
    ResolveBlobEditKind();
    TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider();
    return FBlobEditKind == bekMemo && (!D || !D->HasFieldTextHandler()) ? 1 : 0;
}

AnsiString TcxCustomBlobEditProperties::GetPictureGraphicClassName() const {
    return FPictureGraphicClass ? FPictureGraphicClass->ClassName() : AnsiString();
}

void TcxCustomBlobEditProperties::SetPictureGraphicClassName(const AnsiString& Value) {
    TGraphicClass C = nullptr;
    // A name that FindGraphicClassByName does not find leaves the current class alone, while an
    // empty name clears it.
    if (!Value.empty() && !(C = FindGraphicClassByName(Value))) return;
    Set(FPictureGraphicClass, C);
}

bool TcxCustomBlobEditProperties::IsPictureGraphicClassNameStored() {
    return FPictureGraphicClass && FPictureGraphicClass != TcxImageProperties().GetDefaultGraphicClass();
}

// A cleared picture class cannot be expressed by the stored name: IsPictureGraphicClassNameStored
// is false for null, and on loading the constructor's default class would remain. The extra
// Boolean property, written only in that case, carries the null through.
void TcxCustomBlobEditProperties::DefineProperties(TFiler* Filer) {
    TcxCustomPopupEditProperties::DefineProperties(Filer);
    Filer->DefineProperty(
        "IsPictureGraphicClassNameEmpty",
        TReaderProc(this, &TcxCustomBlobEditProperties::ReadIsPictureGraphicClassNameEmpty),
        TWriterProc(this, &TcxCustomBlobEditProperties::WriteIsPictureGraphicClassNameEmpty),
        FPictureGraphicClass == nullptr);
}

void TcxCustomBlobEditProperties::ReadIsPictureGraphicClassNameEmpty(TReader* Reader) {
    // The value is read only to move the stream past it; the presence of the property already
    // means that the class is empty.
    Reader->ReadBoolean();
    Set(FPictureGraphicClass, static_cast<TGraphicClass>(nullptr));
}

void TcxCustomBlobEditProperties::WriteIsPictureGraphicClassNameEmpty(TWriter* Writer) {
    Writer->WriteBoolean(true);
}

void TcxCustomBlobEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomBlobEditProperties*>(Source);
    if (!S) {
        TcxCustomPopupEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomPopupEditProperties::Assign(Source);
    FAlwaysSaveData = S->FAlwaysSaveData;
    // Goes through the setter, after the inherited Assign, so that the button kind matches the
    // copied blob kind. The kind is copied as it stands, so a source that has already resolved
    // bekAuto passes on the resolved kind.
    SetBlobEditKind(S->FBlobEditKind);
    FBlobPaintStyle = S->FBlobPaintStyle;
    FMemoAutoReplace = S->FMemoAutoReplace;
    FMemoCharCase = S->FMemoCharCase;
    FMemoMaxLength = S->FMemoMaxLength;
    FMemoOEMConvert = S->FMemoOEMConvert;
    FMemoScrollBars = S->FMemoScrollBars;
    FMemoWantReturns = S->FMemoWantReturns;
    FMemoWantTabs = S->FMemoWantTabs;
    FMemoWordWrap = S->FMemoWordWrap;
    FPictureAutoSize = S->FPictureAutoSize;
    FPictureFilter = S->FPictureFilter;
    FPictureGraphicClass = S->FPictureGraphicClass;
    FPictureTransparency = S->FPictureTransparency;
    FShowExPopupItems = S->FShowExPopupItems;
    FShowPicturePopup = S->FShowPicturePopup;
    OnAssignPicture = S->OnAssignPicture;
    Changed();
}

void TcxBlobEditProperties::Published(TPublisher& P) {
    using T = TcxBlobEditProperties;
    using D = TcxCustomDropDownEditProperties;
    P.Prop("AlwaysSaveData", &T::GetAlwaysSaveData, &T::SetAlwaysSaveData).Default(true);
    P.Prop("BlobEditKind", &T::GetBlobEditKind, &T::SetBlobEditKind).Default(bekAuto);
    P.Prop("BlobPaintStyle", &T::GetBlobPaintStyle, &T::SetBlobPaintStyle).Default(bpsIcon);
    P.Prop("ImmediatePopup", &D::GetImmediatePopup, &D::SetImmediatePopup).Default(true);
    P.Prop("ImmediatePost", &T::ImmediatePost, &T::ImmediatePost).Default(false);
    P.Prop("MemoAutoReplace", &T::GetMemoAutoReplace, &T::SetMemoAutoReplace).Default(false);
    P.Prop("MemoCharCase", &T::GetMemoCharCase, &T::SetMemoCharCase).Default(ecNormal);
    P.Prop("MemoMaxLength", &T::GetMemoMaxLength, &T::SetMemoMaxLength).Default(0);
    P.Prop("MemoOEMConvert", &T::GetMemoOEMConvert, &T::SetMemoOEMConvert).Default(false);
    P.Prop("MemoScrollBars", &T::GetMemoScrollBars, &T::SetMemoScrollBars).Default(ssNone);
    P.Prop("MemoWantReturns", &T::GetMemoWantReturns, &T::SetMemoWantReturns).Default(true);
    P.Prop("MemoWantTabs", &T::GetMemoWantTabs, &T::SetMemoWantTabs).Default(true);
    P.Prop("MemoWordWrap", &T::GetMemoWordWrap, &T::SetMemoWordWrap).Default(true);
    P.Prop("PictureAutoSize", &T::GetPictureAutoSize, &T::SetPictureAutoSize).Default(true);
    P.Prop("PictureFilter", &T::GetPictureFilter, &T::SetPictureFilter);
    P.Prop("PictureGraphicClassName", &T::GetPictureGraphicClassName, &T::SetPictureGraphicClassName)
        .Stored(&T::IsPictureGraphicClassNameStored);
    P.Prop("PictureTransparency", &T::GetPictureTransparency, &T::SetPictureTransparency).Default(gtDefault);
    P.Prop("PopupHeight", &D::GetPopupHeight, &D::SetPopupHeight).Default(200);
    P.Prop("PopupWidth", &D::GetPopupWidth, &D::SetPopupWidth).Default(250);
    P.Prop("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored(&T::IsReadOnlyStored);
    P.Prop("ShowExPopupItems", &T::GetShowExPopupItems, &T::SetShowExPopupItems).Default(true);
    P.Prop("ShowPicturePopup", &T::GetShowPicturePopup, &T::SetShowPicturePopup).Default(true);
    P.Prop("OnAssignPicture", &T::OnAssignPicture, &T::OnAssignPicture);
    P.Prop("OnButtonClick", &T::OnButtonClick, &T::OnButtonClick);
    P.Prop("OnChange", &T::OnChange, &T::OnChange);
    P.Prop("OnCloseQuery", &D::OnCloseQuery, &D::OnCloseQuery);
    P.Prop("OnCloseUp", &D::OnCloseUp, &D::OnCloseUp);
    P.Prop("OnEditValueChanged", &T::OnEditValueChanged, &T::OnEditValueChanged);
    P.Prop("OnInitPopup", &D::OnInitPopup, &D::OnInitPopup);
    P.Prop("OnPopup", &D::OnPopup, &D::OnPopup);
    P.Prop("OnValidate", &T::OnValidate, &T::OnValidate);
}

// --- view data and view info

void TcxBlobEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                                    TShiftState AShift, TcxCustomEditViewInfo* AViewInfo,
                                    bool AIsMouseEvent) {
    TcxCustomDropDownEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* V = dynamic_cast<TcxBlobEditViewInfo*>(AViewInfo);
    if (!V) return;
    const TRect& C = V->ClientRect;
    // Centres the icon in the client area: in an area 100 wide and 20 high at 0,0 its left is 41
    // and its top 2. In a smaller area the icon sticks out, which is why Paint also hands
    // ClientRect to the drawing call.
    V->IconRect = Rect(0, 0, IconWidth, IconHeight);
    OffsetRect(&V->IconRect, C.Left + (RectWidth(C) - IconWidth) / 2,
               C.Top + (RectHeight(C) - IconHeight) / 2);
    if (auto* E = dynamic_cast<TcxCustomBlobEdit*>(Edit)) {
        V->PopupOpen = E->HasPopupWindow();
        ValueToDisplay(E->GetEditValue(), V);
    }
}

// The view info may be a plain text one, as when GetContentSize measures with a temporary, so the
// icon index is written only when the cast succeeds.
void TcxBlobEditViewData::ValueToDisplay(const Variant& AEditValue, TcxCustomTextEditViewInfo* AViewInfo) {
    TcxCustomBlobEditProperties* P = GetBlobProperties();
    P->ResolveBlobEditKind();
    auto* V = dynamic_cast<TcxBlobEditViewInfo*>(AViewInfo);
    if (P->GetBlobPaintStyle() == bpsIcon) {
        AViewInfo->Text.clear();
        if (!V) return;
        switch (P->GetBlobEditKind()) {
        case bekMemo:
            V->IconIndex = 2;
            break;
        case bekPict:
            V->IconIndex = 4;
            break;
        case bekOle:
            V->IconIndex = 6;
            break;
        default:
            V->IconIndex = 0;
            break;
        }
        // Each kind starts at an even index and a filled value adds one: a memo with text gives 2
        // + 1 = 3, an empty string stays at 2.
        if (!IsEmptyBlobValue(AEditValue)) ++V->IconIndex;
        return;
    }
    AViewInfo->Text = WideToAnsi(GetBlobDisplayText(AEditValue, P, false));
    // -1 means no icon, which makes Paint take the text branch or, for an empty text, draw the
    // buttons alone.
    if (V) V->IconIndex = -1;
}

void TcxBlobEditViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                             const TcxEditSizeProperties& ASizeProperties) {
    TcxCustomBlobEditProperties* P = GetBlobProperties();
    P->ResolveBlobEditKind();
    // The display text, not the blob itself, is what gets measured; in the icon style that text is
    // empty and the icon's 18 pixels are added instead.
    const Variant Shown(WideToAnsi(GetBlobDisplayText(AValue, P, false)));
    TcxCustomDropDownEditViewData::GetEditContentSize(ACanvas, Shown, ASize, ASizeProperties);
    if (P->GetBlobPaintStyle() == bpsIcon) ASize.cx += IconWidth;
}

void TcxBlobEditViewInfo::Assign(TcxContainerViewInfo* Source) {
    TcxCustomTextEditViewInfo::Assign(Source);
    if (auto* S = dynamic_cast<TcxBlobEditViewInfo*>(Source)) {
        IconIndex = S->IconIndex;
        IconRect = S->IconRect;
    }
}

void TcxBlobEditViewInfo::Paint(TcxCanvas* ACanvas) {
    if (!ACanvas->RectVisible(Bounds)) return;
    if (IconIndex < 0 && !Text.empty()) {
        DrawEditButtons(ACanvas, this, true);
        ACanvas->SetFont(Font);
        ACanvas->GetBrush()->SetStyle(bsClear);
        // Disabled text is drawn twice, first in the highlight colour one pixel right and down,
        // then in the text colour over it, which gives an engraved look.
        if (!Enabled) {
            TRect R = TextRect;
            OffsetRect(&R, 1, 1);
            ACanvas->GetFont()->SetColor(clBtnHighlight);
            DrawCanvasText(ACanvas->GetCanvas(), Text, R, 0, 0, 0, BlobTextFlags);
        }
        ACanvas->GetFont()->SetColor(TextColor);
        TRect R = TextRect;
        DrawCanvasText(ACanvas->GetCanvas(), Text, R, 0, 0, 0, BlobTextFlags);
    } else {
        if (IconIndex >= 0) {
            // The order matters: the icon is drawn first and its area is then taken out of the
            // clip, so that the drawing of the buttons does not cover it. A transparent editor
            // skips the exclusion. The saved region is put back afterwards, or later drawing would
            // stay clipped.
            TcxRegion* Saved = ACanvas->GetClipRegion();
            DrawClippedImage(ACanvas, GetBlobEditIcons(), IconIndex, IconRect, ClientRect, Transparent, Enabled,
                             BackgroundColor);
            if (!Transparent) {
                TRect Clip;
                IntersectRect(&Clip, &IconRect, &ClientRect);
                ACanvas->ExcludeFromClip(Clip);
            }
            DrawEditButtons(ACanvas, this, true);
            ACanvas->SetClipRegion(Saved, rcmCopy);
        } else
            DrawEditButtons(ACanvas, this, true);
    }
    if (Focused && !IsInplace && !PopupOpen) {
        TRect R = ClientRect;
        InflateRect(&R, -1, -1);
        ACanvas->DrawFocusRect(R);
    }
}

// --- popup editors

void TcxPopupMemo::KeyDown(Word& Key, TShiftState Shift) {
    if (BlobEdit) {
        const bool Alt = Shift.Contains(ssAlt);
        // F4 without Alt, Escape, and Alt with Up or Down close the popup. Escape gives mrCancel
        // in every case; the others give mrOk when AlwaysSaveData is set, so with it off F4
        // discards the text.
        if ((Key == VK_F4 && !Alt) || Key == VK_ESCAPE || ((Key == VK_UP || Key == VK_DOWN) && Alt)) {
            const bool Keep = BlobEdit->GetProperties()->GetAlwaysSaveData() && Key != VK_ESCAPE;
            // Key is cleared before closing, so that the keystroke is not handled further.
            Key = 0;
            BlobEdit->ClosePopupBy(Keep ? mrOk : mrCancel);
            return;
        }
        // Enter belongs to the memo while WantReturns is on, and Ctrl+Enter accepts then; with
        // WantReturns off plain Enter accepts as well.
        if (Key == VK_RETURN && (Shift.Contains(ssCtrl) || !GetProperties()->GetWantReturns())) {
            Key = 0;
            BlobEdit->ClosePopupBy(mrOk);
            return;
        }
    }
    TcxMemo::KeyDown(Key, Shift);
}

// Closes on the same keys as TcxPopupMemo, except that a picture has no use for line breaks, so
// Enter accepts with or without Ctrl.
void TcxPopupImage::KeyDown(Word& Key, TShiftState Shift) {
    if (BlobEdit) {
        const bool Alt = Shift.Contains(ssAlt);
        if ((Key == VK_F4 && !Alt) || Key == VK_ESCAPE || ((Key == VK_UP || Key == VK_DOWN) && Alt)) {
            const bool Keep = BlobEdit->GetProperties()->GetAlwaysSaveData() && Key != VK_ESCAPE;
            Key = 0;
            BlobEdit->ClosePopupBy(Keep ? mrOk : mrCancel);
            return;
        }
        if (Key == VK_RETURN) {
            Key = 0;
            BlobEdit->ClosePopupBy(mrOk);
            return;
        }
    }
    TcxImage::KeyDown(Key, Shift);
}

// --- the editor

TcxCustomBlobEdit::TcxCustomBlobEdit(TComponent* AOwner)
    : TcxCustomPopupEdit(AOwner, TcxBlobEditProperties::ClassRef()) {
    // Calculate and Paint need the blob view info for the icon and its rectangle, so it replaces
    // the one set up by the base class.
    ReplaceViewInfo(new TcxBlobEditViewInfo());
    TControlStyle S = GetControlStyle();
    S.Exclude(csSetCaption);
    SetControlStyle(S);
    SetTabStop(true);
}

TcxCustomBlobEdit::~TcxCustomBlobEdit() {
    FreePopupControls();
    FClosedControls.clear();
}

TcxCustomEditViewData* TcxCustomBlobEdit::CreateViewData() {
    TcxCustomEditViewData* D = TcxCustomPopupEdit::CreateViewData();
    // The Edit link lets Calculate read the current value and popup state; without it the view
    // data would compute as for a cell.
    if (auto* T = dynamic_cast<TcxCustomTextEditViewData*>(D)) T->Edit = this;
    return D;
}

void TcxCustomBlobEdit::GetDisplayText(AnsiString& Text) {
    WideString W;
    GetProperties()->GetDisplayText(GetEditValue(), W, false);
    Text = WideToAnsi(W);
}

bool TcxCustomBlobEdit::CanDropDown() {
    TcxCustomBlobEditProperties* P = GetProperties();
    P->ResolveBlobEditKind();
    return P->GetBlobEditKind() == bekMemo || P->GetBlobEditKind() == bekPict;
}

// Answers the inner editor's OnEditing, so typing in the popup is allowed only while the blob
// editor itself can be modified.
void TcxCustomBlobEdit::PopupEditorEditing(TObject*, bool& CanEdit) {
    CanEdit = CanModify();
}

// Handler for the inner editor's OnChange. OK starts disabled and is enabled by the first change;
// a read-only popup has no OK button, hence the null test.
void TcxCustomBlobEdit::EnableOKButton(TObject*) {
    if (!FOKButton) return;
    FOKButton->SetEnabled(true);
    FOKButton->SetDefault(true);
}

void TcxCustomBlobEdit::ButtonClick(TObject* Sender) {
    auto* B = dynamic_cast<TcxButton*>(Sender);
    ClosePopupBy(B ? B->GetModalResult() : mrCancel);
}

// The result must be set before the window closes, because PopupWindowClosed reads FModalResult.
void TcxCustomBlobEdit::ClosePopupBy(int AModalResult) {
    FModalResult = AModalResult;
    if (GetPopupWindow()) GetPopupWindow()->ClosePopup(false);
}

void TcxCustomBlobEdit::PreparePopupControls() {
    FreePopupControls();
    FClosedControls.clear();
    // An mrOk left from an earlier opening would otherwise accept the next one, however it is
    // closed.
    FModalResult = mrNone;
    TcxCustomBlobEditProperties* P = GetProperties();
    P->ResolveBlobEditKind();
    const bool ReadOnly = P->GetReadOnly();
    TcxCustomEditStyle* S = GetStyle();
    const bool Locked = P->IsChangeLocked();
    // The popup settings made below belong to building the popup and are not a change of the
    // editor's configuration, so the change lock is held until the method ends and then returned
    // to its previous state.
    P->SetChangeLock(true);
    ScopeGuard Unlock([P, Locked] { P->SetChangeLock(Locked); });
    if (P->GetBlobEditKind() == bekMemo) {
        auto* Memo = new TcxPopupMemo(nullptr);
        Memo->AfterConstruction();
        Memo->BlobEdit = this;
        Memo->GetStyle()->SetBorderStyle(ebsNone);
        TcxCustomMemoProperties* M = Memo->GetProperties();
        M->SetCharCase(P->GetMemoCharCase());
        M->SetMaxLength(P->GetMemoMaxLength());
        M->SetOEMConvert(P->GetMemoOEMConvert());
        M->SetScrollBars(P->GetMemoScrollBars());
        M->SetWantReturns(P->GetMemoWantReturns());
        M->SetWantTabs(P->GetMemoWantTabs());
        M->SetWordWrap(P->GetMemoWordWrap());
        M->SetReadOnly(ReadOnly);
        P->SetPopupSysPanelStyle(true);
        P->SetPopupAutoSize(false);
        P->SetPopupControl(Memo);
        Memo->SetParent(GetPopupWindow());
        Memo->SetEditValue(GetEditValue());
        Memo->GetStyle()->GetFont()->Assign(S->GetFont());
        Memo->GetStyle()->SetColor(S->GetColor());
        Memo->GetStyle()->GetLookAndFeel()->SetMasterLookAndFeel(GetPopupControlsLookAndFeel());
        Memo->OnEditing = TcxEditEditingEvent(this, &TcxCustomBlobEdit::PopupEditorEditing);
        M->OnChange = TNotifyEvent(this, &TcxCustomBlobEdit::EnableOKButton);
        FPopupEditor = Memo;
    } else if (P->GetBlobEditKind() == bekPict) {
        auto* Image = new TcxPopupImage(nullptr);
        Image->AfterConstruction();
        Image->BlobEdit = this;
        Image->GetStyle()->SetBorderStyle(ebsNone);
        TcxCustomImageProperties* I = Image->GetProperties();
        I->SetShowFocusRect(false);
        I->SetStretch(true);
        I->SetCustomFilter(P->GetPictureFilter());
        I->SetGraphicTransparency(P->GetPictureTransparency());
        // ShowPicturePopup off empties the menu and makes ShowExPopupItems irrelevant; with it on,
        // ShowExPopupItems off removes only the load and save items.
        if (!P->GetShowPicturePopup())
            I->GetPopupMenuLayout()->SetMenuItems({});
        else if (!P->GetShowExPopupItems()) {
            TcxPopupMenuItems Items = I->GetPopupMenuLayout()->GetMenuItems();
            Items.Exclude(pmiLoad);
            Items.Exclude(pmiSave);
            I->GetPopupMenuLayout()->SetMenuItems(Items);
        }
        I->SetReadOnly(ReadOnly);
        I->SetGraphicClass(P->GetPictureGraphicClass());
        P->SetPopupControl(Image);
        P->SetPopupSysPanelStyle(true);
        Image->SetParent(GetPopupWindow());
        // Loaded as an editor's value: one that does not load shows the placeholder.
        Image->InternalSetEditValue(GetEditValue(), false);
        // Loading is not an edit. PopupWindowClosed takes over only a modified editor, so the flag
        // must be clear for a picture that is merely viewed.
        Image->SetModifiedFlag(false);
        Image->GetStyle()->GetLookAndFeel()->SetMasterLookAndFeel(GetPopupControlsLookAndFeel());
        Image->OnEditing = TcxEditEditingEvent(this, &TcxCustomBlobEdit::PopupEditorEditing);
        I->OnChange = TNotifyEvent(this, &TcxCustomBlobEdit::EnableOKButton);
        P->SetPopupAutoSize(P->GetPictureAutoSize());
        FPopupEditor = Image;
    } else
        return;
    // Reached only for memo and picture. The other kinds returned above without buttons, which
    // SetupPopupWindow recognizes by the missing Cancel button.
    FCancelButton = new TcxButton(nullptr);
    FCancelButton->SetCaption(
        LoadLibraryResourceString(ReadOnly ? &cxSBlobButtonClose : &cxSBlobButtonCancel));
    FCancelButton->SetCancel(true);
    FCancelButton->SetModalResult(mrCancel);
    FCancelButton->GetFont()->Assign(S->GetFont());
    FCancelButton->GetLookAndFeel()->SetMasterLookAndFeel(GetPopupControlsLookAndFeel());
    FCancelButton->OnClick = TNotifyEvent(this, &TcxCustomBlobEdit::ButtonClick);
    TcxScreenCanvas Canvas;
    Canvas.SetFont(S->GetFont());
    // The button height follows the font in the ratio 20 to 13, rounded by MulDiv: a text height
    // of 13 gives 20, one of 16 gives 25. The width is that of the wider caption, with two zeros
    // appended as padding.
    const int H = MulDiv(Canvas.TextHeight("Wg"), 20, 13);
    FPopupButtonWidth = Canvas.TextWidth(FCancelButton->GetCaption() + "00");
    if (!ReadOnly) {
        FOKButton = new TcxButton(nullptr);
        FOKButton->SetCaption(LoadLibraryResourceString(&cxSBlobButtonOK));
        FOKButton->SetModalResult(mrOk);
        FOKButton->SetEnabled(false);
        FOKButton->GetFont()->Assign(S->GetFont());
        FOKButton->GetLookAndFeel()->SetMasterLookAndFeel(GetPopupControlsLookAndFeel());
        FOKButton->OnClick = TNotifyEvent(this, &TcxCustomBlobEdit::ButtonClick);
        FPopupButtonWidth = std::max(FPopupButtonWidth, Canvas.TextWidth(FOKButton->GetCaption() + "00"));
        FOKButton->SetBounds(0, 0, FPopupButtonWidth, H);
    }
    FCancelButton->SetBounds(0, 0, FPopupButtonWidth, H);
    // Room for the buttons with a gap of H / 3 each, plus a scroll bar and half a button height.
    // With H 20, buttons 60 wide and a scroll bar of 17, two buttons need 2 * (6 + 60) + 17 + 10 =
    // 159 and a lone Close button 93.
    const int MinWidth = (FOKButton ? 2 * (H / 3 + FPopupButtonWidth) : H / 3 + FPopupButtonWidth) +
                         GetSystemMetrics(SM_CXVSCROLL) + H / 2;
    P->SetPopupMinWidth(MinWidth);
}

// Hides the controls and parks them in FClosedControls instead of deleting them at once: the popup
// can be closed from a button's OnClick or an inner editor's KeyDown, and that control's code is
// then still running. The next opening or the destructor clears the list. A second call finds null
// pointers and does nothing.
void TcxCustomBlobEdit::FreePopupControls() {
    if (FPopupEditor) {
        TcxCustomBlobEditProperties* P = GetProperties();
        const bool Locked = P->IsChangeLocked();
        P->SetChangeLock(true);
        ScopeGuard Unlock([P, Locked] { P->SetChangeLock(Locked); });
        // The properties must not keep pointing at a control that is going away; a popup control
        // set by someone else is left alone.
        if (P->GetPopupControl() == FPopupEditor) P->SetPopupControl(nullptr);
    }
    for (TControl* C : {static_cast<TControl*>(FOKButton), static_cast<TControl*>(FCancelButton),
                        static_cast<TControl*>(FPopupEditor)})
        if (C) {
            C->SetVisible(false);
            FClosedControls.emplace_back(C);
        }
    FOKButton = nullptr;
    FCancelButton = nullptr;
    FPopupEditor = nullptr;
}

void TcxCustomBlobEdit::DoInitPopup() {
    PreparePopupControls();
    TcxCustomPopupEdit::DoInitPopup();
}

TWinControl* TcxCustomBlobEdit::GetPopupFocusedControl() {
    return FPopupEditor ? FPopupEditor : TcxCustomPopupEdit::GetPopupFocusedControl();
}

void TcxCustomBlobEdit::GetPopupContentSize(TSize& ASize) {
    TcxCustomBlobEditProperties* P = GetProperties();
    if (P->GetBlobEditKind() == bekPict && P->GetPictureAutoSize()) {
        // A picture that cannot be drawn does not size the popup: it shows
        // the placeholder at the popup's own size. Nor is a popup made
        // larger than the screen.
        if (auto* I = dynamic_cast<TcxPopupImage*>(FPopupEditor);
            I && !IsPictureEmpty(I->GetPicture()) &&
            PictureNotDrawnReason(I->GetPicture()->GetGraphic()).empty()) {
            // Four pixels are added to each dimension and the sum is limited to the primary
            // screen: a 300 by 200 picture asks for 304 by 204, and one 3000 wide on a 1920 wide
            // screen gets 1920.
            ASize = TSize{std::min(I->GetPicture()->GetWidth() + 4, GetSystemMetrics(SM_CXSCREEN)),
                          std::min(I->GetPicture()->GetHeight() + 4, GetSystemMetrics(SM_CYSCREEN))};
            return;
        }
    }
    TcxCustomPopupEdit::GetPopupContentSize(ASize);
}

void TcxCustomBlobEdit::SetupPopupWindow() {
    if (!FCancelButton) {
        TcxCustomPopupEdit::SetupPopupWindow();
        return;
    }
    const int H = FCancelButton->GetHeight();
    // The panel is a third higher than a button: with H 20 it is 26. MinSysPanelHeight is set
    // before the inherited setup, and the size grip is read only after it, since the buttons are
    // placed relative to the grip.
    const int Panel = H + H / 3;
    TcxCustomEditPopupWindow* W = GetPopupWindow();
    W->GetPopupViewInfo()->MinSysPanelHeight = Panel;
    TcxCustomPopupEdit::SetupPopupWindow();
    FCancelButton->SetParent(W);
    if (FOKButton) FOKButton->SetParent(W);
    const TRect Grip = W->GetPopupViewInfo()->SizeGripRect;
    const bool GripRight = W->GetPopupViewInfo()->SizeGripCorner == sgcBottomRight ||
                           W->GetPopupViewInfo()->SizeGripCorner == sgcTopRight;
    const bool GripBottom = W->GetPopupViewInfo()->SizeGripCorner == sgcBottomRight ||
                            W->GetPopupViewInfo()->SizeGripCorner == sgcBottomLeft;
    // Cancel sits near the right edge. With H 20 it keeps 3 pixels plus the grip's width free when
    // the grip is on the right, and 6 otherwise.
    const int Left = W->GetWidth() - FPopupButtonWidth - (GripRight ? H / 6 + RectWidth(Grip) : 2 * (H / 6));
    const int Bottom = IsRectEmpty(&Grip) ? W->GetClientHeight() : Grip.Bottom;
    // With H 20, Panel 26 and the grip at the bottom, Top is Bottom - 20 - 3 + 2, so 21 above
    // Bottom. With the grip at the top the offset is measured down from Grip.Top instead: 3 - 2 =
    // 1.
    const int Top =
        GripBottom || IsRectEmpty(&Grip) ? Bottom - H - (Panel - H) / 2 + 2 : Grip.Top + (Panel - H) / 2 - 2;
    // The buttons are anchored to the right and to the side of the grip corner, so they keep their
    // distance from those edges when the popup is resized.
    const TAnchors Anchors = GripBottom ? TAnchors{akRight, akBottom} : TAnchors{akRight, akTop};
    FCancelButton->SetBounds(Left, Top, FPopupButtonWidth, H);
    FCancelButton->SetAnchors(Anchors);
    if (FOKButton) {
        FOKButton->SetBounds(Left - H / 3 - FPopupButtonWidth, Top, FPopupButtonWidth, H);
        FOKButton->SetAnchors(Anchors);
    }
}

void TcxCustomBlobEdit::PopupWindowClosed(TObject* Sender) {
    // Guards run in reverse order of declaration: the controls are released and the state updated
    // first, while change events are still locked, and then the lock ends. This holds for the
    // early return too, and it keeps FPopupEditor usable through the rest of the method.
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false); });
    ScopeGuard Free([this] {
        FreePopupControls();
        UpdateStateAtCursor(false);
    });
    TcxCustomPopupEdit::PopupWindowClosed(Sender);
    TcxCustomBlobEditProperties* P = GetProperties();
    // OK accepts and Cancel or Escape rejects. A close that recorded no result leaves mrNone, and
    // then AlwaysSaveData decides.
    const bool Accept = FModalResult == mrOk || (FModalResult != mrCancel && P->GetAlwaysSaveData());
    const bool Modified = FPopupEditor && FPopupEditor->GetModified();
    // DoEditing stands last so that it is called only when there is a modified and accepted value
    // to take over.
    if (!Modified || !Accept || !DoEditing()) return;
    auto* Image = dynamic_cast<TcxPopupImage*>(FPopupEditor);
    if (Image) {
        TGraphic* G = Image->GetPicture()->GetGraphic();
        FLastGraphicClass = G ? G->ClassType() : nullptr;
        SetInternalEditValue(Image->GetEditValue());
    } else if (auto* Memo = dynamic_cast<TcxPopupMemo*>(FPopupEditor))
        SetInternalEditValue(Variant(Memo->GetLines()->GetText()));
    SetUserModified(true);
    if (Image) {
        {
            // OnAssignPicture runs with the editing query locked; the inner scope ends that lock
            // before DoEditing is called below.
            LockEditingQuery(true);
            ScopeGuard UnlockQuery([this] { LockEditingQuery(false); });
            if (P->OnAssignPicture) P->OnAssignPicture(P, Image->GetPicture());
        }
        PushModifiedState();
        ScopeGuard Pop([this] { PopModifiedState(); });
        SetModifiedFlag(false);
        DoEditing();
    }
    if (P->ImmediatePost && CanPostEditValue() && ValidateEdit(true)) WriteEditValue(false);
}

void TcxCustomBlobEdit::PropertiesChanged(TObject* Sender) {
    TcxCustomPopupEdit::PropertiesChanged(Sender);
    UpdateStateAtCursor(false);
    // An open picture popup takes a changed graphic class at once, not at the next opening.
    if (auto* I = dynamic_cast<TcxPopupImage*>(FPopupEditor))
        I->GetProperties()->SetGraphicClass(GetProperties()->GetPictureGraphicClass());
}

// At design time the raw value is returned whatever the kind. At run time only memos have lookup
// text, and an open memo's text wins over the stored value, which may be older.
void TcxCustomBlobEdit::GetTextForLookup(AnsiString& Text) {
    const Variant& V = GetEditValue();
    if (IsDesigning()) {
        Text = VarToStr(V);
        return;
    }
    Text.clear();
    GetProperties()->ResolveBlobEditKind();
    if (GetProperties()->GetBlobEditKind() != bekMemo) return;
    if (auto* Memo = dynamic_cast<TcxPopupMemo*>(FPopupEditor))
        Text = Memo->GetText();
    else if (VarIsStr(V))
        Text = V.AsString();
}

// Counterpart of GetTextForLookup: the text goes into the open memo or, with no memo open, into
// the value. False means that the kind is not memo and no text was set.
bool TcxCustomBlobEdit::SetTextFromLookup(const AnsiString& Text) {
    if (IsDesigning()) {
        SetEditValue(Variant(Text));
        return true;
    }
    GetProperties()->ResolveBlobEditKind();
    if (GetProperties()->GetBlobEditKind() != bekMemo) return false;
    if (auto* Memo = dynamic_cast<TcxPopupMemo*>(FPopupEditor))
        Memo->SetEditingText(Text);
    else
        SetEditValue(Variant(Text));
    return true;
}

// Only memo text is edited as text; while the memo is open the text goes
// into it, so closing with OK keeps it rather than the memo's older lines.
void TcxCustomBlobEdit::SetEditingText(const AnsiString& Text) {
    GetProperties()->ResolveBlobEditKind();
    if (GetProperties()->GetBlobEditKind() != bekMemo) return;
    if (auto* Memo = dynamic_cast<TcxPopupMemo*>(FPopupEditor))
        Memo->SetEditingText(Text);
    else
        TcxCustomPopupEdit::SetEditingText(Text);
}

void TcxCustomBlobEdit::ContainerStyleChanged(TObject* Sender) {
    TcxCustomPopupEdit::ContainerStyleChanged(Sender);
    // Style changes can arrive during destruction, when the inner controls must not be touched;
    // with no popup editor there is nothing to pass on.
    if (IsDestroying() || GetIsContainerDestroying() || !FPopupEditor) return;
    TcxCustomEditStyle* S = GetStyle();
    if (auto* Memo = dynamic_cast<TcxPopupMemo*>(FPopupEditor)) {
        Memo->GetStyle()->GetFont()->Assign(S->GetFont());
        Memo->GetStyle()->SetColor(S->GetColor());
    }
    // Either pointer may be null: a read-only popup has no OK button.
    for (TcxButton* B : {FOKButton, FCancelButton})
        if (B) B->GetFont()->Assign(S->GetFont());
}

void TcxBlobEdit::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("Properties", &TcxBlobEdit::GetBlobProperties, &TcxBlobEdit::SetBlobProperties);
    });
}

// --- drawn without an editor

TClass TcxCustomBlobEditProperties::GetViewInfoClass() { return TcxBlobEditViewInfo::ClassRef(); }
