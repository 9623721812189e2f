/*
 * Shows and edits a picture whose edit value is a string of graphic bytes, or null when there is
 * none. LoadPictureFromValue turns a value into a picture, and a failure becomes a reason text
 * that the view info paints as a placeholder. In the editor a change of the picture ends in
 * PictureChanged, which resets the scrolling and reports an edit. Two flags steer that:
 * FLoadingValue marks a change that comes from the value itself and is not reported, FUserActing
 * one made by the user. Without an editor the view data loads the value into a picture the view
 * info owns.
 */
#include "ui/editors/cxImage.h"

#include "platform/os/Sound.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtDlgs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/editors/cxExtEditUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxClasses.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

// The ampersand marks the accelerator letter of each caption.
const TResStringRec cxSMenuItemCaptionCut = {0, "cxSMenuItemCaptionCut", "Cu&t"};
const TResStringRec cxSMenuItemCaptionCopy = {0, "cxSMenuItemCaptionCopy", "&Copy"};
const TResStringRec cxSMenuItemCaptionPaste = {0, "cxSMenuItemCaptionPaste", "&Paste"};
const TResStringRec cxSMenuItemCaptionDelete = {0, "cxSMenuItemCaptionDelete", "&Delete"};
const TResStringRec cxSMenuItemCaptionLoad = {0, "cxSMenuItemCaptionLoad", "&Load..."};
const TResStringRec cxSMenuItemCaptionSave = {0, "cxSMenuItemCaptionSave", "Save &As..."};

namespace {

const bool ImageRegistered = [] {
    RegisterEditProperties(TcxImageProperties::ClassRef(), &scxSEditRepositoryImageItem);
    return true;
}();

// Pictures larger than this are not laid out: sums of sizes stay in int.
constexpr int MaxExtent = 1 << 20;
// Pixels moved by one scroll arrow click. Scroll and the scroll bar setup both use it and have to
// agree.
constexpr int ScrollStep = 8;

// Recognises an 8 byte header in front of the graphic data: four fixed bytes, then the length of
// the rest, lowest byte first. Both parts must fit. A value of 108 bytes needs a stored length of
// 100; with any other length the bytes count as data and nothing is skipped.
bool HasGraphicHeader(const AnsiString& S) {
    // Below 8 bytes, B[7] would be read past the end and size() - 8 would wrap around.
    if (S.size() <= 7) return false;
    const auto* B = reinterpret_cast<const unsigned char*>(S.data());
    // The cast keeps the top byte unsigned: as an int, a value of 128 or more shifted by 24 would
    // not fit.
    const std::uint32_t Size = B[4] | (B[5] << 8) | (B[6] << 16) | (static_cast<std::uint32_t>(B[7]) << 24);
    return B[0] == 1 && B[1] == 0 && B[2] == 0 && B[3] == 1 && Size == S.size() - 8;
}

int Clamp(int V) {
    // The limit is 1048576 either way, so a width of 3000000 is laid out as 1048576, and adding a
    // few such values stays well within int.
    return std::clamp(V, -MaxExtent, MaxExtent);
}

} // namespace

// --- picture values

std::vector<TGraphicClass> GetGraphicClassList() {
    // The order of the names, not the order of registration, is the order of the result.
    // GetDefaultGraphicClass takes the first entry, so TBitmap is the default whenever it is
    // registered.
    static const char* const Names[] = {"TBitmap", "TIcon", "TMetafile", "TJPEGImage"};
    const std::vector<TGraphicClass> Registered = TPicture::RegisteredGraphicClasses();
    std::vector<TGraphicClass> List;
    for (const char* Name : Names)
        for (TGraphicClass C : Registered)
            if (C->ClassNameIs(Name)) {
                List.push_back(C);
                // One class per name, even if two registered classes share it. A name that nobody
                // registered is left out, so the list can be empty.
                break;
            }
    return List;
}

TGraphicClass FindGraphicClassByName(const AnsiString& AName) {
    for (TGraphicClass C : GetGraphicClassList())
        if (SameText(C->ClassName(), AName)) return C;
    return nullptr;
}

// Returns an empty text both when a picture was loaded and when the value holds none; a reason
// comes back only when there were bytes that could not be read. In that case the picture is left
// empty, not half loaded.
AnsiString LoadPictureFromValue(TPicture* APicture, TGraphicClass AGraphicClass, const Variant& AValue) {
    if (!VarIsStr(AValue)) {
        APicture->SetGraphic(nullptr);
        return AnsiString();
    }
    const AnsiString S = AValue.AsString();
    if (S.empty()) {
        APicture->SetGraphic(nullptr);
        return AnsiString();
    }
    // S is a local declared before the stream and outlives it, so the stream may read straight
    // from its buffer.
    TMemoryStreamReadOnly Stream(S.data(), static_cast<Int64>(S.size()));
    if (HasGraphicHeader(S)) Stream.SetPosition(8);
    try {
        if (AGraphicClass) {
            std::unique_ptr<TObject> Object(AGraphicClass->NewInstance());
            auto* Graphic = dynamic_cast<TGraphic*>(Object.get());
            if (!Graphic) throw EInvalidGraphic("Invalid graphic class");
            Graphic->LoadFromStream(&Stream);
            // Object still frees the instance at the end of the block, so this relies on
            // SetGraphic taking a copy.
            APicture->SetGraphic(Graphic);
        } else
            APicture->GetBitmap()->LoadFromStream(&Stream);
    } catch (const std::exception& E) {
        // A value that is no picture of the class shows as none.
        APicture->SetGraphic(nullptr);
        // The platform's exceptions carry their text in GetMessage; the standard ones, such as a
        // failed allocation, only have what().
        const auto* Failure = dynamic_cast<const Exception*>(&E);
        return PictureNotDrawnText(AnsiString(), Failure ? Failure->GetMessage() : AnsiString(E.what()));
    }
    return AnsiString();
}

AnsiString SavePictureToString(TPicture* APicture) {
    if (!APicture->GetGraphic()) return AnsiString();
    TMemoryStream Stream;
    // Writes the bare graphic bytes without the 8 byte header. LoadPictureFromValue reads them
    // back all the same, since it skips a header only when it finds one.
    APicture->GetGraphic()->SaveToStream(&Stream);
    return AnsiString(static_cast<const char*>(Stream.GetMemory()),
                      static_cast<std::size_t>(Stream.GetSize()));
}

bool IsPictureEmpty(TPicture* APicture) {
    return !APicture->GetGraphic() || APicture->GetGraphic()->GetEmpty();
}

TCustomImageList* GetImageEditMenuImages() {
    static std::unique_ptr<TCustomImageList> Images = [] {
        // The order is fixed: PreparePopupMenu uses an item's tag, 0 to 5, as the index into this
        // list. A name moved here would give its neighbours the wrong image.
        static const char* const Names[] = {"CXMENUIMAGE_CUT",    "CXMENUIMAGE_COPY", "CXMENUIMAGE_PASTE",
                                            "CXMENUIMAGE_DELETE", "CXMENUIMAGE_LOAD", "CXMENUIMAGE_SAVE"};
        std::unique_ptr<TCustomImageList> List;
        for (const char* Name : Names) {
            TBitmap B;
            B.LoadFromResourceName(HInstance, Name);
            // The first bitmap decides the image size for the whole list.
            if (!List) List = std::make_unique<TCustomImageList>(B.GetWidth(), B.GetHeight());
            List->AddMasked(&B, clDefault);
        }
        return List;
    }();
    return Images.get();
}

UINT GetPictureClipboardFormat() {
    // Registered at the first call and then kept; the system gives the same number for the same
    // name.
    static const UINT Format = RegisterClipboardFormat("Picture");
    return Format;
}

// --- menu layout

TcxPopupMenuLayout::~TcxPopupMenuLayout() {
    delete FGlyph;
}

TBitmap* TcxPopupMenuLayout::GetCustomMenuItemGlyph() {
    // Reading the glyph creates it. Code that only wants to know whether there is one has to ask
    // HasCustomMenuItemGlyph first, as PreparePopupMenu does.
    if (!FGlyph) FGlyph = new TBitmap();
    return FGlyph;
}

void TcxPopupMenuLayout::SetCustomMenuItemGlyph(TBitmap* Value) {
    // Null removes the glyph. Any other bitmap is copied into the layout's own one, so the caller
    // keeps what it passed.
    if (!Value) {
        delete FGlyph;
        FGlyph = nullptr;
        return;
    }
    GetCustomMenuItemGlyph()->Assign(Value);
}

void TcxPopupMenuLayout::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxPopupMenuLayout*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    FMenuItems = S->FMenuItems;
    FCustomMenuItemCaption = S->FCustomMenuItemCaption;
    // Takes the source's field and not its getter, which would create an empty glyph in the
    // source. A source without a glyph passes null and clears this one.
    SetCustomMenuItemGlyph(S->FGlyph);
}

void TcxPopupMenuLayout::Published(TPublisher& P) {
    using T = TcxPopupMenuLayout;
    // The default set is the six standard commands; the custom item has to be switched on.
    P.Prop("MenuItems", &T::GetMenuItems, &T::SetMenuItems)
        .Default(TcxPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave});
    P.Prop("CustomMenuItemCaption", &T::GetCustomMenuItemCaption, &T::SetCustomMenuItemCaption);
    P.Prop("CustomMenuItemGlyph", &T::GetCustomMenuItemGlyph, &T::SetCustomMenuItemGlyph)
        .Stored(&T::IsCustomMenuItemGlyphStored);
}

// --- properties

TcxCustomImageProperties::TcxCustomImageProperties(TPersistent* AOwner)
    : TcxCustomEditProperties(AOwner), FPopupMenuLayout(new TcxPopupMenuLayout(this)) {
    // The field is set directly, so construction raises no change notice.
    FGraphicClass = GetDefaultGraphicClass();
}

TcxCustomImageProperties::~TcxCustomImageProperties() {
    delete FPopupMenuLayout;
}

const TComponentMeta* TcxCustomImageProperties::GetContainerClass() {
    return TcxImage::ClassRef();
}

TGraphicClass TcxCustomImageProperties::GetDefaultGraphicClass() {
    const std::vector<TGraphicClass> List = GetGraphicClassList();
    return List.empty() ? nullptr : List.front();
}

TGraphicClass TcxCustomImageProperties::GetGraphicClass(bool AForPaste) {
    // Having no class is a valid setting: loading then goes through the picture's bitmap. Pasting
    // needs a concrete class and gets TBitmap.
    if (!FGraphicClass && AForPaste) return TBitmap::ClassRef();
    return FGraphicClass;
}

AnsiString TcxCustomImageProperties::GetGraphicClassName() const {
    return FGraphicClass ? FGraphicClass->ClassName() : AnsiString();
}

void TcxCustomImageProperties::SetGraphicClassName(const AnsiString& Value) {
    if (Value.empty()) {
        SetGraphicClass(nullptr);
        return;
    }
    // An unknown name leaves the class as it was; only an empty name clears it.
    if (TGraphicClass C = FindGraphicClassByName(Value)) SetGraphicClass(C);
}

bool TcxCustomImageProperties::IsGraphicClassNameStored() {
    // A missing class is not stored here either. A stream without the name would then read back as
    // the default class, so DefineProperties writes a separate flag for that case.
    return FGraphicClass && FGraphicClass != GetDefaultGraphicClass();
}

void TcxCustomImageProperties::DefineProperties(TFiler* Filer) {
    TcxCustomEditProperties::DefineProperties(Filer);
    // The last argument limits the flag to objects without a class.
    Filer->DefineProperty(
        "IsGraphicClassNameEmpty", TReaderProc(this, &TcxCustomImageProperties::ReadIsGraphicClassNameEmpty),
        TWriterProc(this, &TcxCustomImageProperties::WriteIsGraphicClassNameEmpty), FGraphicClass == nullptr);
}

void TcxCustomImageProperties::ReadIsGraphicClassNameEmpty(TReader* Reader) {
    // The value is dropped because the presence of the flag says it all, but it must be read so
    // that the reader moves on to the next property.
    Reader->ReadBoolean();
    SetGraphicClass(nullptr);
}

void TcxCustomImageProperties::WriteIsGraphicClassNameEmpty(TWriter* Writer) {
    Writer->WriteBoolean(true);
}

void TcxCustomImageProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomImageProperties*>(Source);
    if (!S) {
        TcxCustomEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // The setters below run inside one update, and the guard ends it even if one of them throws.
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomEditProperties::Assign(Source);
    SetCaption(S->FCaption);
    SetCenter(S->FCenter);
    SetCustomFilter(S->FCustomFilter);
    SetGraphicClass(S->FGraphicClass);
    SetGraphicTransparency(S->FGraphicTransparency);
    // The contents are copied; each properties object keeps its own layout, which its destructor
    // deletes.
    FPopupMenuLayout->Assign(S->FPopupMenuLayout);
    SetShowFocusRect(S->FShowFocusRect);
    SetStretch(S->FStretch);
    OnAssignPicture = S->OnAssignPicture;
    OnCustomClick = S->OnCustomClick;
}

void TcxCustomImageProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool) {
    // Any value that is not null shows the caption; the text says nothing about the picture
    // itself.
    DisplayText = VarIsNull(EditValue) ? WideString() : AnsiToWide(FCaption);
}

// Lets a handler supply a picture and then asks for editing. The other parameters are ignored, and
// so is a call whose AEdit is no image editor.
void TcxCustomImageProperties::ValidateDisplayValue(Variant&, AnsiString&, bool&, TObject* AEdit) {
    auto* Edit = dynamic_cast<TcxCustomImage*>(AEdit);
    if (!Edit) return;
    {
        // The lock covers the handler alone. The block ends before DoEditing below, which
        // therefore runs with the query unlocked.
        Edit->LockEditingQuery(true);
        ScopeGuard Unlock([Edit] { Edit->LockEditingQuery(false); });
        if (OnAssignPicture) OnAssignPicture(this, Edit->GetPicture());
    }
    Edit->PushModifiedState();
    ScopeGuard Pop([Edit] { Edit->PopModifiedState(); });
    // The flag is cleared just for the time of DoEditing; the guard then pops the state pushed
    // above, even if DoEditing throws.
    Edit->SetModifiedFlag(false);
    Edit->DoEditing();
}

void TcxImageProperties::Published(TPublisher& P) {
    using T = TcxImageProperties;
    P.Prop("Caption", &T::GetCaption, &T::SetCaption);
    P.Prop("Center", &T::GetCenter, &T::SetCenter).Default(true);
    P.Prop("CustomFilter", &T::GetCustomFilter, &T::SetCustomFilter);
    P.Prop("GraphicClassName", &T::GetGraphicClassName, &T::SetGraphicClassName)
        .Stored(&T::IsGraphicClassNameStored);
    P.Prop("GraphicTransparency", &T::GetGraphicTransparency, &T::SetGraphicTransparency).Default(gtDefault);
    P.Prop("ImmediatePost", &T::GetImmediatePost, &T::SetImmediatePost).Default(false);
    P.Prop("PopupMenuLayout", &T::GetPopupMenuLayout, &T::SetPopupMenuLayout);
    P.Prop("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored(&T::IsReadOnlyStored);
    P.Prop("ShowFocusRect", &T::GetShowFocusRect, &T::SetShowFocusRect).Default(true);
    P.Prop("Stretch", &T::GetStretch, &T::SetStretch).Default(false);
    P.Prop("OnAssignPicture", &T::GetOnAssignPicture, &T::SetOnAssignPicture);
    P.Prop("OnChange", &T::GetOnChange, &T::SetOnChange);
    P.Prop("OnCustomClick", &T::GetOnCustomClick, &T::SetOnCustomClick);
    P.Prop("OnEditValueChanged", &T::GetOnEditValueChanged, &T::SetOnEditValueChanged);
}

// --- view info

TcxImageViewInfo::~TcxImageViewInfo() {
    // In an editor, Picture points to the editor's own picture, which the editor deletes. Only one
    // made by OwnPicture belongs to the view info.
    if (FOwnsPicture) delete Picture;
}

TPicture* TcxImageViewInfo::OwnPicture() {
    // An existing picture is returned as it is, so one borrowed from an editor does not become
    // owned here.
    if (!Picture) {
        Picture = new TPicture();
        FOwnsPicture = true;
    }
    return Picture;
}

// The largest rectangle of the picture's proportions at R's top-left.
static TRect FitRectProportionally(const TRect& R, int W, int H) {
    // The products below are formed in long long, since two large sizes multiplied would not fit
    // in int.
    const long long CW = RectWidth(R), CH = RectHeight(R);
    TRect P = R;
    // An empty picture or client returns R unchanged, which also keeps the divisions below from
    // dividing by zero.
    if (W <= 0 || H <= 0 || CW <= 0 || CH <= 0) return P;
    // Compares the proportions without dividing. In a client of 200 by 100, a picture of 400 by
    // 100 gives 20000 against 40000, so the width is kept and the height becomes 50. A picture of
    // 100 by 100 gives 20000 against 10000, so the height is kept and the width becomes 100.
    if (CW * H >= CH * W)
        P.Right = P.Left + static_cast<int>(CH * W / H);
    else
        P.Bottom = P.Top + static_cast<int>(CW * H / W);
    return P;
}

TRect TcxImageViewInfo::GetPictureRect() const {
    const TRect& C = ClientRect;
    const int W = Clamp(Picture ? Picture->GetWidth() : 0), H = Clamp(Picture ? Picture->GetHeight() : 0);
    TRect P;
    if (Stretch) {
        // Small pictures are enlarged as well as large ones reduced. The 200 by 50 result in a 200
        // by 100 client is then moved down by 25 when centred.
        P = FitRectProportionally(C, W, H);
        if (Center) OffsetRect(&P, (RectWidth(C) - RectWidth(P)) / 2, (RectHeight(C) - RectHeight(P)) / 2);
    } else {
        P = Rect(C.Left, C.Top, C.Left + W, C.Top + H);
        // The shift is negative for a picture larger than the client: a width of 300 in 200 moves
        // by -50, so both sides are cut evenly. The scroll offsets apply only to a picture neither
        // stretched nor centred.
        if (Center)
            OffsetRect(&P, (RectWidth(C) - W) / 2, (RectHeight(C) - H) / 2);
        else
            OffsetRect(&P, -LeftOffset, -TopOffset);
    }
    return P;
}

void TcxImageViewInfo::Paint(TcxCanvas* ACanvas) {
    // Cleared for each paint, because the editor reads it right after painting to learn how this
    // one went.
    NotDrawn.clear();
    const TRect C = ClientRect;
    // Four one pixel bars. The right and bottom of a rectangle lie outside it, hence the - 1
    // there.
    auto FocusFrame = [&] {
        if (!ShowFocusRect) return;
        ACanvas->FillRect(Rect(C.Left, C.Top, C.Right, C.Top + 1), clBlack);
        ACanvas->FillRect(Rect(C.Left, C.Bottom - 1, C.Right, C.Bottom), clBlack);
        ACanvas->FillRect(Rect(C.Left, C.Top, C.Left + 1, C.Bottom), clBlack);
        ACanvas->FillRect(Rect(C.Right - 1, C.Top, C.Right, C.Bottom), clBlack);
    };
    const bool Empty = !Picture || IsPictureEmpty(Picture);
    // Only a view that truly has no picture shows the caption. An empty picture with a reason in
    // Unreadable goes on to the placeholder.
    if (Empty && Unreadable.empty()) {
        DrawEditButtons(ACanvas, this, true);
        if (!Caption.empty()) {
            ACanvas->SetFont(Font);
            ACanvas->GetBrush()->SetStyle(bsClear);
            ACanvas->DrawText(Caption, C, ctfAlignHCenter | ctfAlignVCenter | ctfSingleLine, Enabled);
        }
        FocusFrame();
        return;
    }
    // A value that did not load fills the client with the placeholder.
    const TRect P = Empty ? C : GetPictureRect();
    TcxRegion* Saved = ACanvas->GetClipRegion();
    ScopeGuard Restore([&] { ACanvas->SetClipRegion(Saved, rcmCopy); });
    // The buttons and border are drawn with the client cut out of the clip, so they cannot paint
    // over the picture area. The first restore passes false because the guard needs Saved once
    // more at the end.
    ACanvas->ExcludeFromClip(C);
    DrawEditButtons(ACanvas, this, true);
    ACanvas->SetClipRegion(Saved, rcmCopy, false);
    TRect Inner = C;
    if (ShowFocusRect) {
        FocusFrame();
        // Shrinks the clip by one pixel so that the picture leaves the focus frame alone.
        InflateRect(&Inner, -1, -1);
    }
    ACanvas->IntersectClip(Inner);
    if (Empty)
        NotDrawn = Unreadable;
    else
        DrawPicture(ACanvas, P);
    if (!NotDrawn.empty()) {
        TRect Shown;
        // The placeholder is fitted to the visible part of the picture; its cross would otherwise
        // run out of sight for a large one.
        IntersectRect(&Shown, &P, &Inner);
        DrawPlaceholder(ACanvas, Shown);
    }
    TRect Covered;
    IntersectRect(&Covered, &P, &C);
    // Fills the client around the picture, such as the bands of 25 above and below a centred 200
    // by 50 picture in 200 by 100. The clip is still Inner here, so the focus frame is not
    // overwritten.
    if (!Transparent && Covered != C) FillRectOutside(ACanvas, C, P, BackgroundColor);
}

// Returns false with the reason in NotDrawn when nothing usable was drawn; Paint tests the reason
// and not the result.
bool TcxImageViewInfo::DrawPicture(TcxCanvas* ACanvas, const TRect& P) {
    TGraphic* G = Picture->GetGraphic();
    // Refused before any work: such a picture is never decoded.
    if (PictureSizeTooLarge(G->GetWidth(), G->GetHeight())) {
        NotDrawn = PictureTooLargeText(AnsiString(), G->GetWidth(), G->GetHeight());
        return false;
    }
    // A picture its data cannot make raises on every paint: shown as the
    // placeholder instead, since a paint that raised would be told in a box
    // whose closing paints it again.
    try {
        TGraphic* Shown = G;
        // An opaque view draws a transparent picture over its background colour in a bitmap first.
        // Drawn directly, the transparent parts would show whatever the canvas held, since Paint
        // fills only the area outside the picture.
        if (!Transparent && G->GetTransparent()) {
            if (!FCache) FCache = std::make_unique<TBitmap>();
            // The bitmap object is kept between paints, but its size and contents are set anew
            // each time, so a changed picture or colour needs no invalidation.
            FCache->SetSize(G->GetWidth(), G->GetHeight());
            FCache->GetCanvas()->GetBrush()->SetColor(BackgroundColor);
            FCache->GetCanvas()->FillRect(Rect(0, 0, G->GetWidth(), G->GetHeight()));
            G->Draw(FCache->GetCanvas(), Rect(0, 0, G->GetWidth(), G->GetHeight()));
            Shown = FCache.get();
        }
        Shown->Draw(ACanvas->GetCanvas(), P);
    } catch (const std::exception& E) {
        // Only failures to draw are turned into a reason; other errors go on to the caller.
        if (!IsPictureDrawFailure(E)) throw;
        // The cache may be half drawn at this point, so the next paint starts with a new one.
        FCache.reset();
        const auto* Failure = dynamic_cast<const Exception*>(&E);
        NotDrawn = PictureNotDrawnText(AnsiString(),
                                       Failure ? Failure->GetMessage() : AnsiString("not enough memory"));
        return false;
    }
    return true;
}

void TcxImageViewInfo::DrawPlaceholder(TcxCanvas* ACanvas, const TRect& R) {
    if (IsRectEmpty(&R)) return;
    if (!Transparent) ACanvas->FillRect(R, BackgroundColor);
    ACanvas->FrameRect(R, clGray);
    TPen* Pen = ACanvas->GetPen();
    Pen->SetStyle(psSolid);
    Pen->SetWidth(1);
    Pen->SetColor(clGray);
    ACanvas->MoveTo(R.Left, R.Top);
    ACanvas->LineTo(R.Right, R.Bottom);
    // A line leaves out its last point, so both diagonals aim one pixel past the corner they are
    // to reach.
    ACanvas->MoveTo(R.Right - 1, R.Top);
    ACanvas->LineTo(R.Left - 1, R.Bottom);
}

// --- view data

void TcxImageViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                                 TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* V = dynamic_cast<TcxImageViewInfo*>(AViewInfo);
    // With empty bounds the view info keeps what it had.
    if (!V || IsRectEmpty(&ABounds)) return;
    TcxCustomImageProperties* Props = GetProperties();
    V->Caption = Props->GetCaption();
    V->Center = Props->GetCenter();
    V->Stretch = Props->GetStretch();
    V->Font = Style->GetFont();
    V->ShowFocusRect = Props->GetShowFocusRect() && Focused && !IsInplace;
    // With an editor the view shows the editor's own picture and scroll position. Otherwise a
    // given value is loaded into a picture of the view's own, and with neither the earlier picture
    // stays.
    if (Edit) {
        V->Picture = Edit->GetPicture();
        V->Unreadable = Edit->GetUnreadableReason();
        V->LeftOffset = Edit->GetLeftOffset();
        V->TopOffset = Edit->GetTopOffset();
    } else if (HasValue)
        ValueToDisplay(Value, V);
    if (V->Center || V->Stretch) V->LeftOffset = V->TopOffset = 0;
}

void TcxImageViewData::ValueToDisplay(const Variant& AEditValue, TcxImageViewInfo* V) {
    V->Unreadable.clear();
    if (!VarIsStr(AEditValue)) {
        // Empties an existing picture but creates none, so a view that meets only null values
        // never allocates one.
        if (V->Picture) V->Picture->SetGraphic(nullptr);
        return;
    }
    TcxCustomImageProperties* Props = GetProperties();
    TPicture* Pic = V->OwnPicture();
    V->Unreadable = LoadPictureFromValue(Pic, Props->GetGraphicClass(false), AEditValue);
    // gtDefault leaves the graphic's own setting alone. The emptiness test also ensures that there
    // is a graphic to set.
    if (Props->GetGraphicTransparency() != gtDefault && !IsPictureEmpty(Pic))
        Pic->GetGraphic()->SetTransparent(Props->GetGraphicTransparency() == gtTransparent);
}

void TcxImageViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                            TcxCustomEditViewInfo* AViewInfo) {
    if (auto* V = dynamic_cast<TcxImageViewInfo*>(AViewInfo)) ValueToDisplay(AEditValue, V);
}

void TcxImageViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                          const TcxEditSizeProperties& ASizeProperties) {
    TcxCustomImageProperties* Props = GetProperties();
    // A stand-alone view is as large as the editor's picture.
    if (!IsInplace) {
        ASize = Edit ? TSize{Clamp(Edit->GetPicture()->GetWidth()), Clamp(Edit->GetPicture()->GetHeight())}
                     : TSize{0, 0};
        return;
    }
    // An open in-place editor answers with its present size less the borders, whatever the picture
    // measures.
    if (Edit) {
        TRect B;
        GetBorderExtent(B);
        ASize = TSize{Edit->GetWidth() - B.Left - B.Right, Edit->GetHeight() - B.Top - B.Bottom};
        return;
    }
    ASize = TSize{0, TcxCustomImageProperties::DefaultContentHeight};
    if (VarIsStr(AValue)) {
        // The value has to be loaded in full to be measured, so each call without an editor costs
        // one load.
        TPicture Pic;
        LoadPictureFromValue(&Pic, Props->GetGraphicClass(false), AValue);
        const int W = Clamp(Pic.GetWidth()), H = Clamp(Pic.GetHeight());
        ASize = TSize{W, H};
        // Adding W / 2 rounds the height to the nearest pixel. A picture of 400 by 101 at a width
        // of 200 gives (20200 + 200) / 400 = 51, where plain division would give 50.
        if (Props->GetStretch() && ASizeProperties.Width > 0 && W > 0)
            ASize = TSize{ASizeProperties.Width,
                          static_cast<int>((static_cast<long long>(H) * ASizeProperties.Width + W / 2) / W)};
    } else if (!VarIsNull(AValue) && !Props->GetCaption().empty()) {
        ACanvas->SetFont(Style->GetFont());
        ASize = ACanvas->TextExtent(Props->GetCaption());
    }
}

// --- the editor

TcxCustomImage::TcxCustomImage(TComponent* AOwner)
    : TcxCustomEdit(AOwner, TcxImageProperties::ClassRef()), FPicture(new TPicture()) {
    ReplaceViewInfo(new TcxImageViewInfo());
    FPicture->SetOnChange(TNotifyEvent(this, &TcxCustomImage::PictureChanged));
    // Automatic sizing goes off before the bounds are set, so that the starting size of 140 by 100
    // holds.
    SetAutoSize(false);
    SetBounds(GetLeft(), GetTop(), 140, 100);
}

TcxCustomImage::~TcxCustomImage() {
    // The menu goes first, as its items call back into this editor. The view info still points to
    // FPicture but does not own it, so the picture is deleted only here.
    delete FEditPopupMenu;
    FEditPopupMenu = nullptr;
    delete FPicture;
}

const Variant& TcxCustomImage::GetEditValue() const {
    // The result is a reference, so the value needs a place to live. Each call encodes the picture
    // again and overwrites the last result; a caller that needs the value for longer has to copy
    // it.
    FValueCache = IsPictureEmpty(FPicture) ? Null() : Variant(SavePictureToString(FPicture));
    return FValueCache;
}

void TcxCustomImage::InternalSetEditValue(const Variant& Value, bool) {
    // Must be set before the load: changing the picture calls PictureChanged, which would
    // otherwise report the loaded value as an edit. The guard resets it even if the load throws.
    FLoadingValue = true;
    ScopeGuard Done([this] {
        FLoadingValue = false;
        SetModifiedFlag(false);
    });
    // The same value loaded again (a record refreshed) is not told again.
    const std::size_t Hash = VarIsStr(Value) ? std::hash<std::string>()(Value.AsString()) : 0;
    // Another value may be told again if it cannot be drawn. Values that are no string hash to 0
    // here.
    if (Hash != FValueHash) FNotDrawnTold = false;
    FValueHash = Hash;
    FNotDrawn.clear();
    FUnreadable = LoadPictureFromValue(FPicture, GetGraphicClass(false), Value);
    // Asked for once FUnreadable is known, so that the placeholder appears even if the picture was
    // empty before and did not change.
    if (!FUnreadable.empty()) Invalidate();
}

AnsiString TcxCustomImage::GetNotDrawnReason() const {
    return FUnreadable.empty() ? FNotDrawn : FUnreadable;
}

void TcxCustomImage::Paint() {
    TcxCustomEdit::Paint();
    FNotDrawn = GetImageViewInfo()->NotDrawn;
    // Covers values that failed to load as well, since the view info copies their reason into
    // NotDrawn. The flag keeps repeated paints of one value to a single notice.
    if (FNotDrawn.empty() || FNotDrawnTold) return;
    FNotDrawnTold = true;
    // Posted and not called, so the handler runs after this paint; a message box opened from
    // within it would cause the next one.
    if (HandleAllocated()) PostMessage(GetHandle(), CM_PICTURENOTDRAWN, 0, 0);
}

void TcxCustomImage::WndProc(TMessage& Message) {
    if (Message.Msg == CM_PICTURENOTDRAWN) {
        // Read again when the message arrives. If the picture was replaced in the meantime there
        // may be no reason left, and nothing is told.
        const AnsiString Reason = GetNotDrawnReason();
        if (!Reason.empty() && OnPictureNotDrawn) OnPictureNotDrawn(this, Reason);
        return;
    }
    TcxCustomEdit::WndProc(Message);
}

TGraphicClass TcxCustomImage::GetGraphicClass(bool AForPaste) {
    return GetProperties()->GetGraphicClass(AForPaste);
}

template <class F> void TcxCustomImage::AsUser(F&& Command) {
    // The old value is put back, not false, because calls nest: a menu command runs LoadFromFile
    // inside AsUser, which calls AsUser again.
    const bool Was = FUserActing;
    FUserActing = true;
    ScopeGuard Restore([this, Was] { FUserActing = Was; });
    Command();
}

void TcxCustomImage::PictureChanged(TObject*) {
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false); });
    TcxCustomImageProperties* P = GetProperties();
    if (P->GetGraphicTransparency() != gtDefault && !IsPictureEmpty(FPicture)) {
        const TNotifyEvent Saved = FPicture->GetOnChange();
        // Changing the transparency changes the picture, so the handler is taken off for the time
        // being; it would otherwise call this method again from within itself.
        FPicture->SetOnChange(TNotifyEvent());
        ScopeGuard Reattach([this, Saved] { FPicture->SetOnChange(Saved); });
        FPicture->GetGraphic()->SetTransparent(P->GetGraphicTransparency() == gtTransparent);
    }
    if (!IsLoading()) {
        // A new picture starts at its top left corner; the old offsets could lie beyond its edge.
        FLeftOffset = FTopOffset = 0;
        if (HandleAllocated()) {
            UpdateScrollBars();
            ShortRefresh(false);
        }
        AdjustInnerControl();
        Invalidate();
    }
    if (FLoadingValue) return;
    // A picture put in by hand or by code is a new value.
    FUnreadable.clear();
    FNotDrawn.clear();
    FNotDrawnTold = false;
    // Forgets the last value, so that loading it again after this change counts as a new one and
    // its notice may be given again.
    FValueHash = 0;
    if (FUserActing) SetUserModified(true);
    DoChange();
    UpdateStateAtCursor(false);
    // Writing at once needs the setting, permission to post and a passed validation, tested in
    // that order.
    if (P->ImmediatePost && CanPostEditValue() && ValidateEdit(true)) WriteEditValue(false);
}

void TcxCustomImage::CopyToClipboard() {
    TGraphic* G = FPicture->GetGraphic();
    if (!G) return;
    // A format of 0 means the class has none registered.
    if (TPicture::ClipboardFormatOf(G->ClassType()) != 0) {
        Clipboard()->Assign(FPicture);
        return;
    }
    // A graphic with no clipboard format of its own goes there as a bitmap.
    TBitmap B;
    B.Assign(G);
    Clipboard()->Assign(&B);
}

void TcxCustomImage::CutToClipboard() {
    // The copy comes first, since Clear empties the picture. If editing is refused, the copy is on
    // the clipboard and the picture stays.
    CopyToClipboard();
    Clear();
}

void TcxCustomImage::Clear() {
    // DoEditing can refuse, and the picture is then left alone. Otherwise the change reaches
    // PictureChanged like any other.
    if (DoEditing()) FPicture->SetGraphic(nullptr);
}

bool TcxCustomImage::CanPasteFromClipboard() {
    // What may be pasted follows from the class set in the properties, not from the picture shown.
    // Icons are never pasted, and without a class only the "Picture" format counts.
    TGraphicClass C = GetProperties()->GetGraphicClassRef();
    if (C && (C->ClassNameIs("TBitmap") || C->ClassNameIs("TJPEGImage")))
        return Clipboard()->HasFormat(CF_BITMAP);
    if (C && C->ClassNameIs("TMetafile")) return Clipboard()->HasFormat(CF_METAFILEPICT);
    if (C && C->ClassNameIs("TIcon")) return false;
    return Clipboard()->HasFormat(GetPictureClipboardFormat());
}

void TcxCustomImage::PasteFromClipboard() {
    // The clipboard is tested first, so that an unsuitable one does not put the editor into
    // editing for nothing.
    if (!CanPasteFromClipboard() || !DoEditing()) return;
    if (!Clipboard()->HasFormat(CF_BITMAP)) {
        FPicture->Assign(Clipboard());
        return;
    }
    TGraphicClass C = GetGraphicClass(true);
    if (C && C->ClassNameIs("TJPEGImage")) {
        std::unique_ptr<TObject> Object(C->NewInstance());
        auto* Jpeg = dynamic_cast<TJPEGImage*>(Object.get());
        if (Jpeg) {
            TBitmap B;
            B.Assign(Clipboard());
            Jpeg->Assign(&B);
            // Compresses the bitmap now, so that the copy given to the picture carries the
            // finished JPEG data.
            Jpeg->JPEGNeeded();
            FPicture->SetGraphic(Jpeg);
            return;
        }
    }
    FPicture->GetBitmap()->Assign(Clipboard());
}

void TcxCustomImage::DoCustomClick() {
    if (GetProperties()->OnCustomClick) GetProperties()->OnCustomClick(this);
}

bool TcxCustomImage::IsEditFocused() {
    // An open file dialog takes the keyboard focus. The editor still counts as focused, so that
    // its editing is not taken to be over.
    return FDialogShowing || TcxCustomEdit::IsEditFocused();
}

void TcxCustomImage::LoadFromFile() {
    if (!CanModify()) return;
    TcxCustomImageProperties* P = GetProperties();
    TOpenPictureDialog Dialog(nullptr);
    if (!P->GetCustomFilter().empty())
        Dialog.SetFilter(P->GetCustomFilter());
    else if (P->GetGraphicClassRef())
        Dialog.SetFilter(GraphicFilter(P->GetGraphicClassRef()));
    else
        Dialog.SetFilter(GraphicFilter(TGraphic::ClassRef()));
    FDialogShowing = true;
    bool Chosen = false;
    {
        // The inner block ends with the dialog, so the flag is down again before a message box
        // appears, and also if Execute throws.
        ScopeGuard Done([this] { FDialogShowing = false; });
        Chosen = Dialog.Execute();
    }
    if (!Chosen) return;
    // Read and tried whole before the editor takes it: a picture stored that
    // cannot be drawn would only show as the placeholder, every time.
    const AnsiString FileName = Dialog.GetFileName();
    const AnsiString Shown = ShownFileName(FileName);
    TPicture ChosenPicture;
    AnsiString Why;
    try {
        // The file is read into a picture of its own, so a failure leaves the editor's picture
        // untouched.
        ChosenPicture.LoadFromFile(FileName);
        Why = PictureNotDrawnReason(ChosenPicture.GetGraphic(), Shown);
    } catch (const std::exception& E) {
        const auto* Failure = dynamic_cast<const Exception*>(&E);
        if (!Failure && !IsPictureDrawFailure(E)) throw;
        Why = PictureNotDrawnText(Shown, Failure ? Failure->GetMessage() : AnsiString("not enough memory"));
    }
    if (Why.empty() && IsPictureEmpty(&ChosenPicture))
        Why = PictureNotDrawnText(Shown, "it holds no picture");
    // Stored, a picture of another kind would not read back as this one's.
    const TGraphicClass Class = GetGraphicClass(false);
    const AnsiString Extension = Class ? TPicture::GraphicExtension(Class) : AnsiString();
    // A custom filter can offer files of any kind, so the class is checked after reading: with
    // TJPEGImage set, a bitmap is refused. Without a class, or with one that has no extension, any
    // kind is taken.
    if (Why.empty() && !Extension.empty() && ChosenPicture.GetGraphic()->ClassType() != Class)
        Why = PictureNotDrawnText(Shown, "only *." + Extension + " pictures are taken here");
    if (!Why.empty()) {
        MessageBoxText(Why, Application ? Application->GetTitle() : AnsiString(), MB_OK | MB_ICONSTOP);
        return;
    }
    // Editing starts only after every check has passed. AsUser is needed here as well, because
    // this method can be called from outside the menu.
    if (DoEditing()) AsUser([&] { FPicture->Assign(&ChosenPicture); });
}

void TcxCustomImage::SaveToFile() {
    TGraphic* G = FPicture->GetGraphic();
    if (!G) return;
    TcxCustomImageProperties* P = GetProperties();
    TSavePictureDialog Dialog(Application);
    Dialog.SetFilter(!P->GetCustomFilter().empty() ? P->GetCustomFilter() : GraphicFilter(G->ClassType()));
    // Filter and extension follow the graphic actually held, which may differ from the class in
    // the properties.
    Dialog.SetDefaultExt(TPicture::GraphicExtension(G->ClassType()));
    FDialogShowing = true;
    bool Chosen = false;
    {
        ScopeGuard Done([this] { FDialogShowing = false; });
        Chosen = Dialog.Execute();
    }
    if (Chosen) FPicture->SaveToFile(Dialog.GetFileName());
}

void TcxCustomImage::PreparePopupMenu() {
    TcxPopupMenuLayout* L = GetProperties()->GetPopupMenuLayout();
    // The items are created once; everything below this block is brought up to date before each
    // showing.
    if (!FEditPopupMenu) {
        FEditPopupMenu = new TPopupMenu(nullptr);
        FEditPopupMenu->SetImages(GetImageEditMenuImages());
        // The tags are the command numbers, and -1 makes a separator. The separators stand at
        // positions 4 and 7, which the end of this method relies on.
        const int Tags[] = {0, 1, 2, 3, -1, 4, 5, -1, 6};
        for (int Tag : Tags) {
            auto* Item = new TMenuItem(FEditPopupMenu);
            Item->SetTag(Tag);
            if (Tag < 0)
                Item->SetCaption("-");
            else {
                if (Tag < pmiCustom) Item->SetImageIndex(Tag);
                Item->OnClick = TNotifyEvent(this, &TcxCustomImage::MenuItemClick);
            }
            FEditPopupMenu->GetItems()->Add(Item);
        }
    }
    TMenuItem* Items = FEditPopupMenu->GetItems();
    static const PResStringRec Captions[] = {&cxSMenuItemCaptionCut,   &cxSMenuItemCaptionCopy,
                                             &cxSMenuItemCaptionPaste, &cxSMenuItemCaptionDelete,
                                             &cxSMenuItemCaptionLoad,  &cxSMenuItemCaptionSave};
    const TcxPopupMenuItems Members = L->GetMenuItems();
    const bool m = CanModify(), e = IsPictureEmpty(FPicture);
    const TGraphicClass C = GetProperties()->GetGraphicClassRef();
    const bool i = C && C->ClassNameIs("TIcon");
    // Indexed by tag: cut, copy, paste, delete, load, save, custom. In a read-only editor with a
    // bitmap only copy, save and custom are enabled.
    const bool Enabled[] = {m && !e && !i, !e && !i, m && CanPasteFromClipboard(), m && !e, m, !e, true};
    for (int I = 0; I < Items->GetCount(); ++I) {
        TMenuItem* Item = Items->GetItem(I);
        const int Tag = Item->GetTag();
        if (Tag < 0) continue;
        const auto Member = static_cast<TcxPopupMenuItem>(Tag);
        if (Member == pmiCustom) {
            Item->SetCaption(L->GetCustomMenuItemCaption());
            if (L->HasCustomMenuItemGlyph()) {
                // Works on a copy, so that making it transparent does not alter the glyph stored
                // in the layout.
                TBitmap Glyph;
                Glyph.Assign(L->GetCustomMenuItemGlyph());
                Glyph.SetTransparent(true);
                Item->SetBitmap(&Glyph);
            } else
                Item->SetBitmap(nullptr);
        } else
            Item->SetCaption(LoadLibraryResourceString(Captions[Tag]));
        Item->SetVisible(Members.Contains(Member));
        Item->SetEnabled(Enabled[Tag]);
    }
    // A separator shows only if an item of the group after it does.
    Items->GetItem(4)->SetVisible(Members.Contains(pmiLoad) || Members.Contains(pmiSave));
    Items->GetItem(7)->SetVisible(Members.Contains(pmiCustom));
}

void TcxCustomImage::RunMenuCommand(int ATag) {
    // Every command runs as the user's, so a change it makes to the picture marks the editor as
    // modified by the user.
    AsUser([&] {
        switch (ATag) {
        case pmiCut:
            CutToClipboard();
            break;
        case pmiCopy:
            CopyToClipboard();
            break;
        case pmiPaste:
            PasteFromClipboard();
            break;
        case pmiDelete:
            Clear();
            break;
        case pmiLoad:
            LoadFromFile();
            break;
        case pmiSave:
            SaveToFile();
            break;
        case pmiCustom:
            DoCustomClick();
            break;
        default:
            break;
        }
    });
}

void TcxCustomImage::MenuItemClick(TObject* Sender) {
    if (auto* Item = dynamic_cast<TMenuItem*>(Sender)) RunMenuCommand(Item->GetTag());
}

void TcxCustomImage::DoContextPopup(TPoint MousePos, bool& Handled) {
    // A menu assigned to the control takes precedence, and an empty item set switches the built-in
    // menu off.
    if (GetPopupMenu() || GetProperties()->GetPopupMenuLayout()->GetMenuItems().Empty()) {
        TcxCustomEdit::DoContextPopup(MousePos, Handled);
        return;
    }
    Handled = true;
    // A position of -1, -1 means the menu was called from the keyboard, so a fixed point near the
    // corner is used.
    if (MousePos.X == -1 && MousePos.Y == -1) MousePos = Point(10, 10);
    PreparePopupMenu();
    const TPoint S = ClientToScreen(MousePos);
    FEditPopupMenu->Popup(S.X, S.Y);
}

void TcxCustomImage::KeyDown(Word& Key, TShiftState Shift) {
    TcxCustomEdit::KeyDown(Key, Shift);
    AsUser([&] {
        // The base handler has run by now, so a key it set to 0 matches nothing here. The shift
        // state must match exactly: Ctrl and Shift together with Insert do nothing.
        if (Key == VK_INSERT && Shift == TShiftState{ssShift})
            PasteFromClipboard();
        else if (Key == VK_INSERT && Shift == TShiftState{ssCtrl})
            CopyToClipboard();
        else if (Key == VK_DELETE && Shift == TShiftState{ssShift})
            CutToClipboard();
    });
}

void TcxCustomImage::KeyPress(char& Key) {
    TcxCustomEdit::KeyPress(Key);
    AsUser([&] {
        // Ctrl with C, V or X arrives as the letter's place in the alphabet: 3, 22 and 24.
        switch (Key) {
        case 3:
            CopyToClipboard();
            break;
        case 22:
            PasteFromClipboard();
            break;
        case 24:
            CutToClipboard();
            break;
        default:
            break;
        }
    });
}

bool TcxCustomImage::CanAutoSize() {
    // An empty picture has no size to take, so in the designer the control would shrink to nothing
    // that could be grasped.
    return !(IsPictureEmpty(FPicture) && IsDesigning());
}

void TcxCustomImage::InitScrollBarsParameters() {
    TcxCustomImageProperties* P = GetProperties();
    const TRect C = GetViewInfo()->ClientRect;
    // Scrolling makes sense only for a picture shown at its own size from the top left corner;
    // centred or stretched pictures ignore the offsets.
    const bool Use = !GetIsInplace() && !IsRectEmpty(&C) && !GetAutoSize() && !P->GetCenter() &&
                     !P->GetStretch() && !IsPictureEmpty(FPicture);
    const int W = Use ? Clamp(FPicture->GetWidth()) : 0, H = Use ? Clamp(FPicture->GetHeight()) : 0;
    // The range counts pixels from 0 and the page is the client width. A picture of 300 in a
    // client of 200 gives 0 to 299 with a page of 200, so the last position is 100, the same limit
    // Scroll uses.
    SetScrollBarInfo(sbHorizontal, 0, W - 1, ScrollStep, RectWidth(C), FLeftOffset, Use, true);
    SetScrollBarInfo(sbVertical, 0, H - 1, ScrollStep, RectHeight(C), FTopOffset, Use, true);
}

void TcxCustomImage::Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) {
    const TRect C = GetViewInfo()->ClientRect;
    const bool Horz = Kind == sbHorizontal;
    int& Offset = Horz ? FLeftOffset : FTopOffset;
    // For the arrows the new position is worked out from the present offset; other codes use the
    // position passed in.
    if (ScrollCode == scLineUp)
        ScrollPos = Offset - ScrollStep;
    else if (ScrollCode == scLineDown)
        ScrollPos = Offset + ScrollStep;
    const int Limit =
        Clamp(Horz ? FPicture->GetWidth() : FPicture->GetHeight()) - (Horz ? RectWidth(C) : RectHeight(C));
    // The lower bound is applied last: a picture smaller than the client has a negative limit and
    // must still end at 0. With a limit of 100, an arrow step from 96 to 104 stops at 100. The
    // caller gets the corrected position back.
    ScrollPos = std::max(0, std::min(ScrollPos, Limit));
    Offset = ScrollPos;
    ShortRefresh(false);
    Invalidate();
}

void TcxCustomImage::PropertiesChanged(TObject* Sender) {
    TcxCustomEdit::PropertiesChanged(Sender);
    // Center and Stretch decide whether there are scroll bars at all, so any change of the
    // properties works them out anew.
    if (HandleAllocated()) UpdateScrollBars();
}

void TcxCustomImage::BoundsChanged() {
    TcxCustomEdit::BoundsChanged();
    if (HandleAllocated()) UpdateScrollBars();
}

TcxCustomEditViewData* TcxCustomImage::CreateViewData() {
    return new TcxImageViewData(GetActiveProperties(), GetStyle(), GetIsInplace());
}

void TcxCustomImage::InitializeViewData(TcxCustomEditViewData* AViewData) {
    TcxCustomEdit::InitializeViewData(AViewData);
    // The cast holds because CreateViewData above makes this very class. Setting Edit is what
    // makes the calculation use the editor's picture and not a value.
    static_cast<TcxImageViewData*>(AViewData)->Edit = this;
}

void TcxCustomImage::GetDisplayText(AnsiString& Text) {
    WideString W;
    // Goes through GetEditValue, so the whole picture is encoded just to learn whether the value
    // is null.
    GetProperties()->GetDisplayText(GetEditValue(), W, false);
    Text = WideToAnsi(W);
}

void TcxImage::Published(TPublisher& P) {
    PublishEditControl(P,
                       epAlign | epAutoSize | epFontAndHint | epClick | epDblClick | epContextPopup | epDrag |
                           epEditing | epMouseEnterLeave,
                       false);
    P.Prop("Picture", &TcxImage::GetPicture, &TcxImage::SetPicture);
    P.Prop("Properties", &TcxImage::GetImageProperties, &TcxImage::SetImageProperties);
}

// --- drawn without an editor

TClass TcxCustomImageProperties::GetViewInfoClass() { return TcxImageViewInfo::ClassRef(); }

TcxCustomEditViewData* TcxCustomImageProperties::CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) {
    // Edit is not set here, so this view data works from the value it is given and loads it into
    // the view info's own picture.
    return new TcxImageViewData(this, AStyle, AIsInplace);
}
