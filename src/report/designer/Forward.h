// Forward declarations of the report designer's classes.
#pragma once

class TfrDesigner;
class TfrDesignerForm;
class TfrMenuItemInfo;
class TfrPageForm;
class TfrDesignerPage;
class TfrInspForm;
struct TfrDesignerEntries;
