// The image editor: its value is a picture, kept as the graphic's stream in
// a string (what a binary field stores) and Null for no picture. It shows
// the picture scrolled, centred or stretched, and offers a context menu for
// the clipboard, files and one custom command.
//
// A stored value may carry an 8-byte graphic header before the stream
// (little-endian):
//   0 count 2 (1) | 2 type 2 (0x0100) | 4 size 4 (the string's length - 8)
// Values with it and without it load alike; nothing writes it.
//
// A picture that cannot be drawn (larger than any picture may be, data its
// decoder refuses, a value that is no picture of the editor's class) is
// never drawn by raising: the editor shows a placeholder, the background
// crossed corner to corner in gray, and says why once for each value, after
// the paint that found it. A file chosen to load that could not be drawn is
// told in a box, named, and not taken.
#pragma once

#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"

#include <cstddef>
#include <memory>
#include <vector>

class TPopupMenu;
class TMenuItem;
class TCustomImageList;
class TcxCustomImage;

// Posted by an image editor to itself after a paint that could not draw
// its picture: the telling of it waits until the paint is over.
constexpr UINT CM_PICTURENOTDRAWN = 0x806D;

enum TcxImageTransparency { gtDefault, gtOpaque, gtTransparent };
K_ENUM_INFO(TcxImageTransparency, gtDefault, gtOpaque, gtTransparent)
enum TcxPopupMenuItem { pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave, pmiCustom };
K_ENUM_INFO(TcxPopupMenuItem, pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave, pmiCustom)
using TcxPopupMenuItems = TSet<TcxPopupMenuItem, 7>;
K_SET_INFO(TcxPopupMenuItems)

using TcxImageAssignPictureEvent = TMethodPtr<void(TObject* Sender, TPicture* Picture)>;
K_EVENT_INFO(TcxImageAssignPictureEvent)
// Reason: what the program says of the picture (PictureNotDrawnText,
// PictureTooLargeText), without a name.
using TcxImageNotDrawnEvent = TMethodPtr<void(TObject* Sender, const AnsiString& Reason)>;

// A stream over bytes it does not own: reading only, writing writes nothing.
class TMemoryStreamReadOnly : public TCustomMemoryStream {
    K_CLASS(TMemoryStreamReadOnly, TCustomMemoryStream)
public:
    // Requires: Data stays alive and unchanged while the stream is used.
    TMemoryStreamReadOnly(const void* Data, Int64 Size) { SetPointer(const_cast<void*>(Data), Size); }
    LongInt Write(const void*, LongInt) override { return 0; }
};

// The graphic classes a picture value may name, in their fixed order
// (TBitmap, TIcon, TMetafile, TJPEGImage), each present once its class is
// registered with TPicture.
std::vector<TGraphicClass> GetGraphicClassList();
// The class of the list with that name (any case); null when none.
TGraphicClass FindGraphicClassByName(const AnsiString& AName);
// A value that is not a string, an empty one or one that does not load
// clears the picture; a string loads as a graphic of GraphicClass (the
// picture's bitmap without a class), after the graphic header when it has one.
// Returns why a string that is not empty did not load (PictureNotDrawnText
// without a name), or empty.
AnsiString LoadPictureFromValue(TPicture* APicture, TGraphicClass AGraphicClass, const Variant& AValue);
// The graphic's stream as a string of bytes (empty for no graphic).
AnsiString SavePictureToString(TPicture* APicture);
// No graphic, or an empty one.
bool IsPictureEmpty(TPicture* APicture);
// The menu images, in menu order (cut, copy, paste, delete, load, save).
TCustomImageList* GetImageEditMenuImages();
// The clipboard format of a picture of a class the clipboard has no own format for.
UINT GetPictureClipboardFormat();

class TcxPopupMenuLayout : public TPersistent {
    K_CLASS(TcxPopupMenuLayout, TPersistent)
public:
    explicit TcxPopupMenuLayout(TPersistent* AOwner = nullptr) : FOwner(AOwner) {}
    ~TcxPopupMenuLayout() override;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    TcxPopupMenuItems GetMenuItems() const { return FMenuItems; }
    void SetMenuItems(TcxPopupMenuItems Value) { FMenuItems = Value; }
    const AnsiString& GetCustomMenuItemCaption() const { return FCustomMenuItemCaption; }
    void SetCustomMenuItemCaption(const AnsiString& Value) { FCustomMenuItemCaption = Value; }
    // Created when first read.
    TBitmap* GetCustomMenuItemGlyph();
    // Null frees the glyph; a bitmap is copied.
    void SetCustomMenuItemGlyph(TBitmap* Value);
    bool IsCustomMenuItemGlyphStored() const { return FGlyph && !FGlyph->GetEmpty(); }
    bool HasCustomMenuItemGlyph() const { return FGlyph != nullptr; }

private:
    TPersistent* FOwner;
    TcxPopupMenuItems FMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave};
    AnsiString FCustomMenuItemCaption;
    TBitmap* FGlyph = nullptr;
};

class TcxCustomImageProperties : public TcxCustomEditProperties {
    K_CLASS(TcxCustomImageProperties, TcxCustomEditProperties)
public:
    // Drawn without an editor (grid cells): the view info and view data its editor uses.
    TClass GetViewInfoClass() override;
    TcxCustomEditViewData* CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
public:
    explicit TcxCustomImageProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomImageProperties() override;
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

    bool CanValidate() override { return true; }
    const TComponentMeta* GetContainerClass() override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    int GetSpecialFeatures() override { return TcxCustomEditProperties::GetSpecialFeatures() | esfMinSize; }
    bool CanResetEditValue() override { return true; }
    int GetEditValueSource(bool) override { return 0; }
    void ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                              TObject* AEdit) override;

    virtual TGraphicClass GetDefaultGraphicClass();
    // GraphicClass, or TBitmap when none is set and AForPaste.
    virtual TGraphicClass GetGraphicClass(bool AForPaste = false);

    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& Value) { Set(FCaption, Value); }
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool Value) { Set(FCenter, Value); }
    const AnsiString& GetCustomFilter() const { return FCustomFilter; }
    void SetCustomFilter(const AnsiString& Value) { FCustomFilter = Value; }
    TGraphicClass GetGraphicClassRef() const { return FGraphicClass; }
    void SetGraphicClass(TGraphicClass Value) { Set(FGraphicClass, Value); }
    AnsiString GetGraphicClassName() const;
    // A name not in the graphic class list changes nothing; empty sets none.
    void SetGraphicClassName(const AnsiString& Value);
    bool IsGraphicClassNameStored();
    TcxImageTransparency GetGraphicTransparency() const { return FGraphicTransparency; }
    void SetGraphicTransparency(TcxImageTransparency Value) { Set(FGraphicTransparency, Value); }
    TcxPopupMenuLayout* GetPopupMenuLayout() const { return FPopupMenuLayout; }
    void SetPopupMenuLayout(TcxPopupMenuLayout* Value) { FPopupMenuLayout->Assign(Value); }
    bool GetShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(bool Value) { Set(FShowFocusRect, Value); }
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value) { Set(FStretch, Value); }
    static constexpr int DefaultContentHeight = 15;

    TcxImageAssignPictureEvent OnAssignPicture;
    TNotifyEvent OnCustomClick;

private:
    template <class T> void Set(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }
    void ReadIsGraphicClassNameEmpty(TReader* Reader);
    void WriteIsGraphicClassNameEmpty(TWriter* Writer);

    AnsiString FCaption;
    bool FCenter = true;
    AnsiString FCustomFilter;
    TGraphicClass FGraphicClass = nullptr;
    TcxImageTransparency FGraphicTransparency = gtDefault;
    TcxPopupMenuLayout* FPopupMenuLayout;
    bool FShowFocusRect = true;
    bool FStretch = false;
};

class TcxImageProperties : public TcxCustomImageProperties {
    K_CLASS(TcxImageProperties, TcxCustomImageProperties)
public:
    explicit TcxImageProperties(TPersistent* AOwner = nullptr) : TcxCustomImageProperties(AOwner) {}
    static void Published(TPublisher& P);
    TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& V) { OnChange = V; }
    TNotifyEvent GetOnEditValueChanged() const { return OnEditValueChanged; }
    void SetOnEditValueChanged(const TNotifyEvent& V) { OnEditValueChanged = V; }
    TcxImageAssignPictureEvent GetOnAssignPicture() const { return OnAssignPicture; }
    void SetOnAssignPicture(const TcxImageAssignPictureEvent& V) { OnAssignPicture = V; }
    TNotifyEvent GetOnCustomClick() const { return OnCustomClick; }
    void SetOnCustomClick(const TNotifyEvent& V) { OnCustomClick = V; }
    bool GetImmediatePost() const { return ImmediatePost; }
    void SetImmediatePost(bool V) { ImmediatePost = V; }
};

class TcxImageViewInfo : public TcxCustomEditViewInfo {
    K_CLASS(TcxImageViewInfo, TcxCustomEditViewInfo)
public:
    TcxImageViewInfo() = default;
    ~TcxImageViewInfo() override;
    void Paint(TcxCanvas* ACanvas) override;
    // The rectangle the picture is drawn into within the client rectangle.
    TRect GetPictureRect() const;
    // Loads a value into the view info's own picture (created when missing).
    TPicture* OwnPicture();

    TPicture* Picture = nullptr;
    // Why the value shown did not load into Picture (then empty); drawn as
    // the placeholder.
    AnsiString Unreadable;
    // Set by Paint: why the picture was not drawn and the placeholder shown
    // instead; empty when it was drawn or there was none.
    AnsiString NotDrawn;
    AnsiString Caption;
    bool Center = true;
    bool Stretch = false;
    bool ShowFocusRect = false;
    int LeftOffset = 0, TopOffset = 0;

private:
    // Draws Shown (Picture's graphic) into P, clipped to what the canvas
    // shows; false, with NotDrawn set, when it cannot be drawn.
    bool DrawPicture(TcxCanvas* ACanvas, const TRect& P);
    void DrawPlaceholder(TcxCanvas* ACanvas, const TRect& R);
    bool FOwnsPicture = false;
    std::unique_ptr<TBitmap> FCache;
};

class TcxImageViewData : public TcxCustomEditViewData {
    K_CLASS(TcxImageViewData, TcxCustomEditViewData)
public:
    using TcxCustomEditViewData::TcxCustomEditViewData;
    TcxCustomImageProperties* GetProperties() const {
        return static_cast<TcxCustomImageProperties*>(Properties);
    }
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void ValueToDisplay(const Variant& AEditValue, TcxImageViewInfo* AViewInfo);
    // A cell drawn without an editor (a grid's picture cell) shows the value.
    void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue,
                              TcxCustomEditViewInfo* AViewInfo) override;
    void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                            const TcxEditSizeProperties& ASizeProperties) override;

    TcxCustomImage* Edit = nullptr;
    bool HasValue = false;
    Variant Value;
};

class TcxCustomImage : public TcxCustomEdit {
    K_CLASS(TcxCustomImage, TcxCustomEdit)
public:
    explicit TcxCustomImage(TComponent* AOwner = nullptr);
    ~TcxCustomImage() override;
    TcxCustomImageProperties* GetProperties() {
        return static_cast<TcxCustomImageProperties*>(GetActiveProperties());
    }
    TcxImageViewInfo* GetImageViewInfo() const { return static_cast<TcxImageViewInfo*>(GetViewInfo()); }

    TPicture* GetPicture() const { return FPicture; }
    void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
    TPopupMenu* GetEditPopupMenu() const { return FEditPopupMenu; }

    const Variant& GetEditValue() const override;
    void InternalSetEditValue(const Variant& Value, bool AValidateEditValue) override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void Clear() override;
    bool CanAutoSize() override;
    bool CanAutoWidth() override { return true; }
    TcxCustomEditViewData* CreateViewData() override;
    void InitializeViewData(TcxCustomEditViewData* AViewData) override;
    void GetDisplayText(AnsiString& Text) override;
    void PropertiesChanged(TObject* Sender) override;
    // Also while a file dialog of the editor is open.
    bool IsEditFocused() override;

    // Once for each value the editor could not draw, after the paint that
    // found it (never from within a paint).
    TcxImageNotDrawnEvent OnPictureNotDrawn;
    // Why the value shown could not be drawn at its last paint, or did not
    // load; empty when it was drawn.
    AnsiString GetNotDrawnReason() const;
    // Why the value did not load into the picture, or empty.
    const AnsiString& GetUnreadableReason() const { return FUnreadable; }

    virtual bool CanPasteFromClipboard();
    virtual void DoCustomClick();
    virtual TGraphicClass GetGraphicClass(bool AForPaste = false);

    // Asks for a picture file and takes it whole, or not at all: a file that
    // does not load, or whose picture cannot be drawn, is told once in a box
    // naming it and why, and the editor keeps its picture.
    void LoadFromFile();
    void SaveToFile();
    // Builds (on first use) and updates the context menu's items.
    void PreparePopupMenu();
    // A menu command by its item's tag, as a click runs it.
    void RunMenuCommand(int ATag);
    // The view offsets follow the scroll positions.
    int GetLeftOffset() const { return FLeftOffset; }
    int GetTopOffset() const { return FTopOffset; }
    bool GetDialogShowing() const { return FDialogShowing; }

protected:
    bool NeedsScrollBars() override { return true; }
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void BoundsChanged() override;
    void Paint() override;
    void WndProc(TMessage& Message) override;

private:
    void PictureChanged(TObject* Sender);
    void MenuItemClick(TObject* Sender);
    // Runs a command with the user-action flag set.
    template <class F> void AsUser(F&& Command);

    TPicture* FPicture;
    TPopupMenu* FEditPopupMenu = nullptr;
    mutable Variant FValueCache;
    bool FLoadingValue = false;
    bool FDialogShowing = false;
    bool FUserActing = false;
    int FLeftOffset = 0, FTopOffset = 0;
    AnsiString FUnreadable;
    // What the last paint could not draw, and whether it was told for the
    // value shown; a value loaded again unchanged is not told again.
    AnsiString FNotDrawn;
    bool FNotDrawnTold = false;
    std::size_t FValueHash = 0;
};

class TcxImage : public TcxCustomImage {
    K_CLASS(TcxImage, TcxCustomImage)
public:
    explicit TcxImage(TComponent* AOwner = nullptr) : TcxCustomImage(AOwner) {}
    static void Published(TPublisher& P);
    TcxImageProperties* GetImageProperties() const {
        return static_cast<TcxImageProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetImageProperties(TcxImageProperties* Value) { SetProperties(Value); }
};
