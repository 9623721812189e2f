// Forward declarations of the dBase engine's classes.
#pragma once

class TPagedFile;
class TVirtualCursor;
class TDbfCursor;
class TMemoFile;
class TDbaseMemoFile;
class TFoxProMemoFile;
class TNullMemoFile;
class TDbfFieldDef;
class TDbfFieldDefs;
class TDbfFile;
class TDbfGlobals;
class TIndexFile;
class TExprWord;
class TExpressList;
class TDynamicType;
