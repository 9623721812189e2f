/*
 * Holds one registry that maps editor properties classes to their description texts, and defines
 * those texts. An editor kind passes its class and one of the records to RegisterEditProperties,
 * which loads the text and stores both in the registry that GetRegisteredEditProperties hands out.
 * Registering and unregistering go through that one accessor, so they work on the same object.
 */
#include "ui/editframework/cxEditRegisteredProperties.h"

#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <memory>

// Each use defines one record whose middle field is the constant's own name as text, through
// #Name. A const at namespace scope is normally local to its source file; the extern declarations
// in the header make these visible to other units, so a new kind needs a line in both places.
#define K_EDIT_KIND(Name, Ident, Text) const TResStringRec Name = {Ident, #Name, Text};
K_EDIT_KIND(scxSEditRepositoryTextItem, 0, "TextEdit|Represents a single line text editor")
K_EDIT_KIND(scxSEditRepositoryMaskItem, 0, "MaskEdit|Represents a generic masked edit control.")
K_EDIT_KIND(scxSEditRepositorySpinItem, 0, "SpinEdit|Represents a spin editor")
K_EDIT_KIND(scxSEditRepositoryMemoItem, 0, "Memo|Represents an edit control that allows editing memo data")
K_EDIT_KIND(scxSEditRepositoryComboBoxItem, 0, "ComboBox|Represents the combo box editor")
K_EDIT_KIND(scxSEditRepositoryPopupItem, 0, "PopupEdit|Represents an edit control with a dropdown list")
K_EDIT_KIND(scxSEditRepositoryCheckBoxItem, 0,
            "CheckBox|Represents a check box control that allows selecting an option")
K_EDIT_KIND(scxSEditRepositoryDateItem, 0, "DateEdit|Represents an edit control with a dropdown calendar")
K_EDIT_KIND(scxSEditRepositoryImageItem, 0, "Image|Represents an image editor")
K_EDIT_KIND(scxSEditRepositoryBlobItem, 0, "BlobEdit|Represents the BLOB editor")
K_EDIT_KIND(scxSEditRepositoryButtonItem, 0, "ButtonEdit|Represents an edit control with embedded buttons")
K_EDIT_KIND(scxSEditRepositoryCalcItem, 0,
            "CalcEdit|Represents an edit control with a dropdown calculator window")
K_EDIT_KIND(scxSEditRepositoryCurrencyItem, 0,
            "CurrencyEdit|Represents an editor enabling editing currency data")
K_EDIT_KIND(scxSEditRepositoryHyperLinkItem, 0,
            "HyperLink|Represents a text editor with hyperlink functionality")
K_EDIT_KIND(
    scxSEditRepositoryImageComboBoxItem, 0,
    "ImageComboBox|Represents an editor displaying the list of images and text strings within the dropdown "
    "window")
K_EDIT_KIND(scxSEditRepositoryMRUItem, 0,
            "MRUEdit|Represents a text editor displaying the list of most recently used items (MRU) within a "
            "dropdown "
            "window")
K_EDIT_KIND(scxSEditRepositoryRadioGroupItem, 0, "RadioGroup|Represents a group of radio buttons")
K_EDIT_KIND(scxSEditRepositoryTimeItem, 0, "TimeEdit|Represents an editor displaying time values")
K_EDIT_KIND(scxSEditRepositoryLookupComboBoxItem, 0, "LookupComboBox|Represents a lookup combo box control")
K_EDIT_KIND(scxSEditRepositoryColorComboBoxItem, 0,
            "ColorComboBox |Represents a editor with color functionality")
K_EDIT_KIND(scxSEditRepositoryProgressBarItem, 0, "ProgressBar|Represents a ProgressBar")
K_EDIT_KIND(scxSEditRepositoryLabelItem, 0, "Label|Represents a Label")
K_EDIT_KIND(scxSEditRepositoryTrackBarItem, 0, "TrackBar|Represents a TrackBar")
#undef K_EDIT_KIND

TcxRegisteredClasses* GetRegisteredEditProperties() {
    // Built on the first call, so code that registers during static initialization finds it ready
    // in whatever order the units start.
    static std::unique_ptr<TcxRegisteredClasses> Registry(new TcxRegisteredClasses(false));
    return Registry.get();
}

void RegisterEditProperties(TClass AClass, PResStringRec ADescription) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    // The first description wins. Registrations are not counted, so repeated calls for a class add
    // up to one entry.
    if (R->IndexOfClass(AClass) >= 0) return;
    // The text is resolved here, once; the registry gets the loaded string and not the record.
    R->Register(AClass, LoadLibraryResourceString(ADescription));
}

void UnregisterEditProperties(TClass AClass) {
    GetRegisteredEditProperties()->Unregister(AClass);
}
