// TfrSyntaxMemo: the library's script editor. It keeps its text as lines,
// classes every character (text, comment, keyword, string) after each
// change, and draws each cell itself in a fixed character grid, with caret,
// selection, clipboard, undo, bookmarks, smart indentation and search.
//
// Points are (column, line), both from 1; columns run to 1024. The linear
// form of the text is every line followed by CR LF; its positions count
// from 1.
#pragma once

#include "report/engine/Forward.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

#include <functional>
#include <memory>
#include <vector>

class TFont;
class TStringList;
class TStrings;
class TScrollBar;
class TPopupMenu;
class TEdit;
class TButton;
class TLabel;

enum TSyntaxType { stPascal, stCpp, stSQL, stText };
K_ENUM_INFO(TSyntaxType, stPascal, stCpp, stSQL, stText)

// Class codes of the characters; line breaks keep their own code.
constexpr char frClassText = 1;
constexpr char frClassComment = 3;
constexpr char frClassKeyword = 4;
constexpr char frClassString = 5;

// The keyword list of a syntax type (comma separated, lower case).
const char* frSyntaxKeywords(TSyntaxType Type);
// One class code per character of Linear (see the class codes above).
AnsiString frClassifySyntax(const AnsiString& Linear, TSyntaxType Type);

// The small search dialog: "Text to find", an edit, Search and Cancel.
class TSynMemoSearch : public TForm {
    K_CLASS(TSynMemoSearch, TForm)
public:
    explicit TSynMemoSearch(TComponent* AOwner = nullptr);
    TLabel* Label1;
    TEdit* Edit1;
    TButton* Button1;
    TButton* Button2;
};

class TfrSyntaxMemo : public TCustomControl {
    K_CLASS(TfrSyntaxMemo, TCustomControl)
public:
    static constexpr int MaxLineLength = 1024;
    static constexpr int MaxUndo = 32;

    explicit TfrSyntaxMemo(TComponent* AOwner = nullptr);
    ~TfrSyntaxMemo() override;
    static void Published(TPublisher& P);
    void SetParent(TWinControl* AParent) override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    TRect GetClientRect() override;

    // Every line without trailing blanks; the editor's own list.
    TStrings* GetLines();
    void SetLines(TStrings* Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    TSyntaxType GetSyntaxType() const { return FSyntaxType; }
    void SetSyntaxType(TSyntaxType Value);
    bool GetShowGutter() const { return FGutterWidth > 0; }
    void SetShowGutter(bool Value);
    bool GetShowFooter() const { return FFooterHeight > 0; }
    void SetShowFooter(bool Value);
    TColor GetBlockColor() const { return FBlockColor; }
    void SetBlockColor(TColor Value);
    TColor GetBlockFontColor() const { return FBlockFontColor; }
    void SetBlockFontColor(TColor Value);
    TFont* GetCommentAttr() const { return FAttr[0].get(); }
    void SetCommentAttr(TFont* Value);
    TFont* GetKeywordAttr() const { return FAttr[1].get(); }
    void SetKeywordAttr(TFont* Value);
    TFont* GetStringAttr() const { return FAttr[2].get(); }
    void SetStringAttr(TFont* Value);
    TFont* GetTextAttr() const { return FAttr[3].get(); }
    void SetTextAttr(TFont* Value);

    void SetMessage(const AnsiString& Value);
    const AnsiString& GetMessage() const { return FMessage; }
    void InsertText(const AnsiString& Text);
    void SetCaretPos(int Column, int Line);
    TPoint GetCaretPos() const { return FCaret; }
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    AnsiString GetSelectedText();
    bool FindText(const AnsiString& Text);
    void Undo();
    Integer UndoCount() const { return static_cast<Integer>(FUndo.size()); }
    void SelectAll();
    bool HasSelection() const { return FSelStart.x != 0; }
    TPoint GetSelStart() const { return FSelStart; }
    TPoint GetSelEnd() const { return FSelEnd; }
    void SetSelection(TPoint Anchor, TPoint End);
    // The class codes of line Index (zero-based).
    AnsiString GetClassLine(Integer Index) const;
    // The linear text (lines with CR LF after each).
    AnsiString LinearText() const;
    Integer LineCount() const;
    AnsiString Line(Integer Index) const; // zero-based, with its blanks
    TPoint CharSize() const { return TPoint{FCharWidth, FCharHeight}; }
    int GetGutterWidth() const { return FGutterWidth; }
    int GetFooterHeight() const { return FFooterHeight; }
    TPoint GetOffset() const { return FOffset; }
    Integer Bookmark(int N) const { return N >= 0 && N < 10 ? FBookmarks[N] : -1; }
    void SetBookmark(int N, Integer Line);
    TScrollBar* GetScrollBar() const { return FScrollBar; }
    AnsiString LastSearchText() const { return FLastSearch; }
    // Runs the search dialog (Ctrl+F); replaceable for tests.
    std::function<bool(AnsiString& Text)> OnSearchDialog;

    void IndentBlock(bool Add);
    void SmartTab();
    void SaveUndoPoint();
    void AnalyseSyntax();

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void WMGetDlgCode(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

private:
    void LinesChanged(TObject* Sender);
    void SetLinearText(const AnsiString& Linear);
    void ReplaceRange(TPoint From, TPoint To, const AnsiString& Text);
    int LinearPos(TPoint P) const;
    TPoint PointAt(int Pos) const;
    static int Order(TPoint P) { return P.y * MaxLineLength + P.x; }
    void OrderedSelection(TPoint& A, TPoint& B) const;
    void ClearSelection();
    void DeleteSelection();
    void MeasureFont();
    void UpdateView();
    void UpdateScrollBar();
    void PlaceCaret();
    void ScrollBarChange(TObject* Sender);
    TPoint CellAt(int X, int Y);
    int TextLength(int LineIndex) const; // without trailing blanks
    void WordLeft();
    void WordRight();
    void Move(TPoint To, bool Extend);
    void DoBackspace();
    void DoDelete();
    void SplitLine();
    void DeleteLine();
    void Search(const AnsiString& Text);
    void ShiftBookmarks(int AfterLine, int By);
    void PopupCut(TObject*) { CutToClipboard(); }
    void PopupCopy(TObject*) { CopyToClipboard(); }
    void PopupPaste(TObject*) { PasteFromClipboard(); }
    void PaintLine(TCanvas* C, int Row, int LineIndex);
    void PaintFooter(TCanvas* C);

    TStringList* FLines;
    std::vector<AnsiString> FClasses;
    std::unique_ptr<TFont> FAttr[4]; // comment, keyword, string, text
    struct TUndo {
        TPoint Caret;
        AnsiString Text;
    };
    std::vector<TUndo> FUndo;
    TPoint FCaret{1, 1};
    TPoint FSelStart{0, 0}, FSelEnd{0, 0};
    TPoint FOffset{0, 0};
    TPoint FVisible{0, 0};
    int FCharWidth = 0, FCharHeight = 0;
    bool FFixedPitch = false;
    int FGutterWidth = 0, FFooterHeight = 0;
    AnsiString FMessage, FLastSearch;
    Integer FBookmarks[10];
    bool FExternalChange = false;
    bool FReadOnly = false;
    bool FDoubleClicked = false;
    bool FMouseSelecting = false;
    bool FCaretShown = false;
    TSyntaxType FSyntaxType = stPascal;
    TColor FBlockColor;
    TColor FBlockFontColor;
    TScrollBar* FScrollBar;
    TPopupMenu* FPopup;
};
