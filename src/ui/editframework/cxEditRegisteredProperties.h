// The registry of editor kinds: every editor properties class with a
// description "Name|hint", found again by class name when a stored form or
// a grid column names its editor kind.
#pragma once

#include "platform/rtl/Resources.h"

class TcxRegisteredClasses;

TcxRegisteredClasses* GetRegisteredEditProperties();
// Registers AClass with the (localizable) description; a class already
// registered stays as it is.
void RegisterEditProperties(TClass AClass, PResStringRec ADescription);
void UnregisterEditProperties(TClass AClass);

// The descriptions of the editor kinds, one per editor unit.
extern const TResStringRec scxSEditRepositoryTextItem, scxSEditRepositoryMaskItem, scxSEditRepositorySpinItem,
    scxSEditRepositoryMemoItem, scxSEditRepositoryComboBoxItem, scxSEditRepositoryPopupItem,
    scxSEditRepositoryCheckBoxItem, scxSEditRepositoryDateItem, scxSEditRepositoryImageItem,
    scxSEditRepositoryBlobItem, scxSEditRepositoryButtonItem, scxSEditRepositoryCalcItem,
    scxSEditRepositoryCurrencyItem, scxSEditRepositoryHyperLinkItem, scxSEditRepositoryImageComboBoxItem,
    scxSEditRepositoryMRUItem, scxSEditRepositoryRadioGroupItem, scxSEditRepositoryTimeItem,
    scxSEditRepositoryLookupComboBoxItem, scxSEditRepositoryColorComboBoxItem,
    scxSEditRepositoryProgressBarItem, scxSEditRepositoryLabelItem, scxSEditRepositoryTrackBarItem;
