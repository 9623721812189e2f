/*
 * Declares runtime classes and records by name, so headers can point to them without including
 * their full definitions.
 */
#pragma once

class TObject;
class TMetaClass;
using TClass = const TMetaClass*;

class Exception;
struct TVarRec;
class Currency;
class Variant;
struct TFormatSettings;
struct TGUID;

class TPersistent;
class TComponent;
class TFiler;
class TReader;
class TWriter;
class TCollection;
class TCollectionItem;
class TList;
class TStrings;
class TStringList;
class TStream;
