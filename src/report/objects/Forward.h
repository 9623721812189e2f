// Forward declarations of the report's add-in objects.
#pragma once

// Cross-tab.
class TQuickIntArray;
class TfrArray;
class TfrCross;
class TfrCrossGroupItem;
class TfrCrossView;
struct TfrCrossKey;
