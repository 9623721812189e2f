/*
 * Compares a window's live controls with a table of expected properties, and separately measures
 * how they are placed. The table check finds each entry by name through the form and reports
 * mismatches straight to gtest, while the placement check returns its findings as strings for the
 * calling test to judge. Placement comes from one recursive walk, started at the window and then
 * at each page to be checked once that page is active. The placement functions change the active
 * page and do not put it back.
 */
#include "MainFormPagesSupport.h"

#include "core/MainForm.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/ExtCtrls.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxDBEditDataBinding.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxPageControl.h"

#include <gtest/gtest.h>

namespace {

AnsiString CaptionOf(TControl* C) {
    if (auto* Box = dynamic_cast<TcxCustomCheckBox*>(C))
        return static_cast<TcxCheckBoxProperties*>(Box->GetProperties())->GetCaption();
    return C->GetText();
}

// Starts at the parent, so a sheet is not its own page, and stops at the innermost sheet when page
// controls are nested.
TcxTabSheet* PageOf(TControl* C) {
    for (TWinControl* P = C->GetParent(); P != nullptr; P = P->GetParent())
        if (auto* Sheet = dynamic_cast<TcxTabSheet*>(P)) return Sheet;
    return nullptr;
}

// Position is relative to the parent: a control at 10,20 sized 75 by 25 reads "(10,20 75x25)"
// after its name.
std::string Describe(const TControl* C) {
    return std::string(C->GetName()) + " (" + std::to_string(C->GetLeft()) + "," + std::to_string(C->GetTop()) +
           " " + std::to_string(C->GetWidth()) + "x" + std::to_string(C->GetHeight()) + ")";
}

// Both controls must share a parent, since the coordinates are parent-relative. Touching edges do
// not count: with A at 0, 10 wide, and B at 10, the test 10 < 10 fails.
bool Overlap(const TControl* A, const TControl* B) {
    return A->GetLeft() < B->GetLeft() + B->GetWidth() && B->GetLeft() < A->GetLeft() + A->GetWidth() &&
           A->GetTop() < B->GetTop() + B->GetHeight() && B->GetTop() < A->GetTop() + A->GetHeight();
}

// The controls of the window's making under Parent: owned by the window.
void Walk(TComponent* Form, TWinControl* Parent, std::vector<std::string>& Faults) {
    std::vector<TControl*> Kids;
    for (Integer I = 0; I < Parent->GetControlCount(); ++I) {
        TControl* C = Parent->GetControl(I);
        // A skipped control is not descended into either, so its children go unchecked too.
        if (C->Owner() != Form || !C->GetVisible()) continue;
        // The pages of pcMain lie on one another by design, and a frame
        // bevel lies round everything.
        if (dynamic_cast<TcxTabSheet*>(C) != nullptr || dynamic_cast<TBevel*>(C) != nullptr) continue;
        Kids.push_back(C);
    }
    const TRect Client = Parent->GetClientRect();
    for (std::size_t I = 0; I < Kids.size(); ++I) {
        TControl* C = Kids[I];
        // Flush with the edge is still inside: left 90 plus width 10 against a right edge of 100
        // passes.
        if (C->GetLeft() < Client.Left || C->GetTop() < Client.Top ||
            C->GetLeft() + C->GetWidth() > Client.Right || C->GetTop() + C->GetHeight() > Client.Bottom)
            Faults.push_back(Describe(C) + " lies outside " + std::string(Parent->GetName()) + " (" +
                             std::to_string(Client.Width()) + "x" + std::to_string(Client.Height()) + ")");
        if (C->GetWidth() <= 0 || C->GetHeight() <= 0) Faults.push_back(Describe(C) + " has no size");
        for (std::size_t K = I + 1; K < Kids.size(); ++K)
            if (Overlap(C, Kids[K])) Faults.push_back(Describe(C) + " overlaps " + Describe(Kids[K]));
        if (auto* W = dynamic_cast<TWinControl*>(C)) Walk(Form, W, Faults);
    }
}

} // namespace

void ExpectComponents(TfrmMain* Form, std::span<const TExpectedComponent> Table) {
    ExpectComponents(Form, Form->pcMain, Table);
}

// The ASSERT checks return from this function, so a failed one leaves the rest of the table
// unchecked; a failed EXPECT lets the row go on.
void ExpectComponents(TComponent* Form, TcxPageControl* Pages, std::span<const TExpectedComponent> Table) {
    for (const TExpectedComponent& E : Table) {
        SCOPED_TRACE(E.Name);
        // Null both when the name is not found and when the component is not a control.
        auto* C = dynamic_cast<TControl*>(Form->FindComponent(E.Name));
        ASSERT_NE(nullptr, C) << "no control " << E.Name;
        if (E.Class != nullptr) {
            // The exact class is required; a descendant fails.
            EXPECT_EQ(AnsiString(E.Class), C->ClassName());
        }
        if (E.Parent != nullptr) {
            ASSERT_NE(nullptr, C->GetParent());
            EXPECT_EQ(AnsiString(E.Parent), C->GetParent()->GetName());
        }
        if (E.Page != nullptr) {
            TcxTabSheet* Page = PageOf(C);
            ASSERT_NE(nullptr, Page);
            EXPECT_EQ(AnsiString(E.Page), Page->GetName());
            EXPECT_EQ(Pages, Page->GetPageControl());
        }
        // Tag 0 is checked; any negative value skips the check.
        if (E.Tag >= 0) {
            EXPECT_EQ(E.Tag, C->GetTag());
        }
        // An empty string is still compared; only null skips.
        if (E.Caption != nullptr) {
            EXPECT_EQ(AnsiString(E.Caption), CaptionOf(C));
        }
        if (E.Hint != nullptr) {
            EXPECT_EQ(AnsiString(E.Hint), C->GetHint());
        }
        // Null for controls that are not editors; the binding and colour checks below depend on
        // it.
        auto* Edit = dynamic_cast<TcxCustomEdit*>(C);
        if (E.DataSource != nullptr || E.DataField != nullptr) {
            auto* Binding = Edit != nullptr ? dynamic_cast<TcxDBEditDataBinding*>(Edit->GetDataBinding()) : nullptr;
            ASSERT_NE(nullptr, Binding) << "not data-bound";
            if (E.DataSource != nullptr) {
                ASSERT_NE(nullptr, Binding->GetDataSource());
                EXPECT_EQ(AnsiString(E.DataSource), Binding->GetDataSource()->GetName());
            }
            if (E.DataField != nullptr) {
                EXPECT_EQ(AnsiString(E.DataField), Binding->GetDataField());
            }
        }
        // One non-zero bound is enough to check both, so 0..10 is compared in full.
        if (E.Min != 0 || E.Max != 0) {
            if (auto* Bar = dynamic_cast<TcxCustomTrackBar*>(C)) {
                auto* P = static_cast<TcxCustomTrackBarProperties*>(Bar->GetProperties());
                EXPECT_EQ(E.Min, P->GetMin());
                EXPECT_EQ(E.Max, P->GetMax());
            } else if (auto* Spin = dynamic_cast<TcxCustomSpinEdit*>(C)) {
                auto* P = static_cast<TcxCustomSpinEditProperties*>(Spin->GetProperties());
                EXPECT_EQ(E.Min, P->GetMinValue());
                EXPECT_EQ(E.Max, P->GetMaxValue());
            } else {
                // Not fatal, so the colours of this row are still compared.
                ADD_FAILURE() << "a range on a control without one";
            }
        }
        if (E.Color != clDefault) {
            EXPECT_EQ(E.Color, Edit != nullptr ? Edit->GetStyle()->GetColor() : C->GetColor());
        }
        if (E.FontColor != clDefault) {
            EXPECT_EQ(E.FontColor,
                      Edit != nullptr ? Edit->GetStyle()->GetFont()->GetColor() : C->GetFont()->GetColor());
        }
    }
}

std::vector<std::string> LayoutFaults(TfrmMain* Form) {
    std::vector<std::string> Faults;
    // Covers what lies outside the pages, because the walk skips tab sheets; each page therefore
    // needs its own walk below.
    Walk(Form, Form, Faults);
    for (Integer I = 0; I < Form->pcMain->GetPageCount(); ++I) {
        TcxTabSheet* Page = Form->pcMain->GetPage(I);
        if (Page == Form->tsHidden) continue;
        // Every page at the size it has when shown.
        Form->pcMain->SetActivePage(Page);
        Walk(Form, Page, Faults);
    }
    return Faults;
}

std::vector<std::string> LayoutFaults(TWinControl* Window, TcxPageControl* Pages) {
    std::vector<std::string> Faults;
    Walk(Window, Window, Faults);
    for (Integer I = 0; I < Pages->GetPageCount(); ++I) {
        // Activated before the walk, so that the page is measured as it is laid out when shown.
        Pages->SetActivePage(Pages->GetPage(I));
        Walk(Window, Pages->GetPage(I), Faults);
    }
    return Faults;
}
