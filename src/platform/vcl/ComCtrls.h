// The common controls drawn by the layer: the page control with its tab
// sheets, and TRichEdit as a plain-text lines control (the lines, the font,
// no word wrap; its rich-text engine comes later with the report's
// rich-text object).
#pragma once

#include "platform/rtl/StringList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forward.h"

#include <memory>
#include <vector>

class TCustomRichEdit : public TCustomControl {
    K_CLASS(TCustomRichEdit, TCustomControl)
public:
    explicit TCustomRichEdit(TComponent* AOwner = nullptr);
    ~TCustomRichEdit() override;
    // The text, one string per line (Lines.Add, Lines.SaveToFile ...).
    TStrings* GetLines() const { return FLines; }
    void SetLines(TStrings* Value) { FLines->Assign(Value); }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetPlainText() const { return true; }
    void SetPlainText(bool) {}
    // The first line shown.
    Integer GetTopLine() const { return FTopLine; }
    void SetTopLine(Integer Value);
    void Clear() { FLines->Clear(); }
    TNotifyEvent OnChange;

protected:
    void Paint() override;

private:
    void LinesChanged(TObject* Sender);
    TStringList* FLines;
    bool FWordWrap = false;
    bool FReadOnly = false;
    Integer FTopLine = 0;
};

class TRichEdit : public TCustomRichEdit {
    K_CLASS(TRichEdit, TCustomRichEdit)
public:
    using TCustomRichEdit::TCustomRichEdit;
};

// ------------------------------------------------------------------ page control
using TTabChangingEvent = TMethodPtr<void(TObject* Sender, bool& AllowChange)>;

// One page of a page control: a container shown while it is the active
// page, with a tab (unless TabVisible is off).
class TTabSheet : public TWinControl {
    K_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* AOwner = nullptr);
    ~TTabSheet() override;
    static void Published(TPublisher& P);
    TPageControl* GetPageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* Value);
    // The position among all pages; EListError outside 0..PageCount-1.
    Integer GetPageIndex() const;
    void SetPageIndex(Integer Value);
    // The position among the shown tabs; -1 while the tab is hidden.
    Integer GetTabIndex() const;
    bool GetTabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TNotifyEvent OnShow, OnHide;

protected:
    void CMTextChanged(TMessage& M) override;
    void CMShowingChanged(TMessage& M) override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    Integer FImageIndex = -1;
};

class TPageControl : public TCustomControl {
    K_CLASS(TPageControl, TCustomControl)
public:
    explicit TPageControl(TComponent* AOwner = nullptr);
    ~TPageControl() override;
    static void Published(TPublisher& P);
    Integer GetPageCount() const { return static_cast<Integer>(FPages.size()); }
    TTabSheet* GetPage(Integer Index) const;
    TTabSheet* GetActivePage() const { return FActivePage; }
    // Shows Page (a page of this control, or none) without OnChanging or
    // OnChange; a page of another control is ignored.
    void SetActivePage(TTabSheet* Page);
    Integer GetActivePageIndex() const { return FActivePage ? FActivePage->GetPageIndex() : -1; }
    void SetActivePageIndex(Integer Value);
    // The shown tab of the active page; -1 without one.
    Integer GetTabIndex() const { return FActivePage ? FActivePage->GetTabIndex() : -1; }
    TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
    // As a user's change: OnChanging may refuse, OnChange follows.
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
    // Shown tabs, counted from 0; the rectangle is the unselected tab's.
    Integer GetTabCount();
    TRect TabRect(Integer Index);
    Integer IndexOfTabAt(int X, int Y);
    // 0: from the font.
    Integer GetTabHeight() const { return FTabHeight; }
    void SetTabHeight(Integer Value);
    Integer GetTabWidth() const { return FTabWidth; }
    void SetTabWidth(Integer Value);
    // Where the pages go: inside the frame, below the tabs.
    TRect GetDisplayRect();
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CMDialogKey(TMessage& M) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    void WMSize(TMessage& M) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& M) override;
    virtual bool CanChange();
    virtual void Change();

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void ChangeActivePage(TTabSheet* Page);
    // A user's choice of the page at a shown tab.
    void SelectTab(Integer TabIndex);
    std::vector<TTabSheet*> ShownTabs() const;
    int TabRowHeight();
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
    Integer FTabHeight = 0;
    Integer FTabWidth = 0;
};

// ------------------------------------------------------------------ tree view
// A tree of text nodes drawn one per row, children indented under their
// parent; a click selects the node under the mouse and, with DragMode
// dmAutomatic, starts a drag whose source is the tree view (its Selected
// node's text is what a drop target takes).
class TTreeNode;
class TCustomTreeView;

class TTreeNodes {
public:
    explicit TTreeNodes(TCustomTreeView* Owner) : FOwner(Owner) {}
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;
    // A new last node at the top level (Sibling's level when given).
    TTreeNode* Add(TTreeNode* Sibling, const AnsiString& S);
    TTreeNode* AddChild(TTreeNode* Parent, const AnsiString& S);
    void Clear();
    Integer GetCount() const;
    // The nodes in display order (parents before their children).
    std::vector<TTreeNode*> Visible() const;
    const std::vector<TTreeNode*>& Roots() const { return FRoots; }

private:
    TCustomTreeView* FOwner;
    std::vector<TTreeNode*> FRoots;
};

class TTreeNode {
public:
    TTreeNode(TTreeNode* Parent, const AnsiString& S) : FParent(Parent), FText(S) {}
    ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    const AnsiString& GetText() const { return FText; }
    void SetText(const AnsiString& Value) { FText = Value; }
    TTreeNode* GetParent() const { return FParent; }
    Integer GetLevel() const;
    Integer GetCount() const { return static_cast<Integer>(FChildren.size()); }
    TTreeNode* GetItem(Integer Index) const { return FChildren[static_cast<std::size_t>(Index)]; }
    bool GetExpanded() const { return FExpanded; }
    void SetExpanded(bool Value) { FExpanded = Value; }

private:
    friend class TTreeNodes;
    TTreeNode* FParent;
    AnsiString FText;
    std::vector<TTreeNode*> FChildren;
    bool FExpanded = true;
};

class TCustomTreeView : public TCustomControl {
    K_CLASS(TCustomTreeView, TCustomControl)
public:
    explicit TCustomTreeView(TComponent* AOwner = nullptr);
    ~TCustomTreeView() override;
    TTreeNodes* GetItems() const { return FItems.get(); }
    TTreeNode* GetSelected() const { return FSelected; }
    void SetSelected(TTreeNode* Value);
    // The node drawn at a client point, or null.
    TTreeNode* GetNodeAt(int X, int Y);
    Integer GetRowHeight();
    // A node is going away (its owner forgets a selection of it).
    void NodeDeleted(TTreeNode* Node);
    // A press selects the node under it first, also when it starts a drag.
    void WndProc(TMessage& Message) override;
    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& M) override;

private:
    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
};

class TTreeView : public TCustomTreeView {
    K_CLASS(TTreeView, TCustomTreeView)
public:
    using TCustomTreeView::TCustomTreeView;
};
