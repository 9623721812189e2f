// The object editors reached through the library's editor hooks: the shown
// window installs them and takes them back, each hook opens its editor
// through the entry table (or the font dialog), an answer lands in the
// objects as one undo step, a cancel changes nothing, and the contents
// restriction keeps the guarded editors shut. The inspector's "..." button
// and the text object's menu reach the same editors.
#include "DesignerSurfaceSupport.h"

#include "report/designer/frDesignerDialogs.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frEditorForm.h"
#include "report/designer/frInspector.h"

#include "report/engine/frBandView.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frSyntaxMemo.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Builds on the surface fixture with shortcuts for calling an editor the way the program reaches
// it: through an object's property record or a popup menu item. The tests put stubs into
// frDesignerEntries or a dialog responder, so no real dialog has to be answered by hand.
class DesignerEditors : public DesignerSurface {
protected:
    void TearDown() override {
        // Cleared before the base tear-down, because the responders set here capture locals of the
        // test body by reference, and those are gone by now.
        SetDialogResponder(nullptr);
        DesignerSurface::TearDown();
    }
    // Counts the steps that can be undone. Tests compare it before and after an edit, so an edit
    // split into two steps fails as surely as one that records nothing.
    Integer UndoLength() const { return Form->History.Length(ubUndo); }
    // The editor the object's property record carries.
    static void CallEditor(TfrView* V, const char* Property) {
        // The records are built anew, so the editor found below is the one the hooks supply at
        // this moment and not one left from an earlier call.
        V->DefineProperties();
        TfrPropRec* R = V->FindPropRec(Property);
        ASSERT_NE(R, nullptr) << Property;
        // A fatal assertion leaves just this helper, not the test that called it. The expectations
        // after the call still run and may fail as well.
        ASSERT_TRUE(bool(R->PropEditor)) << Property;
        R->PropEditor(V);
    }
    static TMenuItem* MenuItem(TPopupMenu* Popup, const AnsiString& Caption) {
        // Looks at the top level of the menu and needs the exact caption, dots included. Without a
        // match the result is null, which callers assert on before clicking.
        for (Integer I = 0; I < Popup->GetItems()->GetCount(); ++I)
            if (Popup->GetItems()->GetItem(I)->GetCaption() == Caption) return Popup->GetItems()->GetItem(I);
        return nullptr;
    }
    // An unchecked cast: pass nothing but objects added as gtMemo.
    static TfrMemoView* Memo(TfrView* V) { return static_cast<TfrMemoView*>(V); }
};
} // namespace

TEST_F(DesignerEditors, TheShownWindowOwnsTheHooksUntilItGoes) {
    TfrView* M = Add(gtMemo, 10, 10, 80, 20);
    // Pointers to the hook members, so that the same list proves both that the window filled the
    // hooks and that its end emptied them.
    const auto Hooks = {&TfrEditorHooks::Memo,      &TfrEditorHooks::Tag,       &TfrEditorHooks::Restrictions,
                        &TfrEditorHooks::Font,      &TfrEditorHooks::DisplayFormat, &TfrEditorHooks::Highlight,
                        &TfrEditorHooks::Picture,   &TfrEditorHooks::DataField, &TfrEditorHooks::DataSource};
    for (auto Hook : Hooks)
        EXPECT_TRUE(bool(frEditorHooks.*Hook));
    M->DefineProperties();
    // A copy, not a pointer into the record: it has to outlive both the window and the rebuilding
    // of the records further down.
    TfrPropEditor Kept = M->FindPropRec("Tag")->PropEditor;
    ASSERT_TRUE(bool(Kept));
    delete Form;
    // Nulled at once, so that nothing in between, nor the tear-down after a failure, works on the
    // freed window.
    Form = nullptr;
    for (auto Hook : Hooks)
        EXPECT_FALSE(bool(frEditorHooks.*Hook));
    // A record made while the window was shown calls nothing once it is gone.
    Kept(M);
    M->DefineProperties();
    EXPECT_FALSE(bool(M->FindPropRec("Tag")->PropEditor));
    Form = new TfrDesignerForm(true); // the fixture's tear-down frees one
}

TEST_F(DesignerEditors, ValueEditorsLandInTheSelectionAsOneUndoStep) {
    // One editor under test. Script installs a stub that gives the wanted answer, Edited tells
    // whether the object now holds the stub's value. The stubs write their value on a cancel too,
    // so the cancelled rounds prove that the value is thrown away and not merely left unset.
    struct Case {
        const char* What;
        const char* Property;
        std::function<void(bool Ok)> Script;
        std::function<bool(TfrView*)> Edited;
    };
    const Case Cases[] = {
        {"tag", "Tag",
         [](bool Ok) {
             // Ok is captured by value because the stub stays in the entry table after Script has
             // returned.
             frDesignerEntries.EditTag = [Ok](TfrDesignerForm*, AnsiString& Tag) {
                 EXPECT_EQ(Tag, "old");
                 Tag = "[Date]";
                 return Ok;
             };
         },
         [](TfrView* V) { return V->Tag == "[Date]"; }},
        {"restrictions", "Restrictions",
         [](bool Ok) {
             frDesignerEntries.EditRestrictions = [Ok](TfrDesignerForm*, Word& Bits) {
                 Bits = frrfDontSize | frrfDontMove;
                 return Ok;
             };
         },
         [](TfrView* V) { return V->Restrictions == (frrfDontSize | frrfDontMove); }},
        {"display format", "DisplayFormat",
         [](bool Ok) {
             // The format number and its text are edited together and must arrive together; Edited
             // checks both.
             frDesignerEntries.EditDisplayFormat = [Ok](TfrDesignerForm*, Integer& Format, AnsiString& Text) {
                 Format = 0x02040000;
                 Text = "dd.mm";
                 return Ok;
             };
         },
         [](TfrView* V) { return V->DisplayFormat == 0x02040000 && V->DisplayFormatText == "dd.mm"; }},
        {"data field", "DataField",
         [](bool Ok) {
             // The entry yields the bare field name. The object stores it in brackets as its one
             // memo line, so "Backup.Depth" becomes "[Backup.Depth]".
             frDesignerEntries.InsertField = [Ok](TfrDesignerForm*, AnsiString& Field) {
                 Field = "Backup.Depth";
                 return Ok;
             };
         },
         [](TfrView* V) { return V->Memo->GetCount() == 1 && V->Memo->Get(0) == "[Backup.Depth]"; }},
    };
    for (const Case& C : Cases) {
        for (bool Ok : {true, false}) {
            SCOPED_TRACE(std::string(C.What) + (Ok ? " answered" : " cancelled"));
            // Compared as std::string, since comparing two char pointers would test addresses. The
            // data field editor is tried on a picture, the others on a text object.
            TfrView* V = Add(C.Property == std::string("DataField") ? gtPicture : gtMemo, 10, 40, 80, 20);
            V->Tag = "old";
            Select({V});
            // Taken after the object is added and selected, so that the difference measured below
            // comes from the editor alone.
            const Integer Before = UndoLength();
            C.Script(Ok);
            CallEditor(V, C.Property);
            EXPECT_EQ(C.Edited(V), Ok);
            EXPECT_EQ(UndoLength(), Before + (Ok ? 1 : 0));
            if (Ok) {
                // The step holds the object as it was.
                Form->PerformUndo(ubUndo);
                // V is read again from the page instead of being kept across the undo. The object
                // was added last, so it is found at the end of the list.
                V = Page->Objects.back();
                EXPECT_FALSE(C.Edited(V));
            }
        }
    }
}

TEST_F(DesignerEditors, RestrictionsGoToEverySelectedObjectAndKeepTheOtherBits) {
    TfrView* A = Add(gtMemo, 10, 10, 80, 20);
    TfrView* B = Add(gtLine, 10, 40, 80, 0);
    TfrView* C = Add(gtMemo, 10, 60, 80, 20);
    // 0x80 lies outside the seven restriction bits. It must be hidden from the editor and still be
    // there afterwards.
    B->Restrictions = 0x80 | frrfDontDelete;
    Select({A, B});
    frDesignerEntries.EditRestrictions = [](TfrDesignerForm*, Word& Bits) {
        EXPECT_EQ(Bits, frrfDontDelete); // the object's own bits
        Bits = 0xFF;                     // only seven bits are restrictions
        return true;
    };
    // Called on B, the second of the selected objects, so the editor has to start from the bits of
    // the object it was called for. The answer 0xFF is cut to 0x7F: A goes from 0 to 0x7F, B keeps
    // its 0x80 and ends at 0xFF, and C, not selected, stays at 0.
    CallEditor(B, "Restrictions");
    EXPECT_EQ(A->Restrictions, 0x7F);
    EXPECT_EQ(B->Restrictions, 0xFF);
    EXPECT_EQ(C->Restrictions, 0);
}

TEST_F(DesignerEditors, TheFontDialogChangesWhatDiffersInTheModifiableTextObjects) {
    TfrView* A = Add(gtMemo, 10, 10, 80, 20);
    TfrView* Locked = Add(gtMemo, 10, 40, 80, 20);
    TfrView* Line = Add(gtLine, 10, 70, 80, 0);
    Locked->Restrictions = frrfDontModify;
    Memo(A)->GetFont()->SetName("Arial");
    Memo(A)->GetFont()->SetSize(10);
    Memo(A)->GetFont()->SetColor(clRed);
    // The locked text and the line come before A, so an editor that took its starting font from
    // the first selected object, or stopped at one it can't change, would fail here.
    Select({Locked, Line, A});
    TDialogRequest Asked;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& Answer) {
        // Returning false declines the request. The responder answers the font dialog and leaves
        // other kinds alone.
        if (R.Kind != dkFont) return false;
        Asked = R;
        // The fresh answer goes in first and then gets the chosen name, size and style. The colour
        // is left unset, which is how the test shows that an untouched attribute is not written
        // back.
        Answer = TDialogAnswer(IDOK);
        Answer.FontName = "Courier New";
        Answer.FontSize = 14;
        Answer.FontStyle = TFontStyles{fsBold};
        return true;
    });
    CallEditor(A, "Font");
    EXPECT_EQ(Asked.FontName, "Arial"); // starts with the object's font
    EXPECT_EQ(Asked.FontSize, 10);
    EXPECT_EQ(Memo(A)->GetFont()->GetName(), "Courier New");
    EXPECT_EQ(Memo(A)->GetFont()->GetSize(), 14);
    EXPECT_TRUE(Memo(A)->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_EQ(Memo(A)->GetFont()->GetColor(), clRed); // not chosen: kept
    EXPECT_EQ(Memo(Locked)->GetFont()->GetName(), "Arial");
    // Name, size and style changed, yet that counts as a single step.
    EXPECT_EQ(UndoLength(), 1);

    SetDialogResponder([](const TDialogRequest& R, TDialogAnswer& Answer) {
        if (R.Kind != dkFont) return false;
        // The cancelled answer carries a font name as well; it must be ignored and add no step.
        Answer = TDialogAnswer(IDCANCEL);
        Answer.FontName = "Times New Roman";
        return true;
    });
    CallEditor(A, "Font");
    EXPECT_EQ(Memo(A)->GetFont()->GetName(), "Courier New");
    EXPECT_EQ(UndoLength(), 1);
}

TEST_F(DesignerEditors, TheContentsRestrictionKeepsTheGuardedEditorsShut) {
    TfrView* M = Add(gtMemo, 10, 10, 80, 20);
    TfrView* P = Add(gtPicture, 10, 40, 80, 20);
    TfrView* Band = AddBand(btMasterData, 0, 100, 300, 30);
    Integer Opened = 0;
    // The comma expression counts the opening and then answers false, a cancel, so no stub alters
    // an object.
    frDesignerEntries.EditTag = [&](TfrDesignerForm*, AnsiString&) { return ++Opened, false; };
    frDesignerEntries.InsertField = [&](TfrDesignerForm*, AnsiString&) { return ++Opened, false; };
    frDesignerEntries.EditPicture = [&](TfrDesignerForm*, TfrView*) { return ++Opened, false; };
    frDesignerEntries.EditBand = [&](TfrDesignerForm*, TfrView*) { return ++Opened, false; };
    // The font has no stub in the entry table here. It opens a dialog, so its openings are counted
    // in the responder.
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkFont) return false;
        ++Opened;
        A = TDialogAnswer(IDCANCEL);
        return true;
    });
    const std::pair<TfrView*, const char*> Editors[] = {
        {M, "Tag"}, {M, "Font"}, {P, "Picture"}, {P, "DataField"}, {Band, "DataSource"}};
    // The unrestricted round is the control: it shows that all five editors do open this way, so
    // the zero of the first round comes from the restriction and not from an editor that was never
    // connected.
    for (bool Restricted : {true, false}) {
        Opened = 0;
        for (const auto& [V, Property] : Editors) {
            SCOPED_TRACE(Property);
            V->Restrictions = Restricted ? frrfDontEditContents : 0;
            Select({V});
            // The helper demands that the record has an editor even when the object is restricted.
            // The guard therefore acts when the editor is called, not by leaving it out of the
            // record.
            CallEditor(V, Property);
        }
        EXPECT_EQ(Opened, Restricted ? 0 : 5);
    }
}

TEST_F(DesignerEditors, ObjectEditorsReceiveTheirObject) {
    TfrView* M = Add(gtMemo, 10, 10, 80, 20);
    TfrView* P = Add(gtPicture, 10, 40, 80, 20);
    TfrView* Cross = AddBand(btCrossData, 0, 100, 30, 300);
    std::vector<TfrView*> Seen;
    // One recorder serves three entries. It captures by reference, so the copies held in the table
    // write into the same list, and its false answer means that nothing was changed.
    auto Record = [&](TfrDesignerForm* D, TfrView* V) {
        EXPECT_EQ(D, Form);
        Seen.push_back(V);
        return false;
    };
    frDesignerEntries.EditText = Record;
    frDesignerEntries.EditPicture = Record;
    frDesignerEntries.EditBand = Record;
    Integer FormatTag = -1;
    frDesignerEntries.FormatCommand = [&](TfrDesignerForm*, Integer Tag) { FormatTag = Tag; };
    // M stays the selected object to the end. The picture and the cross band are not selected, yet
    // their editors must receive them and not the selection.
    Select({M});
    CallEditor(M, "Memo");
    // ShowEditor leads to the same entry as the property's editor, so M and P are each seen twice,
    // while the cross band comes once from its DataSource.
    M->ShowEditor();
    P->ShowEditor();
    CallEditor(P, "Picture");
    CallEditor(Cross, "DataSource");
    EXPECT_EQ(Seen, (std::vector<TfrView*>{M, M, P, P, Cross}));
    // The highlight has no entry of its own in this test: it runs as a format command, told apart
    // by the tag of the window's highlight button.
    CallEditor(M, "Highlight");
    EXPECT_EQ(FormatTag, Form->HlB1->GetTag()); // what the highlight button does
}

TEST_F(DesignerEditors, TheInspectorsButtonAndTheTextMenuOpenTheEditors) {
    TfrView* A = Add(gtMemo, 10, 10, 80, 20);
    TfrView* B = Add(gtMemo, 10, 40, 80, 20);
    Select({A});
    // Fills the inspector's rows for A; the row is looked up by its name below.
    Form->InspectorRefresh();
    TfrInspForm* Insp = Form->Inspector;
    ASSERT_NE(Insp, nullptr);
    frDesignerEntries.EditTag = [](TfrDesignerForm*, AnsiString& Tag) {
        Tag = "tagged";
        return true;
    };
    Insp->SetItemIndex(Insp->IndexOfRow("Tag"));
    // The panel with the "..." button has to be up for the chosen row before a click on it means
    // anything.
    ASSERT_TRUE(Insp->EditPanel->GetVisible());
    Insp->EditBtn->Click();
    EXPECT_EQ(A->Tag, "tagged");
    EXPECT_EQ(UndoLength(), 1);

    // The menu of two selected text objects: the format and the font reach both.
    Select({A, B});
    frDesignerEntries.EditDisplayFormat = [](TfrDesignerForm*, Integer& Format, AnsiString&) {
        // 2 * 256 is 0x200 and '.' is 0x2E, so the whole value is 0x0103022E.
        Format = 0x01030000 + 2 * 256 + '.';
        return true;
    };
    SetDialogResponder([](const TDialogRequest& R, TDialogAnswer& Answer) {
        if (R.Kind != dkFont) return false;
        Answer = TDialogAnswer(IDOK);
        Answer.FontSize = 20;
        return true;
    });
    auto Popup = std::make_unique<TPopupMenu>(nullptr);
    // B fills the menu, but the commands work on the selection, so A has to change with it.
    B->DefinePopupMenu(Popup.get());
    TMenuItem* Format = MenuItem(Popup.get(), "Variable format...");
    TMenuItem* Font = MenuItem(Popup.get(), "Font...");
    ASSERT_NE(Format, nullptr);
    ASSERT_NE(Font, nullptr);
    Format->Click();
    Font->Click();
    for (TfrView* V : {A, B}) {
        EXPECT_EQ(V->DisplayFormat, 0x01030000 + 2 * 256 + '.');
        EXPECT_EQ(Memo(V)->GetFont()->GetSize(), 20);
    }
    // One step from the tag above, one for the format and one for the font, however many objects
    // each reached.
    EXPECT_EQ(UndoLength(), 3);
}

TEST_F(DesignerEditors, TheFormatStartsFromTheLastSelectedTextAndSkipsTheLockedOnes) {
    TfrView* A = Add(gtMemo, 10, 10, 80, 20);
    TfrView* Locked = Add(gtMemo, 10, 40, 80, 20);
    TfrView* Line = Add(gtLine, 10, 70, 80, 0);
    TfrView* Last = Add(gtMemo, 10, 90, 80, 20);
    Locked->Restrictions = frrfDontModify;
    Last->DisplayFormat = 0x01020000;
    Last->DisplayFormatText = "#.##";
    // Saved instead of written as a number, so the test doesn't depend on the default format.
    const Integer LockedFormat = Locked->DisplayFormat;
    Select({A, Locked, Line, Last});
    frDesignerEntries.EditDisplayFormat = [](TfrDesignerForm*, Integer& Format, AnsiString& Text) {
        EXPECT_EQ(Format, 0x01020000); // the last selected text object's
        EXPECT_EQ(Text, "#.##");
        Format = 0x03000000;
        Text = "";
        return true;
    };
    auto Popup = std::make_unique<TPopupMenu>(nullptr);
    // The menu comes from A while the editor must start with Last's format, which shows that the
    // starting values follow the selection and not the menu's owner.
    A->DefinePopupMenu(Popup.get());
    TMenuItem* Format = MenuItem(Popup.get(), "Variable format...");
    ASSERT_NE(Format, nullptr);
    Format->Click();
    EXPECT_EQ(A->DisplayFormat, 0x03000000);
    EXPECT_EQ(Last->DisplayFormat, 0x03000000);
    EXPECT_EQ(Last->DisplayFormatText, "");
    EXPECT_EQ(Locked->DisplayFormat, LockedFormat);
    EXPECT_EQ(UndoLength(), 1);
}

// A page's script is edited in the designer's script editor: a double-click
// on an empty dialog page opens it, as does the "..." of the page's script
// row in the inspector ("OnActivate" on a dialog page, "OnBeforePrint" on a
// report page); what OK leaves in the editor becomes the page script and
// the report is modified, a cancel keeps the script. Without a designer
// the rows offer no editor.
TEST_F(DesignerEditors, APagesScriptIsEditedInTheScriptEditor) {
    frRegisterDesignerDialogs();
    // The window makes its text editor through the entries just filled.
    delete Form;
    Form = new TfrDesignerForm(true);
    Form->Show();
    Page->PageType = ptDialog;
    Form->SetCurrentPage(0);
    // The old surface went with the old window, so the fixture's pointer is renewed. Page is not
    // owned by the window and carries on.
    Surface = Form->Surface;
    // The responder captures these by reference. Assigning Typed or Answer before a call scripts
    // the next editor; Shown tells afterwards what that editor displayed.
    AnsiString Shown, Typed;
    bool Answer = true;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        auto* E = dynamic_cast<TfrEditorFormBase*>(R.Form);
        if (R.Kind != dkForm || !E) return false;
        // Two editor forms can come up and each is read through its own type. The second cast is
        // unchecked, so a third form derived from TfrEditorFormBase would need a branch of its
        // own.
        TStrings* Lines = dynamic_cast<TfrEditorForm*>(E) ? static_cast<TfrEditorForm*>(E)->M2->GetLines()
                                                          : static_cast<TfrEditorForm1*>(E)->M2->GetLines();
        // Read before the next line replaces it. The text is typed on a cancel as well, so a
        // cancel has something to discard.
        Shown = Lines->GetText();
        Lines->SetText(Typed);
        if (!Answer) {
            A.Result = mrCancel;
            return true;
        }
        // Runs the form's own OK handler, which stores the script, and hands on the modal result
        // it set.
        E->OkClick();
        A.Result = Integer(E->GetModalResult());
        return true;
    });
    // The editor tells the open designer of the change.
    frDesigner = Form;
    // Runs on a failed assertion too, so the global does not point at this test's window in later
    // tests.
    ScopeGuard Closed([] { frDesigner = nullptr; });
    // Cleared first, so that the flag found set below can come only from the edit.
    Form->SetModified(false);
    Typed = "begin\r\n  ModalResult := 1\r\nend";
    Surface->DblClick();
    EXPECT_EQ(Trim(Shown).substr(0, 5), "begin") << "an empty script shows the skeleton";
    // Typed has no line break at its end. The page's string list closes its last line with one,
    // hence the extra "\r\n".
    EXPECT_EQ(Page->Script->GetText(), "begin\r\n  ModalResult := 1\r\nend\r\n");
    EXPECT_TRUE(Form->GetModified());
    EXPECT_TRUE(Surface->SkipNextDown);
    Down(300, 300); // the down that comes with the double-click
    Up(300, 300);

    struct TCase {
        Byte Type;
        const char* Row;
    } Rows[] = {{ptDialog, "OnActivate"}, {ptReport, "OnBeforePrint"}};
    for (const TCase& C : Rows) {
        SCOPED_TRACE(C.Row);
        // The type is set before the records are built, since it decides which script row the page
        // has.
        Page->PageType = C.Type;
        Page->DefineProperties();
        TfrPropRec* R = Page->FindPropRec(C.Row);
        ASSERT_NE(R, nullptr);
        ASSERT_TRUE(bool(R->PropEditor)) << "the row offers its editor";
        // As the inspector does: the rows are made again while it runs.
        const TfrPropEditor Editor = R->PropEditor;
        // Row[2] is the letter after "On": the rounds type "a := A" and "a := B", so a script left
        // over from the first round can't pass in the second.
        Typed = AnsiString("a := ") + C.Row[2];
        Editor(Page);
        EXPECT_NE(Shown.find("ModalResult := 1"), AnsiString::npos) << "the page's script is shown";
        EXPECT_EQ(Page->Script->GetText(), Typed + "\r\n");
        Answer = false;
        Typed = "b := 2";
        Editor(Page);
        EXPECT_EQ(Page->Script->GetText(), AnsiString("a := ") + C.Row[2] + "\r\n") << "cancelled";
        Answer = true;
        // Puts back the script that the next round expects to be shown.
        Page->Script->SetText("begin\r\n  ModalResult := 1\r\nend");
    }
    delete Form;
    Form = nullptr;
    // The last round left a report page, so the OnBeforePrint row is still there; what it lacks
    // without a window is the editor.
    Page->DefineProperties();
    EXPECT_FALSE(bool(Page->FindPropRec("OnBeforePrint")->PropEditor));
    Page->PageType = ptReport;
    Form = new TfrDesignerForm(true); // the fixture's tear-down frees one
}
