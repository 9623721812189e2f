/*
 * Forward-declares the memory table's types, so headers can point to them without including one
 * another.
 */
#pragma once

struct TkbmRecord;
class TkbmCommon;
class TkbmFieldList;
class TkbmIndex;
class TkbmIndexes;
class TkbmCustomMemTable;
class TkbmMemTable;
class TkbmBlobStream;
class TkbmCustomStreamFormat;
class TkbmBinaryStreamFormat;
class TkbmCustomDeltaHandler;
