// Forward declarations of the report engine's classes.
#pragma once

// Lets headers name these types in pointers and references without including their definitions;
// using a member or holding one by value still needs the full header.
class TfrParser;
class TfrVariables;
class TfrFunctionSplitter;
class TfrInterpretator;
class TInterpretator;
class TfrFunctionLibrary;
class TfrStdFunctionLibrary;
class TDatabaseFunctionLibrary;
class TfrInstalledFunctions;
struct TfrFunctionDesc;
class TfrCompressor;
class TAggregateFunctionsSplitter;
class TfrGlobals;
class TfrLocale;
class TfrObject;
class TfrView;
class TfrStretcheable;
struct TfrPropRec;
struct TfrPlacement;
