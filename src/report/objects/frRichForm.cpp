/*
 * Builds the rich-text editing window in code and keeps its tool bar, indent ruler and rich edit
 * in step. Apart from the help button's, the tool bar's handlers first ask Command, which turns
 * them away while SelectionChange is filling the controls and answers a pending help request; they
 * then act on the edit. The other way round, SelectionChange shows the formatting at the selection
 * and has SetupRuler place the three indent markers. A marker drag runs through MarkerDown,
 * MarkerMove and MarkerUp, and the indent is stored only on release. OK and Cancel merely set the
 * modal result; the caller of the window decides what becomes of the text.
 */
#include "report/objects/frRichForm.h"

#include "report/engine/frDesigner.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"
#include "report/engine/frSpeedButton.h"

#include "platform/os/FileReplace.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/HelpEntry.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Integer CaptionText = 55740, RichFileText = 55758, TextFileText = 55759;
// The last button starts at 518 and is 23 wide, so the bar needs 541 pixels; the constructor
// therefore adds 30 to ClientW, giving 550.
constexpr int ClientW = 520, ClientH = 330, BarH = 27, RulerH = 24, Gap = 6;

// The tool bar, left to right: name, left, hint text, help context.
struct TToolButton {
    const char* Name;
    int X;
    Integer Hint;
    // Goes into the button's Tag, where Command reads it back as the help context.
    Integer HelpTag;
};
// The order must match the Slots array in the constructor, which pairs the two by index.
constexpr TToolButton Buttons[] = {
    {"OpenButton", 2, 55741, 300},   {"SaveButton", 25, 55742, 301},    {"UndoButton", 52, 55743, 302},
    {"BoldButton", 79, 55744, 303},  {"ItalicButton", 102, 55745, 304}, {"UnderlineButton", 125, 55749, 305},
    {"LeftAlign", 152, 55746, 306},  {"CenterAlign", 175, 55747, 307},  {"RightAlign", 198, 55748, 308},
    {"BulletsButton", 225, 55750, 309}, {"FontButton", 252, 55751, 310}, {"ExprButton", 445, 55755, 313},
    {"HelpButton", 472, 55752, 314}, {"CancelButton", 495, 55753, 315}, {"OkButton", 518, 55754, 316},
};
constexpr TfrFormLayout FontNameBox{"FontName", 279, 3, 110, 21};
constexpr TfrFormLayout FontSizeBox{"FontSize", 392, 3, 48, 21};
constexpr Integer FontNameTag = 311, FontSizeTag = 312, RulerTag = 317, EditTag = 318, FormTag = 319;

// Points to ruler pixels and back.
int ToRuler(Integer Points) {
    // At 96 pixels to the inch a point is 4/3 of a pixel: 72 points give 96. The fraction is
    // dropped, so 10 points give 13.
    return int(std::trunc(Points * 4.0 / 3.0));
}
Integer FromRuler(int Pixels) {
    return Integer(std::trunc(Pixels * 3.0 / 4.0));
}

// Makes a flat button whose place, hint and help context come from the table entry B. Glyph or
// caption and the click handler are left to the constructor.
TfrSpeedButton* MakeButton(TfrRichForm* Form, TPanel* Bar, const TToolButton& B) {
    auto* Button = new TfrSpeedButton(Form);
    Button->SetName(B.Name);
    Button->SetParent(Bar);
    Button->SetBounds(B.X, 2, 23, 22);
    Button->SetHint(LoadReportString(B.Hint));
    Button->SetShowHint(true);
    Button->SetTag(B.HelpTag);
    Button->SetFlat(true);
    return Button;
}

// Shows the locale's bitmap on the button, or the letter Fallback when the locale has no such
// resource, so that the button is never blank.
void SetGlyph(TfrSpeedButton* Button, const char* Resource, const char* Fallback) {
    if (HBITMAP H = GetReportLocale()->LoadBitmap(Resource)) {
        TBitmap B;
        B.SetHandle(H);
        Button->SetGlyph(&B);
    } else {
        Button->SetCaption(Fallback);
    }
}

} // namespace

TfrRichForm::TfrRichForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frRichForm");
    SetCaption(LoadReportString(CaptionText));
    SetPosition(poScreenCenter);
    SetClientWidth(ClientW + 30);
    SetClientHeight(ClientH);
    SetTag(FormTag);
    ToolBar = new TPanel(this);
    ToolBar->SetName("ToolBar");
    ToolBar->SetParent(this);
    ToolBar->SetAlign(alTop);
    ToolBar->SetHeight(BarH);
    ToolBar->SetCaption("");
    TfrSpeedButton** Slots[] = {&OpenButton, &SaveButton, &UndoButton, &BoldButton, &ItalicButton,
                                &UnderlineButton, &LeftAlign, &CenterAlign, &RightAlign, &BulletsButton,
                                &FontButton, &ExprButton, &HelpButton, &CancelButton, &OkButton};
    // Fills the member pointers from the table; the lines below use them at once, so a table entry
    // without a slot would write past the array.
    for (std::size_t I = 0; I < std::size(Buttons); ++I) *Slots[I] = MakeButton(this, ToolBar, Buttons[I]);
    const TNotifyEvent Style(this, &TfrRichForm::StyleClick), Align(this, &TfrRichForm::AlignClick);
    OpenButton->SetCaption("O");
    OpenButton->OnClick = TNotifyEvent(this, &TfrRichForm::FileOpen);
    SaveButton->SetCaption("S");
    SaveButton->OnClick = TNotifyEvent(this, &TfrRichForm::FileSave);
    UndoButton->SetCaption("U");
    UndoButton->OnClick = TNotifyEvent(this, &TfrRichForm::EditUndo);
    SetGlyph(BoldButton, "FR_BOLD", "B");
    SetGlyph(ItalicButton, "FR_ITALIC", "I");
    SetGlyph(UnderlineButton, "FR_UNDRLINE", "U");
    for (TfrSpeedButton* B : {BoldButton, ItalicButton, UnderlineButton}) {
        B->SetAllowAllUp(true);
        // Each style button has a group of its own, and with AllowAllUp it switches on and off
        // independently of the other two.
        B->SetGroupIndex(B == BoldButton ? 1 : B == ItalicButton ? 2 : 3);
        B->OnClick = Style;
    }
    LeftAlign->SetCaption("L");
    CenterAlign->SetCaption("C");
    RightAlign->SetCaption("R");
    for (TfrSpeedButton* B : {LeftAlign, CenterAlign, RightAlign}) {
        // The three alignments share a group without AllowAllUp, so pressing one releases the
        // others and one stays down.
        B->SetGroupIndex(4);
        B->OnClick = Align;
    }
    LeftAlign->SetDown(true);
    BulletsButton->SetCaption("\x95");
    BulletsButton->SetAllowAllUp(true);
    BulletsButton->SetGroupIndex(5);
    BulletsButton->OnClick = TNotifyEvent(this, &TfrRichForm::BulletsClick);
    FontButton->SetCaption("F");
    FontButton->OnClick = TNotifyEvent(this, &TfrRichForm::FontClick);
    ExprButton->SetCaption("[]");
    ExprButton->OnClick = TNotifyEvent(this, &TfrRichForm::ExprClick);
    HelpButton->SetCaption("?");
    HelpButton->OnClick = TNotifyEvent(this, &TfrRichForm::HelpClick);
    CancelButton->SetCaption("X");
    CancelButton->OnClick = TNotifyEvent(this, &TfrRichForm::CancelClick);
    OkButton->SetCaption("OK");
    OkButton->OnClick = TNotifyEvent(this, &TfrRichForm::OkClick);

    FontName = new TComboBox(this);
    FontName->SetName(FontNameBox.Name);
    FontName->SetParent(ToolBar);
    FontName->SetBounds(FontNameBox.X, FontNameBox.Y, FontNameBox.W, FontNameBox.H);
    FontName->SetHint(LoadReportString(55756));
    FontName->SetTag(FontNameTag);
    if (Screen)
        for (const AnsiString& F : Screen->GetFonts()) FontName->GetItems()->Add(F);
    FontName->OnChange = TNotifyEvent(this, &TfrRichForm::FontNameChange);
    FontSize = new TComboBox(this);
    FontSize->SetName(FontSizeBox.Name);
    FontSize->SetParent(ToolBar);
    FontSize->SetBounds(FontSizeBox.X, FontSizeBox.Y, FontSizeBox.W, FontSizeBox.H);
    FontSize->SetHint(LoadReportString(55757));
    FontSize->SetTag(FontSizeTag);
    // The same range of 5 to 72 that FontSizeChange accepts for a typed size.
    for (Integer S = 5; S <= 72; ++S) FontSize->GetItems()->Add(IntToStr(S));
    FontSize->OnChange = TNotifyEvent(this, &TfrRichForm::FontSizeChange);

    Ruler = new TPanel(this);
    Ruler->SetName("Ruler");
    Ruler->SetParent(this);
    Ruler->SetAlign(alTop);
    // Both panels are aligned to the top; the Top value places the ruler below the tool bar.
    Ruler->SetTop(BarH);
    Ruler->SetHeight(RulerH);
    Ruler->SetTag(RulerTag);
    Ruler->SetAlignment(taLeftJustify);
    AnsiString Marks;
    // The ruler's scale is nothing but the panel's caption: a hundred tabs, each followed by a
    // bar.
    for (int I = 0; I < 100; ++I) Marks += "\t|";
    Ruler->SetCaption(Marks);
    // Makes a draggable label on the ruler. The first-line marker, told by the F of its name, sits
    // in the upper row at 1, the left and right markers below it at 11.
    auto Marker = [&](const char* Name, const char* Glyph) {
        auto* L = new TLabel(this);
        L->SetName(Name);
        L->SetParent(Ruler);
        L->SetCaption(Glyph);
        L->SetTop(Name[0] == 'F' ? 1 : 11);
        L->SetTag(RulerTag);
        L->OnMouseDown = TMouseEvent(this, &TfrRichForm::MarkerDown);
        L->OnMouseMove = TMouseMoveEvent(this, &TfrRichForm::MarkerMove);
        L->OnMouseUp = TMouseEvent(this, &TfrRichForm::MarkerUp);
        return L;
    };
    FirstInd = Marker("FirstInd", "v");
    LeftInd = Marker("LeftInd", "^");
    RightInd = Marker("RightInd", "^");

    RichEdit1 = new TRichEdit(this);
    RichEdit1->SetName("RichEdit1");
    RichEdit1->SetParent(this);
    RichEdit1->SetAlign(alClient);
    RichEdit1->SetTag(EditTag);
    RichEdit1->SetTextMargins(Gap, Gap);
    // Keeps the selection visible while the focus is in the font boxes, whose changes apply to it.
    RichEdit1->SetHideSelection(false);
    RichEdit1->OnSelectionChange = TNotifyEvent(this, &TfrRichForm::SelectionChange);
    SetActiveControl(RichEdit1);
}

TfrRichForm::~TfrRichForm() = default;

void TfrRichForm::Resize() {
    TForm::Resize();
    // Setting the client size in the constructor can bring a resize before these exist. RichEdit1
    // is made after the markers, so once it is set SetupRuler has all it needs.
    if (!RichEdit1 || !Ruler) return;
    RichEdit1->SetTextMargins(Gap, Gap);
    SetupRuler();
}

void TfrRichForm::Paint() {
    // The margins are set again before painting, to the same values Resize gives.
    if (RichEdit1) RichEdit1->SetTextMargins(Gap, Gap);
    TForm::Paint();
}

TTextAttributes* TfrRichForm::CurrText() {
    // A selection is formatted itself; without one the default attributes are changed instead. The
    // handlers ask anew at each use, so the choice follows the selection of that moment.
    return RichEdit1->GetSelLength() > 0 ? RichEdit1->GetSelAttributes() : RichEdit1->GetDefAttributes();
}

void TfrRichForm::SetupRuler() {
    // FirstIndent is measured from the margin and LeftIndent from FirstIndent. With 12 and 24
    // points the first-line marker stands at 16 + 2 = 18 and the left one at 48 + 2 = 50. MarkerUp
    // undoes the same offsets, so the two must be changed together.
    TParaAttributes* P = RichEdit1->GetParagraph();
    FirstInd->SetLeft(ToRuler(P->GetFirstIndent()) + 2);
    LeftInd->SetLeft(ToRuler(P->GetLeftIndent() + P->GetFirstIndent()) + 2);
    RightInd->SetLeft(Ruler->GetClientWidth() - ToRuler(P->GetRightIndent() + 6) - 6);
}

void TfrRichForm::SelectionChange(TObject*) {
    // While this is set Command refuses, so a change event raised by filling the controls cannot
    // write the shown values back into the text.
    FUpdating = true;
    TTextAttributes* A = RichEdit1->GetSelAttributes();
    const TFontStyles S = A->GetStyle();
    BoldButton->SetDown(S.Contains(fsBold));
    ItalicButton->SetDown(S.Contains(fsItalic));
    UnderlineButton->SetDown(S.Contains(fsUnderline));
    BulletsButton->SetDown(RichEdit1->GetParagraph()->GetNumbering() == nsBullet);
    FontSize->SetText(IntToStr(A->GetSize()));
    FontName->SetText(A->GetName());
    switch (RichEdit1->GetParagraph()->GetAlignment()) {
    case taCenter: CenterAlign->SetDown(true); break;
    case taRightJustify: RightAlign->SetDown(true); break;
    // Left also stands for whatever is neither centred nor right-aligned.
    default: LeftAlign->SetDown(true); break;
    }
    SetupRuler();
    FUpdating = false;
}

// In help mode a click asks for the control's help; no help viewer exists
// here, so after the help's answer the click still acts rather than
// seeming to be lost.
bool TfrRichForm::Command(TObject* Sender) {
    // False only while SelectionChange fills the controls; a handler must then leave the text
    // alone.
    if (FUpdating) return false;
    if (!FHelpMode) return true;
    // Cleared before the help is asked for, so one press of the help button serves one click.
    FHelpMode = false;
    if (auto* C = dynamic_cast<TControl*>(Sender)) {
        HelpRequested = C->GetTag();
        HelpCommand(HELP_CONTEXTPOPUP, HelpRequested);
    }
    return true;
}

void TfrRichForm::FileOpen(TObject* Sender) {
    if (!Command(Sender)) return;
    TOpenDialog D(nullptr);
    D.SetFilter(LoadReportString(RichFileText) + " (*.rtf)|*.rtf");
    // The dialog starts in the folder of the running program.
    D.SetInitialDir(ExtractFilePath(ParamStr(0)));
    if (D.Execute()) RichEdit1->GetLines()->LoadFromFile(D.GetFileName());
}

void TfrRichForm::FileSave(TObject* Sender) {
    if (!Command(Sender)) return;
    TSaveDialog D(nullptr);
    D.SetFilter(LoadReportString(RichFileText) + " (*.rtf)|*.rtf|" + LoadReportString(TextFileText) + " (*.txt)|*.txt");
    D.SetInitialDir(ExtractFilePath(ParamStr(0)));
    if (!D.Execute()) return;
    // The edit's own mode is noted before it is switched for the save. The guard puts it back even
    // when writing fails; otherwise the editor would stay in plain-text mode.
    const bool Plain = RichEdit1->GetPlainText();
    ScopeGuard Restore([&] { RichEdit1->SetPlainText(Plain); });
    // Filter indexes count from 1, so 2 is the text file entry and 1 the rich one.
    RichEdit1->SetPlainText(D.GetFilterIndex() == 2);
    // Written whole first, then beside the file and over it: a full disk
    // leaves the file as it was.
    TMemoryStream Text;
    RichEdit1->GetLines()->SaveToStream(&Text);
    SaveStreamReplacing(D.GetFileName(), &Text);
}

void TfrRichForm::EditUndo(TObject* Sender) {
    if (!Command(Sender)) return;
    RichEdit1->Undo();
}

void TfrRichForm::StyleClick(TObject* Sender) {
    if (!Command(Sender)) return;
    // Starts from the present style, so attributes without a button here, such as strikeout,
    // survive; only the three below are set or cleared.
    TFontStyles S = CurrText()->GetStyle();
    auto Set = [&](TfrSpeedButton* B, TFontStyle F) {
        if (B->GetDown())
            S.Include(F);
        else
            S.Exclude(F);
    };
    Set(BoldButton, fsBold);
    Set(ItalicButton, fsItalic);
    Set(UnderlineButton, fsUnderline);
    CurrText()->SetStyle(S);
    // Returns the focus to the text so that typing can go on after the click.
    RichEdit1->SetFocus();
}

void TfrRichForm::AlignClick(TObject* Sender) {
    if (!Command(Sender)) return;
    RichEdit1->GetParagraph()->SetAlignment(Sender == CenterAlign  ? taCenter
                                            : Sender == RightAlign ? taRightJustify
                                                                   : taLeftJustify);
}

void TfrRichForm::BulletsClick(TObject* Sender) {
    if (!Command(Sender)) return;
    // The button has already changed state when its click arrives, so its state is the one wanted.
    RichEdit1->GetParagraph()->SetNumbering(BulletsButton->GetDown() ? nsBullet : nsNone);
}

void TfrRichForm::FontClick(TObject* Sender) {
    if (!Command(Sender)) return;
    TFontDialog D(nullptr);
    // The dialog opens with the current font and hands its choice back only when accepted.
    CurrText()->AssignTo(D.GetFont());
    if (D.Execute()) CurrText()->Assign(D.GetFont());
    // The selection has not moved, so the tool bar is brought up to date by hand.
    SelectionChange(this);
}

void TfrRichForm::FontNameChange(TObject* Sender) {
    if (!Command(Sender)) return;
    // An emptied box is no font name and leaves the text as it is.
    if (!FontName->GetText().empty()) CurrText()->SetName(FontName->GetText());
}

void TfrRichForm::FontSizeChange(TObject* Sender) {
    if (!Command(Sender)) return;
    // Text that is no number counts as 0 and falls outside the range. Typing 12 passes through 1,
    // which is ignored, before 12 is applied.
    const Integer Size = StrToIntDef(FontSize->GetText(), 0);
    if (Size >= 5 && Size <= 72) CurrText()->SetSize(Size);
}

void TfrRichForm::ExprClick(TObject* Sender) {
    if (!Command(Sender)) return;
    TfrReportDesigner* D = frOpenDesigner();
    // Expressions come from the designer; without an open one the button does nothing.
    if (!D) return;
    const AnsiString Expr = D->InsertExpression();
    // Replaces the selection, or inserts at the caret when nothing is selected. An empty answer
    // leaves the selected text standing.
    if (!Expr.empty()) RichEdit1->SetSelText(Expr);
}

void TfrRichForm::HelpClick(TObject* Sender) {
    if (FUpdating) return;
    (void)Sender;
    // Only arms the mode; the next control that goes through Command takes it up. Command is not
    // called here, or pressing the button during help mode would end the mode.
    FHelpMode = true;
}

void TfrRichForm::CancelClick(TObject* Sender) {
    if (!Command(Sender)) return;
    // Ends the modal display; TfrRichView::ShowEditor copies the text back only on mrOk.
    SetModalResult(mrCancel);
}

void TfrRichForm::OkClick(TObject* Sender) {
    if (!Command(Sender)) return;
    SetModalResult(mrOk);
}

void TfrRichForm::MarkerDown(TObject* Sender, TMouseButton, TShiftState, int X, int) {
    // The answer is not used: in help mode the marker's help is requested and the drag begins all
    // the same.
    Command(Sender);
    FDragging = true;
    // Where inside the label it was grabbed, so that it does not jump to the pointer.
    FDragOfs = X;
}

void TfrRichForm::MarkerMove(TObject* Sender, TShiftState, int X, int) {
    if (!FDragging) return;
    // The cast relies on this handler being attached to the marker labels alone.
    auto* L = static_cast<TLabel*>(Sender);
    // X is relative to the label. Grabbed at 3 with its left edge at 50, a pointer now at 10 moves
    // it to 57.
    L->SetLeft(L->GetLeft() + X - FDragOfs);
}

void TfrRichForm::MarkerUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
    if (!FDragging) return;
    FDragging = false;
    TParaAttributes* P = RichEdit1->GetParagraph();
    if (Sender == FirstInd) {
        const Integer First = FromRuler(FirstInd->GetLeft() - 2);
        // Taken before FirstIndent changes: the sum is where the following lines begin, and it
        // must stay put. With 12 and 24 points, dragging the first line to 24 leaves LeftIndent 36
        // - 24 = 12.
        const Integer Left = P->GetLeftIndent() + P->GetFirstIndent();
        P->SetFirstIndent(First);
        P->SetLeftIndent(Left - First);
    } else if (Sender == LeftInd) {
        P->SetLeftIndent(FromRuler(LeftInd->GetLeft() - 2) - P->GetFirstIndent());
    } else if (Sender == RightInd) {
        // Reverses SetupRuler: an indent of 30 points puts the marker 48 + 6 = 54 pixels from the
        // right edge, and 48 pixels read back as 36 - 6 = 30 points.
        P->SetRightIndent(FromRuler(Ruler->GetClientWidth() - RightInd->GetLeft() - 6) - 6);
    }
    // Puts the markers where the stored whole points lie: a left marker dropped at 49 with no
    // first indent gives 35 points and settles at 48.
    SetupRuler();
}
