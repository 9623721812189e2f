/*
 * Declares database class names so other headers can use pointers to them.
 */
#pragma once

class TDataSet;
class TDataSource;
class TDataLink;
class TMasterDataLink;
class TFieldDataLink;
class TField;
class TFields;
class TFieldDef;
class TFieldDefs;
class TIndexDef;
class TIndexDefs;
class TParam;
class TParams;
class TBlobField;
