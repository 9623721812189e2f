// Forward declarations of the editors.
#pragma once

// Names the data-binding, repository, label, track bar, text and check box editor classes, so that
// headers can use pointers and references to them without including their full definitions.
class TcxEditFieldDataLink;
class TcxDBEditDataBinding;
class TcxDBTextEditDataBinding;
class TcxCustomDBEditDefaultValuesProvider;
class TcxEditRegisteredRepositoryItems;
class TcxEditDataRegisteredRepositoryItems;
class TcxEditDBRegisteredRepositoryItems;
class TcxLabelProperties;
class TcxCustomLabel;
class TcxLabel;
class TcxTrackBarProperties;
class TcxCustomTrackBar;
class TcxTrackBar;
class TcxDBTextEdit;
class TcxDBLabel;
class TcxDBTrackBar;
class TcxCustomCheckBoxProperties;
class TcxCheckBoxProperties;
class TcxCustomCheckBox;
class TcxCheckBox;
class TcxDBCheckBox;
class TcxEditRepositoryCheckBoxItem;
