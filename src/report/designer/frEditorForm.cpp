/*
 * Edits the text and the script of one report object in a modal window with a tool bar, a memo
 * pane, a splitter and a script pane. TfrEditorFormBase builds the frame and does the work; its
 * two descendants supply the script pane and the way errors show, through virtual methods such as
 * ScriptLines, ScriptPane and ShowError. ShowEditor loads the view, runs the dialog and writes
 * back after OK, which OkClick grants when the script compiles without errors. FActive remembers
 * the pane that insertions and clipboard commands go to, while FHasMemo, ScriptShown and
 * SplitterPos decide what Layout shows.
 */
#include "report/designer/frEditorForm.h"

#include "report/designer/frDesignerSettings.h"
#include "report/engine/Interpretator.h"
#include "report/engine/frBandView.h"
#include "report/engine/frControl.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frGlyphShapes.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frSyntaxMemo.h"
#include "report/engine/frView.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"

#include <algorithm>
#include <vector>

namespace {

// BarH is more than the bar's height: the panes start below it, and it is the topmost place the
// splitter can be dragged to.
constexpr int ClientW = 480, ClientH = 320, BarH = 28, SplitterH = 2;

// Hint is shown only where HintId is 0; otherwise the text comes from LoadReportString.
struct ToolButton {
    const char* Name;
    const char* Hint;
    Integer HintId; // the hint's text in the library's table; 0: the default stands
    int X;
};
// The order must match the Buttons array in the constructor, which pairs the two by index. Buttons
// are 24 wide and stand 26 apart, or 32 apart where a new group starts, as from 28 to 60.
constexpr ToolButton ToolButtons[] = {
    {"OkBtn", "OK", 55000, 2},
    {"CancelBtn", "Cancel", 55001, 28},
    {"InsExprBtn", "Insert expression", 53656, 60},
    {"InsDBBtn", "Insert data field", 0, 86},
    {"WordWrapBtn", "Word wrap", 55192, 118},
    {"ScriptBtn", "Show/hide script", 0, 144},
    {"CutBtn", "Cut", 53091, 176},
    {"CopyBtn", "Copy", 53092, 202},
    {"PasteBtn", "Paste", 53093, 228},
};
enum { ClipCut, ClipCopy, ClipPaste };

// The tool buttons' pictures, drawn on the tool bars' transparent olive.
const TColor Green = TColor(0x008000), Navy = TColor(0x800000), Paper = clWhite, Parchment = TColor(0x80FFFF);
// Entries are found by the button's name, so their order is free, but a renamed button loses its
// picture unless its entry is renamed too. Coordinates are pixels of a 16 x 16 bitmap.
const struct {
    const char* Button;
    std::vector<TfrGlyphShape> Shapes;
} ToolGlyphs[] = {
    {"OkBtn",
     {{'l', 3, 8, 6, 11, Green, ""},
      {'l', 3, 9, 6, 12, Green, ""},
      {'l', 6, 11, 13, 4, Green, ""},
      {'l', 6, 12, 13, 5, Green, ""}}},
    {"CancelBtn",
     {{'l', 4, 4, 12, 12, clRed, ""},
      {'l', 5, 4, 13, 12, clRed, ""},
      {'l', 12, 4, 4, 12, clRed, ""},
      {'l', 13, 4, 5, 12, clRed, ""}}},
    {"InsExprBtn",
     {{'l', 3, 2, 3, 14, Navy, ""},
      {'l', 3, 2, 6, 2, Navy, ""},
      {'l', 3, 13, 6, 13, Navy, ""},
      {'l', 12, 2, 12, 14, Navy, ""},
      {'l', 10, 2, 13, 2, Navy, ""},
      {'l', 10, 13, 13, 13, Navy, ""},
      {'t', 5, 1, 0, 0, clBlack, "f"}}},
    {"InsDBBtn",
     {{'e', 3, 10, 14, 15, Navy, ""},
      {'f', 3, 4, 14, 12, Paper, ""},
      {'l', 3, 4, 3, 13, Navy, ""},
      {'l', 13, 4, 13, 13, Navy, ""},
      {'e', 3, 1, 14, 7, Navy, ""}}},
    {"WordWrapBtn",
     {{'l', 2, 3, 13, 3, clBlack, ""},
      {'l', 13, 3, 13, 9, clBlack, ""},
      {'l', 13, 9, 6, 9, clBlack, ""},
      {'l', 6, 9, 9, 6, clBlack, ""},
      {'l', 6, 9, 9, 12, clBlack, ""},
      {'l', 2, 14, 10, 14, clBlack, ""}}},
    {"ScriptBtn",
     {{'r', 2, 1, 14, 15, Paper, ""},
      {'l', 4, 4, 10, 4, Navy, ""},
      {'l', 6, 7, 12, 7, Navy, ""},
      {'l', 6, 10, 11, 10, Navy, ""},
      {'l', 4, 12, 9, 12, Navy, ""}}},
    {"CutBtn",
     {{'l', 4, 1, 10, 10, clBlack, ""},
      {'l', 11, 1, 5, 10, clBlack, ""},
      {'e', 2, 10, 7, 15, Navy, ""},
      {'e', 9, 10, 14, 15, Navy, ""}}},
    {"CopyBtn", {{'r', 1, 1, 9, 11, Paper, ""}, {'r', 6, 5, 15, 15, Paper, ""}}},
    {"PasteBtn", {{'r', 2, 2, 12, 15, TColor(0x004080), ""}, {'r', 6, 6, 15, 15, Paper, ""}}},
    {"EditTag",
     {{'r', 5, 3, 15, 13, Parchment, ""},
      {'l', 5, 3, 1, 8, clBlack, ""},
      {'l', 1, 8, 5, 12, clBlack, ""},
      {'e', 5, 6, 9, 10, clBlack, ""}}},
};

// A flat tool button with its picture and hint.
TfrSpeedButton* MakeToolButton(TComponent* Owner, TWinControl* Bar, const char* Name, int X,
                               const AnsiString& Hint) {
    auto* B = new TfrSpeedButton(Owner);
    B->SetName(Name);
    B->SetParent(Bar);
    B->SetBounds(X, 2, 24, 24);
    B->SetFlat(true);
    B->SetGrayedInactive(false);
    B->SetHint(Hint);
    B->SetShowHint(true);
    for (const auto& G : ToolGlyphs)
        if (AnsiString(G.Button) == Name) {
            TBitmap Glyph;
            Glyph.SetSize(16, 16);
            frPaintGlyphShapes(Glyph.GetCanvas(), 16, 16, G.Shapes);
            B->SetGlyph(&Glyph);
        }
    return B;
}

// The skeleton offered for an object without a script. frScriptIsEmpty must go on recognising it,
// or OK would store it in objects whose script was never touched.
constexpr const char* EmptyScript[] = {"begin", "  ", "end"};

// Accepts digits alone, with blanks around them; a sign or an empty text fails and leaves Value as
// it was. Nine digits are the limit because 999999999 still fits an Integer while ten digits may
// not.
bool ParseNumber(const AnsiString& Text, Integer& Value) {
    const AnsiString T = Trim(Text);
    if (T.empty() || T.size() > 9 || !std::all_of(T.begin(), T.end(), [](char C) { return C >= '0' && C <= '9'; }))
        return false;
    Value = StrToInt(T);
    return true;
}

// Until a position is stored the editor opens centred over the designer's
// work area (the scroll box that holds the page), or over the screen's work
// area when no designer is open; it is never pushed above its top-left.
void PlaceOverWorkArea(TCustomForm* F) {
    TRect Area{};
    if (TfrReportDesigner* D = frOpenDesigner()) {
        // A missing scroll box gives null here, and a missing or hidden one makes the designer's
        // own client area the reference.
        auto* Work = dynamic_cast<TControl*>(D->FindComponent("ScrollBox1"));
        TControl* C = Work && Work->GetVisible() ? Work : static_cast<TControl*>(D);
        const TPoint At = C->ClientToScreen(TPoint{0, 0});
        Area = TRect{At.X, At.Y, At.X + C->GetClientWidth(), At.Y + C->GetClientHeight()};
    } else if (Screen) {
        Area = Screen->GetWorkAreaRect();
    } else {
        return;
    }
    // With an area from 100 to 1100 and a form 500 wide, Left is 100 + 250 = 350. A form wider
    // than the area would give a negative margin; max makes it 0, so the form starts at the area's
    // edge.
    const int Left = Area.Left + std::max(0, (Area.Right - Area.Left - F->GetWidth()) / 2);
    const int Top = Area.Top + std::max(0, (Area.Bottom - Area.Top - F->GetHeight()) / 2);
    F->SetBounds(Left, Top, F->GetWidth(), F->GetHeight());
}

} // namespace

// The two panes are judged differently. For the highlighted one blanks, line breaks and letter
// case don't count, so "Begin END" on one line is empty too. For the plain one the text must be
// the three skeleton lines, in lower case; a text without any lines is not empty by this test.
bool frScriptIsEmpty(const AnsiString& Text, bool Highlighted) {
    if (Highlighted) {
        AnsiString Bare;
        for (char C : Text)
            if (static_cast<unsigned char>(C) > 32) Bare += C;
        return Bare.empty() || SameText(Bare, "beginend");
    }
    TStringList Lines;
    Lines.SetText(Text);
    return Lines.GetCount() == 3 && Trim(Lines.Get(0)) == "begin" && Trim(Lines.Get(1)).empty() &&
           Trim(Lines.Get(2)) == "end";
}

void frScriptErrorPosition(const AnsiString& Error, Integer& Line, Integer& Column) {
    Line = 0;
    Column = 1;
    const size_t Slash = Error.find('/');
    if (Slash == AnsiString::npos) return;
    const size_t Blank = Error.rfind(' ', Slash);
    const size_t Colon = Error.find(':', Slash);
    Integer L = 0, C = 1;
    if (Blank != AnsiString::npos && ParseNumber(Error.substr(Blank + 1, Slash - Blank - 1), L)) Line = L;
    if (ParseNumber(Error.substr(Slash + 1, Colon == AnsiString::npos ? AnsiString::npos : Colon - Slash - 1), C))
        Column = C;
}

Integer frScriptErrorOffset(TStrings* Lines, Integer Line, Integer Column) {
    Integer Offset = 0;
    for (Integer I = 0; I < Line - 1 && I < Lines->GetCount(); ++I)
        Offset += static_cast<Integer>(Lines->Get(I).size()) + 2;
    return Offset + std::max<Integer>(Column - 1, 0);
}

TfrEditorSettings frReadEditorSettings() {
    TfrEditorSettings S;
    // A second set of defaults is needed because the reads below overwrite those in S, which serve
    // as the fallback for absent entries.
    const TfrEditorSettings Defaults;
    TRegIniFile Ini(ReportRegistryKey);
    S.TextFontName = frReadDesignerText(Ini, frDesignerSection, "TextFontName", S.TextFontName);
    S.TextFontSize = Ini.ReadInteger(frDesignerSection, "TextFontSize", S.TextFontSize);
    S.ScriptFontName = frReadDesignerText(Ini, frDesignerSection, "ScriptFontName", S.ScriptFontName);
    S.ScriptFontSize = Ini.ReadInteger(frDesignerSection, "ScriptFontSize", S.ScriptFontSize);
    S.SplitterPos = Ini.ReadInteger(frDesignerSection, "SplitterPos", S.SplitterPos);
    S.UseDefaultFont = Ini.ReadBool(frDesignerSection, "UseDefaultFont", S.UseDefaultFont);
    // A store edited by hand or damaged must still give readable panes: no
    // nameless font, no size a pane cannot show text in.
    auto Usable = [](const AnsiString& Name, const AnsiString& Default) {
        const AnsiString T = Trim(Name);
        return T.empty() || T.size() > frMaxFontNameLength ? Default : T;
    };
    auto Sized = [](Integer Size, Integer Default) {
        return Size >= frMinEditorFontSize && Size <= frMaxEditorFontSize ? Size : Default;
    };
    // These checks catch values that are present but unusable; a good font name comes back
    // trimmed. SplitterPos isn't checked here: ShowEditor replaces zero or less, and Layout limits
    // the pane heights.
    S.TextFontName = Usable(S.TextFontName, Defaults.TextFontName);
    S.ScriptFontName = Usable(S.ScriptFontName, Defaults.ScriptFontName);
    S.TextFontSize = Sized(S.TextFontSize, Defaults.TextFontSize);
    S.ScriptFontSize = Sized(S.ScriptFontSize, Defaults.ScriptFontSize);
    return S;
}

TfrEditorFormBase::TfrEditorFormBase(TComponent* AOwner) : TfrObjEditorForm(AOwner) {
    SetCaption("Text editor");
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    // Lets the form's OnKeyDown see keys before the focused pane does.
    SetKeyPreview(true);
    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetHeight(BarH);
    Panel1->SetAlign(alTop);
    // Same order as ToolButtons; a button added to one list has to be added to the other at the
    // same place.
    TfrSpeedButton** Buttons[] = {&OkBtn,     &CancelBtn, &InsExprBtn, &InsDBBtn, &WordWrapBtn,
                                  &ScriptBtn, &CutBtn,    &CopyBtn,    &PasteBtn};
    for (size_t I = 0; I < std::size(ToolButtons); ++I)
        *Buttons[I] = MakeToolButton(this, Panel1, ToolButtons[I].Name, ToolButtons[I].X,
                                     ToolButtons[I].HintId ? LoadReportString(ToolButtons[I].HintId)
                                                           : AnsiString(ToolButtons[I].Hint));
    // The two switches stay down while they are on.
    WordWrapBtn->SetGroupIndex(1);
    // A button alone in its group could not be released again without this. Each switch has its
    // own group, so pressing one doesn't raise the other.
    WordWrapBtn->SetAllowAllUp(true);
    ScriptBtn->SetGroupIndex(2);
    ScriptBtn->SetAllowAllUp(true);
    ScriptBtn->SetDown(true);
    OkBtn->OnClick = [this](TObject*) { OkClick(); };
    CancelBtn->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    InsExprBtn->OnClick = [this](TObject*) {
        if (TfrReportDesigner* D = frOpenDesigner()) InsertIntoActive(D->InsertExpression());
    };
    InsDBBtn->OnClick = [this](TObject*) {
        if (TfrReportDesigner* D = frOpenDesigner()) InsertIntoActive(D->InsertDBField());
    };
    WordWrapBtn->OnClick = [this](TObject*) {
        // The member holds the setting; Layout and ShowEditor apply it to the button and the memo
        // again.
        WordWrap = !WordWrap;
        WordWrapBtn->SetDown(WordWrap);
        M1->SetWordWrap(WordWrap);
    };
    ScriptBtn->OnClick = [this](TObject*) { ScriptBtnClick(); };
    CutBtn->OnClick = [this](TObject*) { ClipboardCommand(ClipCut); };
    CopyBtn->OnClick = [this](TObject*) { ClipboardCommand(ClipCopy); };
    PasteBtn->OnClick = [this](TObject*) { ClipboardCommand(ClipPaste); };

    MemoPanel = new TPanel(this);
    MemoPanel->SetName("MemoPanel");
    MemoPanel->SetParent(this);
    M1 = new TMemo(this);
    M1->SetName("M1");
    M1->SetParent(MemoPanel);
    M1->SetAlign(alClient);
    M1->SetWordWrap(false);
    M1->GetFont()->SetName("MS Sans Serif");
    // Keeps the last pane entered, so a tool button knows where to insert even after the focus has
    // moved.
    M1->OnEnter = [this](TObject*) { FActive = M1; };
    Splitter = new TPanel(this);
    Splitter->SetName("Splitter");
    Splitter->SetParent(this);
    Splitter->SetHeight(SplitterH);
    // FDragY is the height inside the splitter where it was grabbed; -1 means that no drag is
    // going on.
    Splitter->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int, int Y) {
        if (Button == mbLeft) FDragY = Y;
    };
    Splitter->OnMouseMove = [this](TObject*, TShiftState, int, int Y) {
        // Y is relative to the splitter, which moves along with the mouse, so FDragY stays fixed
        // during a drag. Grabbed at 1 and moved to 11, the splitter goes down by 10 and the mouse
        // is at 1 again. Updating FDragY here would count the distance wrongly.
        if (FDragY >= 0) SplitterDragged(FDragY, Y);
    };
    Splitter->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { FDragY = -1; };
    ScriptPanel = new TPanel(this);
    ScriptPanel->SetName("ScriptPanel");
    ScriptPanel->SetParent(this);
    // A script pane taller than the window allows falls back to half of it.
    OnResize = [this](TObject*) {
        if (!Highlighted()) ClearError();
        // The client height stands on both sides, so this amounts to SplitterPos below 38. At
        // height 320 and position 30 the script pane would take 288, more than 280, and the
        // position becomes 320 - 160 - 2 = 158, which gives the script 160. A drag may go up to 28
        // and holds until the next resize.
        if (FHasMemo && ScriptShown && GetClientHeight() - SplitterPos - SplitterH > GetClientHeight() - 40)
            SplitterPos = GetClientHeight() - GetClientHeight() / 2 - SplitterH;
        Layout();
    };
    // Setting Key to 0 keeps the focused pane from acting on the key as well; Ctrl+Enter would
    // otherwise also reach the memo. Insert counts only without modifiers, so Shift+Insert and
    // Ctrl+Insert still get to the pane.
    OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) {
        if (Key == VK_RETURN && Shift.Contains(ssCtrl)) {
            OkClick();
            Key = 0;
        } else if (Key == VK_ESCAPE) {
            SetModalResult(mrCancel);
            Key = 0;
        } else if (Key == VK_INSERT && Shift.Empty()) {
            if (TfrReportDesigner* D = frOpenDesigner()) InsertIntoActive(D->InsertDBField());
            Key = 0;
        }
    };
}

// Falls back to M1 while no pane has been entered. An empty text is dropped at once, since setting
// it as the selection's text would delete what is selected.
void TfrEditorFormBase::InsertIntoActive(const AnsiString& Text) {
    if (Text.empty()) return;
    if (FActive == M1 || !FActive) {
        M1->SetSelText(Text);
    } else if (auto* S = dynamic_cast<TfrSyntaxMemo*>(FActive)) {
        S->InsertText(Text);
    } else if (auto* M = dynamic_cast<TMemo*>(FActive)) {
        M->SetSelText(Text);
    }
}

void TfrEditorFormBase::ClipboardCommand(Integer Command) {
    TWinControl* Pane = FActive ? FActive : M1;
    if (auto* S = dynamic_cast<TfrSyntaxMemo*>(Pane)) {
        if (Command == ClipCut) S->CutToClipboard();
        if (Command == ClipCopy) S->CopyToClipboard();
        if (Command == ClipPaste) S->PasteFromClipboard();
    } else if (auto* M = dynamic_cast<TCustomEdit*>(Pane)) {
        if (Command == ClipCut) M->CutToClipboard();
        if (Command == ClipCopy) M->CopyToClipboard();
        if (Command == ClipPaste) M->PasteFromClipboard();
    }
}

// Moves the position by the distance dragged and keeps it between BarH and the bottom less the
// splitter, 28 to 318 at a client height of 320. The inner max holds the upper limit at BarH or
// above in a very low window, because std::clamp needs its limits in order.
void TfrEditorFormBase::SplitterDragged(Integer FromY, Integer ToY) {
    if (!FHasMemo || !ScriptShown) return;
    // The splitter's top is the position; the memo keeps at least its bar's
    // height and the script pane never goes below nothing.
    SplitterPos = std::clamp(SplitterPos + (ToY - FromY), BarH, std::max<Integer>(BarH, GetClientHeight() - SplitterH));
    Layout();
}

// Sets the visibility and bounds of the three panels from the current state, and must run after
// each change to FHasMemo, ScriptShown or SplitterPos.
void TfrEditorFormBase::Layout() {
    const int Top = BarH, Height = GetClientHeight() - BarH;
    ScriptBtn->SetDown(!FHasMemo || ScriptShown);
    WordWrapBtn->SetDown(WordWrap);
    if (!FHasMemo) {
        MemoPanel->SetVisible(false);
        Splitter->SetVisible(false);
        ScriptPanel->SetVisible(true);
        ScriptPanel->SetBounds(0, Top, GetClientWidth(), Height);
        return;
    }
    MemoPanel->SetVisible(true);
    Splitter->SetVisible(ScriptShown);
    ScriptPanel->SetVisible(ScriptShown);
    if (!ScriptShown) {
        MemoPanel->SetBounds(0, Top, GetClientWidth(), Height);
        return;
    }
    // SplitterPos is measured from the window's top, the script's height from its bottom. At
    // height 320 and position 160 the script gets 158, the memo runs from 28 to 160 and the script
    // starts at 162. The clamp changes only the height used here, so a position below the window's
    // edge is kept and counts again once the window grows.
    const int ScriptH = std::clamp(GetClientHeight() - SplitterPos - SplitterH, 0, Height - SplitterH);
    MemoPanel->SetBounds(0, Top, GetClientWidth(), Height - ScriptH - SplitterH);
    Splitter->SetBounds(0, Top + Height - ScriptH - SplitterH, GetClientWidth(), SplitterH);
    Splitter->SetCursor(crVSplit);
    ScriptPanel->SetBounds(0, Top + Height - ScriptH, GetClientWidth(), ScriptH);
}

// Layout runs even when nothing was toggled, because the click may have raised the button and
// Layout presses it down again.
void TfrEditorFormBase::ScriptBtnClick() {
    if (FHasMemo) ScriptShown = !ScriptShown; // bands and dialog controls edit only their script
    Layout();
}

Integer TfrEditorFormBase::ShowEditor(TfrView* View) {
    FView = View;
    // The centred place comes first, so that a stored position, restored next, can replace it.
    PlaceOverWorkArea(this);
    RestoreFormPosition(this);
    FHasMemo = !dynamic_cast<TfrControl*>(View) && !dynamic_cast<TfrBandView*>(View);
    const TfrEditorSettings S = frReadEditorSettings();
    // Half the window until a position is stored, then the stored one.
    SplitterPos = S.SplitterPos > 0 ? S.SplitterPos : GetClientHeight() / 2;
    M1->SetWordWrap(WordWrap);
    M1->GetLines()->Assign(View->Memo);
    TStrings* Script = ScriptLines();
    // The skeleton goes into the pane alone; the view's own script stays empty until OK stores
    // something else.
    if (View->Script->GetCount() == 0) {
        TStringList Skeleton;
        for (const char* L : EmptyScript) Skeleton.Add(L);
        Script->Assign(&Skeleton);
    } else {
        Script->Assign(View->Script);
    }
    // Removes an error message left from an earlier showing of the same form.
    ClearError();
    M1->GetFont()->SetName(S.TextFontName);
    M1->GetFont()->SetSize(S.TextFontSize);
    auto* Memo = dynamic_cast<TfrMemoView*>(View);
    // With this setting the memo shows the object's own font face, but at the fixed size 10
    // instead of the object's size.
    if (Memo && S.UseDefaultFont) {
        M1->GetFont()->SetName(Memo->GetFont()->GetName());
        M1->GetFont()->SetSize(10);
    }
    M1->GetFont()->SetCharset(Memo ? Memo->GetFont()->GetCharset() : TFontCharset(frCharset));
    ApplyScriptFont(S.ScriptFontName, S.ScriptFontSize, frCharset);
    M1->SetReadOnly((View->Restrictions & frrfDontEditMemo) != 0);
    SetScriptReadOnly((View->Restrictions & frrfDontEditScript) != 0);
    // Bands and dialog controls show their script alone, without touching
    // the pane state the memo objects share.
    Layout();
    M1->SetSelStart(0);
    M1->SetSelLength(0);
    // Set by hand because FActive may still point to a pane of the previous showing. Without a
    // memo it must be the script pane, or insertions would go to the hidden M1.
    FActive = FHasMemo ? static_cast<TWinControl*>(M1) : ScriptPane();
    SetActiveControl(FActive);

    const Integer Result = ShowDialogForm(this);
    if (Result == mrOk) {
        // Called before the first assignment to the view, while it still has its old texts.
        if (TfrReportDesigner* D = frOpenDesigner()) D->BeforeChange();
        M1->SetWordWrap(false); // soft breaks must not become lines
        View->Memo->Assign(M1->GetLines());
        const AnsiString Text = Script->GetText();
        // A script that counts as empty is not stored. If the view had one before, it is cleared,
        // so going back to the bare skeleton deletes the old script.
        if (!frScriptIsEmpty(Text, Highlighted()))
            View->Script->Assign(Script);
        else if (View->Script->GetCount() > 0)
            View->Script->Clear();
        M1->SetWordWrap(WordWrap);
    }
    {
        // The splitter and the window's position are kept after Cancel too, as both belong to the
        // editor and not to the view.
        TRegIniFile Ini(ReportRegistryKey);
        Ini.WriteInteger(frDesignerSection, "SplitterPos", SplitterPos);
    }
    SaveFormPosition(this);
    FView = nullptr;
    return Result;
}

// The script is compiled only to find errors; PCode is thrown away. Any error keeps the dialog
// open, and without an interpreter the list stays empty and the dialog closes.
void TfrEditorFormBase::OkClick() {
    TStringList PCode, Errors;
    if (TInterpretator* I = frInterpreter()) I->PrepareScript(ScriptLines(), &PCode, &Errors);
    if (Errors.GetCount() == 0) {
        SetModalResult(mrOk);
        return;
    }
    // The list has at least one entry here, which both versions of ShowError rely on when they
    // take the first.
    ShowError(&Errors);
}

// The base constructor has already made Panel1 and ScriptPanel, the parents used here. M2 doesn't
// exist before this body runs, so the base constructor must not call the virtual methods that
// reach it.
TfrEditorForm::TfrEditorForm(TComponent* AOwner) : TfrEditorFormBase(AOwner) {
    SetName("frEditorForm");
    EditTag = MakeToolButton(this, Panel1, "EditTag", 260, "Object tag");
    EditTag->OnClick = [](TObject*) { frCallEditorHook(&TfrEditorHooks::Tag, nullptr); };
    M2 = new TfrSyntaxMemo(this);
    M2->SetName("M2");
    M2->SetParent(ScriptPanel);
    M2->SetAlign(alClient);
    M2->SetSyntaxType(stPascal);
    M2->GetFont()->SetName("Courier New");
    M2->GetFont()->SetSize(10);
    M2->OnEnter = [this](TObject*) { FActive = M2; };
}

// Hands out the pane's own lines: what ShowEditor assigns to them appears in the pane, and after
// OK they hold the edited script.
TStrings* TfrEditorForm::ScriptLines() {
    return M2->GetLines();
}

void TfrEditorForm::SetScriptReadOnly(bool Value) {
    M2->SetReadOnly(Value);
}

TWinControl* TfrEditorForm::ScriptPane() {
    return M2;
}

void TfrEditorForm::ApplyScriptFont(const AnsiString& Name, Integer Size, Integer Charset) {
    M2->GetFont()->SetName(Name);
    M2->GetFont()->SetSize(Size);
    M2->GetFont()->SetCharset(TFontCharset(Charset));
}

void TfrEditorForm::ClearError() {
    M2->SetMessage("");
}

// Shows the first error alone. FActive is set along with the focus, so the next insertion goes to
// the script.
void TfrEditorForm::ShowError(TStrings* Errors) {
    Integer Line = 0, Column = 1;
    frScriptErrorPosition(Errors->Get(0), Line, Column);
    M2->SetCaretPos(Column, Line);
    M2->SetMessage(Errors->Get(0));
    FActive = M2;
    SetActiveControl(M2);
}

TfrEditorForm1::TfrEditorForm1(TComponent* AOwner) : TfrEditorFormBase(AOwner) {
    SetName("frEditorForm1");
    M2 = new TMemo(this);
    M2->SetName("M2");
    M2->SetParent(ScriptPanel);
    M2->SetAlign(alClient);
    M2->SetScrollBars(ssBoth);
    // Wrapping must stay off: soft breaks would count as lines, and frScriptErrorOffset would add
    // 2 for breaks the text doesn't have.
    M2->SetWordWrap(false);
    M2->GetFont()->SetName("Courier New");
    M2->GetFont()->SetSize(10);
    M2->OnEnter = [this](TObject*) { FActive = M2; };
    ErrorPanel = new TPanel(this);
    ErrorPanel->SetName("ErrorPanel");
    ErrorPanel->SetParent(ScriptPanel);
    // Being aligned to the bottom, the panel takes its 20 pixels from M2 while it is visible and
    // gives them back when hidden.
    ErrorPanel->SetAlign(alBottom);
    ErrorPanel->SetHeight(20);
    ErrorPanel->SetVisible(false);
    // The next key in either memo hides the message. Keys the form's handler has set to 0, such as
    // Ctrl+Enter, don't arrive here, so an error just found stays visible.
    M2->OnKeyDown = [this](TObject*, Word&, TShiftState) { ClearError(); };
    M1->OnKeyDown = [this](TObject*, Word&, TShiftState) { ClearError(); };
}

TStrings* TfrEditorForm1::ScriptLines() {
    return M2->GetLines();
}

void TfrEditorForm1::SetScriptReadOnly(bool Value) {
    M2->SetReadOnly(Value);
}

TWinControl* TfrEditorForm1::ScriptPane() {
    return M2;
}

void TfrEditorForm1::ApplyScriptFont(const AnsiString& Name, Integer Size, Integer Charset) {
    M2->GetFont()->SetName(Name);
    M2->GetFont()->SetSize(Size);
    M2->GetFont()->SetCharset(TFontCharset(Charset));
}

void TfrEditorForm1::ClearError() {
    ErrorPanel->SetVisible(false);
}

// Joins all errors into one caption, "a" and "b" becoming " a b", but moves the caret to the first
// one's position.
void TfrEditorForm1::ShowError(TStrings* Errors) {
    AnsiString Text = " ";
    for (Integer I = 0; I < Errors->GetCount(); ++I) Text += (I ? " " : "") + Errors->Get(I);
    ErrorPanel->SetCaption(Text);
    ErrorPanel->SetVisible(true);
    Integer Line = 0, Column = 1;
    frScriptErrorPosition(Errors->Get(0), Line, Column);
    FActive = M2;
    SetActiveControl(M2);
    // A plain memo takes its caret as one offset into the whole text, so line and column are
    // converted first.
    M2->SetSelStart(frScriptErrorOffset(M2->GetLines(), Line, Column));
    M2->SetSelLength(0);
}
