// The object inspector: a floating tool window listing name and value rows
// of the selected report objects (or the current page), which the designer
// fills and whose changes it applies (frDesignerInspector.h). The window
// itself knows nothing of report objects: it converts values to texts and
// back, lays the rows out and edits them.
#pragma once

#include "platform/rtl/Variant.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "report/engine/frView.h"

#include <functional>
#include <memory>
#include <vector>

class TBitmap;
class TfrSpeedButton;
class TfrVariables;

// One row of the inspector.
struct TProp {
    AnsiString ValueText;
    Word TypeFlags = 0;
    TfrPropEditor EditorProc;          // may be empty
    TStrings* EnumNames = nullptr;     // not owned
    Variant EnumCodes;                 // an array parallel to EnumNames, or not an array
};

// The value's text as the inspector shows it (AddRow and every change of a
// row's value).
AnsiString frInspDisplayText(const Variant& Value, Word TypeFlags, const Variant& EnumCodes, TStrings* EnumNames);
// The row's text read back as the value its flags ask for; a text that is no
// valid integer raises EConvertError.
Variant frInspReadBack(const TProp& Row);

// The panel the grid, the edit and the two button panels sit on: it paints
// nothing and erases nothing, so the grid's own drawing never flickers.
class TInspPanel : public TPanel {
    K_CLASS(TInspPanel, TPanel)
public:
    explicit TInspPanel(TComponent* AOwner = nullptr);
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override {}
};

// The scroll box around the rows: an arrow click or a wheel notch scrolls
// by one row.
class TInspScrollBox : public TScrollBox {
    K_CLASS(TInspScrollBox, TScrollBox)
public:
    explicit TInspScrollBox(TComponent* AOwner = nullptr);
    void WndProc(TMessage& Message) override;
    Integer RowHeight = 16;

protected:
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
};

// The list that drops down under the edit for Boolean, colour and
// enumeration rows.
class TfrPopupListBox : public TListBox {
    K_CLASS(TfrPopupListBox, TListBox)
public:
    explicit TfrPopupListBox(TComponent* AOwner = nullptr);
};

class TfrInspForm : public TForm {
    K_CLASS(TfrInspForm, TForm)
public:
    explicit TfrInspForm(TComponent* AOwner = nullptr);
    ~TfrInspForm() override;

    // --- rows -------------------------------------------------------------
    void ClearRows();
    // The objects the rows and InspectedObject came from are about to go:
    // the rows, the inspected object and the object list are dropped and
    // nothing of them is drawn or edited until the rows are filled again.
    // A text typed into the edit goes with them (its object is gone).
    void Forget();
    void AddRow(const AnsiString& Name, const Variant& Value, TfrPropEditor Editor, const Variant& EnumCodes,
                TStrings* EnumNames, Word TypeFlags);
    Variant RowValue(Integer Index);
    void RefreshRows();
    void ShowUnrolled();

    Integer RowCount() const { return static_cast<Integer>(FRows.size()); }
    const AnsiString& RowName(Integer Index) const { return FRows.at(size_t(Index)).first; }
    TProp& Row(Integer Index) { return *FRows.at(size_t(Index)).second; }
    Integer IndexOfRow(const AnsiString& Name) const;

    // Selects row Index (see the selection rules in the .cpp).
    void SetItemIndex(Integer Value);
    Integer GetItemIndex() const { return FItemIndex; }
    Integer GetRowHeight() const { return FRowHeight; }
    // The splitter: the x where the value column begins.
    Integer GetNameColumnWidth() const { return FNameColumnWidth; }
    void SetNameColumnWidth(Integer Value);

    // Commits a modified text of Edit1 to the selected row.
    void CommitEdit();
    // The double-click action on the selected row: editor, colour dialog,
    // Boolean inversion or the next enumeration name.
    void RowDoubleClick();
    // Toggles the popup list of the selected row.
    void TogglePopupList();
    void ChoosePopupItem(Integer Index);
    // Roll-up toggle (a double-click on the caption bar).
    void ToggleRollUp();

    // The name as the grid shows it: the alias when the library's locale
    // asks for aliases and the name has one.
    AnsiString ShownName(const AnsiString& Name) const;
    // Draws the grid onto Canvas (the off-screen bitmap's when painting).
    void DrawGrid(TCanvas* Canvas);

    AnsiString LastRowName;
    AnsiString ObjectCaption;
    TObject* InspectedObject = nullptr;
    bool RowsSuppressed = false;
    Integer UnrolledHeight = 0;
    // The window the inspector floats above (the designer window).
    void SetOwnerWindow(TWinControl* Window);

    std::function<void(Integer Index)> OnRowChanged;
    std::function<void(TStrings* Items)> OnListObjects;
    std::function<void(const AnsiString& Name)> OnObjectChosen;
    std::function<void(TObject* Sender)> OnRollChanged;

    TComboBox* CB1 = nullptr;
    TInspScrollBox* Box = nullptr;
    TInspPanel* Panel = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TEdit* Edit1 = nullptr;
    TPanel* EditPanel = nullptr;
    TfrSpeedButton* EditBtn = nullptr;
    TPanel* ComboPanel = nullptr;
    TfrSpeedButton* ComboBtn = nullptr;
    TfrPopupListBox* PopupList = nullptr;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Resize() override;
    void Activate() override;
    void Deactivate() override;
    void DoShow() override;
    void WndProc(TMessage& Message) override;

private:
    void LayoutSelectedRow();
    void SizeRowPanel();
    // The width of the painted area (the scroll box's client width).
    Integer PaintedWidth() const;
    void CallEditor();
    void FillObjectList();
    void SetRowText(Integer Index, const AnsiString& Text);

    void PaintBoxPaint(TObject* Sender);
    void PaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBoxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void PaintBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBoxDblClick(TObject* Sender);
    void EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void EditMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void EditDblClick(TObject* Sender);
    void EditBtnClick(TObject* Sender);
    void ComboBtnClick(TObject* Sender);
    void PopupListClick(TObject* Sender);
    void CB1DrawItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
    void CB1DropDown(TObject* Sender);
    void CB1Click(TObject* Sender);

    std::vector<std::pair<AnsiString, std::unique_ptr<TProp>>> FRows; // sorted by name
    Integer FItemIndex = -1;
    Integer FRowHeight = 16;
    Integer FNameColumnWidth = 75;
    std::unique_ptr<TBitmap> FBitmap;
    bool FBusy = false;     // laying out or filling the popup: no painting, no deactivation handling
    bool FApplying = false; // a change is being applied: no re-selection
    bool FSplitterDragging = false;
    DWORD FLastClickTime = 0;
    bool FHasClicked = false;
    std::unique_ptr<TfrVariables> FAliases;
    TWinControl* FOwnerWindow = nullptr;
};
