// The cross-tab engine: TfrArray, a sparse table of cells addressed by a row
// key and a column key; TfrCross, which fills it from one data set, adds
// subtotal and grand-total rows and columns and header rows and columns; and
// TfrCrossGroupItem, the accumulator of one grouping level.
//
// Keys. Inside the engine a key is a list of parts (one per field level), so
// a value holding ";" or "+" stays one part of a data key. Its text (Text()):
//   data key      P0;P1;...            a part is the string value as it stands,
//                                      or "%2.6f" of the number padded on the
//                                      left to 32 characters (Null = 0)
//   subtotal      P0;...;Pa+;+         of level a
//   grand total   <last key>+
//   header        one character of code 0, 1, 2, ...
// Order: header keys by code, then data and subtotal keys part by part
// (numeric parts by value, text parts without regard to case in the user's
// order; a subtotal after every key of its group), the grand total last.
// Keys that compare equal are one key: values differing only in case share a
// row or column, the first one seen keeps its text.
//
// Cells. A cell holds CellItemsCount + 1 variants: element -1 is the kind
// slot (frame code of a header cell, start of a total's block while totals
// are made), elements 0 .. CellItemsCount-1 one value per cell field. Frame
// code bits: 1 right, 2 bottom, 4 left, 8 top.
#pragma once

#include "report/objects/Forward.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <vector>

class TDataSet;
class TField;
class TfrDataDictionary;

// A count fixed at creation and that many int32 values, all 0 at first.
class TQuickIntArray {
public:
    explicit TQuickIntArray(Integer ACount) : FItems(ACount > 0 ? ACount : 0, 0) {}
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    // Requires: 0 <= Index < GetCount().
    Integer& operator[](Integer Index) { return FItems[static_cast<size_t>(Index)]; }
    Integer operator[](Integer Index) const { return FItems[static_cast<size_t>(Index)]; }

private:
    std::vector<Integer> FItems;
};

struct TfrCrossKeyPart {
    AnsiString Text;
    bool Numeric = false;
    double Number = 0; // the value of Text when Numeric
};

enum class TfrCrossKeyKind : Byte { Header, Data, Total, Grand };

struct TfrCrossKey {
    TfrCrossKeyKind Kind = TfrCrossKeyKind::Data;
    Integer Code = 0; // header keys
    // Data: every level; total of level a: levels 0 .. a; grand: the parts of
    // the key it follows (GrandOfTotal when that key was a subtotal).
    std::vector<TfrCrossKeyPart> Parts;
    bool GrandOfTotal = false;

    static TfrCrossKey Header(Integer ACode);
    // The part of a field value: its text for strings, else the padded number.
    static TfrCrossKeyPart MakePart(const Variant& Value);
    // Reads a key from its text (as Text writes it); a part of 32 characters
    // or more that reads as a number is numeric.
    static TfrCrossKey FromText(const AnsiString& S);
    AnsiString Text() const;
    bool IsTotal() const { return Kind == TfrCrossKeyKind::Total; }
    bool IsGrand() const { return Kind == TfrCrossKeyKind::Grand; }
    // The key contains "+;+" in its text form.
    bool IsTotalText() const { return IsTotal() || (IsGrand() && GrandOfTotal); }
};

// < 0, 0, > 0 in the order above.
Integer frCompareCrossParts(const TfrCrossKeyPart& A, const TfrCrossKeyPart& B);
Integer frCompareCrossKeys(const TfrCrossKey& A, const TfrCrossKey& B);

using TfrArrayCell = std::vector<Variant>; // [0] is the kind slot

class TfrArray : public TObject {
    K_CLASS(TfrArray, TObject)
public:
    explicit TfrArray(Integer ACellItemsCount);
    ~TfrArray() override;

    // Frees every cell and empties both key lists.
    void Clear();

    Integer GetCellItemsCount() const { return FCellItemsCount; }
    Integer RowCount() const { return static_cast<Integer>(FRows.size()); }
    Integer ColumnCount() const { return static_cast<Integer>(FColumns.size()); }
    const TfrCrossKey& RowKey(Integer Pos) const { return FRows[static_cast<size_t>(Pos)].Key; }
    const TfrCrossKey& ColumnKey(Integer Pos) const { return FColumns[static_cast<size_t>(Pos)].Key; }
    AnsiString RowKeyText(Integer Pos) const { return RowKey(Pos).Text(); }
    AnsiString ColumnKeyText(Integer Pos) const { return ColumnKey(Pos).Text(); }
    // The ordinal of a column: the number of columns when it was added.
    Integer ColumnOrdinal(Integer Pos) const { return FColumns[static_cast<size_t>(Pos)].Ordinal; }
    // List positions, -1 when absent.
    Integer FindRow(const TfrCrossKey& Key) const;
    Integer FindColumn(const TfrCrossKey& Key) const;

    // Null when a key is absent, the index is outside -1 .. CellItemsCount-1
    // or there is no cell.
    Variant GetCell(const TfrCrossKey& Row, const TfrCrossKey& Col, Integer Index) const;
    Variant GetCell(const AnsiString& Row, const AnsiString& Col, Integer Index) const;
    // Adds absent keys (a new column gets the next ordinal), creates the cell
    // and stores Value in element Index (-1 = kind slot); an index outside
    // the cell adds the keys only.
    void SetCell(const TfrCrossKey& Row, const TfrCrossKey& Col, Integer Index, const Variant& Value);
    void SetCell(const AnsiString& Row, const AnsiString& Col, Integer Index, const Variant& Value);
    Variant GetCellByIndex(Integer RowPos, Integer ColPos, Integer Index) const;
    // A copy of the whole cell as a variant array -1 .. CellItemsCount-1
    // (Null when absent).
    Variant GetCellArray(Integer RowPos, Integer ColPos) const;
    // Stores elements 0 .. CellItemsCount-1 of Values (the cell is created;
    // its kind slot is kept).
    void SetCellArray(Integer RowPos, Integer ColPos, const Variant& Values);

protected:
    struct TRow {
        TfrCrossKey Key;
        std::vector<TfrArrayCell> Cells; // by column ordinal; empty = no cell
    };
    struct TColumn {
        TfrCrossKey Key;
        Integer Ordinal = 0;
    };
    // The cell at the positions, null when absent.
    const TfrArrayCell* CellAt(Integer RowPos, Integer ColPos) const;
    TfrArrayCell& MakeCell(Integer RowPos, Integer ColPos);
    Integer AddRow(const TfrCrossKey& Key);
    Integer AddColumn(const TfrCrossKey& Key);

    Integer FCellItemsCount = 0;
    std::vector<TRow> FRows;       // sorted by key
    std::vector<TColumn> FColumns; // sorted by key
};

class TfrCross;

// Accumulates one grouping level (or, with Level = the field count, the
// grand total, which never breaks).
class TfrCrossGroupItem : public TObject {
    K_CLASS(TfrCrossGroupItem, TObject)
public:
    TfrCrossGroupItem(TfrCross* ACross, Integer ACellItemsCount, Integer ALevel, const TfrCrossKey& FirstKey);
    void Reset(const TfrCrossKey& Key, Integer AStartIndex);
    bool IsBreak(const TfrCrossKey& Key) const;
    // Values: the cell's elements 0 .. CellItemsCount-1 (fewer or none are
    // taken as Null).
    void AddValues(const TfrArrayCell* Cell);
    void CalcAverages();

    TfrCross* Cross;
    Integer CellItemsCount;
    Integer Level;
    std::vector<TfrCrossKeyPart> Parts;
    std::vector<Variant> Totals;
    TQuickIntArray Counts;
    Integer StartIndex = 0;
};

class TfrCross : public TfrArray {
    K_CLASS(TfrCross, TfrArray)
public:
    // Each text lists names each followed by ";". Trailing "+" and ";" are
    // removed from the row and column texts first, so the last level never
    // asks for subtotals. Field names are resolved through Dictionary's
    // field aliases when one is given.
    TfrCross(TDataSet* ADataSet, const AnsiString& CellFieldsText, const AnsiString& ColFieldsText,
             const AnsiString& RowFieldsText, TfrDataDictionary* ADictionary = nullptr);
    ~TfrCross() override;

    // Reads every record, adds totals and headers. A field that the data set
    // does not have raises its "Field '%s' not found".
    void Build();
    bool IsTotalRow(Integer Pos) const { return RowKey(Pos).IsTotalText(); }
    bool IsTotalColumn(Integer Pos) const { return ColumnKey(Pos).IsTotalText(); }

    // "sum" for "+", the lower-cased text after the first "+", empty without.
    static AnsiString FuncName(const AnsiString& FieldName);
    // The text before the first "+".
    static AnsiString PureName(const AnsiString& FieldName);

    TDataSet* SourceDataSet = nullptr;
    TfrDataDictionary* Dictionary = nullptr;
    std::vector<AnsiString> RowFields, ColFields, CellFields;
    std::vector<TVarType> RowTypes, ColTypes; // per level: last non-string, non-Null value's type
    Integer ColumnLevelCount = 0;
    Integer RowHeaderCount = 0;
    AnsiString ColumnFieldsCaption, RowTotalCaption, GrandRowTotalCaption, ColumnTotalCaption,
        GrandColumnTotalCaption;
    Byte ShowCellCaptions = 0;
    AnsiString CellCaptions;

private:
    friend class TfrCrossGroupItem;
    TField* ResolveField(const AnsiString& Name) const;
    TfrCrossKey MakeKey(const std::vector<TField*>& Fields, std::vector<TVarType>& Types) const;
    void Collect();
    void AddTotalKeys(bool Columns);
    void MakeTotals(bool Columns);
    void MakeAverages();
    void MakeColumnHeaders();
    void MakeRowHeaders();
    Variant DisplayValue(const TfrCrossKeyPart& Part, TVarType Type) const;
    std::vector<AnsiString> FFuncs; // per cell field
};
