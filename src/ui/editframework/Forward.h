// Forward declarations of the editor framework.
#pragma once

class TcxCustomEditProperties;
class TcxCustomEditPropertiesValues;
class TcxEditAlignment;
class TcxCustomEditDefaultValuesProvider;
class TcxEditButton;
class TcxEditButtons;
class TcxCustomEditStyle;
class TcxEditStyle;
class TcxEditStyleController;
