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
