// One button of the record navigator: the user's switches (enabled, hint,
// image, visibility) and an optional click handler of its own.
#pragma once

#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/ImgList.h"

class TPublisher;
class TcxCustomNavigatorButtons;

// The fifteen buttons by index: the index is also the default glyph, the
// property name in the collection and the number passed to the target.
enum TcxNavigatorButtonIndex : Integer {
    NBDI_FIRST = 0,
    NBDI_PRIORPAGE = 1,
    NBDI_PRIOR = 2,
    NBDI_NEXT = 3,
    NBDI_NEXTPAGE = 4,
    NBDI_LAST = 5,
    NBDI_INSERT = 6,
    NBDI_DELETE = 7,
    NBDI_EDIT = 8,
    NBDI_POST = 9,
    NBDI_CANCEL = 10,
    NBDI_REFRESH = 11,
    NBDI_SAVEBOOKMARK = 12,
    NBDI_GOTOBOOKMARK = 13,
    NBDI_FILTER = 14,
};

class TcxNavigatorButton : public TPersistent {
    K_CLASS(TcxNavigatorButton, TPersistent)
public:
    explicit TcxNavigatorButton(TcxCustomNavigatorButtons* AButtons);
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;

    // Enabled and the collection's verdict for this index.
    bool IsEnabled();
    // Hint, or the collection's default hint when Hint is empty.
    AnsiString GetHintText();
    // The collection's Images when assigned and ImageIndex >= 0, else the
    // default glyph list.
    TCustomImageList* GetGlyphImages();
    Integer GetGlyphIndex();
    TSize GetGlyphSize();
    // The button's own handler; else the collection's OnButtonClick and,
    // unless that says it is done, the collection's DoButtonClick.
    void Click();

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const AnsiString& GetHint() const { return FHint; }
    void SetHint(const AnsiString& Value) { FHint = Value; }
    Integer GetIndex() const { return FIndex; }
    void SetIndex(Integer Value) { FIndex = Value; }
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    // Visible goes to form files only once it has been written.
    bool IsVisibleStored() const { return FVisibleAssigned; }
    TNotifyEvent GetOnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& Value) { FOnClick = Value; }
    TcxCustomNavigatorButtons* GetButtons() const { return FButtons; }

private:
    void RefreshLayout();

    bool FEnabled = true;
    AnsiString FHint;
    Integer FIndex = -1;
    Integer FImageIndex = -1;
    bool FVisibleAssigned = false;
    bool FVisible = true;
    TNotifyEvent FOnClick;
    TcxCustomNavigatorButtons* FButtons;
};
