// The page control: a tab control whose tab i belongs to page i, a
// TcxTabSheet of which only the active one is visible.
#pragma once

#include "ui/foundation/cxPC.h"

#include <vector>

class TcxPageControl;
class TcxTabSheet;

using TcxPageChangingEvent = TMethodPtr<void(TObject* Sender, TcxTabSheet* NewPage, bool& AllowChange)>;

class TcxTabSheet : public TCustomControl {
    K_CLASS(TcxTabSheet, TCustomControl)
public:
    explicit TcxTabSheet(TComponent* AOwner = nullptr);
    ~TcxTabSheet() override;
    static void Published(TPublisher& P);

    TcxPageControl* GetPageControl() const { return FPageControl; }
    void SetPageControl(TcxPageControl* Value);
    TcxTab* GetTab() const;
    Integer GetTabIndex() const;
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    bool GetHighlighted() const { return FHighlighted; }
    void SetHighlighted(bool Value);
    bool GetTabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    Integer GetPageIndex() const;
    void SetPageIndex(Integer Value);

    TNotifyEvent OnShow, OnHide;

protected:
    void CreateParams(TCreateParams& Params) override;
    // A sheet read inside a page control joins it.
    void ReadState(TReader* Reader) override;
    void CMTextChanged(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void CMVisibleChanged(TMessage& M) override;
    void WndProc(TMessage& Message) override;

private:
    friend class TcxPageControl;
    void Changed();
    bool EraseWithTheme(HDC DC);
    TcxPageControl* FPageControl = nullptr;
    Integer FImageIndex = -1;
    bool FHighlighted = false, FTabVisible = true;
};

class TcxPageControl : public TcxCustomTabControl {
    K_CLASS(TcxPageControl, TcxCustomTabControl)
public:
    explicit TcxPageControl(TComponent* AOwner = nullptr);
    ~TcxPageControl() override;
    static void Published(TPublisher& P);

    bool GetTabEnabled(Integer TabIndex) override;
    bool HiddenTabsUnselectable() override { return true; }
    virtual void SelectPageOfTabIndex();
    bool CanChange(Integer NewTabIndex) override;
    void Change() override;
    virtual bool CanChangeActivePage(TcxTabSheet* NewPage);

    TcxTabSheet* GetActivePage() const { return FActivePage; }
    void SetActivePage(TcxTabSheet* Page);
    Integer GetActivePageIndex() const;
    void SetActivePageIndex(Integer Index);
    Integer GetPageCount() const { return static_cast<Integer>(FPages.size()); }
    TcxTabSheet* GetPage(Integer Index) const { return FPages.at(Index); }
    bool GetFocusable() const { return FFocusable; }
    void SetFocusable(bool Value) { FFocusable = Value; }
    TcxTabSheet* FindNextPage(TcxTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);

    TcxPageChangingEvent OnPageChanging;

    // The pages in page order, then the other children.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

    // The page of a docked client (nil when it has none here).
    TcxTabSheet* GetPageFromDockClient(TControl* Client) const;
    // The docked client a page holds (nil for an ordinary page).
    TWinControl* GetDockClientOfPage(TcxTabSheet* Page) const;
    // A dock drag over the control docks into its whole window; a client
    // that has a sheet here already is refused.
    void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) override;

protected:
    void Loaded() override;
    // A press on the tab of a docked client drags the client; a double
    // click floats it.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Docking: every docked control gets a page of its own.
    void CMDockClient(TMessage& M) override;
    void DoAddDockClient(TControl* Client, const TRect& ARect) override;
    void CMUnDockClient(TMessage& M) override;
    void DoRemoveDockClient(TControl* Client) override;
    void CMDockNotification(TMessage& M) override;

private:
    friend class TcxTabSheet;
    void ChangeActivePage(TcxTabSheet* Page);
    void InsertPage(TcxTabSheet* Page);
    void RemovePage(TcxTabSheet* Page);
    void UpdateTab(TcxTabSheet* Page);
    void MovePage(TcxTabSheet* Page, Integer NewIndex);

    TcxTabSheet* FActivePage = nullptr;
    bool FFocusable = true;
    bool FInserting = false;
    // The sheet being made for a docking client, and the sheet whose client
    // is leaving.
    TcxTabSheet* FNewDockSheet = nullptr;
    TcxTabSheet* FUndockingPage = nullptr;
    std::vector<TcxTabSheet*> FPages;
};
