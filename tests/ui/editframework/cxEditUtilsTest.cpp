/*
 * Checks the edit framework's small helpers for mouse state, variants, sizes and owners, and then
 * the registry of edit properties classes together with its descriptions. The helper tests use
 * only local values and stand alone. The registry tests work on the list returned by
 * GetRegisteredEditProperties, which outlives a single test, so each one unregisters the class it
 * added. The last test also installs a resource string replacement and clears it again before it
 * ends.
 */
#include "ui/editframework/cxEditUtils.h"

#include "platform/win/WindowDefs.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

namespace {

TEST(cxEditUtils, ShiftStateToMouseKeys) {
    // Keys is a bit mask, so flags add up. In the last case left 1, shift 4 and ctrl 8 give 13,
    // while ssAlt adds nothing. The first case shows that ssAlt and ssDouble have no bit of their
    // own and yield 0.
    const struct {
        TShiftState Shift;
        WPARAM Keys;
    } Cases[] = {
        {TShiftState{ssAlt, ssDouble}, 0},
        {TShiftState{ssLeft}, 1},
        {TShiftState{ssRight}, 2},
        {TShiftState{ssShift}, 4},
        {TShiftState{ssCtrl}, 8},
        {TShiftState{ssMiddle}, 16},
        {TShiftState{ssLeft, ssCtrl, ssShift, ssAlt}, 13},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ShiftStateToMouseKeys(C.Shift), C.Keys);
}

TEST(cxEditUtils, ButtonConversions) {
    EXPECT_EQ(ButtonToShiftState(mbLeft), TShiftState{ssLeft});
    EXPECT_EQ(ButtonToShiftState(mbRight), TShiftState{ssRight});
    EXPECT_EQ(ButtonToShiftState(mbMiddle), TShiftState{ssMiddle});
    // Zero means no button and gives an empty set. The other numbers are positions, not mask bits:
    // 3 is the middle button, not left plus right, and middle is 16 in the mouse key mask.
    EXPECT_EQ(OptionalButtonToShiftState(0), TShiftState());
    EXPECT_EQ(OptionalButtonToShiftState(1), TShiftState{ssLeft});
    EXPECT_EQ(OptionalButtonToShiftState(2), TShiftState{ssRight});
    EXPECT_EQ(OptionalButtonToShiftState(3), TShiftState{ssMiddle});
}

TEST(cxEditUtils, VarEqualsSameType) {
    // An integer 1 and a floating point 1.0 are numerically equal, yet the result is false because
    // the variant types differ.
    EXPECT_FALSE(VarEqualsSameType(Variant(1), Variant(1.0)));
    EXPECT_TRUE(VarEqualsSameType(Variant(1), Variant(1)));
    EXPECT_FALSE(VarEqualsSameType(Variant(1), Variant(2)));
    EXPECT_TRUE(VarEqualsSameType(Variant(AnsiString("a")), Variant(AnsiString("a"))));
}

TEST(cxEditUtils, EnlargeSize) {
    // Each axis grows on its own and never shrinks: the width goes from 3 to 5, while the height
    // stays 10 because 4 is smaller.
    TSize S{3, 10};
    EnlargeSize(S, TSize{5, 4});
    EXPECT_EQ(S.cx, 5);
    EXPECT_EQ(S.cy, 10);
}

TEST(cxEditUtils, GetOwnerComponent) {
    TComponent Owner(nullptr);
    // P is declared after Owner, so it is destroyed first and its owner pointer stays valid for
    // its whole life.
    TcxCustomEditProperties P(&Owner);
    EXPECT_EQ(GetOwnerComponent(&P), &Owner);
    // A component passed in directly is its own answer; the owner is looked up for properties
    // objects, and comes back null when there is none.
    EXPECT_EQ(GetOwnerComponent(&Owner), &Owner);
    TcxCustomEditProperties Lone(nullptr);
    EXPECT_EQ(GetOwnerComponent(&Lone), nullptr);
}

TEST(cxEditRegisteredProperties, RegisteringTwiceKeepsOneEntry) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    // Counts are compared with this starting value because the list may already hold other
    // classes. The test needs TcxCustomEditProperties to be absent here, otherwise Before + 1
    // would not be reached.
    const int Before = R->GetCount();
    RegisterEditProperties(TcxCustomEditProperties::ClassRef(), &scxSEditRepositoryTextItem);
    RegisterEditProperties(TcxCustomEditProperties::ClassRef(), &scxSEditRepositoryTextItem);
    EXPECT_EQ(R->GetCount(), Before + 1);
    const int I = R->IndexOfClass(TcxCustomEditProperties::ClassRef());
    EXPECT_EQ(R->GetDescription(I), "TextEdit|Represents a single line text editor");
    EXPECT_EQ(R->FindByClassName("TcxCustomEditProperties"), TcxCustomEditProperties::ClassRef());
    // One call undoes both registrations, so registering is not reference counted.
    UnregisterEditProperties(TcxCustomEditProperties::ClassRef());
    EXPECT_EQ(R->GetCount(), Before);
}

// The registration texts are the system's own, read through the loader a
// localizer can hook; a replacement takes their place.
TEST(cxEditRegisteredProperties, DescriptionsAreKeptExactly) {
    const struct {
        const TResStringRec* Rec;
        const char* Text;
    } Cases[] = {
        {&scxSEditRepositoryTextItem, "TextEdit|Represents a single line text editor"},
        {&scxSEditRepositoryMaskItem, "MaskEdit|Represents a generic masked edit control."},
        {&scxSEditRepositorySpinItem, "SpinEdit|Represents a spin editor"},
        {&scxSEditRepositoryMemoItem, "Memo|Represents an edit control that allows editing memo data"},
        {&scxSEditRepositoryComboBoxItem, "ComboBox|Represents the combo box editor"},
        {&scxSEditRepositoryPopupItem, "PopupEdit|Represents an edit control with a dropdown list"},
        {&scxSEditRepositoryCheckBoxItem,
         "CheckBox|Represents a check box control that allows selecting an option"},
        {&scxSEditRepositoryDateItem, "DateEdit|Represents an edit control with a dropdown calendar"},
        {&scxSEditRepositoryImageItem, "Image|Represents an image editor"},
        {&scxSEditRepositoryBlobItem, "BlobEdit|Represents the BLOB editor"},
        {&scxSEditRepositoryButtonItem, "ButtonEdit|Represents an edit control with embedded buttons"},
        {&scxSEditRepositoryCalcItem,
         "CalcEdit|Represents an edit control with a dropdown calculator window"},
        {&scxSEditRepositoryCurrencyItem, "CurrencyEdit|Represents an editor enabling editing currency data"},
        {&scxSEditRepositoryHyperLinkItem, "HyperLink|Represents a text editor with hyperlink functionality"},
        {&scxSEditRepositoryImageComboBoxItem, "ImageComboBox|Represents an editor displaying the list of "
                                               "images and text strings within the dropdown "
                                               "window"},
        {&scxSEditRepositoryMRUItem, "MRUEdit|Represents a text editor displaying the list of most recently "
                                     "used items (MRU) within a dropdown "
                                     "window"},
        {&scxSEditRepositoryRadioGroupItem, "RadioGroup|Represents a group of radio buttons"},
        {&scxSEditRepositoryTimeItem, "TimeEdit|Represents an editor displaying time values"},
        {&scxSEditRepositoryLookupComboBoxItem, "LookupComboBox|Represents a lookup combo box control"},
        {&scxSEditRepositoryColorComboBoxItem, "ColorComboBox |Represents a editor with color functionality"},
        {&scxSEditRepositoryProgressBarItem, "ProgressBar|Represents a ProgressBar"},
        {&scxSEditRepositoryLabelItem, "Label|Represents a Label"},
        {&scxSEditRepositoryTrackBarItem, "TrackBar|Represents a TrackBar"},
    };
    // This loop has to run before the replacement below is installed, or the first row would load
    // the replaced text. Texts must match character for character, including the space before the
    // bar in the ColorComboBox row.
    for (const auto& C : Cases)
        EXPECT_EQ(LoadLibraryResourceString(C.Rec), C.Text);
    // Set before the class is registered, so the description read back must show the replacement
    // instead of the built-in text.
    cxSetResourceStringReplacement(&scxSEditRepositoryTextItem, "Texteditor|Eine Zeile");
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    RegisterEditProperties(TcxCustomEditProperties::ClassRef(), &scxSEditRepositoryTextItem);
    EXPECT_EQ(R->GetDescription(R->IndexOfClass(TcxCustomEditProperties::ClassRef())),
              "Texteditor|Eine Zeile");
    UnregisterEditProperties(TcxCustomEditProperties::ClassRef());
    // Without this the replacement would stay in force, and a later run of the registration test
    // in the same process would no longer find the built-in text it expects.
    cxClearResourceStringReplacements();
}

} // namespace
