// The tabbed pager: a strip of self-drawn tabs along one edge and exactly
// one visible page beside it. The pager keeps its pages in tab order, takes
// its colours from a styler (its own internal one when none is assigned),
// and carries small glow buttons at the strip's end (scrolling, page list,
// closed pages, close) or on its tabs. Implemented by:
//   AdvOfficePager.cpp          the page list, switching, events, styler link
//   AdvOfficePage.cpp           the page
//   AdvOfficePagerLayout.cpp    geometry, hit testing and scrolling
//   AdvOfficePagerButtons.cpp   button settings, buttons, menus, closing
//   AdvOfficePagerPaint.cpp     tab row and tab painting
//   AdvOfficePagerContent.cpp   a tab's image and caption
//   AdvOfficePagerMouse.cpp     mouse, fades, pulse, reordering
//   AdvOfficePagerKeyboard.cpp  keys, accelerators, shortcut hints
//   AdvOfficePagerDock.cpp      docked controls on pages of their own
#pragma once

#include "controls/AdvGDIP.h"
#include "controls/AdvGlowButton.h"
#include "controls/pager/AdvOfficePagerAppearance.h"
#include "platform/vcl/Controls.h"

#include <array>
#include <vector>

// Only pointers and references to these types appear below, so forward declarations are enough
// here; a source file that calls into one of them has to include its real header. TAdvOfficePager
// must be named before TAdvOfficePage, because the page points to its pager and the pager's list
// points back to its pages.
class TAdvOfficePage;
class TAdvOfficePager;
class TCustomAdvOfficePagerStyler;
class TPagerTabScroller;
class TArrowWindow;
class TAdvHintInfo;
class TGDIPPicture;
class TCustomImageList;
class TPopupMenu;
class TStringList;
class TTimer;
class TShortCutHintWindow;
class TBitmap;
class TCustomForm;
class TReader;
class TFiler;

// cpRight comes first and so has the value 0. The macro on the next line names the enumerators
// again, so a value added to the enum has to be added there as well.
enum TCloseOnTabPos { cpRight, cpLeft };
K_ENUM_INFO(TCloseOnTabPos, cpRight, cpLeft)

// The framework's tab controls have an OnChanging of another shape.
namespace AdvOfficePagerTypes {
using TTabChangingEvent =
    TMethodPtr<void(TObject* Sender, Integer FromPage, Integer ToPage, bool& AllowChange)>;
}
using TTabClickEvent = TMethodPtr<void(TObject* Sender, Integer PageIndex)>;
using TTabEvent = TMethodPtr<void(TObject* Sender, Integer PageIndex)>;
using TTabMovedEvent = TMethodPtr<void(TObject* Sender, Integer FromPos, Integer ToPos)>;
using TDrawTabEvent = TMethodPtr<void(TObject* Sender, Integer TabIndex, TRect TabRect)>;
using TOnClosePage = TMethodPtr<void(TObject* Sender, Integer PageIndex, bool& Allow)>;
using TOnClosedPage = TMethodPtr<void(TObject* Sender, Integer PageIndex)>;
using TOnPageListClick = TMethodPtr<void(TObject* Sender, Integer X, Integer Y)>;
using TClosedListClick = TMethodPtr<void(TObject* Sender, Integer X, Integer Y)>;

// The registered message that frees a close button after its click.
UINT OPDESTROYCLOSEBTN();

// What the user can set for the strip's buttons: which ones are wanted, their pictures and their
// hints. Flags and pictures are set through the two shared helpers SetFlag and SetPicture, and
// FOnChange is the one link back to the owner. The buttons themselves are members of the pager and
// the page, not of this class.
class TPageButtonSettings : public TPersistent {
    K_CLASS(TPageButtonSettings, TPersistent)
public:
    TPageButtonSettings();
    ~TPageButtonSettings() override;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    bool GetCloseButton() const { return FCloseButton; }
    void SetCloseButton(bool Value) { SetFlag(FCloseButton, Value); }
    bool GetPageListButton() const { return FPageListButton; }
    void SetPageListButton(bool Value) { SetFlag(FPageListButton, Value); }
    bool GetClosedListButton() const { return FClosedListButton; }
    void SetClosedListButton(bool Value) { SetFlag(FClosedListButton, Value); }
    bool GetFirstButton() const { return FFirstButton; }
    void SetFirstButton(bool Value) { SetFlag(FFirstButton, Value); }
    bool GetLastButton() const { return FLastButton; }
    void SetLastButton(bool Value) { SetFlag(FLastButton, Value); }
    bool GetScrollButtonsAlways() const { return FScrollButtonsAlways; }
    void SetScrollButtonsAlways(bool Value) { SetFlag(FScrollButtonsAlways, Value); }

    TGDIPPicture* GetCloseButtonPicture() const { return FCloseButtonPicture; }
    void SetCloseButtonPicture(TGDIPPicture* Value) { SetPicture(FCloseButtonPicture, Value); }
    TGDIPPicture* GetPageListButtonPicture() const { return FPageListButtonPicture; }
    void SetPageListButtonPicture(TGDIPPicture* Value) { SetPicture(FPageListButtonPicture, Value); }
    TGDIPPicture* GetClosedListButtonPicture() const { return FClosedListButtonPicture; }
    void SetClosedListButtonPicture(TGDIPPicture* Value) { SetPicture(FClosedListButtonPicture, Value); }
    TGDIPPicture* GetScrollButtonPrevPicture() const { return FScrollButtonPrevPicture; }
    void SetScrollButtonPrevPicture(TGDIPPicture* Value) { SetPicture(FScrollButtonPrevPicture, Value); }
    TGDIPPicture* GetScrollButtonNextPicture() const { return FScrollButtonNextPicture; }
    void SetScrollButtonNextPicture(TGDIPPicture* Value) { SetPicture(FScrollButtonNextPicture, Value); }
    TGDIPPicture* GetScrollButtonFirstPicture() const { return FScrollButtonFirstPicture; }
    void SetScrollButtonFirstPicture(TGDIPPicture* Value) { SetPicture(FScrollButtonFirstPicture, Value); }
    TGDIPPicture* GetScrollButtonLastPicture() const { return FScrollButtonLastPicture; }
    void SetScrollButtonLastPicture(TGDIPPicture* Value) { SetPicture(FScrollButtonLastPicture, Value); }
    // The pictures for tabs on the left or right.
    TGDIPPicture* GetScrollButtonDownPicture() const { return FScrollButtonDownPicture; }
    // The four pictures for vertical tabs have getters but no setters. From outside they can be
    // altered only in place, through the returned pointer.
    TGDIPPicture* GetScrollButtonUpPicture() const { return FScrollButtonUpPicture; }
    TGDIPPicture* GetScrollButtonDownLastPicture() const { return FScrollButtonDownLastPicture; }
    TGDIPPicture* GetScrollButtonUpFirstPicture() const { return FScrollButtonUpFirstPicture; }

    const AnsiString& GetCloseButtonHint() const { return FCloseButtonHint; }
    // A hint is just stored. Unlike the flag and picture setters, the hint setters call no helper,
    // so assigning one does not by itself report a change to the owner.
    void SetCloseButtonHint(const AnsiString& Value) { FCloseButtonHint = Value; }
    const AnsiString& GetPageListButtonHint() const { return FPageListButtonHint; }
    void SetPageListButtonHint(const AnsiString& Value) { FPageListButtonHint = Value; }
    const AnsiString& GetClosedListButtonHint() const { return FClosedListButtonHint; }
    void SetClosedListButtonHint(const AnsiString& Value) { FClosedListButtonHint = Value; }
    const AnsiString& GetScrollButtonPrevHint() const { return FScrollButtonPrevHint; }
    void SetScrollButtonPrevHint(const AnsiString& Value) { FScrollButtonPrevHint = Value; }
    const AnsiString& GetScrollButtonNextHint() const { return FScrollButtonNextHint; }
    void SetScrollButtonNextHint(const AnsiString& Value) { FScrollButtonNextHint = Value; }
    const AnsiString& GetScrollButtonFirstHint() const { return FScrollButtonFirstHint; }
    void SetScrollButtonFirstHint(const AnsiString& Value) { FScrollButtonFirstHint = Value; }
    const AnsiString& GetScrollButtonLastHint() const { return FScrollButtonLastHint; }
    void SetScrollButtonLastHint(const AnsiString& Value) { FScrollButtonLastHint = Value; }

    // Set when the published picture changed; never cleared but by the
    // pager's stored flags.
    bool GetNextPictureChanged() const { return FNextPictureChanged; }
    void SetNextPictureChanged(bool Value) { FNextPictureChanged = Value; }
    bool GetPrevPictureChanged() const { return FPrevPictureChanged; }
    void SetPrevPictureChanged(bool Value) { FPrevPictureChanged = Value; }
    // The flags for the first and last pictures can be read but not set from outside, whereas the
    // next and previous ones also have setters, which the pager's properties of the same names
    // need.
    bool GetFirstPictureChanged() const { return FFirstPictureChanged; }
    bool GetLastPictureChanged() const { return FLastPictureChanged; }

    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

private:
    // Takes the member by reference, so one helper can write whichever flag the calling setter
    // names. A new flag needs only a field and a one-line setter to be handled like the others.
    void SetFlag(bool& Field, bool Value);
    // Field is a copy of the pointer, so the helper can change the picture object it points to but
    // cannot make the member point elsewhere. A pointer obtained from a getter therefore stays the
    // right one after a set, and Value does not become the settings' property.
    void SetPicture(TGDIPPicture* Field, TGDIPPicture* Value);
    // Has the shape of TNotifyEvent, so one method can be hooked to several pictures and told
    // apart by Sender.
    void PictureChanged(TObject* Sender);
    void Changed();
    // All six flags start false, so fresh settings ask for no button. The previous and next
    // buttons have no flag of their own; FScrollButtonsAlways is the only setting here that speaks
    // of scroll buttons as a group.
    bool FCloseButton = false;
    bool FPageListButton = false;
    bool FClosedListButton = false;
    bool FFirstButton = false;
    bool FLastButton = false;
    bool FScrollButtonsAlways = false;
    TGDIPPicture* FCloseButtonPicture = nullptr;
    TGDIPPicture* FPageListButtonPicture = nullptr;
    TGDIPPicture* FClosedListButtonPicture = nullptr;
    TGDIPPicture* FScrollButtonPrevPicture = nullptr;
    TGDIPPicture* FScrollButtonNextPicture = nullptr;
    TGDIPPicture* FScrollButtonFirstPicture = nullptr;
    TGDIPPicture* FScrollButtonLastPicture = nullptr;
    TGDIPPicture* FScrollButtonDownPicture = nullptr;
    TGDIPPicture* FScrollButtonUpPicture = nullptr;
    TGDIPPicture* FScrollButtonDownLastPicture = nullptr;
    TGDIPPicture* FScrollButtonUpFirstPicture = nullptr;
    AnsiString FCloseButtonHint = "Close";
    AnsiString FPageListButtonHint = "Page List";
    AnsiString FClosedListButtonHint = "Closed Pages";
    AnsiString FScrollButtonPrevHint = "Previous";
    AnsiString FScrollButtonNextHint = "Next";
    AnsiString FScrollButtonFirstHint = "First";
    AnsiString FScrollButtonLastHint = "Last";
    bool FNextPictureChanged = false;
    bool FPrevPictureChanged = false;
    bool FFirstPictureChanged = false;
    bool FLastPictureChanged = false;
    TNotifyEvent FOnChange;
};

// One page, in two roles: the window that holds the page's controls, and the record of its tab
// (caption, pictures, flags, fade levels). The tab is not a window; the pager draws it from the
// values kept here, which is why a change to many of these properties concerns the pager's surface
// and not the page's own.
class TAdvOfficePage : public TCustomControl {
    K_CLASS(TAdvOfficePage, TCustomControl)
public:
    // AOwner decides who frees the page, as for any VCL component; with null that is up to the
    // caller. Owner, Parent and pager are three separate links, so setting one here says nothing
    // about the other two.
    explicit TAdvOfficePage(TComponent* AOwner = nullptr);
    ~TAdvOfficePage() override;
    static void Published(TPublisher& P);
    void SetParent(TWinControl* AParent) override;

    TAdvOfficePager* GetAdvOfficePager() const { return FAdvOfficePager; }
    void SetAdvOfficePager(TAdvOfficePager* Value);

    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    // The narrow and the wide caption are separate fields, and neither getter falls back on the
    // other. Code that needs the text to show has to look at both.
    const WideString& GetWideCaption() const { return FWideCaption; }
    void SetWideCaption(const WideString& Value);
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TGDIPPicture* GetPicture() const { return FIPicture; }
    void SetPicture(TGDIPPicture* Value);
    TGDIPPicture* GetDisabledPicture() const { return FIDisabledPicture; }
    void SetDisabledPicture(TGDIPPicture* Value);
    // A flag of its own, apart from the Visible that the page inherits as a control. The same goes
    // for TabEnabled and the inherited Enabled.
    bool GetTabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    bool GetTabEnabled() const { return FTabEnabled; }
    void SetTabEnabled(bool Value);
    const AnsiString& GetTabHint() const { return FTabHint; }
    void SetTabHint(const AnsiString& Value) { FTabHint = Value; }
    bool GetShowClose() const { return FShowClose; }
    void SetShowClose(bool Value);
    bool GetShowCheckBox() const { return FShowCheckBox; }
    void SetShowCheckBox(bool Value);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);
    // The page has no field for its index; the position follows from the pager's list. That way
    // adding, removing or moving a page does not oblige the others to be renumbered, but a result
    // kept by a caller goes stale as soon as the list changes.
    Integer GetPageIndex() const;
    void SetPageIndex(Integer Value);
    TTabAppearance* GetTabAppearance() const { return FTabAppearance; }
    // Copies the settings into the page's own object, so Value stays the caller's and pointers to
    // the old object remain good. FTabAppearance is used unchecked and must exist by then; the
    // same holds for the setters of PageAppearance and Progress.
    void SetTabAppearance(TTabAppearance* Value) { FTabAppearance->Assign(Value); }
    // False at first: a page carries its own appearance object, but that is not what its tab is
    // drawn or measured with until this flag is set. Changing the object alone is therefore not
    // enough to give one tab another look.
    bool GetUseTabAppearance() const { return FUseTabAppearance; }
    void SetUseTabAppearance(bool Value);
    TVistaBackground* GetPageAppearance() const { return FPageAppearance; }
    void SetPageAppearance(TVistaBackground* Value) { FPageAppearance->Assign(Value); }
    bool GetUsePageAppearance() const { return FUsePageAppearance; }
    void SetUsePageAppearance(bool Value);
    TTabProgress* GetProgress() const { return FProgress; }
    void SetProgress(TTabProgress* Value) { FProgress->Assign(Value); }
    bool GetGlow() const { return FGlow; }
    void SetGlow(bool Value);
    TColor GetGlowColor() const { return FGlowColor; }
    // Only stored, with no repaint asked for here, so a new colour shows when the tab is next
    // painted.
    void SetGlowColor(TColor Value) { FGlowColor = Value; }
    TAdvHintInfo* GetOfficeHint() const { return FOfficeHint; }
    void SetOfficeHint(TAdvHintInfo* Value);
    const AnsiString& GetShortCutHint() const { return FShortCutHint; }
    void SetShortCutHint(const AnsiString& Value) { FShortCutHint = Value; }
    TShortCutHintPos GetShortCutHintPos() const { return FShortCutHintPos; }
    void SetShortCutHintPos(TShortCutHintPos Value) { FShortCutHintPos = Value; }
    TNotifyEvent GetOnShow() const { return FOnShow; }
    void SetOnShow(const TNotifyEvent& Value) { FOnShow = Value; }
    TNotifyEvent GetOnHide() const { return FOnHide; }
    void SetOnHide(const TNotifyEvent& Value) { FOnHide = Value; }

    // The tab's fade (driven by the pager's mouse handling).
    TTimer* GetFadeTimer() const { return FTimer; }
    // The fade getters bear other names than their fields: FadeStep reads FTimeInc, HoverLevel
    // reads FStepHover, SelectionLevel reads FStepMouse and FadeMode reads FGlowState. Hover and
    // selection have separate levels, so one can be at any height while the other runs.
    Integer GetFadeStep() const { return FTimeInc; }
    Integer GetHoverLevel() const { return FStepHover; }
    Integer GetSelectionLevel() const { return FStepMouse; }
    // 0 hover, 1 selection, 2 finished.
    Integer GetFadeMode() const { return FGlowState; }
    TAdvGlowButton* GetCloseButton() const { return FCloseButton; }
    TShortCutHintWindow* GetShortCutHintWindow() const { return FShortCutHintWindow; }
    void ShowShortCutHint();
    void HideShortCutHint();

protected:
    void Paint() override;
    // The VCL calls this before it aligns the child controls and lays them out in whatever
    // rectangle is left. Shrinking Rect keeps aligned children off the page's border.
    void AdjustClientRect(TRect& Rect) override;
    // Called while the page is being read from a form, at a time when its siblings and some of its
    // properties may not have been read yet.
    void ReadState(TReader* Reader) override;
    void CMShowingChanged(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;

private:
    // The pager can read and write the private fields directly. Before changing what a field means
    // or when it is set, look through the pager's sources too, not just the setters.
    friend class TAdvOfficePager;
    void FadeTimerTick(TObject* Sender);
    void PictureChanged(TObject* Sender);
    void TabAppearanceChanged(TObject* Sender);
    void TabAppearanceFontChanged(TObject* Sender);
    void PageAppearanceChanged(TObject* Sender);
    void ProgressChanged(TObject* Sender);
    void AppearanceUpdate();
    // Repaints the pager when there is one.
    void InvalidatePager();

    // Null for a page that belongs to no pager, which is how each page starts. Code reaching
    // through it has to test it first, as InvalidatePager does.
    TAdvOfficePager* FAdvOfficePager = nullptr;
    AnsiString FCaption;
    WideString FWideCaption;
    // -1 is the usual VCL value for no image; 0 would already be the first image of the list.
    Integer FImageIndex = -1;
    TGDIPPicture* FIPicture = nullptr;
    TGDIPPicture* FIDisabledPicture = nullptr;
    bool FTabVisible = true;
    bool FTabEnabled = true;
    AnsiString FTabHint;
    bool FShowClose = true;
    bool FShowCheckBox = false;
    bool FChecked = false;
    TTabAppearance* FTabAppearance = nullptr;
    bool FUseTabAppearance = false;
    TVistaBackground* FPageAppearance = nullptr;
    bool FUsePageAppearance = false;
    TTabProgress* FProgress = nullptr;
    bool FGlow = false;
    // TColor holds blue in the high byte and red in the low one, the reverse of web notation.
    // 0x0000FF has just the low byte set and is pure red.
    TColor FGlowColor = 0x0000FF;
    TAdvHintInfo* FOfficeHint = nullptr;
    AnsiString FShortCutHint;
    TShortCutHintPos FShortCutHintPos = shpTop;
    TNotifyEvent FOnShow;
    TNotifyEvent FOnHide;
    TTimer* FTimer = nullptr;
    Integer FTimeInc = 20;
    Integer FStepHover = 0;
    Integer FStepMouse = 0;
    // Starts at 2, finished, so a new page has no fade to run, and both levels above start at 0 to
    // match.
    Integer FGlowState = 2;
    TAdvGlowButton* FCloseButton = nullptr;
    TShortCutHintWindow* FShortCutHintWindow = nullptr;
    bool FUpdatingParent = false;
};

// The control that ties the parts together. The active, hot, pressed and hinted tabs are kept as
// indices into FAdvPages, so whatever changes the list must also look after these indices.
// Rectangles are not kept in fields: the layout methods work them out on request, and painting,
// hit testing and button placing can thus agree without a cache to refresh.
class TAdvOfficePager : public TCustomControl {
    K_CLASS(TAdvOfficePager, TCustomControl)
public:
    explicit TAdvOfficePager(TComponent* AOwner = nullptr);
    ~TAdvOfficePager() override;
    static void Published(TPublisher& P);
    void SetParent(TWinControl* AParent) override;
    // The VCL streams children this way: Proc is called once for each child to be written. The
    // order of the calls becomes the order in the form file, and so the order in which the pages
    // are read back.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

    // --- pages (AdvOfficePager.cpp)
    Integer GetPageCount() const { return static_cast<Integer>(FAdvPages.size()); }
    TAdvOfficePage* GetPage(Integer Index) const;
    TAdvOfficePage* GetActivePage() const;
    void SetActivePage(TAdvOfficePage* Page);
    Integer GetActivePageIndex() const { return FActivePageIndex; }
    void SetActivePageIndex(Integer Value);
    // The way from a page to its position, needed because pages do not store one. It compares
    // pointers, so the page must be the same object, not one with an equal caption.
    Integer IndexOfPage(TAdvOfficePage* Page) const;
    Integer AddPage(TAdvOfficePage* Page);
    void RemovePage(TAdvOfficePage* Page);
    void MovePage(Integer FromIndex, Integer ToIndex);
    void SelectPageByIndex(Integer Index);
    void SwitchToPageIndex(Integer Index);
    void SelectNextPage(bool Forward);
    // Called by the styler for every change, by kind (TPagerStylerChange).
    virtual void StylerChanged(Integer Kind);
    // The assigned styler, or the internal one.
    TCustomAdvOfficePagerStyler* GetCurrentStyler() const { return FCurrentStyler; }
    TCustomAdvOfficePagerStyler* GetInternalStyler() const { return FInternalStyler; }
    // False from the initialiser until the properties are in place. Setters run while a form is
    // still being read, and this tells them and other classes whether the pager can yet be laid
    // out.
    bool IsReady() const { return FPropertiesLoaded; }
    // The closed pages, as (Name, page) entries.
    TStringList* GetClosedList() const { return FClosedPageList; }
    TPagerTabScroller* GetScroller() const { return FTabScroller; }
    Integer GetHotIndex() const { return FHotPageIndex; }
    Integer GetDownIndex() const { return FDownPageIndex; }
    Integer GetHintIndex() const { return FHintPageIndex; }
    TTimer* GetPulseTimer() const { return FGlowTimer; }
    Integer GetPulseValue() const { return FStepGlow; }
    // Can be null: the member starts that way and the arrow has a creation method of its own,
    // CreateReorderIndicator.
    TArrowWindow* GetReorderIndicator() const { return FArrow; }
    bool IsShortCutMode() const { return FShortCutHintsShowing; }

    // --- layout (AdvOfficePagerLayout.cpp)
    // A canvas with the tab font of page Index (the styler's unless the page
    // uses its own), for measuring.
    TCanvas* MeasureCanvas(Integer Index);
    TFont* TabFont(Integer Index);
    TRect GetPageRect();
    TRect GetTabRowRect();
    TRect GetTabStripRect();
    TRect GetButtonsRect();
    TRect GetTabRect(Integer Index);
    void CalcTabRect(Integer Start, Integer Index, TRect& R, bool UseScroll);
    Integer TabAtPos(Integer X, Integer Y);
    TPoint GetTabImageSize(Integer Index);
    TSize GetTabTextSize(Integer Index);
    void CalcFixedTabContent(Integer Index, TRect& CloseRect, TRect& ImageRect, TRect& TextRect);
    TRect GetCheckBoxRect(Integer Index);
    bool PtInCheckBox(Integer Index, Integer X, Integer Y);
    bool IsPlainTabShape();
    Integer StartRampExtra();
    Integer EndRampExtra();
    Integer VisibleTabCount();
    // Gives two answers, the return value and Fits, so a caller interested in one of them still
    // has to supply a variable for the other.
    Integer CalcScrollMax(bool& Fits);
    void UpdateScroller();
    void ScrollFirst();
    void ScrollLast();
    void ScrollPrev();
    void ScrollNext();
    void PlacePages();

    // --- buttons (AdvOfficePagerButtons.cpp)
    TRect GetScrollButtonsRect();
    TRect GetFirstButtonRect();
    TRect GetPrevButtonRect();
    TRect GetNextButtonRect();
    TRect GetLastButtonRect();
    TRect GetClosedListButtonRect();
    TRect GetPageListButtonRect();
    // The one button rectangle that takes a page index. A close button can sit on a tab, where
    // each page has its own FCloseButton, or at the strip's end, where the pager has the single
    // FCloseButtonGlobal.
    TRect GetCloseButtonRect(Integer Index);
    void UpdateButtons();
    void UpdateClosedListButton();
    bool ReopenPage(TAdvOfficePage* Page);
    bool CloseButtonEnabled();
    // The click methods have the shape of TNotifyEvent, which is what MakeButton takes, so each
    // can be handed to it as the handler of a new button.
    void CloseButtonClick(TObject* Sender);
    void PageListButtonClick(TObject* Sender);
    void PageListItemClick(TObject* Sender);
    void ClosedListButtonClick(TObject* Sender);
    void ClosedListItemClick(TObject* Sender);
    void FirstButtonClick(TObject* Sender);
    void PrevButtonClick(TObject* Sender);
    void NextButtonClick(TObject* Sender);
    void LastButtonClick(TObject* Sender);
    // These button getters can return null. The members start null, and buttons are made and freed
    // one by one through MakeButton and FreeButton as the settings call for them, so test the
    // result and do not keep it across a change of settings.
    TAdvGlowButton* GetCloseButtonGlobal() const { return FCloseButtonGlobal; }
    TAdvGlowButton* GetPageListButton() const { return FPageListButton; }
    TAdvGlowButton* GetClosedListButton() const { return FClosedListButton; }
    TAdvGlowButton* GetFirstButton() const { return FButtonFirst; }
    TAdvGlowButton* GetPrevButton() const { return FButtonPrev; }
    TAdvGlowButton* GetNextButton() const { return FButtonNext; }
    TAdvGlowButton* GetLastButton() const { return FButtonLast; }
    bool AnyButton();

    // --- painting (AdvOfficePagerPaint.cpp, AdvOfficePagerContent.cpp)
    bool UseGlass();
    bool IsNeighbourOfActive(Integer Index);
    void InvalidateTab(Integer Index);
    void InvalidateTabRow();
    // TR is passed by value, so the method can cut pieces off it for the close button, image and
    // text without disturbing the caller's rectangle.
    void DrawTabContent(Integer Index, TRect TR, TColor TextColor);

    // --- mouse and fades (AdvOfficePagerMouse.cpp)
    void UpdateGlowTimer();
    bool HasGlowingTabs();
    void StartFade(Integer Index, Integer Step);

    // The docked control of the tab under the point, or nil.
    TWinControl* DockClientAtPos(Integer X, Integer Y);
    // The page whose child Client is, when the pager hosts Client.
    TAdvOfficePage* HostingPage(TControl* Client);

    // --- keyboard (AdvOfficePagerKeyboard.cpp)
    void ShowAllShortCutHints();
    void HideAllShortCutHints();

    // --- published properties
    TCustomAdvOfficePagerStyler* GetAdvOfficePagerStyler() const { return FAdvOfficePagerStyler; }
    void SetAdvOfficePagerStyler(TCustomAdvOfficePagerStyler* Value);
    TAntiAlias GetAntiAlias() const { return FAntiAlias; }
    void SetAntiAlias(TAntiAlias Value);
    TPageButtonSettings* GetButtonSettings() const { return FButtonSettings; }
    void SetButtonSettings(TPageButtonSettings* Value);
    bool GetCloseOnTab() const { return FCloseOnTab; }
    void SetCloseOnTab(bool Value);
    TCloseOnTabPos GetCloseOnTabPosition() const { return FCloseOnTabPos; }
    void SetCloseOnTabPosition(TCloseOnTabPos Value);
    TPopupMenu* GetClosedListMenu() const { return FClosedListMenu; }
    void SetClosedListMenu(TPopupMenu* Value);
    TCustomImageList* GetDisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* Value);
    Integer GetFixedTabs() const { return FFixedTabs; }
    void SetFixedTabs(Integer Value);
    bool GetFreeOnClose() const { return FFreeOnClose; }
    // Setters written out in this class, such as this one, ShowTabHint and TabReorder, only store
    // the value. Nothing is repainted or laid out at the assignment; the new value counts when the
    // code that uses it next runs.
    void SetFreeOnClose(bool Value) { FFreeOnClose = Value; }
    bool GetGlow() const { return FGlow; }
    void SetGlow(bool Value) { FGlow = Value; }
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TAdvHintInfo* GetOfficeHint() const { return FOfficeHint; }
    void SetOfficeHint(TAdvHintInfo* Value);
    Integer GetPageMargin() const { return FPageMargin; }
    void SetPageMargin(Integer Value);
    TPopupMenu* GetPageListMenu() const { return FPageListMenu; }
    void SetPageListMenu(TPopupMenu* Value);
    bool GetRotateTabLeftRight() const { return FRotateTabLeftRight; }
    void SetRotateTabLeftRight(bool Value);
    bool GetShowCloseOnNonSelectedTabs() const { return FShowCloseOnNonSelectedTabs; }
    void SetShowCloseOnNonSelectedTabs(bool Value);
    bool GetShowNonSelectedTabs() const { return FShowNonSelectedTabs; }
    void SetShowNonSelectedTabs(bool Value);
    bool GetShowShortCutHints() const { return FShowShortCutHints; }
    void SetShowShortCutHints(bool Value) { FShowShortCutHints = Value; }
    bool GetShowTabHint() const { return FShowTabHint; }
    void SetShowTabHint(bool Value) { FShowTabHint = Value; }
    AdvOfficePagerTypes::TTabPosition GetTabPosition() const { return FTabPosition; }
    void SetTabPosition(AdvOfficePagerTypes::TTabPosition Value);
    bool GetTabReorder() const { return FTabReorder; }
    void SetTabReorder(bool Value) { FTabReorder = Value; }
    TColor GetTabReorderIndicatorColor() const { return FTabReorderIndicatorColor; }
    void SetTabReorderIndicatorColor(TColor Value) { FTabReorderIndicatorColor = Value; }
    TPagerTabSettings* GetTabSettings() const { return FTabSettings; }
    void SetTabSettings(TPagerTabSettings* Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    AnsiString GetVersion() const;
    // Whatever is written, for instance by a form being loaded, is dropped. The text comes from
    // GetVersion alone.
    void SetVersion(const AnsiString&) {}
    bool GetNextPictureChanged() const;
    // The pager has no field for these two flags; they belong to the button settings, which offer
    // the matching getters and setters.
    void SetNextPictureChanged(bool Value);
    bool GetPrevPictureChanged() const;
    void SetPrevPictureChanged(bool Value);

    // The events are plain public members, so assigning one runs no code. OnChanging is asked
    // beforehand, and its handler can refuse through the reference AllowChange; OnChange carries
    // nothing but the sender and so cannot refuse.
    AdvOfficePagerTypes::TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;
    TTabClickEvent OnTabClick, OnTabRightClick, OnTabDblClick, OnTabCheckBoxClick;
    TTabEvent OnTabMouseEnter, OnTabMouseLeave;
    TTabMovedEvent OnTabMoved;
    TDrawTabEvent OnDrawTab;
    // The same pair of before and after as for switching: Allow lets a handler refuse the closing,
    // while OnClosedPage has no such parameter because it reports something done.
    TOnClosePage OnClosePage;
    TOnClosedPage OnClosedPage;
    TOnPageListClick OnPageListClick;
    TClosedListClick OnClosedListClick;
    TNotifyEvent OnFirstClick, OnLastClick, OnPrevClick, OnNextClick;

protected:
    // The VCL calls this when the whole form has been read. Until then the setters run in the
    // order of the file, perhaps before the pages, image lists or styler they depend on are there,
    // so work that needs several of them together has to wait for this point.
    void Loaded() override;
    // The VCL calls this with opRemove when a linked component is being destroyed. The pager holds
    // bare pointers to image lists, menus and a styler, and one not cleared at that moment would
    // be left dangling. A new property that refers to a component needs its own branch here.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;
    // The VCL's hook for saving and loading values that are not published properties. Names used
    // here become part of the form file, so renaming one makes older forms unreadable in that
    // place.
    void DefineProperties(TFiler* Filer) override;
    void Paint() override;
    // Called by the VCL when the children need laying out, as after a resize. The pages are
    // children too, and the space they may take is what the tab row leaves over.
    void AlignControls(TControl* AControl, TRect& Rect) override;
    // Each message for the window comes through here first, ahead of the CM and WM handlers below.
    // Code added here runs for all of them, mouse moves and paints included, so keep it short and
    // pass on what it does not handle.
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    // Returning true marks the wheel message as used; after false the VCL goes on to offer it to
    // the parent.
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void CMVisibleChanged(TMessage& M) override;
    // MouseMove is no longer called once the pointer is off the control, so leaving by the edge is
    // reported by this message and not by a move from one tab to another.
    void CMMouseLeave(TMessage& M) override;
    // The tabs are not controls and so have no hints in the VCL's sense. The text has to be picked
    // by the pointer's position at the moment the hint is about to show.
    void CMHintShow(TMessage& M) override;
    // In the designer a press on a tab switches pages; elsewhere the
    // designer keeps the mouse.
    void CMDesignHitTest(TMessage& M);
    // The VCL sends this for keys such as Tab before the focused control gets them, which lets the
    // pager answer even when the focus is on a control inside a page.
    void CMDialogKey(TMessage& M) override;
    // Offered to the form's controls in turn until one reports it as handled. A nonzero result
    // ends the search, so it must be given just for characters that really belong to a tab.
    void CMDialogChar(TMessage& M) override;
    void CMFocusChanged(TMessage& M) override;
    void WMSize(TMessage& M) override;
    void WMKeyDown(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    // Windows asks here which keys the control wants for itself. Without DLGC_WANTARROWS in the
    // answer the arrow keys move the focus between controls and do not arrive in WMKeyDown.
    void WMGetDlgCode(TMessage& M) override;
    // Windows sends a double click as down, up, double click, up. The second press comes in here
    // in place of WMLButtonDown, so anything that must happen on every press has to be covered in
    // both.
    void WMLButtonDblClk(TMessage& M) override;
    void WMLButtonDown(TMessage& M) override;
    // Docking: every docked control gets a page of its own.
    void CMDockClient(TMessage& M) override;
    void CMUnDockClient(TMessage& M) override;
    void CMDockNotification(TMessage& M) override;
    void DoAddDockClient(TControl* Client, const TRect& ARect) override;
    void DoRemoveDockClient(TControl* Client) override;
    void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    // One tab: body, frame lines, check box, content.
    virtual void DrawTab(TCanvas* Canvas, Integer Index);

private:
    // Friendship goes both ways: the page can also reach the pager's private members, so the two
    // classes have to be changed together.
    friend class TAdvOfficePage;
    void TabSettingsChanged(TObject* Sender);
    void ButtonSettingsChanged(TObject* Sender);
    void InvalidatePages();
    void CloseButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    TAdvGlowButton* MakeButton(TNotifyEvent OnClick);
    // Takes the pointer by reference so that the member itself can be reset. With a copy, the
    // member and its public getter would go on giving out a freed button.
    void FreeButton(TAdvGlowButton*& Button);
    // A button cannot be deleted inside its own click, since the call would return into a freed
    // object. A posted message is handled after the click has unwound. The message number comes
    // from a function because a registered message gets its number at run time, so it cannot serve
    // as a case label.
    void PostCloseButtonDestroy(TAdvGlowButton* Button);
    void SetButtonLook(TAdvGlowButton* Button, TGDIPPicture* Picture, const AnsiString& Hint);
    void PlaceButton(TAdvGlowButton* Button, const TRect& R);
    // Painting.
    void DrawTabs(TCanvas* Canvas);
    void DrawButtonsFrame(TCanvas* Canvas);
    TTabAppearance* TabAppearanceOf(TAdvOfficePage* Page) const;
    // Declared here and defined in a source file. Methods may name it as a parameter or result
    // here, but can be called only where the full definition is seen. TTabContent below works the
    // same way.
    struct TTabLook;
    TTabLook TabLook(Integer Index);
    void DrawTabBody(TCanvas* Canvas, Integer Index, const TRect& TR, const TTabLook& Look);
    void DrawTabFrameLines(TCanvas* Canvas, Integer Index, const TRect& TR, const TTabLook& Look,
                           bool Rotated, const std::array<TColor, 4>& Corners);
    void DrawTabCheckBox(TCanvas* Canvas, Integer Index);
    void KeepButtonsOverTab(TCanvas* Canvas, const TRect& TR);
    struct TTabContent;
    // First step of drawing a tab's inside. The plan it returns is then handed by reference to the
    // image, text and picture steps, so what one step changes in it is seen by the next and their
    // order matters.
    TTabContent PlanTabContent(TAdvOfficePage* Page, Integer Index, TRect TR);
    void PlaceTabImage(TCanvas* Canvas, TTabContent& P);
    TRect DrawTabText(TCanvas* Canvas, TTabContent& P, TColor TextColor);
    // Needs the text's box, the kind of rectangle DrawTabText returns, so the caption has to be
    // dealt with before the picture.
    void DrawTabPicture(TCanvas* Canvas, TTabContent& P, const TRect& TextBox);
    // Mouse.
    void LeaveHotTab(Integer Hot);
    void GlowTimerTick(TObject* Sender);
    void CreateReorderIndicator();
    // Keyboard.
    void FormWndProc(TMessage& Message);

    // The position in this list is both the tab order and the page index used all through the
    // class. The vector holds bare pointers: erasing an entry takes the page out of the strip but
    // does not free it.
    std::vector<TAdvOfficePage*> FAdvPages;
    // An index names a place, not a page. With pages A, B, C and C active this is 2; once A is
    // taken out, C stands at 1, and the index has to follow or it points past the end. -1 stands
    // for no active page.
    Integer FActivePageIndex = -1;
    Integer FHotPageIndex = -1;
    Integer FDownPageIndex = -1;
    Integer FHintPageIndex = -1;
    // The entries point to pages, so a page destroyed while it is closed has to be taken out of
    // this list as well as out of FAdvPages.
    TStringList* FClosedPageList = nullptr;
    // Three pointers with one rule: FCurrentStyler equals FAdvOfficePagerStyler when one is
    // assigned and FInternalStyler otherwise. Read colours through FCurrentStyler, and set it
    // again whenever the assigned styler changes or goes away.
    TCustomAdvOfficePagerStyler* FInternalStyler = nullptr;
    TCustomAdvOfficePagerStyler* FAdvOfficePagerStyler = nullptr;
    TCustomAdvOfficePagerStyler* FCurrentStyler = nullptr;
    TPagerTabScroller* FTabScroller = nullptr;
    TAdvGlowButton* FCloseButtonGlobal = nullptr;
    TAdvGlowButton* FPageListButton = nullptr;
    TAdvGlowButton* FClosedListButton = nullptr;
    TAdvGlowButton* FButtonFirst = nullptr;
    TAdvGlowButton* FButtonPrev = nullptr;
    TAdvGlowButton* FButtonNext = nullptr;
    TAdvGlowButton* FButtonLast = nullptr;
    // The pager's own menus, kept apart from FPageListMenu and FClosedListMenu, which are assigned
    // from outside, may be null and are not the pager's to free.
    TPopupMenu* FPageListMenuInternal = nullptr;
    TPopupMenu* FClosedListMenuInternal = nullptr;
    bool FPropertiesLoaded = false;
    bool FClosing = false;
    bool FIsGlassCapable = false;
    bool FThemedCheckBoxes = false;
    bool FShortenedStrip = false;
    bool FShortCutHintsShowing = false;
    AnsiString FShortCutChars;
    std::vector<TShortCutHintWindow*> FShortCutHintWindows;
    // The window procedure of the form, kept while FormWndProc stands in its place; messages have
    // to be passed on to it for the form to work. It must be put back on the form it came from,
    // held in FHookedForm, before the pager is gone, or the form would call into a freed object.
    TWndMethod FFormWndProc;
    TCustomForm* FHookedForm = nullptr;
    TArrowWindow* FArrow = nullptr;
    // DoAddDockClient is given the client and a rectangle but no page, and DoRemoveDockClient just
    // the client. These two pointers can carry the page concerned from one docking call to the
    // next and mean nothing between operations.
    TAdvOfficePage* FNewDockSheet = nullptr;
    TAdvOfficePage* FUndockingPage = nullptr;
    // The pulse has a single timer and a single value in the pager, so glowing tabs beat in step.
    // Hover and selection fades differ from tab to tab, and each page has its own timer for them.
    TTimer* FGlowTimer = nullptr;
    // Easily mixed up with the next field: FStepGlow is the pulse's present value, the one
    // GetPulseValue returns, and this is the step by which it moves.
    Integer FGlowStep = 20;
    Integer FStepGlow = 0;
    TBitmap* FButtonsBkg = nullptr;
    // Text is measured here, window or not.
    TBitmap* FMeasure = nullptr;

    TCustomAdvOfficePagerStyler* FAdvOfficePagerStylerStored = nullptr;
    TAntiAlias FAntiAlias = aaClearType;
    TPageButtonSettings* FButtonSettings = nullptr;
    bool FCloseOnTab = false;
    TCloseOnTabPos FCloseOnTabPos = cpRight;
    TPopupMenu* FClosedListMenu = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    Integer FFixedTabs = 0;
    bool FFreeOnClose = false;
    // True here, while a page's own FGlow starts false. With the defaults a tab is thus not marked
    // as glowing until its page is told to.
    bool FGlow = true;
    TCustomImageList* FImages = nullptr;
    TAdvHintInfo* FOfficeHint = nullptr;
    // In VCL streaming a value equal to the property's declared default is not written to the
    // form. An initialiser such as this one therefore has to agree with the default given in
    // Published; changing one alone alters forms that were saved with the old value.
    Integer FPageMargin = 1;
    TPopupMenu* FPageListMenu = nullptr;
    bool FRotateTabLeftRight = true;
    bool FShowCloseOnNonSelectedTabs = false;
    bool FShowNonSelectedTabs = false;
    bool FShowShortCutHints = false;
    bool FShowTabHint = false;
    AdvOfficePagerTypes::TTabPosition FTabPosition = AdvOfficePagerTypes::tpTop;
    bool FTabReorder = false;
    // In TColor's byte order the high byte is blue, so 0xFF0000 is pure blue, not red.
    TColor FTabReorderIndicatorColor = 0xFF0000;
    TPagerTabSettings* FTabSettings = nullptr;
    bool FTransparent = false;
};
