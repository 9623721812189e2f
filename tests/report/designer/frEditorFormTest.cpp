/*
 * Tests the report designer's text editor dialog, which edits an object's memo text and its
 * script, in a variant with a highlighting script pane and one with a plain pane. Two tests call
 * the script helpers directly and two read stored settings; the others build a form and mostly run
 * it through ShowEditor. The fixture's dialog responder hands the displayed form to the test's
 * Work function, and what Work returns becomes the modal result. Work must therefore be set before
 * ShowEditor, and changes to the view are checked after it returns. Settings pass through the
 * registry, so tests store values before the form or a reader picks them up.
 */
#include "report/designer/frEditorForm.h"
#include "report/designer/frDesOptionsForm.h"

#include "CountingDesignerSupport.h"
#include "ReportGlobalsSupport.h"
#include "report/engine/Interpretator.h"
#include "report/engine/frBandView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frSyntaxMemo.h"

#include "report/designer/frDesignerSettings.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frWindowPositions.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/VclInputSupport.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include "report/engine/DialogPictureSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <functional>
#include <memory>

namespace {

// Each text is judged twice, since the second argument chooses the rule. The highlighted rule
// ignores case and the kind of spacing and takes an empty text as empty. The plain rule wants
// lower-case begin and end with one blank line between them, though blanks or tabs around the
// words do no harm.
TEST(ScriptText, WhatCountsAsEmpty) {
    const struct {
        const char* Text;
        // The answers expected when the second argument is true and when it is false.
        bool Highlighted, Plain;
    } Cases[] = {
        {"begin\r\n  \r\nend", true, true},
        {"BEGIN END", true, false},           // any case and spacing only when highlighted
        {"Begin\r\n\r\nEnd", true, false},    // the plain form's case is significant
        {" begin \r\n\t\r\n end ", true, true},
        {"", true, false},
        {"begin\r\nend", true, false},        // two lines are not the plain form
        {"begin\r\n  a := 1;\r\nend", false, false},
        {"beginend;", false, false},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(frScriptIsEmpty(C.Text, true), C.Highlighted) << C.Text;
        EXPECT_EQ(frScriptIsEmpty(C.Text, false), C.Plain) << C.Text;
    }
}

TEST(ScriptText, ErrorPositionAndOffset) {
    const struct {
        const char* Error;
        Integer Line, Column;
    } Cases[] = {
        {"Line 3/5: Undeclared identifier", 3, 5},
        {"Line 12/1: a/b", 12, 1},
        {"Syntax error", 0, 1},
        {"Line x/y: junk", 0, 1},
    };
    for (const auto& C : Cases) {
        // Starting at -1, which no case expects, shows that the function writes both results even
        // when the message holds no position.
        Integer L = -1, Col = -1;
        frScriptErrorPosition(C.Error, L, Col);
        EXPECT_EQ(L, C.Line) << C.Error;
        EXPECT_EQ(Col, C.Column) << C.Error;
    }
    TStringList Lines;
    Lines.SetText("begin\r\n  a\r\nend");
    EXPECT_EQ(frScriptErrorOffset(&Lines, 3, 5), 7 + 5 + 4);
    EXPECT_EQ(frScriptErrorOffset(&Lines, 1, 1), 0);
    EXPECT_EQ(frScriptErrorOffset(&Lines, 9, 1), 7 + 5 + 5); // past the end: every line
}

// The editor is answered by Work, which gets the form as a user sees it and
// answers its modal result.
class TextEditor : public ReportGlobals {
public:
    void SetUp() override {
        ReportGlobals::SetUp();
        // Returning false declines the request, which happens for dialogs that are not forms and
        // while no Work is set. The cast gives null for a form of another class, so Work can count
        // on its argument only when the editor is what opens. The responder captures this and must
        // not outlive the fixture.
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkForm || !Work) return false;
            A.Result = Work(dynamic_cast<TfrEditorFormBase*>(R.Form));
            return true;
        });
    }
    // The earlier responder goes back first, because the one installed by SetUp refers to this
    // object and its Work.
    void TearDown() override {
        SetDialogResponder(Previous);
        ReportGlobals::TearDown();
    }
    // Both variants are made without an owner, so the returned pointer alone decides when the form
    // is destroyed. Tests that use the form again after ShowEditor rely on this.
    static std::unique_ptr<TfrEditorFormBase> Make(bool Highlighted) {
        if (Highlighted) return std::make_unique<TfrEditorForm>(nullptr);
        return std::make_unique<TfrEditorForm1>(nullptr);
    }
    // M2 is declared separately in each variant, with a different type, so the lines can't be
    // reached through the base class. The second cast is not checked: E must be one of the two
    // variants.
    static TStrings* Script(TfrEditorFormBase* E) {
        if (auto* H = dynamic_cast<TfrEditorForm*>(E)) return H->M2->GetLines();
        return dynamic_cast<TfrEditorForm1*>(E)->M2->GetLines();
    }
    // Called once for each form shown. A test may assign a new function between two ShowEditor
    // calls to look at the same form again with another view.
    std::function<Integer(TfrEditorFormBase*)> Work;
    TDialogResponder Previous;
};

// A view without a script is shown begin, a line of two blanks, and end. Pressing OK on that
// untouched skeleton must leave the script at no lines, otherwise merely opening the editor would
// give every object a script.
TEST_F(TextEditor, EmptyScriptShowsTheSkeletonAndStaysEmpty) {
    for (bool Highlighted : {true, false}) {
        auto E = Make(Highlighted);
        TfrMemoView V;
        V.Memo->SetText("Hello");
        Work = [](TfrEditorFormBase* F) {
            // The highlighting pane's reading drops trailing blanks, so its
            // lines are looked at as they stand first.
            if (auto* H = dynamic_cast<TfrEditorForm*>(F)) {
                EXPECT_EQ(H->M2->LineCount(), 3);
                EXPECT_EQ(H->M2->Line(1), "  ");
            } else {
                EXPECT_EQ(Script(F)->Get(1), "  ");
            }
            EXPECT_EQ(Script(F)->GetCount(), 3);
            EXPECT_EQ(Script(F)->Get(0), "begin");
            EXPECT_EQ(Script(F)->Get(2), "end");
            // OkClick sets the form's modal result, but ShowEditor gets its answer from the
            // responder, so Work has to pass that result on.
            F->OkClick();
            return Integer(F->GetModalResult());
        };
        EXPECT_EQ(E->ShowEditor(&V), mrOk) << Highlighted;
        EXPECT_EQ(V.Script->GetCount(), 0) << Highlighted;
        EXPECT_EQ(V.Memo->GetCount(), 1);
    }
}

// The rules tested on frScriptIsEmpty also decide what is stored: "BEGIN   END" is dropped by the
// highlighting variant and kept by the plain one.
TEST_F(TextEditor, EachVariantStoresItsOwnEmptyFormsEmpty) {
    const struct {
        bool Highlighted;
        const char* Typed;
        bool StoredEmpty;
    } Cases[] = {
        {true, "BEGIN   END", true},
        {false, "BEGIN   END", false},
        {false, "begin\r\n \r\nend", true},
        {true, "begin\r\n  a := 1;\r\nend", false},
    };
    for (const auto& C : Cases) {
        auto E = Make(C.Highlighted);
        TfrMemoView V;
        // The view starts with a real script, so an empty result proves that the old one was
        // cleared and not just left alone.
        V.Script->SetText("begin\r\n  b := 2;\r\nend");
        Work = [&C](TfrEditorFormBase* F) {
            Script(F)->SetText(C.Typed);
            // Work answers mrOk without calling OkClick, so the storing tested here is what
            // ShowEditor does after the dialog closes.
            return Integer(mrOk);
        };
        EXPECT_EQ(E->ShowEditor(&V), mrOk);
        EXPECT_EQ(V.Script->GetCount() == 0, C.StoredEmpty) << C.Typed << " " << C.Highlighted;
    }
}

TEST_F(TextEditor, ScriptErrorKeepsTheDialogOpenWithTheCaretThere) {
    // Where the interpreter reports the error decides where the caret goes.
    TStringList Bad, PCode, Errors;
    Bad.SetText("begin\r\n  a := 1;\r\n    ) := 2;\r\nend");
    frInterpreter()->PrepareScript(&Bad, &PCode, &Errors);
    // Without an error there would be no first message to read, so the test stops here.
    ASSERT_GT(Errors.GetCount(), 0);
    Integer Line = 0, Column = 0;
    frScriptErrorPosition(Errors.Get(0), Line, Column);
    ASSERT_EQ(Line, 3) << Errors.Get(0);
    ASSERT_EQ(Column, 5) << Errors.Get(0);

    for (bool Highlighted : {true, false}) {
        auto E = Make(Highlighted);
        TfrMemoView V;
        Work = [&](TfrEditorFormBase* F) {
            Script(F)->Assign(&Bad);
            // OK runs the script check first. When it fails the modal result stays mrNone, and
            // that is what keeps the dialog open.
            F->OkClick();
            EXPECT_EQ(F->GetModalResult(), mrNone);
            if (auto* H = dynamic_cast<TfrEditorForm*>(F)) {
                // The highlighting pane counts its caret from 1 in both directions, so it matches
                // the reported column and line without conversion.
                EXPECT_EQ(H->M2->GetCaretPos().x, 5);
                EXPECT_EQ(H->M2->GetCaretPos().y, 3);
                EXPECT_EQ(H->M2->GetMessage(), Errors.Get(0));
            } else {
                auto* P = dynamic_cast<TfrEditorForm1*>(F);
                EXPECT_TRUE(P->ErrorPanel->GetVisible());
                EXPECT_EQ(P->ErrorPanel->GetCaption(), " " + Errors.Get(0));
                // The plain pane has a single character offset: "begin" with its break is 7, "  a
                // := 1;" with its break is 9 + 2 = 11, and column 5 adds 4, giving 22.
                EXPECT_EQ(P->M2->GetSelStart(), 7 + 11 + 4);
            }
            return Integer(mrCancel);
        };
        EXPECT_EQ(E->ShowEditor(&V), mrCancel);
        EXPECT_EQ(V.Script->GetCount(), 0); // nothing stored on Cancel
    }
}

// A band has no memo pane to show, so the script button must not hide the only pane left. With a
// memo object the same button hides both the script pane and the splitter.
TEST_F(TextEditor, BandShowsOnlyTheScriptPane) {
    auto E = Make(true);
    TfrBandView Band;
    Work = [](TfrEditorFormBase* F) {
        EXPECT_FALSE(F->MemoPanel->GetVisible());
        EXPECT_TRUE(F->ScriptPanel->GetVisible());
        F->ScriptBtnClick();
        // The click changes neither the pane nor ScriptShown, the flag that is carried over to the
        // next showing.
        EXPECT_TRUE(F->ScriptPanel->GetVisible());
        EXPECT_TRUE(F->ScriptShown);
        return Integer(mrCancel);
    };
    EXPECT_EQ(E->ShowEditor(&Band), mrCancel);
    TfrMemoView V; // a memo can hide it
    Work = [](TfrEditorFormBase* F) {
        EXPECT_TRUE(F->MemoPanel->GetVisible());
        F->ScriptBtnClick();
        EXPECT_FALSE(F->ScriptPanel->GetVisible());
        EXPECT_FALSE(F->Splitter->GetVisible());
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
    // The flag survives a dialog closed with Cancel, as it belongs to the form and not to the
    // edited view.
    EXPECT_FALSE(E->ScriptShown); // remembered for the next use
}

// The script pane normally gets the client height less the splitter's position and its 2 pixels.
// At position 10 in a window of 300 that would be 288, and the pane gets half the window, 150,
// instead.
TEST_F(TextEditor, ResizingHalvesAScriptPaneTooTallForTheWindow) {
    auto E = Make(true);
    TfrMemoView V;
    Work = [](TfrEditorFormBase* F) {
        F->SplitterPos = 10; // the script pane nearly the whole window
        F->SetClientHeight(300);
        EXPECT_EQ(F->ScriptPanel->GetHeight(), 150);
        F->SplitterPos = 200; // a pane that fits stays
        F->SetClientHeight(320);
        // Here the rule gives 118 of 320 pixels, which is kept as it is.
        EXPECT_EQ(F->ScriptPanel->GetHeight(), 320 - 200 - 2);
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
}

// Each flag locks its own pane and leaves the other editable; without flags both can be edited.
TEST_F(TextEditor, RestrictionsMakePanesReadOnly) {
    const struct {
        Word Restrictions;
        bool MemoReadOnly, ScriptReadOnly;
    } Cases[] = {{0, false, false}, {frrfDontEditMemo, true, false}, {frrfDontEditScript, false, true}};
    for (const auto& C : Cases) {
        auto E = Make(true);
        TfrMemoView V;
        V.Restrictions = C.Restrictions;
        Work = [&C](TfrEditorFormBase* F) {
            EXPECT_EQ(F->M1->GetReadOnly(), C.MemoReadOnly) << C.Restrictions;
            EXPECT_EQ(dynamic_cast<TfrEditorForm*>(F)->M2->GetReadOnly(), C.ScriptReadOnly) << C.Restrictions;
            return Integer(mrCancel);
        };
        E->ShowEditor(&V);
    }
}

// The memo's lines must be the ones the user typed. A run of 300 letters can't fit a form 200
// pixels wide, so wrapping is certain, yet only the typed break may split the text: two lines are
// stored, not one for each displayed row.
TEST_F(TextEditor, WordWrapIsNotStoredAsBreaks) {
    auto E = Make(false);
    E->SetBounds(0, 0, 200, 200);
    // Wrapping is switched on before the dialog opens, so the test also shows that ShowEditor
    // keeps the button's state.
    E->WordWrapBtn->Click();
    TfrMemoView V;
    const AnsiString Long(300, 'w');
    Work = [&Long](TfrEditorFormBase* F) {
        EXPECT_TRUE(F->M1->GetWordWrap());
        F->M1->SetText(Long + " and more words after it\r\nsecond");
        return Integer(mrOk);
    };
    EXPECT_EQ(E->ShowEditor(&V), mrOk);
    ASSERT_EQ(V.Memo->GetCount(), 2);
    EXPECT_EQ(V.Memo->Get(0), Long + " and more words after it");
    EXPECT_TRUE(E->M1->GetWordWrap()); // the button's state stays
}

// One form serves three showings in turn: a memo object hides the script, a band shows it all the
// same, and the next memo object finds it hidden again. Showing a band must not overwrite
// ScriptShown, or the user's choice would be lost.
TEST_F(TextEditor, ABandLeavesTheMemoObjectsPaneStateAsItWas) {
    auto E = Make(true);
    TfrMemoView V;
    TfrBandView Band;
    Work = [](TfrEditorFormBase* F) {
        F->ScriptBtnClick(); // hidden for memo objects
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
    Work = [](TfrEditorFormBase* F) {
        EXPECT_TRUE(F->ScriptPanel->GetVisible());
        return Integer(mrCancel);
    };
    E->ShowEditor(&Band);
    Work = [](TfrEditorFormBase* F) {
        EXPECT_FALSE(F->ScriptPanel->GetVisible());
        EXPECT_TRUE(F->MemoPanel->GetVisible());
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
    EXPECT_FALSE(E->ScriptShown);
}

// The settings must be stored before the form is shown, and both variants must apply them to the
// memo pane and to their own script pane.
TEST_F(TextEditor, FontsComeFromTheStoredSettings) {
    {
        TRegIniFile Ini(ReportRegistryKey);
        Ini.WriteString(frDesignerSection, "ScriptFontName", "Times New Roman");
        Ini.WriteInteger(frDesignerSection, "ScriptFontSize", 14);
        Ini.WriteString(frDesignerSection, "TextFontName", "Verdana");
        Ini.WriteInteger(frDesignerSection, "TextFontSize", 12);
        // With this setting on, the memo pane would take the object's own font name, and the
        // stored "Verdana" would not show.
        Ini.WriteBool(frDesignerSection, "UseDefaultFont", false);
    }
    for (bool Highlighted : {true, false}) {
        auto E = Make(Highlighted);
        TfrMemoView V;
        Work = [](TfrEditorFormBase* F) {
            TFont* Script = dynamic_cast<TfrEditorForm*>(F) ? dynamic_cast<TfrEditorForm*>(F)->M2->GetFont()
                                                             : dynamic_cast<TfrEditorForm1*>(F)->M2->GetFont();
            EXPECT_EQ(Script->GetName(), "Times New Roman");
            EXPECT_EQ(Script->GetSize(), 14);
            EXPECT_EQ(F->M1->GetFont()->GetName(), "Verdana");
            EXPECT_EQ(F->M1->GetFont()->GetSize(), 12);
            return Integer(mrCancel);
        };
        E->ShowEditor(&V);
    }
}

// The strip appears when OK meets a script error, and a change of the window's height takes it
// away again.
TEST_F(TextEditor, ResizingHidesThePlainErrorStrip) {
    auto E = Make(false);
    TfrMemoView V;
    Work = [](TfrEditorFormBase* F) {
        auto* P = dynamic_cast<TfrEditorForm1*>(F);
        P->M2->SetText("begin\r\n  ) := 2;\r\nend");
        F->OkClick();
        EXPECT_TRUE(P->ErrorPanel->GetVisible());
        // A failed OK also makes the script pane the active one, where the error has to be
        // corrected.
        EXPECT_EQ(F->ActivePane(), P->M2);
        F->SetClientHeight(F->GetClientHeight() + 20);
        EXPECT_FALSE(P->ErrorPanel->GetVisible());
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
}

// The active pane is the one the clipboard and insert buttons act on. With a memo object it starts
// as the memo pane, which also holds the focus; with a band only the script pane is there to take
// that part.
TEST_F(TextEditor, TheActivePaneIsTheMemoUnlessOnlyTheScriptShows) {
    auto E = Make(true);
    TfrMemoView V;
    TfrBandView Band;
    Work = [](TfrEditorFormBase* F) {
        EXPECT_EQ(F->ActivePane(), F->M1);
        EXPECT_EQ(F->GetActiveControl(), F->M1);
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
    Work = [](TfrEditorFormBase* F) {
        EXPECT_EQ(F->ActivePane(), dynamic_cast<TfrEditorForm*>(F)->M2);
        return Integer(mrCancel);
    };
    E->ShowEditor(&Band);
}

// The steps build on each other: cutting 6 characters takes "Hello " and leaves "world", and
// pasting at 5 gives "worldHello ". Copying the first 5 characters and pasting at 11, the end,
// gives "worldHello world".
TEST_F(TextEditor, ClipboardButtonsWorkOnTheActivePane) {
    for (bool Highlighted : {true, false}) {
        auto E = Make(Highlighted);
        TfrMemoView V;
        V.Memo->SetText("Hello world");
        Work = [](TfrEditorFormBase* F) {
            F->M1->SetSelStart(0);
            F->M1->SetSelLength(6);
            F->CutBtn->Click();
            // The pane's text ends with a line break here, although the visible line is just
            // "world".
            EXPECT_EQ(F->M1->GetText(), "world\r\n");
            F->M1->SetSelStart(5);
            F->M1->SetSelLength(0);
            F->PasteBtn->Click();
            F->M1->SetSelStart(0);
            F->M1->SetSelLength(5);
            F->CopyBtn->Click();
            F->M1->SetSelStart(11);
            F->PasteBtn->Click();
            return Integer(mrOk);
        };
        EXPECT_EQ(E->ShowEditor(&V), mrOk);
        EXPECT_EQ(V.Memo->Get(0), "worldHello world") << Highlighted;
    }
}

// Calls the splitter's mouse handlers directly. Pressed at y = 1 and dragged to y = -29, the mouse
// moves up by 30, so the splitter's top drops by 30 and the script pane below it gains the same
// 30.
TEST_F(TextEditor, DraggingTheSplitterGrowsTheScriptPaneByTheUpwardMovement) {
    auto E = Make(true);
    TfrMemoView V;
    Work = [](TfrEditorFormBase* F) {
        const Integer Before = F->ScriptPanel->GetHeight();
        const Integer SplitterTop = F->Splitter->GetTop();
        F->Splitter->OnMouseDown(F->Splitter, mbLeft, {}, 5, 1);
        F->Splitter->OnMouseMove(F->Splitter, {ssLeft}, 5, -29);
        F->Splitter->OnMouseUp(F->Splitter, mbLeft, {}, 5, -29);
        EXPECT_EQ(F->ScriptPanel->GetHeight(), Before + 30);
        EXPECT_EQ(F->Splitter->GetTop(), SplitterTop - 30);
        // SplitterPos has to follow the drag, since it is the value used for the layout on
        // resizing and the one that is stored.
        EXPECT_EQ(F->SplitterPos, F->Splitter->GetTop());
        F->Splitter->OnMouseMove(F->Splitter, {}, 5, 40); // released: nothing follows
        EXPECT_EQ(F->ScriptPanel->GetHeight(), Before + 30);
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
    // The dialog was cancelled, yet the new position is in the registry: Cancel discards edits to
    // the view, not the layout.
    TRegIniFile Ini(ReportRegistryKey);
    EXPECT_EQ(Ini.ReadInteger(frDesignerSection, "SplitterPos", 0), E->SplitterPos);
}

TEST_F(TextEditor, TheTagButtonOpensTheSelectedObjectsTagEditor) {
    auto E = std::make_unique<TfrEditorForm>(nullptr);
    Integer Opened = 0;
    // A marker that is never dereferenced. The hook is expected to receive null, so starting from
    // null would not show whether anything was passed.
    TObject* Passed = reinterpret_cast<TObject*>(1);
    frEditorHooks.Tag = [&](TObject* O) {
        ++Opened;
        Passed = O;
    };
    TfrMemoView V;
    Work = [](TfrEditorFormBase* F) {
        dynamic_cast<TfrEditorForm*>(F)->EditTag->Click();
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
    // The hook's function refers to Opened and Passed, which are locals, so the global hooks are
    // reset before this test returns.
    frEditorHooks = TfrEditorHooks();
    EXPECT_EQ(Opened, 1);
    EXPECT_EQ(Passed, nullptr); // the designer's selection, not the view passed in
}

// Hints and caption are checked before the form is shown, so they have to be set when it is
// constructed.
TEST_F(TextEditor, HintsComeFromTheLibrarysTexts) {
    auto E = std::make_unique<TfrEditorForm>(nullptr);
    const std::pair<TfrSpeedButton*, const char*> Cases[] = {{E->OkBtn, "OK"},
                                                             {E->CancelBtn, "Cancel"},
                                                             {E->InsExprBtn, "Insert expression"},
                                                             {E->InsDBBtn, "Insert data field"},
                                                             {E->WordWrapBtn, "Word wrap"},
                                                             {E->ScriptBtn, "Show/hide script"},
                                                             {E->CutBtn, "Cut"},
                                                             {E->CopyBtn, "Copy"},
                                                             {E->PasteBtn, "Paste"},
                                                             {E->EditTag, "Object tag"}};
    for (const auto& [B, Hint] : Cases) EXPECT_EQ(B->GetHint(), Hint) << B->GetName();
    EXPECT_EQ(E->GetCaption(), "Text editor");
    TfrMemoView V;
    V.Memo->SetText("Depth: [frmMain.tbBm.\"SMANLVL\"]");
    Work = [](TfrEditorFormBase* F) {
        LookAt(F, "text-editor");
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
}

} // namespace

namespace {

// The ten tool buttons show pictures, each its own: ink on the bar inside
// every button, and no two buttons alike; the switches show their state.
TEST_F(TextEditor, ToolButtonsShowTheirPictures) {
    auto E = std::make_unique<TfrEditorForm>(nullptr);
    E->Show();
    // Lets the pending paint messages run, as the pixels read below come from the window itself.
    TestPumpMessages();
    // The buttons are children of this panel, so their Left and Top are positions in its window
    // and can be added straight to the pixel coordinates.
    HWND Bar = E->Panel1->GetHandle();
    const COLORREF Face = COLORREF(ColorToRGB(clBtnFace));
    std::set<std::vector<COLORREF>> Looks;
    for (TfrSpeedButton* B : {E->OkBtn, E->CancelBtn, E->InsExprBtn, E->InsDBBtn, E->WordWrapBtn,
                              E->ScriptBtn, E->CutBtn, E->CopyBtn, E->PasteBtn, E->EditTag}) {
        SCOPED_TRACE(B->GetName());
        ASSERT_NE(B->GetGlyph(), nullptr);
        EXPECT_EQ(B->GetGlyph()->GetWidth(), 16);
        EXPECT_TRUE(B->GetVisible());
        EXPECT_EQ(B->GetParent(), E->Panel1);
        std::vector<COLORREF> Look;
        int Ink = 0;
        // The picture's 16 x 16 stands in the middle of the 24 x 24 button.
        for (int Y = 4; Y < 20; ++Y)
            for (int X = 4; X < 20; ++X) {
                const COLORREF P = TestWindowPixel(Bar, B->GetLeft() + X, B->GetTop() + Y);
                Look.push_back(P);
                // Pixels in the bar's face or highlight colour don't count as ink, so a button
                // without a picture can't pass on its background alone.
                Ink += P != Face && P != COLORREF(ColorToRGB(clBtnHighlight));
            }
        EXPECT_GT(Ink, 10) << "a picture is drawn";
        // The set keeps whole pixel lists, and insert reports false when the same list is already
        // there, which means two buttons with one picture.
        EXPECT_TRUE(Looks.insert(Look).second) << "looks like another button";
    }
    // The buttons lie in a row on the bar, none over another.
    EXPECT_LT(E->EditTag->GetLeft() + E->EditTag->GetWidth(), E->Panel1->GetWidth());
    // The script starts out shown and word wrap off, and each click on the word wrap button turns
    // its state over.
    EXPECT_TRUE(E->ScriptBtn->GetDown());
    EXPECT_FALSE(E->WordWrapBtn->GetDown());
    E->WordWrapBtn->Click();
    EXPECT_TRUE(E->WordWrapBtn->GetDown());
    E->WordWrapBtn->Click();
    EXPECT_FALSE(E->WordWrapBtn->GetDown());
}

// A damaged or hand-edited store still gives readable panes.
TEST_F(TextEditor, UnusableStoredFontsReadAsTheirDefaults) {
    // Name and size are judged separately, so a bad one does not spoil the other: an empty name
    // with size "1" reads as Arial at 1. Names are trimmed first, and a blank or overlong one
    // gives Arial. Sizes 1 and 400 are accepted, while 0, 401, -4 and a word give 10.
    const struct {
        const char* Name;
        const char* Size;
        const char* ReadName;
        Integer ReadSize;
    } Cases[] = {
        {"Verdana", "12", "Verdana", 12}, {"  Verdana ", "400", "Verdana", 400}, {"", "1", "Arial", 1},
        {"   ", "0", "Arial", 10},        {"Verdana", "401", "Verdana", 10},    {"Verdana", "-4", "Verdana", 10},
        {"Verdana", "twelve", "Verdana", 10},
        {"A font name far longer than any font name can be", "9", "Arial", 9},
    };
    for (const auto& C : Cases) {
        {
            TRegIniFile Ini(ReportRegistryKey);
            Ini.WriteString(frDesignerSection, "TextFontName", C.Name);
            // Sizes are written as text, which lets the table hold values that are no number at
            // all.
            Ini.WriteString(frDesignerSection, "TextFontSize", C.Size);
        }
        const TfrEditorSettings S = frReadEditorSettings();
        EXPECT_EQ(S.TextFontName, C.ReadName) << C.Name << "/" << C.Size;
        EXPECT_EQ(S.TextFontSize, C.ReadSize) << C.Name << "/" << C.Size;
    }
}

// A font setting stored as a number or as bytes is no font name: both the
// text editor and the options dialog's editor page read their defaults, as
// for a missing one, and the other settings as stored.
TEST_F(TextEditor, FontSettingsStoredAsAnotherTypeReadAsTheirDefaults) {
    const struct {
        const char* What;
        // Takes the base TRegistry, whose writes need only a value name and go into the key that
        // is open, storing the value with its own type.
        std::function<void(TRegistry&, const char*)> Store;
    } Cases[] = {
        {"a number", [](TRegistry& R, const char* Name) { R.WriteInteger(Name, 12); }},
        {"bytes", [](TRegistry& R, const char* Name) { R.WriteBinaryData(Name, "Verdana", 7); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        {
            TRegIniFile Ini(ReportRegistryKey);
            // This one setting is stored properly, to show that the unusable ones beside it don't
            // push it back to its default.
            Ini.WriteString(frDesignerSection, "TextFontSize", "12");
            // The key has to be open before the Store calls, as they name no section.
            ASSERT_TRUE(Ini.OpenKey(frDesignerSection, true));
            for (const char* Name : {"TextFontName", "ScriptFontName", "ScriptFontSize"})
                C.Store(Ini, Name);
        }
        // A default-constructed object supplies the expected values, so the test keeps agreeing
        // with the defaults if they are changed.
        const TfrEditorSettings Defaults;
        TfrEditorSettings S;
        ASSERT_NO_THROW(S = frReadEditorSettings());
        EXPECT_EQ(S.TextFontName, Defaults.TextFontName);
        EXPECT_EQ(S.ScriptFontName, Defaults.ScriptFontName);
        EXPECT_EQ(S.TextFontSize, 12);
        const TfrEditorFontSettings FontDefaults;
        TfrEditorFontSettings F;
        ASSERT_NO_THROW(F = frReadEditorFontSettings());
        EXPECT_EQ(F.TextFontName, FontDefaults.TextFontName);
        EXPECT_EQ(F.ScriptFontName, FontDefaults.ScriptFontName);
        EXPECT_EQ(F.ScriptFontSize, FontDefaults.ScriptFontSize);
        // The options dialog's settings hold sizes as text, so the same stored value that reads as
        // 12 above is "12" here.
        EXPECT_EQ(F.TextFontSize, "12");
    }
}

} // namespace

namespace {

// A designer that answers the insert commands with fixed texts and counts
// its change brackets.
class TInsertingDesigner : public TCountingDesigner {
public:
    // The two answers differ, so the text in a pane tells which command ran and in what order.
    AnsiString InsertDBField() override { return "[F]"; }
    AnsiString InsertExpression() override { return "[E]"; }
};

// The insert commands put their results into the active pane (the button,
// and Insert without modifiers); Ctrl+Enter is OK, and the view changes
// only after the designer's bracket; Esc cancels and changes nothing.
TEST_F(TextEditor, InsertCommandsAndKeys) {
    for (bool Highlighted : {true, false}) {
        SCOPED_TRACE(Highlighted ? "highlighted" : "plain");
        TInsertingDesigner Designer;
        TfrReportDesigner* Before = frDesigner;
        // The form reaches the designer through this global. Designer lives for one pass of the
        // loop only, so the earlier pointer is put back at the end of each pass.
        frDesigner = &Designer;
        auto E = Make(Highlighted);
        TfrMemoView V;
        V.Memo->SetText("x");
        Work = [&](TfrEditorFormBase* F) {
            // The handler takes the key by reference and sets it to 0 when it has used it.
            // Returning the local copy lets the checks tell a handled key (0) from one passed on
            // unchanged.
            auto Key = [F](Word K, TShiftState Shift) {
                F->OnKeyDown(F, K, Shift);
                return K;
            };
            F->M1->SetSelStart(0);
            F->InsExprBtn->Click();
            EXPECT_EQ(Key(VK_INSERT, TShiftState{ssShift}), VK_INSERT) << "with a modifier it is no command";
            EXPECT_EQ(Key(VK_INSERT, TShiftState{}), 0);
            // The button put "[E]" at the start and left the caret behind it, so the Insert key's
            // "[F]", a data field, lands between "[E]" and "x".
            EXPECT_EQ(F->M1->GetLines()->Get(0), "[E][F]x");
            TWinControl* Script = nullptr;
            if (auto* H = dynamic_cast<TfrEditorForm*>(F))
                Script = H->M2;
            else
                Script = dynamic_cast<TfrEditorForm1*>(F)->M2;
            // Calling the enter handler by hand makes the script pane active, as moving the focus
            // there would. The insert button must then write to the script and no longer to the
            // memo.
            Script->OnEnter(Script);
            EXPECT_EQ(F->ActivePane(), Script);
            // The class name is needed because the local variable Script hides the fixture's
            // function.
            TextEditor::Script(F)->SetText("begin\r\nend");
            F->InsDBBtn->Click();
            EXPECT_NE(TextEditor::Script(F)->GetText().find("[F]"), AnsiString::npos);
            // Takes the inserted "[F]" out again, since Ctrl+Enter runs the same script check as
            // OK.
            TextEditor::Script(F)->SetText("begin\r\nend");
            // Nothing is reported to the designer while the dialog is open; the single change is
            // counted only once ShowEditor has accepted the result.
            EXPECT_EQ(Designer.Changes, 0);
            EXPECT_EQ(Key(VK_RETURN, TShiftState{ssCtrl}), 0);
            return Integer(F->GetModalResult());
        };
        EXPECT_EQ(E->ShowEditor(&V), mrOk);
        EXPECT_EQ(Designer.Changes, 1);
        EXPECT_EQ(V.Memo->Get(0), "[E][F]x");
        Work = [&](TfrEditorFormBase* F) {
            F->M1->SetText("gone");
            Word K = VK_ESCAPE;
            F->OnKeyDown(F, K, TShiftState{});
            return Integer(F->GetModalResult());
        };
        EXPECT_EQ(E->ShowEditor(&V), mrCancel);
        // The count stays at the 1 from the first showing, so a cancelled dialog reports no
        // change, even though the pane's text was altered.
        EXPECT_EQ(Designer.Changes, 1);
        EXPECT_EQ(V.Memo->Get(0), "[E][F]x");
        frDesigner = Before;
    }
}

// With "UseDefaultFont" on, a memo object's text shows in its own font at
// size 10; the memo pane takes the object's character set (other views:
// the library's default), the script pane always the default.
TEST_F(TextEditor, TheMemoPaneTakesTheObjectsFontAndCharacterSet) {
    for (bool UseDefault : {true, false}) {
        {
            TRegIniFile Ini(ReportRegistryKey);
            Ini.WriteBool(frDesignerSection, "UseDefaultFont", UseDefault);
        }
        auto E = Make(false);
        TfrMemoView V;
        V.GetFont()->SetName("Courier New");
        V.GetFont()->SetSize(14);
        V.GetFont()->SetCharset(TFontCharset(204));
        Work = [UseDefault](TfrEditorFormBase* F) {
            EXPECT_EQ(F->M1->GetFont()->GetName(), UseDefault ? "Courier New" : "Arial") << UseDefault;
            EXPECT_EQ(F->M1->GetFont()->GetSize(), 10) << UseDefault;
            EXPECT_EQ(F->M1->GetFont()->GetCharset(), TFontCharset(204));
            EXPECT_EQ(dynamic_cast<TfrEditorForm1*>(F)->M2->GetFont()->GetCharset(), TFontCharset(frCharset));
            return Integer(mrCancel);
        };
        E->ShowEditor(&V);
        TfrBandView Band;
        Work = [](TfrEditorFormBase* F) {
            EXPECT_EQ(F->M1->GetFont()->GetCharset(), TFontCharset(frCharset));
            return Integer(mrCancel);
        };
        E->ShowEditor(&Band);
    }
    // If the library's default were also 204, the checks above could not tell the object's
    // character set from the default one.
    ASSERT_NE(frCharset, 204);
}

// The panes as made: the memo in "MS Sans Serif" without word wrap, the
// script in "Courier New" 10 (the plain one with both scroll bars, no word
// wrap, and its error strip hidden), a splitter 2 pixels high that takes
// the vertical-split cursor while the script shows, at the stored
// position (100 until one is stored) from the top.
TEST_F(TextEditor, ThePanesAsMadeAndTheSplitterAtItsStoredPlace) {
    for (bool Highlighted : {true, false}) {
        SCOPED_TRACE(Highlighted ? "highlighted" : "plain");
        auto E = Make(Highlighted);
        // The fonts are checked before the first ShowEditor, because showing the form replaces
        // them with the stored settings.
        EXPECT_EQ(E->M1->GetFont()->GetName(), "MS Sans Serif");
        EXPECT_FALSE(E->M1->GetWordWrap());
        EXPECT_EQ(E->M1->GetParent(), E->MemoPanel);
        TFont* ScriptFont = nullptr;
        if (auto* H = dynamic_cast<TfrEditorForm*>(E.get())) {
            ScriptFont = H->M2->GetFont();
            EXPECT_EQ(H->M2->GetParent(), E->ScriptPanel);
        } else {
            auto* P = dynamic_cast<TfrEditorForm1*>(E.get());
            ScriptFont = P->M2->GetFont();
            EXPECT_EQ(P->M2->GetScrollBars(), ssBoth);
            EXPECT_FALSE(P->M2->GetWordWrap());
            EXPECT_FALSE(P->ErrorPanel->GetVisible());
            EXPECT_EQ(P->M2->GetParent(), E->ScriptPanel);
        }
        EXPECT_EQ(ScriptFont->GetName(), "Courier New");
        EXPECT_EQ(ScriptFont->GetSize(), 10);
        {
            // Removes any position stored earlier, including the one written back by the first
            // pass of this loop, so that the default of 100 is what gets tested.
            TRegIniFile Ini(ReportRegistryKey);
            Ini.DeleteKey(frDesignerSection, "SplitterPos");
        }
        TfrMemoView V;
        Work = [](TfrEditorFormBase* F) {
            EXPECT_EQ(F->SplitterPos, 100);
            EXPECT_EQ(F->Splitter->GetHeight(), 2);
            EXPECT_EQ(F->Splitter->GetTop(), 100);
            // The script pane fills what is left below the memo and the 2-pixel splitter.
            EXPECT_EQ(F->ScriptPanel->GetHeight(), F->GetClientHeight() - 100 - 2);
            EXPECT_EQ(F->Splitter->GetCursor(), crVSplit);
            EXPECT_TRUE(F->ScriptBtn->GetDown());
            return Integer(mrCancel);
        };
        E->ShowEditor(&V);
        TRegIniFile Ini(ReportRegistryKey);
        EXPECT_EQ(Ini.ReadInteger(frDesignerSection, "SplitterPos", 0), 100) << "written back";
    }
}

// The plain variant's error strip goes at the next key in either pane.
TEST_F(TextEditor, TheErrorStripGoesAtTheNextKey) {
    auto E = Make(false);
    TfrMemoView V;
    Work = [](TfrEditorFormBase* F) {
        auto* P = dynamic_cast<TfrEditorForm1*>(F);
        // The first key hides the strip, so the error is produced afresh for each pane; otherwise
        // the second pane would find it already gone.
        for (TMemo* Pane : {P->M1, P->M2}) {
            SCOPED_TRACE(Pane->GetName());
            P->M2->SetText("begin\r\n  ) := 2;\r\nend");
            F->OkClick();
            EXPECT_TRUE(P->ErrorPanel->GetVisible());
            Word Key = 'A';
            // An empty handler can't be called, so its absence is recorded and the pane skipped.
            // ASSERT_TRUE would not compile here, as it returns without a value and this function
            // has to return a result.
            if (!Pane->OnKeyDown) {
                ADD_FAILURE() << "no key handler";
                continue;
            }
            Pane->OnKeyDown(Pane, Key, TShiftState{});
            EXPECT_FALSE(P->ErrorPanel->GetVisible());
        }
        return Integer(mrCancel);
    };
    E->ShowEditor(&V);
}

} // namespace
