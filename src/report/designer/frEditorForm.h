// The text editor of a report object's memo and script, in its two
// variants: TfrEditorForm with the highlighting script pane, TfrEditorForm1
// with a plain script memo and an error strip. The designer keeps one of
// them between uses (its script pane, splitter and word wrap stay).
//
// Settings, read on each use from the designer's section: TextFontName
// ("Arial"), TextFontSize (10), ScriptFontName ("Courier New"),
// ScriptFontSize (10), SplitterPos (100, written back), UseDefaultFont (1).
#pragma once

#include "report/designer/Forward.h"
#include "report/engine/frDesigner.h"

class TfrSpeedButton;
class TMemo;
class TPanel;
class TStrings;
class TfrSyntaxMemo;

// Whether a script counts as empty: highlighted, nothing but "beginend" (any
// case) once every character up to code 32 is gone; plain, exactly three
// lines trimming to "begin", "" and "end".
bool frScriptIsEmpty(const AnsiString& Text, bool Highlighted);
// Line and column of an error text "Line l/c: msg"; without "/" line 0,
// column 1.
void frScriptErrorPosition(const AnsiString& Error, Integer& Line, Integer& Column);
// The character offset of a line and column (both from 1) in Lines, each
// line counted with its line break.
Integer frScriptErrorOffset(TStrings* Lines, Integer Line, Integer Column);

struct TfrEditorSettings {
    AnsiString TextFontName = "Arial";
    Integer TextFontSize = 10;
    AnsiString ScriptFontName = "Courier New";
    Integer ScriptFontSize = 10;
    Integer SplitterPos = 100;
    bool UseDefaultFont = true;
};
// Names that are empty or longer than a font name can be, and sizes outside
// 1..400 points, read as their defaults.
constexpr size_t frMaxFontNameLength = 31;
constexpr Integer frMinEditorFontSize = 1, frMaxEditorFontSize = 400;
TfrEditorSettings frReadEditorSettings();

class TfrEditorFormBase : public TfrObjEditorForm {
    K_CLASS(TfrEditorFormBase, TfrObjEditorForm)
public:
    explicit TfrEditorFormBase(TComponent* AOwner);

    Integer ShowEditor(TfrView* View) override;
    // OK and Ctrl+Enter: closes with OK when the script compiles, else shows
    // the first error and stays open.
    void OkClick();
    void ScriptBtnClick();
    // The clipboard buttons' work on the pane that last had the focus.
    void ClipboardCommand(Integer Command);
    // Dragging the splitter from one height of the mouse to another: the
    // script pane grows by the upward movement.
    void SplitterDragged(Integer FromY, Integer ToY);
    // The pane the clipboard and the insert commands work on.
    TWinControl* ActivePane() const { return FActive; }

    TPanel* Panel1 = nullptr;
    TfrSpeedButton* OkBtn = nullptr;
    TfrSpeedButton* CancelBtn = nullptr;
    TfrSpeedButton* InsExprBtn = nullptr;
    TfrSpeedButton* InsDBBtn = nullptr;
    TfrSpeedButton* WordWrapBtn = nullptr;
    TfrSpeedButton* ScriptBtn = nullptr;
    TfrSpeedButton* CutBtn = nullptr;
    TfrSpeedButton* CopyBtn = nullptr;
    TfrSpeedButton* PasteBtn = nullptr;
    TPanel* MemoPanel = nullptr;
    TMemo* M1 = nullptr;
    TPanel* Splitter = nullptr;
    TPanel* ScriptPanel = nullptr;

    bool ScriptShown = true;
    bool WordWrap = false;
    Integer SplitterPos = 0;

protected:
    virtual bool Highlighted() const = 0;
    virtual TStrings* ScriptLines() = 0;
    virtual void SetScriptReadOnly(bool Value) = 0;
    virtual void ClearError() = 0;
    virtual TWinControl* ScriptPane() = 0;
    virtual void ApplyScriptFont(const AnsiString& Name, Integer Size, Integer Charset) = 0;
    virtual void ShowError(TStrings* Errors) = 0;
    void Layout();
    void InsertIntoActive(const AnsiString& Text);

    TfrView* FView = nullptr;
    bool FHasMemo = true;
    TWinControl* FActive = nullptr;
    Integer FDragY = -1;
};

class TfrEditorForm : public TfrEditorFormBase {
    K_CLASS(TfrEditorForm, TfrEditorFormBase)
public:
    explicit TfrEditorForm(TComponent* AOwner);
    TfrSyntaxMemo* M2 = nullptr;
    TfrSpeedButton* EditTag = nullptr;

protected:
    bool Highlighted() const override { return true; }
    TStrings* ScriptLines() override;
    void SetScriptReadOnly(bool Value) override;
    void ClearError() override;
    void ShowError(TStrings* Errors) override;
    TWinControl* ScriptPane() override;
    void ApplyScriptFont(const AnsiString& Name, Integer Size, Integer Charset) override;
};

class TfrEditorForm1 : public TfrEditorFormBase {
    K_CLASS(TfrEditorForm1, TfrEditorFormBase)
public:
    explicit TfrEditorForm1(TComponent* AOwner);
    TMemo* M2 = nullptr;
    TPanel* ErrorPanel = nullptr;

protected:
    bool Highlighted() const override { return false; }
    TStrings* ScriptLines() override;
    void SetScriptReadOnly(bool Value) override;
    void ClearError() override;
    void ShowError(TStrings* Errors) override;
    TWinControl* ScriptPane() override;
    void ApplyScriptFont(const AnsiString& Name, Integer Size, Integer Charset) override;
};
