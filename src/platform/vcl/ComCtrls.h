// The common controls drawn by the layer: the page control with its tab
// sheets, and TRichEdit, formatted text on the layer's own rich-text engine
// (RichText.h); the print form's hidden memo uses it as plain lines.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/RichText.h"

#include <cstdlib>
#include <memory>
#include <vector>

class TCustomRichEdit;

// Character attributes of a rich edit: its selection's (read from the first
// selected character, or the typing format without a selection; setting
// applies to the selection, or to what is typed next) or its defaults.
class TTextAttributes : public TPersistent {
    K_CLASS(TTextAttributes, TPersistent)
public:
    enum TAttributeType { atSelected, atDefaultText };
    TTextAttributes(TCustomRichEdit* Owner, TAttributeType Type) : FOwner(Owner), FType(Type) {}
    void Assign(TPersistent* Source) override;
    void AssignTo(TPersistent* Dest) override;
    AnsiString GetName() const { return Get().Name; }
    void SetName(const AnsiString& Value);
    Integer GetSize() const { return Get().HalfPoints / 2; }
    void SetSize(Integer Value);
    TFontStyles GetStyle() const;
    void SetStyle(TFontStyles Value);
    TColor GetColor() const;
    void SetColor(TColor Value);
    TFontCharset GetCharset() const { return Get().Charset; }
    void SetCharset(TFontCharset Value);
    bool GetProtected() const { return Get().Protected; }
    void SetProtected(bool Value);

private:
    TRichCharFormat Get() const;
    template <class F> void Change(F Apply);
    TCustomRichEdit* FOwner;
    TAttributeType FType;
};

enum TNumberingStyle { nsNone, nsBullet };

// Paragraph attributes of the selection's paragraphs (indents in points: the
// first line's from the margin, the other lines' from the first line).
class TParaAttributes : public TPersistent {
    K_CLASS(TParaAttributes, TPersistent)
public:
    explicit TParaAttributes(TCustomRichEdit* Owner) : FOwner(Owner) {}
    TAlignment GetAlignment() const;
    void SetAlignment(TAlignment Value);
    Integer GetFirstIndent() const;
    void SetFirstIndent(Integer Value);
    Integer GetLeftIndent() const;
    void SetLeftIndent(Integer Value);
    Integer GetRightIndent() const { return Get().RightIndent / 20; }
    void SetRightIndent(Integer Value);
    TNumberingStyle GetNumbering() const { return Get().Bullet ? nsBullet : nsNone; }
    void SetNumbering(TNumberingStyle Value);

private:
    TRichParaFormat Get() const;
    template <class F> void Change(F Apply);
    TCustomRichEdit* FOwner;
};

enum TSearchType { stWholeWord, stMatchCase };
using TSearchTypes = TSet<TSearchType, 2>;

// A text control of formatted paragraphs (RTF in and out through Lines
// unless PlainText), with range formatting for printing and the editing a
// user expects: caret, selection, typing, clipboard, undo.
class TCustomRichEdit : public TCustomControl {
    K_CLASS(TCustomRichEdit, TCustomControl)
public:
    explicit TCustomRichEdit(TComponent* AOwner = nullptr);
    ~TCustomRichEdit() override;
    // The paragraphs, one string each; LoadFromStream and SaveToStream speak
    // RTF unless PlainText is set.
    TStrings* GetLines() const { return FLines; }
    void SetLines(TStrings* Value) { FLines->Assign(Value); }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetPlainText() const { return FPlainText; }
    void SetPlainText(bool Value) { FPlainText = Value; }
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // Room kept free left and right of the text, in pixels.
    void SetTextMargins(int Left, int Right);
    // The first line shown.
    Integer GetTopLine() const { return FTopLine; }
    void SetTopLine(Integer Value);
    void Clear();

    Integer GetTextLen() const { return FDoc.Length(); }
    Integer GetSelStart() const { return std::min(FAnchor, FCaret); }
    void SetSelStart(Integer Value);
    Integer GetSelLength() const { return std::abs(FCaret - FAnchor); }
    void SetSelLength(Integer Value);
    AnsiString GetSelText() const;
    // Replaces the selection; the new text takes the attributes of the
    // selection's first character (the typing format without a selection).
    // Only what the user types, cuts or pastes can be undone.
    void SetSelText(const AnsiString& Value);
    void SetSelTextW(const WideString& Value, bool Undoable = false);
    void SelectAll();
    void ClearSelection() { SetSelTextW(WideString()); }
    // The first match inside [StartPos, StartPos + Length), or -1.
    Integer FindText(const AnsiString& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options) const;
    TTextAttributes* GetSelAttributes() const { return FSelAttributes.get(); }
    void SetSelAttributes(TTextAttributes* Value) { FSelAttributes->Assign(Value); }
    TTextAttributes* GetDefAttributes() const { return FDefAttributes.get(); }
    void SetDefAttributes(TTextAttributes* Value) { FDefAttributes->Assign(Value); }
    TParaAttributes* GetParagraph() const { return FParagraph.get(); }
    bool GetCanUndo() const { return FDoc.CanUndo(); }
    void Undo();
    void ClearUndo() { FDoc.ClearUndo(); }
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Lays out from character Start into Render's twips area (drawing on its
    // DC when there is one); the first character that did not fit.
    Integer FormatRange(Integer Start, const TRichRender& Render) const { return FDoc.FormatRange(Start, Render); }

    const TRichDocument& GetDocument() const { return FDoc; }
    // Replaces the whole document (no undo), as a load does; the range form
    // takes characters From..To of Doc.
    void SetDocument(const TRichDocument& Doc);
    void SetDocumentRange(const TRichDocument& Doc, Integer From, Integer To);
    void LoadRtf(const AnsiString& Data);
    AnsiString SaveRtf() const { return FDoc.SaveRtf(); }
    // Model changes from the attribute objects and the lines.
    TRichDocument& EditDocument() { return FDoc; }
    void DocumentChanged();
    const TRichCharFormat& GetTypingFormat() const { return FTyping; }
    void SetTypingFormat(const TRichCharFormat& Value) { FTyping = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelectionChange;

protected:
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMGetDlgCode(TMessage& M) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;

private:
    friend class TRichEditStrings;
    void SetCaret(Integer Pos, bool Extend);
    void SelectionChanged();
    // Client layout: the text area in twips and where a position is shown.
    Integer LayoutWidth() const;
    Integer PositionAt(int X, int Y) const;
    bool CaretPoint(Integer Pos, int& X, int& Y, int& H) const;
    void ScrollToCaret();
    TRichDocument FDoc;
    TRichCharFormat FTyping;
    TStrings* FLines;
    std::unique_ptr<TTextAttributes> FSelAttributes, FDefAttributes;
    std::unique_ptr<TParaAttributes> FParagraph;
    Integer FAnchor = 0, FCaret = 0;
    bool FWordWrap = true;
    bool FReadOnly = false;
    bool FPlainText = false;
    bool FHideSelection = true;
    bool FSelecting = false;
    bool FFocused = false;
    Integer FTopLine = 0;
    Integer FScrollY = 0; // twips scrolled off the top
    int FMarginLeft = 1, FMarginRight = 1;
};

template <class F> void TTextAttributes::Change(F Apply) {
    if (FType == atDefaultText) {
        TRichCharFormat Format = FOwner->GetDocument().DefaultFormat();
        Apply(Format);
        FOwner->EditDocument().SetDefaultFormat(Format);
        TRichCharFormat Typing = FOwner->GetTypingFormat();
        Apply(Typing);
        FOwner->SetTypingFormat(Typing);
        if (FOwner->GetTextLen() == 0) FOwner->DocumentChanged();
        return;
    }
    TRichCharFormat Typing = FOwner->GetTypingFormat();
    Apply(Typing);
    FOwner->SetTypingFormat(Typing);
    if (FOwner->GetSelLength() > 0) {
        FOwner->EditDocument().ChangeCharFormat(FOwner->GetSelStart(), FOwner->GetSelLength(), Apply);
        FOwner->DocumentChanged();
    }
}

template <class F> void TParaAttributes::Change(F Apply) {
    FOwner->EditDocument().ChangeParaFormat(FOwner->GetSelStart(), FOwner->GetSelLength(), Apply);
    FOwner->DocumentChanged();
}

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

// ------------------------------------------------------------------ tab control
// A row (or, MultiLine, rows) of tabs over one client area shared by every
// tab: choosing a tab changes only TabIndex. Tabs wrap into further rows
// when MultiLine and the width is used up; the row holding the selected
// tab is drawn next to the client area.
class TTabControl : public TCustomControl {
    K_CLASS(TTabControl, TCustomControl)
public:
    explicit TTabControl(TComponent* AOwner = nullptr);
    ~TTabControl() override;
    static void Published(TPublisher& P);
    // The tabs' captions; changing them repaints.
    TStrings* GetTabs() const;
    // -1 without a selected tab; out-of-range values give -1.
    Integer GetTabIndex() const { return FTabIndex; }
    void SetTabIndex(Integer Value);
    bool GetMultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    Integer GetRowCount();
    TRect TabRect(Integer Index);
    // The tab under the point (client coordinates), -1 for none.
    Integer IndexOfTabAt(int X, int Y);
    // The area below the tabs.
    TRect GetDisplayRect();
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMSize(TMessage& M) override;

private:
    struct TTabPlace {
        TRect R;
        Integer Row;
    };
    std::vector<TTabPlace> Layout();
    Integer RowHeight();
    void TabsChanged();
    std::unique_ptr<TStringList> FTabs;
    Integer FTabIndex = -1;
    bool FMultiLine = false;
};

// ------------------------------------------------------------------ list view
// Items shown as large icons: each a cell of IconCellWidth x IconCellHeight
// holding the item's picture from LargeImages centred at its top and its
// caption centred below, the cells laid out left to right and wrapped at
// the client's width. A click selects the item under it (or none), arrows
// move the selection, a double-click on an item runs OnDblClick.
class TListItem {
public:
    AnsiString Caption;
    Integer ImageIndex = -1;
};

class TCustomListView : public TCustomControl {
    K_CLASS(TCustomListView, TCustomControl)
public:
    static constexpr int IconCellWidth = 76, IconCellHeight = 62, IconTop = 4;
    explicit TCustomListView(TComponent* AOwner = nullptr);
    TListItem& AddItem(const AnsiString& Caption, Integer ImageIndex = -1);
    void Clear();
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TListItem& GetItem(Integer Index) { return FItems.at(static_cast<std::size_t>(Index)); }
    // -1: none.
    Integer GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer Value);
    TCustomImageList* GetLargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList* Value);
    // The cell of an item in client coordinates; the item under a point, or -1.
    TRect ItemRect(Integer Index);
    Integer ItemAtPos(int X, int Y);
    // Runs after the selection changed (to an item or to none).
    TNotifyEvent OnSelectItem;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& M) override;
    void WMLButtonDblClk(TMessage& M) override;

private:
    Integer Columns();
    std::vector<TListItem> FItems;
    Integer FItemIndex = -1;
    TCustomImageList* FLargeImages = nullptr;
};

class TListView : public TCustomListView {
    K_CLASS(TListView, TCustomListView)
public:
    using TCustomListView::TCustomListView;
};

// ------------------------------------------------------------------ status bar
// A bar of panels along the bottom edge, each with a width and a text; the
// last panel takes what is left.
class TStatusPanel {
public:
    Integer Width = 50;
    AnsiString Text;
};

class TStatusBar : public TCustomControl {
    K_CLASS(TStatusBar, TCustomControl)
public:
    explicit TStatusBar(TComponent* AOwner = nullptr);
    Integer GetPanelCount() const { return static_cast<Integer>(FPanels.size()); }
    TStatusPanel& AddPanel(Integer Width);
    // Requires: 0 <= Index < GetPanelCount().
    TStatusPanel& GetPanel(Integer Index);
    void SetPanelText(Integer Index, const AnsiString& Text);
    void ClearPanels();
    // The panel's rectangle in client coordinates; empty outside the panels.
    TRect PanelRect(Integer Index);

protected:
    void Paint() override;

private:
    std::vector<TStatusPanel> FPanels;
};

// ------------------------------------------------------------------ tree view
// A tree of text nodes drawn one per row, children indented under their
// parent, each with an optional image of the view's image list and, with
// ShowButtons, a box that opens or closes a node that has (or announces)
// children; a click selects the node under the mouse and, with DragMode
// dmAutomatic, starts a drag whose source is the tree view (its Selected
// node's text is what a drop target takes). Children may be made when a
// node first opens (HasChildren and OnExpanding), and a node's text may be
// edited in place (F2, or EditText) unless the view is ReadOnly.
class TTreeNode;
class TCustomTreeView;
class TCustomImageList;
class TEdit;

using TTVExpandingEvent = TMethodPtr<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVEditingEvent = TMethodPtr<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
// S is the typed text; the node takes S as the handler leaves it.
using TTVEditedEvent = TMethodPtr<void(TObject* Sender, TTreeNode* Node, AnsiString& S)>;

class TTreeNodes {
public:
    explicit TTreeNodes(TCustomTreeView* Owner) : FOwner(Owner) {}
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;
    // A new last node at the top level (Sibling's level when given).
    TTreeNode* Add(TTreeNode* Sibling, const AnsiString& S);
    TTreeNode* AddChild(TTreeNode* Parent, const AnsiString& S);
    // Deletes Node and its children (the view forgets a selection of them).
    void Delete(TTreeNode* Node);
    void Clear();
    Integer GetCount() const;
    // The first top-level node, or null.
    TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
    // The nodes in display order (parents before their children).
    std::vector<TTreeNode*> Visible() const;
    const std::vector<TTreeNode*>& Roots() const { return FRoots; }
    TCustomTreeView* GetOwner() const { return FOwner; }

private:
    friend class TTreeNode;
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
    void SetText(const AnsiString& Value);
    TTreeNode* GetParent() const { return FParent; }
    Integer GetLevel() const;
    Integer GetCount() const { return static_cast<Integer>(FChildren.size()); }
    TTreeNode* GetItem(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FChildren.size());
        return FChildren[static_cast<std::size_t>(Index)];
    }
    // The position among its siblings.
    Integer GetIndex() const;
    bool GetExpanded() const { return FExpanded; }
    // Opening asks the view's OnExpanding first, which may make the
    // children or refuse.
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    // Shows the open box before any child exists (children made on opening).
    bool GetHasChildren() const { return FHasChildren || !FChildren.empty(); }
    void SetHasChildren(bool Value) { FHasChildren = Value; }
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    void* GetData() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    void DeleteChildren();
    // Deletes the node itself (as TTreeNodes::Delete).
    void Delete();
    // Starts in-place editing of the node's text.
    bool EditText();

private:
    friend class TTreeNodes;
    TTreeNodes* FOwner = nullptr;
    TTreeNode* FParent;
    AnsiString FText;
    std::vector<TTreeNode*> FChildren;
    bool FExpanded = true;
    bool FHasChildren = false;
    Integer FImageIndex = -1;
    void* FData = nullptr;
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
    // Where the node's open box, image and text stand (its row when shown).
    TRect NodeButtonRect(TTreeNode* Node);
    TRect NodeTextRect(TTreeNode* Node);
    // A node is going away (its owner forgets a selection of it).
    void NodeDeleted(TTreeNode* Node);
    // A press selects the node under it first, also when it starts a drag.
    void WndProc(TMessage& Message) override;
    void FullExpand();
    void FullCollapse();
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    // In-place editing: the edit over the node's text; Enter or leaving it
    // accepts, Esc cancels.
    bool GetIsEditing() const { return FEditor != nullptr; }
    TEdit* GetEditor() const { return FEditor; }
    bool BeginEdit(TTreeNode* Node);
    void EndEdit(bool Cancel);
    // The view's answer to a node opening (OnExpanding).
    bool CanExpand(TTreeNode* Node);
    TNotifyEvent OnChange;
    TTVExpandingEvent OnExpanding;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& M) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
    TCustomImageList* FImages = nullptr;
    bool FReadOnly = false;
    bool FShowButtons = true;
    TEdit* FEditor = nullptr;
    TEdit* FRetiredEditor = nullptr;
    TTreeNode* FEditing = nullptr;
    bool FEnding = false;
};

class TTreeView : public TCustomTreeView {
    K_CLASS(TTreeView, TCustomTreeView)
public:
    using TCustomTreeView::TCustomTreeView;
};
