// The syntax editor's text: classification, lines, edits, undo, bookmarks,
// clipboard and search.
#include "report/engine/frSyntaxMemo.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include "report/engine/frSyntaxMemoText.h"

#include <algorithm>
#include <cctype>

namespace {

using frSyntaxText::FirstNonBlank;
using frSyntaxText::IsWordChar;
using frSyntaxText::TrimRight;

// Tells whether a character can start a word: ASCII letters and the underscore. Digits are left
// out, so a number does not begin a keyword lookup.
bool IsLetter(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

AnsiString Lower(AnsiString S) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // characters above 127 have where char is signed. The length stays the same, so FindText can
    // use a position in the lowered text for the original line.
    for (char& C : S)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return S;
}

} // namespace

// The lists must stay in lower case, without blanks and without a comma at either end:
// frClassifySyntax lowers a word before looking it up and adds the outer commas itself. Mind the
// comma where one string literal runs on into the next, or two keywords melt into one.
const char* frSyntaxKeywords(TSyntaxType Type) {
    switch (Type) {
    case stPascal:
        return "and,array,begin,case,const,div,do,downto,else,end,except,finally,for,function,if,in,is,mod,"
               "nil,"
               "not,of,or,procedure,program,repeat,shl,shr,string,then,to,try,until,uses,var,while,with,xor";
    case stCpp:
        return "bool,break,case,char,continue,define,default,delete,do,double,else,except,finally,float,for,"
               "if,"
               "include,int,is,new,return,string,switch,try,variant,void,while";
    case stSQL:
        return "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,"
               "cache,"
               "cast,check,column,commit,committed,computed,conditional,constraint,containing,count,create,"
               "current,cursor,database,debug,declare,default,delete,desc,descending,distinct,do,domain,drop,"
               "else,end,entry_point,escape,exception,execute,exists,exit,external,extract,filter,for,"
               "foreign,"
               "from,full,function,generator,grant,group,having,if,in,inactive,index,inner,insert,into,is,"
               "isolation,join,key,left,level,like,merge,names,no,not,null,of,on,only,or,order,outer,"
               "parameter,"
               "password,plan,position,primary,privileges,procedure,protected,read,retain,returns,revoke,"
               "right,"
               "rollback,schema,select,set,shadow,shared,snapshot,some,suspend,table,then,to,transaction,"
               "trigger,uncommitted,union,unique,update,user,using,view,wait,when,where,while,with,work";
    default:
        return "";
    }
}

AnsiString frClassifySyntax(const AnsiString& Text, TSyntaxType Type) {
    const std::size_t N = Text.size();
    AnsiString Out(N, frClassText);
    // With commas around both list and word a lookup matches whole keywords: ",down," is not found
    // in the Pascal list although "downto" is there.
    const AnsiString Keywords = AnsiString(",") + frSyntaxKeywords(Type) + ",";
    // Looking one character ahead at the end of the text yields a zero character instead of
    // reading past it.
    auto At = [&](std::size_t I) -> char { return I < N ? Text[I] : '\0'; };
    auto Mark = [&](std::size_t From, std::size_t To, char Class) {
        // Control characters are copied, not classed, so the CR LF pairs inside a comment of
        // several lines stay where they are in the result.
        for (std::size_t I = From; I < To && I < N; ++I)
            Out[I] = static_cast<unsigned char>(Text[I]) < 32 ? Text[I] : Class;
    };
    const bool Pascal = Type == stPascal, CLike = Type == stCpp || Type == stSQL;
    const char Quote = Pascal ? '\'' : (CLike ? '"' : '\0');
    std::size_t I = 0;
    while (I < N) {
        const char C = Text[I];
        const bool Starter =
            C == '"' || C == '\'' || C == '(' || C == '-' || C == '/' || IsLetter(C) || C == '{';
        // Characters that cannot start a token are passed singly, which keeps End at I + 1 or
        // beyond for the rest and so makes the loop move forward.
        if (!Starter) {
            Out[I] = static_cast<unsigned char>(C) < 32 ? C : frClassText;
            ++I;
            continue;
        }
        std::size_t End = I + 1;
        char Class = frClassText;
        if (IsLetter(C)) {
            while (End < N && IsWordChar(Text[End]))
                ++End;
            const AnsiString Word = "," + Lower(Text.substr(I, End - I)) + ",";
            if (Type != stText && Keywords.find(Word) != AnsiString::npos) Class = frClassKeyword;
        } else if (((Pascal || Type == stCpp) && C == '/' && At(I + 1) == '/') ||
                   (Type == stSQL && C == '-' && At(I + 1) == '-')) {
            // The line break is left out of the comment and is handled as the next character.
            while (End < N && Text[End] != '\r' && Text[End] != '\n')
                ++End;
            Class = frClassComment;
        } else if (Pascal && C == '{') {
            // A comment without its closing brace runs to the end of the text. This is why one
            // typed character can change the colour of the lines below it.
            const std::size_t Close = Text.find('}', I + 1);
            End = Close == AnsiString::npos ? N : Close + 1;
            Class = frClassComment;
        } else if ((Pascal && C == '(' && At(I + 1) == '*') || (CLike && C == '/' && At(I + 1) == '*')) {
            // The search starts behind the two opening characters, so that the star of "(*)" is
            // not taken for part of the closing mark as well.
            const std::size_t Close = Text.find(Pascal ? "*)" : "*/", I + 2);
            End = Close == AnsiString::npos ? N : Close + 2;
            Class = frClassComment;
        } else if (Quote != '\0' && C == Quote) {
            // A string ends at its quote or at the line's end, so an open quote does not colour
            // the following lines. A doubled Pascal quote needs no case of its own: 'it''s' is
            // read as two strings side by side, and both get the string class.
            while (End < N && Text[End] != Quote && Text[End] != '\r' && Text[End] != '\n')
                ++End;
            if (End < N && Text[End] == Quote) ++End;
            Class = frClassString;
        }
        Mark(I, End, Class);
        I = End;
    }
    return Out;
}

// ------------------------------------------------------------------ search dialog
TSynMemoSearch::TSynMemoSearch(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Search");
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    SetClientWidth(260);
    SetClientHeight(80);
    // The form owns the controls through the constructor argument, so they are not deleted by
    // hand; SetParent is what makes them show in it.
    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(8, 10, 80, 13);
    Label1->SetCaption("Text to find");
    Edit1 = new TEdit(this);
    Edit1->SetParent(this);
    Edit1->SetBounds(90, 6, 162, 21);
    Button1 = new TButton(this);
    Button1->SetParent(this);
    Button1->SetBounds(96, 44, 75, 25);
    Button1->SetCaption("Search");
    // Default and Cancel tie the buttons to Enter and Esc, and the modal results then close the
    // dialog with mrOk or mrCancel.
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);
    Button2 = new TButton(this);
    Button2->SetParent(this);
    Button2->SetBounds(177, 44, 75, 25);
    Button2->SetCaption("Cancel");
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
    SetActiveControl(Edit1);
}

// ------------------------------------------------------------------ editor
TfrSyntaxMemo::TfrSyntaxMemo(TComponent* AOwner)
    : TCustomControl(AOwner), FLines(new TStringList()), FBlockColor(clHighlight),
      FBlockFontColor(clHighlightText) {
    // The slots are fixed by the attribute setters below: 0 comment, 1 keyword, 2 string, 3 plain
    // text.
    for (auto& A : FAttr)
        A = std::make_unique<TFont>();
    FAttr[0]->SetColor(static_cast<TColor>(0x800000)); // navy
    FAttr[0]->SetStyle(TFontStyles{fsItalic});
    FAttr[1]->SetColor(clWindowText);
    FAttr[1]->SetStyle(TFontStyles{fsBold});
    FAttr[2]->SetColor(static_cast<TColor>(0x800000));
    FAttr[3]->SetColor(clWindowText);
    std::fill(std::begin(FBookmarks), std::end(FBookmarks), -1);
    // The caret stands on a line, so the text has at least one, even when empty. The handler is
    // attached afterwards and is not called for this line.
    FLines->Add("");
    FLines->SetOnChange(TNotifyEvent(this, &TfrSyntaxMemo::LinesChanged));
    FScrollBar = new TScrollBar(this);
    FScrollBar->SetKind(sbVertical);
    FScrollBar->SetVisible(false);
    FScrollBar->OnChange = TNotifyEvent(this, &TfrSyntaxMemo::ScrollBarChange);
    FPopup = new TPopupMenu(this);
    const char* Captions[] = {"Cut", "Copy", "Paste"};
    const TNotifyEvent Handlers[] = {TNotifyEvent(this, &TfrSyntaxMemo::PopupCut),
                                     TNotifyEvent(this, &TfrSyntaxMemo::PopupCopy),
                                     TNotifyEvent(this, &TfrSyntaxMemo::PopupPaste)};
    for (int I = 0; I < 3; ++I) {
        auto* Item = new TMenuItem(FPopup);
        Item->SetCaption(Captions[I]);
        Item->SetOnClick(Handlers[I]);
        FPopup->GetItems()->Add(Item);
    }
    GetFont()->SetName("Courier New");
    GetFont()->SetSize(10);
    SetBounds(GetLeft(), GetTop(), 200, 200);
    SetCursor(crIBeam);
    MeasureFont();
    AnalyseSyntax();
    // An owner that is a window control becomes the parent as well. This comes last because
    // SetParent uses the scroll bar and updates the view.
    if (auto* W = dynamic_cast<TWinControl*>(AOwner)) SetParent(W);
}

TfrSyntaxMemo::~TfrSyntaxMemo() {
    // The memo owns the list. The handler is taken off first so that a change reported during
    // deletion cannot call into a memo that is being destroyed.
    FLines->SetOnChange(TNotifyEvent());
    delete FLines;
}

void TfrSyntaxMemo::Published(TPublisher& P) {
    using T = TfrSyntaxMemo;
    P.Prop("BlockColor", &T::GetBlockColor, &T::SetBlockColor).Type(ColorTypeInfo());
    P.Prop("BlockFontColor", &T::GetBlockFontColor, &T::SetBlockFontColor).Type(ColorTypeInfo());
    P.Prop("CommentAttr", &T::GetCommentAttr, &T::SetCommentAttr);
    P.Prop("KeywordAttr", &T::GetKeywordAttr, &T::SetKeywordAttr);
    P.Prop("StringAttr", &T::GetStringAttr, &T::SetStringAttr);
    P.Prop("TextAttr", &T::GetTextAttr, &T::SetTextAttr);
    P.Prop("Lines", &T::GetLines, &T::SetLines);
    P.Prop("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
    P.Prop("SyntaxType", &T::GetSyntaxType, &T::SetSyntaxType).Default(stPascal);
    P.Prop("ShowFooter", &T::GetShowFooter, &T::SetShowFooter);
    P.Prop("ShowGutter", &T::GetShowGutter, &T::SetShowGutter);
}

void TfrSyntaxMemo::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Adds the sunken border to the styles the base class has just filled in; setting it before
    // the base call could lose it.
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TfrSyntaxMemo::SetParent(TWinControl* AParent) {
    TCustomControl::SetParent(AParent);
    // Removing the memo from its parent also comes through here, and then there is nothing to lay
    // out.
    if (AParent == nullptr) return;
    // Gutter and footer go back to their shown size with a new parent, so hiding them with
    // SetShowGutter or SetShowFooter has to come after the parent is set.
    FGutterWidth = 20;
    FFooterHeight = 20;
    // The bar is a sibling of the memo in the same parent, not its child, so it does not move
    // along by itself.
    FScrollBar->SetParent(AParent);
    SetColor(clWindow);
    SetTabStop(true);
    UpdateView();
}

void TfrSyntaxMemo::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The view can be updated only once the constructor has made the scroll bar.
    if (FScrollBar != nullptr) UpdateView();
}

TRect TfrSyntaxMemo::GetClientRect() {
    TRect R = TCustomControl::GetClientRect();
    // Keeps text clear of a visible scroll bar: with a right edge of 196 and a bar 16 wide, 176
    // remains.
    if (FScrollBar != nullptr && FScrollBar->GetVisible()) R.Right -= FScrollBar->GetWidth() + 4;
    return R;
}

void TfrSyntaxMemo::SetShowGutter(bool Value) {
    FGutterWidth = Value ? 20 : 0;
    UpdateView();
    Invalidate();
}

void TfrSyntaxMemo::SetShowFooter(bool Value) {
    FFooterHeight = Value ? 20 : 0;
    UpdateView();
    Invalidate();
}

void TfrSyntaxMemo::SetBlockColor(TColor Value) {
    FBlockColor = Value;
    Invalidate();
}

void TfrSyntaxMemo::SetBlockFontColor(TColor Value) {
    FBlockFontColor = Value;
    Invalidate();
}

namespace {
void CopyAttr(TFont* To, TFont* From) {
    // Copies the font's settings into the memo's own object, so the caller keeps its font; null
    // leaves the attribute as it was.
    if (From != nullptr) To->Assign(From);
}
} // namespace

void TfrSyntaxMemo::SetCommentAttr(TFont* Value) {
    CopyAttr(FAttr[0].get(), Value);
    // The classes do not depend on the fonts; the call matters here because AnalyseSyntax ends in
    // Invalidate, which shows the new look. The same holds for the three setters below.
    AnalyseSyntax();
}
void TfrSyntaxMemo::SetKeywordAttr(TFont* Value) {
    CopyAttr(FAttr[1].get(), Value);
    AnalyseSyntax();
}
void TfrSyntaxMemo::SetStringAttr(TFont* Value) {
    CopyAttr(FAttr[2].get(), Value);
    AnalyseSyntax();
}
void TfrSyntaxMemo::SetTextAttr(TFont* Value) {
    CopyAttr(FAttr[3].get(), Value);
    AnalyseSyntax();
}

void TfrSyntaxMemo::SetSyntaxType(TSyntaxType Value) {
    FSyntaxType = Value;
    AnalyseSyntax();
}

// ------------------------------------------------------------------ lines
TStrings* TfrSyntaxMemo::GetLines() {
    // Trailing blanks are removed with the handler off, so that handing out the list does not
    // itself count as a change from outside.
    FLines->SetOnChange(TNotifyEvent());
    for (Integer I = 0; I < FLines->GetCount(); ++I) {
        const AnsiString T = TrimRight(FLines->Get(I));
        if (T.size() != FLines->Get(I).size()) FLines->Put(I, T);
    }
    FLines->SetOnChange(TNotifyEvent(this, &TfrSyntaxMemo::LinesChanged));
    // Arms LinesChanged: the next change reported by the list is taken as made by the caller and
    // resets the editor. That report, or an AnalyseSyntax in between, disarms it, so a caller
    // should ask for the list anew before a later change.
    FExternalChange = true;
    return FLines;
}

void TfrSyntaxMemo::SetLines(TStrings* Value) {
    // The list may tell of its change midway (emptied, then filled): the
    // reset runs once, on the whole new text.
    FLines->SetOnChange(TNotifyEvent());
    FLines->Assign(Value);
    FLines->SetOnChange(TNotifyEvent(this, &TfrSyntaxMemo::LinesChanged));
    FExternalChange = true;
    LinesChanged(FLines);
}

void TfrSyntaxMemo::LinesChanged(TObject*) {
    // Lets through just the changes armed by GetLines or SetLines.
    if (!FExternalChange) return;
    FExternalChange = false;
    if (FLines->GetCount() == 0) {
        FLines->SetOnChange(TNotifyEvent());
        FLines->Add("");
        FLines->SetOnChange(TNotifyEvent(this, &TfrSyntaxMemo::LinesChanged));
    }
    // The undo snapshots, the caret, the scroll offset and the selection belong to the old text
    // and could point outside the new one.
    FUndo.clear();
    FCaret = TPoint{1, 1};
    FOffset = TPoint{0, 0};
    ClearSelection();
    AnalyseSyntax();
    UpdateView();
    PlaceCaret();
}

Integer TfrSyntaxMemo::LineCount() const {
    return FLines->GetCount();
}

// Index counts from 0 while TPoint rows count from 1, hence the y - 1 in the callers. An index
// outside the list gives an empty string, so they need no range check.
AnsiString TfrSyntaxMemo::Line(Integer Index) const {
    return Index >= 0 && Index < FLines->GetCount() ? FLines->Get(Index) : AnsiString();
}

AnsiString TfrSyntaxMemo::GetClassLine(Integer Index) const {
    return Index >= 0 && Index < static_cast<Integer>(FClasses.size())
               ? FClasses[static_cast<std::size_t>(Index)]
               : AnsiString();
}

// The length without trailing blanks: 2 for "ab" followed by three blanks.
int TfrSyntaxMemo::TextLength(int LineIndex) const {
    return static_cast<int>(TrimRight(Line(LineIndex)).size());
}

// The last line gets its CR LF too: "ab" and "c" give "ab\r\nc\r\n". LinearPos, PointAt and
// AnalyseSyntax count on exactly two characters after a line and have to change together with
// this.
AnsiString TfrSyntaxMemo::LinearText() const {
    AnsiString S;
    for (Integer I = 0; I < FLines->GetCount(); ++I)
        S += FLines->Get(I) + "\r\n";
    return S;
}

void TfrSyntaxMemo::SetLinearText(const AnsiString& Linear) {
    // The linear form ends every line with CR LF; a lone CR or LF also
    // breaks a line (pasted text).
    AnsiString L = Linear;
    // Drops one final CR LF, the one LinearText adds, so that a round trip does not grow the text
    // by an empty line. A further one before it stands for a real empty line and stays.
    if (L.size() >= 2 && L.compare(L.size() - 2, 2, "\r\n") == 0) L.resize(L.size() - 2);
    FLines->SetOnChange(TNotifyEvent());
    FLines->Clear();
    std::size_t Start = 0;
    for (;;) {
        std::size_t E = Start;
        while (E < L.size() && L[E] != '\r' && L[E] != '\n')
            ++E;
        FLines->Add(L.substr(Start, E - Start));
        // The test comes after the Add, so an empty text still yields one line, and a text ending
        // in a break yields an empty last line.
        if (E >= L.size()) break;
        Start = (L[E] == '\r' && E + 1 < L.size() && L[E + 1] == '\n') ? E + 2 : E + 1;
    }
    FLines->SetOnChange(TNotifyEvent(this, &TfrSyntaxMemo::LinesChanged));
}

// Turns a row and column into a position in LinearText, counted from 1; callers subtract 1 to get
// a string offset. With lines "ab" and "c", column 1 of row 2 is 2 + 2 + 1 = 5.
int TfrSyntaxMemo::LinearPos(TPoint P) const {
    int Pos = 0;
    for (int I = 0; I < P.y - 1 && I < FLines->GetCount(); ++I)
        Pos += static_cast<int>(FLines->Get(I).size()) + 2;
    return Pos + P.x;
}

// The inverse of LinearPos: with lines "ab" and "c", 5 is beyond the 3 columns of row 1, loses
// that row's 4 characters and becomes column 1 of row 2.
TPoint TfrSyntaxMemo::PointAt(int Pos) const {
    int Line = 1;
    for (Integer I = 0; I < FLines->GetCount(); ++I) {
        const int Len = static_cast<int>(FLines->Get(I).size()) + 2;
        // Len - 1 is the column just behind the last character, still a valid caret place. A
        // position between CR and LF leaves 0 and is raised to column 1 of the next row; the last
        // row takes whatever remains.
        if (Pos <= Len - 1 || I == FLines->GetCount() - 1) return TPoint{std::max(1, Pos), Line};
        Pos -= Len;
        ++Line;
    }
    return TPoint{1, 1};
}

void TfrSyntaxMemo::AnalyseSyntax() {
    FExternalChange = false;
    // The text is classified as a whole, because a comment may begin many lines above the one it
    // colours. The result is then cut up again, with Len + 2 stepping over the line's CR LF.
    const AnsiString Classes = frClassifySyntax(LinearText(), FSyntaxType);
    FClasses.clear();
    std::size_t Pos = 0;
    for (Integer I = 0; I < FLines->GetCount(); ++I) {
        const std::size_t Len = FLines->Get(I).size();
        FClasses.push_back(Classes.substr(std::min(Pos, Classes.size()), Len));
        Pos += Len + 2;
    }
    Invalidate();
}

// ------------------------------------------------------------------ editing
void TfrSyntaxMemo::SaveUndoPoint() {
    FUndo.push_back(TUndo{FCaret, LinearText()});
    if (static_cast<int>(FUndo.size()) > MaxUndo) FUndo.erase(FUndo.begin());
}

void TfrSyntaxMemo::Undo() {
    if (FReadOnly || FUndo.empty()) return;
    // A copy, not a reference: pop_back destroys the element while its text and caret are still
    // needed.
    const TUndo U = FUndo.back();
    FUndo.pop_back();
    SetLinearText(U.Text);
    ClearSelection();
    AnalyseSyntax();
    SetCaretPos(U.Caret.x, U.Caret.y);
}

void TfrSyntaxMemo::ShiftBookmarks(int AfterLine, int By) {
    if (By == 0) return;
    // Bookmarks hold line indexes from 0, with -1 for unset, which fails the comparison and stays.
    // With AfterLine 3 and By 2 a bookmark on 5 moves to 7, and one on 3 stays.
    for (Integer& B : FBookmarks)
        if (B > AfterLine) B = std::max(0, B + By);
}

// Replaces the text between two points and puts the caret behind the new text; InsertText and
// DeleteSelection both end here. Take lines "ab" and "cd", From column 2 of row 1, To column 2 of
// row 2 and Text "X": A is 1, B is 5, and "a" + "X" + "d" leaves the one line "aXd". Bookmarks
// below row 2 move up by one, and the caret goes to PointAt(3), column 3.
void TfrSyntaxMemo::ReplaceRange(TPoint From, TPoint To, const AnsiString& Text) {
    // Saved before the padding below, so that Undo also takes back the added blanks.
    SaveUndoPoint();
    const int Before = LineCount();
    // Pad a short start line so that the text lands at the column.
    AnsiString StartLine = TrimRight(Line(From.y - 1));
    if (static_cast<int>(StartLine.size()) < From.x - 1) {
        StartLine.append(static_cast<std::size_t>(From.x - 1) - StartLine.size(), ' ');
        FLines->SetOnChange(TNotifyEvent());
        // With "ab" and column 6 the line is padded to five characters. If it already had longer
        // trailing blanks, the part behind the padding is put back, so the line is not shortened.
        FLines->Put(From.y - 1, StartLine + (Line(From.y - 1).size() > StartLine.size()
                                                 ? Line(From.y - 1).substr(StartLine.size())
                                                 : AnsiString()));
        FLines->SetOnChange(TNotifyEvent(this, &TfrSyntaxMemo::LinesChanged));
    }
    // A selection may end to the right of its line's text; unclamped, LinearPos would count into
    // the following line. A To that lies before From becomes From, which makes the call a plain
    // insertion.
    To.x = std::min(To.x, static_cast<int>(Line(To.y - 1).size()) + 1);
    if (Order(To) < Order(From)) To = From;
    AnsiString Linear = LinearText();
    const int A = LinearPos(From) - 1, B = LinearPos(To) - 1;
    Linear =
        Linear.substr(0, static_cast<std::size_t>(A)) + Text + Linear.substr(static_cast<std::size_t>(B));
    SetLinearText(Linear);
    ShiftBookmarks(To.y - 1, LineCount() - Before);
    const TPoint After = PointAt(A + static_cast<int>(Text.size()) + 1);
    ClearSelection();
    AnalyseSyntax();
    SetCaretPos(After.x, After.y);
}

void TfrSyntaxMemo::InsertText(const AnsiString& Text) {
    if (FReadOnly) return;
    // Without a selection both ends are the caret, so nothing is removed; with one, the new text
    // takes its place.
    TPoint A = FCaret, B = FCaret;
    if (HasSelection()) OrderedSelection(A, B);
    ReplaceRange(A, B, Text);
}

// The selection is stored as anchor and moving end, so the end comes first after selecting
// upwards. The copies are put in text order, and the stored points stay as they are.
void TfrSyntaxMemo::OrderedSelection(TPoint& A, TPoint& B) const {
    A = FSelStart;
    B = FSelEnd;
    if (Order(B) < Order(A)) std::swap(A, B);
}

void TfrSyntaxMemo::ClearSelection() {
    // Columns start at 1, so a column of 0 marks that there is no selection; returning here also
    // saves a repaint.
    if (FSelStart.x == 0) return;
    FSelStart = FSelEnd = TPoint{0, 0};
    Invalidate();
}

void TfrSyntaxMemo::SetSelection(TPoint Anchor, TPoint End) {
    FSelStart = Anchor;
    FSelEnd = End;
    Invalidate();
}

void TfrSyntaxMemo::DeleteSelection() {
    if (!HasSelection() || FReadOnly) return;
    TPoint A, B;
    OrderedSelection(A, B);
    ReplaceRange(A, B, "");
}

AnsiString TfrSyntaxMemo::GetSelectedText() {
    if (!HasSelection()) return AnsiString();
    TPoint A, B;
    OrderedSelection(A, B);
    // A selection that starts beyond the end of its line begins at the next line instead, and the
    // line break is not copied. With "ab" in row 1, a start at column 5 becomes column 1 of row 2.
    if (A.x > static_cast<int>(Line(A.y - 1).size()) + 1 && A.y < LineCount()) A = TPoint{1, A.y + 1};
    B.x = std::min(B.x, static_cast<int>(Line(B.y - 1).size()) + 1);
    // After the two adjustments nothing may be left, for instance when the selection covers just
    // the space to the right of a line.
    if (Order(B) <= Order(A)) return AnsiString();
    const AnsiString Linear = LinearText();
    const int From = LinearPos(A) - 1, To = LinearPos(B) - 1;
    return Linear.substr(static_cast<std::size_t>(From), static_cast<std::size_t>(To - From));
}

void TfrSyntaxMemo::SelectAll() {
    const int Last = LineCount();
    // The end lies behind the last non-blank character, so trailing blanks of the last line are
    // not selected.
    const TPoint End{TextLength(Last - 1) + 1, Last};
    SetSelection(TPoint{1, 1}, End);
    SetCaretPos(End.x, End.y);
}

void TfrSyntaxMemo::CopyToClipboard() {
    const AnsiString S = GetSelectedText();
    // An empty selection leaves the clipboard's present content alone.
    if (!S.empty()) Clipboard()->SetAsText(S);
}

void TfrSyntaxMemo::CutToClipboard() {
    if (FReadOnly) return;
    // Copying has to come first, since deleting also clears the selection.
    CopyToClipboard();
    DeleteSelection();
}

void TfrSyntaxMemo::PasteFromClipboard() {
    if (FReadOnly) return;
    InsertText(Clipboard()->GetAsText());
}

void TfrSyntaxMemo::SetBookmark(int N, Integer LineIndex) {
    // Slots run from 0 to 9 and other numbers change nothing. LineIndex counts from 0; -1 is the
    // value the constructor gives to unset slots.
    if (N >= 0 && N < 10) FBookmarks[N] = LineIndex;
    Invalidate();
}

// Moves the text at the caret to the next word start of a line above. The nearest line that
// reaches the caret's column is used: below "if  x", from column 1, the scan passes "if" and two
// blanks, Target is 5 and four blanks are inserted.
void TfrSyntaxMemo::SmartTab() {
    if (FReadOnly) return;
    int Target = 0;
    for (int L = FCaret.y - 2; L >= 0 && Target == 0; --L) {
        const AnsiString T = TrimRight(Line(L));
        if (static_cast<int>(T.size()) < FCaret.x) continue;
        int I = FCaret.x - 1;
        if (T[static_cast<std::size_t>(I)] == ' ') {
            while (I < static_cast<int>(T.size()) && T[static_cast<std::size_t>(I)] == ' ')
                ++I;
        } else {
            while (I < static_cast<int>(T.size()) && T[static_cast<std::size_t>(I)] != ' ')
                ++I;
            while (I < static_cast<int>(T.size()) && T[static_cast<std::size_t>(I)] == ' ')
                ++I;
        }
        Target = I + 1;
    }
    // Target is still 0 when no line above is long enough, and then no blanks are inserted.
    const int Blanks = Target > FCaret.x ? Target - FCaret.x : 0;
    InsertText(AnsiString(static_cast<std::size_t>(Blanks), ' '));
}

void TfrSyntaxMemo::IndentBlock(bool Add) {
    if (FReadOnly || !HasSelection()) return;
    TPoint A, B;
    OrderedSelection(A, B);
    int Last = B.y;
    if (FSelEnd.x == 1 && Last > A.y) --Last;
    // One undo step covers the whole block.
    SaveUndoPoint();
    // Unindenting takes at most two blanks, and no more than the least indented non-blank line
    // has: with indents of 4 and 1 it takes 1 from both. The lines thus keep their places relative
    // to each other, and the substr below cuts no text.
    int Remove = 2;
    if (!Add)
        for (int L = A.y; L <= Last; ++L) {
            const int F = FirstNonBlank(Line(L - 1));
            if (F > 0) Remove = std::min(Remove, F - 1);
        }
    FLines->SetOnChange(TNotifyEvent());
    for (int L = A.y; L <= Last; ++L) {
        const AnsiString S = Line(L - 1);
        if (Add)
            FLines->Put(L - 1, "  " + S);
        else if (FirstNonBlank(S) > 0)
            FLines->Put(L - 1, S.substr(static_cast<std::size_t>(Remove)));
    }
    FLines->SetOnChange(TNotifyEvent(this, &TfrSyntaxMemo::LinesChanged));
    AnalyseSyntax();
}

// Looks for Text without regard to case and moves the caret to the match. FCaret.y counts from 1,
// so as an index it is the line below the caret; a repeated search therefore goes on downwards. It
// does not wrap to the top, and an empty Text is reported as not found.
bool TfrSyntaxMemo::FindText(const AnsiString& Text) {
    const AnsiString Wanted = Lower(Text);
    if (!Wanted.empty())
        for (int L = FCaret.y; L < LineCount(); ++L) {
            const std::size_t At = Lower(Line(L)).find(Wanted);
            if (At != AnsiString::npos) {
                SetCaretPos(static_cast<int>(At) + 1, L + 1);
                return true;
            }
        }
    SetMessage("Text \"" + Text + "\" not found.");
    return false;
}

void TfrSyntaxMemo::Search(const AnsiString& Text) {
    // Kept before searching, so the text is remembered even when it is not found.
    FLastSearch = Text;
    FindText(Text);
}
