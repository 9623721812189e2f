// Value types: classes that know how one kind of value is held in a record
// buffer's cell, converted to and from a variant, shown as text, compared,
// freed and streamed. A value type is never instantiated by its users: a
// class reference (TcxValueTypeClass) points at the one shared instance of
// the class, and every operation is a const virtual of it.
//
// Cells (bytes in a record buffer; not aligned, read with memcpy):
//   type         cell                                   variant  compare
//   String       pointer to an AnsiString on the heap   256      byte order
//   WideString   pointer to a WideString on the heap    8        code units
//   Smallint     int16                                  2        difference
//   Integer      int32                                  3        sign
//   Word         uint16                                 18       difference
//   Boolean      1 byte, 0 or 1                         11       difference
//   Float        double                                 5        sign
//   Currency     int64 count of ten-thousandths         6        sign
//   DateTime     double, days since 1899-12-30          7        sign
//   LargeInt     int64                                  20       sign
//   FMTBcd       34-byte TBcd                           BCD      BcdCompare
//   SQLTimeStamp 16-byte TSQLTimeStamp                  stamp    field by field
//   Variant      pointer to a Variant on the heap       12       CompareVariants
//   Object       pointer to a TObject (freed with it)   20       sign
// A pointer-held cell that was never written holds nil: it sorts before any
// value, and two of them are equal. Display-text cells hold a pointer to an
// AnsiString on the heap, nil when none. A text a bulk load placed in its
// storage's room instead of a heap block of its own is marked by bit 0 of
// the stored pointer (cxPlaceCellText); CellToHeld and every read take the
// mark off.
//
// Cell streams (little-endian): String 4-byte length and bytes; WideString
// 4-byte count of UTF-16 units and the units; Smallint and Word 2 bytes;
// Integer 4; Boolean 1; Float, Currency, DateTime and LargeInt 8; FMTBcd,
// SQLTimeStamp and Variant one typed value (cxVariants.h); Object nothing.
#pragma once

#include "platform/rtl/Object.h"

#include <vector>

class Variant;
class TStream;
class TcxValueType;
using TcxValueTypeClass = const TcxValueType*;

class TcxValueType : public TObject {
    K_CLASS(TcxValueType, TObject)
public:
    virtual int CompareCells(const void* Cell1, const void* Cell2) const;
    virtual void FreeCell(void* Cell) const;
    virtual void FreeTextCell(void* TextCell) const;
    virtual Integer CellSize() const;
    virtual void CellToVariant(const void* Cell, Variant& V) const;
    // Never raises a variant error: a value with no text gives "".
    virtual void CellToText(const void* Cell, AnsiString& Text) const;
    virtual void TextCellToText(const void* TextCell, AnsiString& Text) const;
    virtual void ReadCell(void* Cell, TStream* Stream) const;
    virtual void ReadTextCell(void* TextCell, TStream* Stream) const;
    // Converts by the variant rules; conversion errors pass to the caller.
    virtual void VariantToCell(void* Cell, const Variant& V) const;
    // The same, free to take what V holds (V is left valid, its value unspecified).
    virtual void VariantToCellMove(void* Cell, Variant&& V) const { VariantToCell(Cell, V); }
    virtual void TextToTextCell(void* TextCell, const AnsiString& Text) const;
    virtual void WriteCell(const void* Cell, TStream* Stream) const;
    virtual void WriteTextCell(const void* TextCell, TStream* Stream) const;
    // The class name less "Tcx" and the first "ValueType": "String".
    AnsiString ShortName() const;
    virtual int CompareHeld(const void* Held1, const void* Held2) const;
    virtual void HeldToVariant(const void* Held, Variant& V) const;
    virtual Word VariantTypeCode() const;
    // True when V can stand in a cell of this type; V is converted in place.
    bool ConformValue(Variant& V) const;
    // One check under both names views use; it may convert V.
    bool IsValueValid(Variant& V) const { return ConformValue(V); }
    virtual bool IsStringType() const;
    // The same answer as IsStringType.
    bool IsString() const { return IsStringType(); }
    // The address of the value a cell holds: the cell itself for inline
    // types, the heap value for pointer-held ones (nil when none).
    virtual const void* CellToHeld(const void* Cell) const;
};

// Makes Text the held value of Cell, a string cell or a display-text cell
// that holds none, in Room (room for one AnsiString that its storage owns
// and gives back whole): marked so, the value is ended in place when the
// cell frees it, never deleted.
void cxPlaceCellText(void* Cell, void* Room, AnsiString&& Text);
// The text a string cell or display-text cell holds, nil when none.
AnsiString* cxCellText(const void* Cell);

// The shared instance that stands for the class T.
template <class T> TcxValueTypeClass cxValueTypeClass() {
    static const T Instance;
    return &Instance;
}

class TcxStringValueType : public TcxValueType {
    K_CLASS(TcxStringValueType, TcxValueType)
public:
    int CompareCells(const void* Cell1, const void* Cell2) const override;
    void FreeCell(void* Cell) const override;
    Integer CellSize() const override;
    void CellToVariant(const void* Cell, Variant& V) const override;
    void ReadCell(void* Cell, TStream* Stream) const override;
    void VariantToCell(void* Cell, const Variant& V) const override;
    void VariantToCellMove(void* Cell, Variant&& V) const override;
    void WriteCell(const void* Cell, TStream* Stream) const override;
    int CompareHeld(const void* Held1, const void* Held2) const override;
    void HeldToVariant(const void* Held, Variant& V) const override;
    Word VariantTypeCode() const override;
    bool IsStringType() const override;
    const void* CellToHeld(const void* Cell) const override;
};

class TcxWideStringValueType : public TcxStringValueType {
    K_CLASS(TcxWideStringValueType, TcxStringValueType)
public:
    void FreeCell(void* Cell) const override;
    void CellToVariant(const void* Cell, Variant& V) const override;
    void ReadCell(void* Cell, TStream* Stream) const override;
    void VariantToCell(void* Cell, const Variant& V) const override;
    void VariantToCellMove(void* Cell, Variant&& V) const override { VariantToCell(Cell, V); }
    void WriteCell(const void* Cell, TStream* Stream) const override;
    int CompareHeld(const void* Held1, const void* Held2) const override;
    void HeldToVariant(const void* Held, Variant& V) const override;
    Word VariantTypeCode() const override;
};

// The inline types share one implementation over their C++ type.
template <class T> class TcxInlineValueType : public TcxValueType {
public:
    Integer CellSize() const override { return sizeof(T); }
    int CompareCells(const void* Cell1, const void* Cell2) const override {
        return CompareHeld(Cell1, Cell2);
    }
};

#define CX_INLINE_VALUE_TYPE(Name, CType)                                                                    \
    class Name : public TcxInlineValueType<CType> {                                                          \
        K_CLASS(Name, TcxValueType)                                                                          \
    public:                                                                                                  \
        void CellToVariant(const void* Cell, Variant& V) const override;                                     \
        void ReadCell(void* Cell, TStream* Stream) const override;                                           \
        void VariantToCell(void* Cell, const Variant& V) const override;                                     \
        void WriteCell(const void* Cell, TStream* Stream) const override;                                    \
        int CompareHeld(const void* Held1, const void* Held2) const override;                                \
        Word VariantTypeCode() const override;                                                               \
    }

CX_INLINE_VALUE_TYPE(TcxSmallintValueType, SmallInt);
CX_INLINE_VALUE_TYPE(TcxIntegerValueType, Integer);
CX_INLINE_VALUE_TYPE(TcxWordValueType, Word);
CX_INLINE_VALUE_TYPE(TcxBooleanValueType, Byte);
CX_INLINE_VALUE_TYPE(TcxFloatValueType, Double);
CX_INLINE_VALUE_TYPE(TcxCurrencyValueType, Int64);
CX_INLINE_VALUE_TYPE(TcxDateTimeValueType, Double);
CX_INLINE_VALUE_TYPE(TcxLargeIntValueType, Int64);

// BCD and time stamps read and write their cells as typed values.
class TcxFMTBcdValueType : public TcxValueType {
    K_CLASS(TcxFMTBcdValueType, TcxValueType)
public:
    Integer CellSize() const override;
    void CellToVariant(const void* Cell, Variant& V) const override;
    void CellToText(const void* Cell, AnsiString& Text) const override;
    void VariantToCell(void* Cell, const Variant& V) const override;
    int CompareHeld(const void* Held1, const void* Held2) const override;
    Word VariantTypeCode() const override;
};

class TcxSQLTimeStampValueType : public TcxValueType {
    K_CLASS(TcxSQLTimeStampValueType, TcxValueType)
public:
    Integer CellSize() const override;
    void CellToVariant(const void* Cell, Variant& V) const override;
    void VariantToCell(void* Cell, const Variant& V) const override;
    int CompareHeld(const void* Held1, const void* Held2) const override;
    Word VariantTypeCode() const override;
};

class TcxVariantValueType : public TcxValueType {
    K_CLASS(TcxVariantValueType, TcxValueType)
public:
    int CompareCells(const void* Cell1, const void* Cell2) const override;
    void FreeCell(void* Cell) const override;
    Integer CellSize() const override;
    void CellToVariant(const void* Cell, Variant& V) const override;
    void VariantToCell(void* Cell, const Variant& V) const override;
    int CompareHeld(const void* Held1, const void* Held2) const override;
    void HeldToVariant(const void* Held, Variant& V) const override;
    Word VariantTypeCode() const override;
    const void* CellToHeld(const void* Cell) const override;
};

// An object reference held as a pointer-sized integer; freeing the cell
// frees the object.
class TcxObjectValueType : public TcxValueType {
    K_CLASS(TcxObjectValueType, TcxValueType)
public:
    int CompareCells(const void* Cell1, const void* Cell2) const override;
    void FreeCell(void* Cell) const override;
    Integer CellSize() const override;
    void CellToVariant(const void* Cell, Variant& V) const override;
    void ReadCell(void* Cell, TStream* Stream) const override;
    void VariantToCell(void* Cell, const Variant& V) const override;
    void WriteCell(const void* Cell, TStream* Stream) const override;
    int CompareHeld(const void* Held1, const void* Held2) const override;
    Word VariantTypeCode() const override;
};

// The registry of value type classes: filled on first use, in the order
// String, WideString, Smallint, Integer, Word, Boolean, Float, Currency,
// DateTime, LargeInt, FMTBcd, SQLTimeStamp, Variant, Object.
class TcxValueTypeClassList {
public:
    TcxValueTypeClassList();
    void RegisterClass(TcxValueTypeClass AClass);
    void UnregisterClass(TcxValueTypeClass AClass);
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TcxValueTypeClass GetItem(Integer Index) const { return FItems.at(static_cast<std::size_t>(Index)); }

private:
    std::vector<TcxValueTypeClass> FItems;
};

TcxValueTypeClassList& cxValueTypeClassList();
