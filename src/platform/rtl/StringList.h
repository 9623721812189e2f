// TStrings, the abstract list of strings with an object per string, and
// TStringList, its in-memory kind (sortable, with duplicate rules).
//
// Text forms:
//   Text           every string followed by CR LF; reading splits at CR LF,
//                  LF or CR (a break at the very end adds no empty string).
//   DelimitedText  strings joined by Delimiter; a string that is empty (when
//                  it is the only one) or holds a character <= ' ', the
//                  QuoteChar or the Delimiter is quoted, inner quotes
//                  doubled. Reading splits at the Delimiter and, unless
//                  StrictDelimiter, at runs of characters <= ' ' too; a
//                  delimiter at the very end adds an empty string.
//   CommaText      DelimitedText with ',' and '"'.
//   Names/Values   "name=value" lines (NameValueSeparator, default '=').
// Files and streams hold the Text form as 8-bit text.
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/List.h"
#include "platform/rtl/Persistent.h"

#include <vector>

class TStrings : public TPersistent {
    K_CLASS(TStrings, TPersistent)
public:
    TStrings() = default;

    // --- the abstract protocol -------------------------------------------
    virtual AnsiString Get(Integer Index) const = 0;
    virtual Integer GetCount() const = 0;
    virtual void Insert(Integer Index, const AnsiString& S) = 0;
    virtual void Delete(Integer Index) = 0;
    virtual void Clear() = 0;
    // Replaces a string, keeping its object (base: delete and insert).
    virtual void Put(Integer Index, const AnsiString& S);
    virtual TObject* GetObject(Integer Index) const;
    virtual void PutObject(Integer Index, TObject* AObject);
    virtual Integer GetCapacity() const { return GetCount(); }
    virtual void SetCapacity(Integer NewCapacity);

    // --- building ----------------------------------------------------------
    // Adds at the end (a sorted list puts it in its place); returns the index.
    virtual Integer Add(const AnsiString& S);
    virtual Integer AddObject(const AnsiString& S, TObject* AObject);
    void Append(const AnsiString& S) { Add(S); }
    virtual void AddStrings(TStrings* Strings);
    virtual void InsertObject(Integer Index, const AnsiString& S, TObject* AObject);
    void Assign(TPersistent* Source) override;
    virtual void Exchange(Integer Index1, Integer Index2);
    virtual void Move(Integer CurIndex, Integer NewIndex);

    // --- searching -------------------------------------------------------
    // Comparisons go through CompareStrings (base: case-insensitive).
    virtual Integer IndexOf(const AnsiString& S) const;
    virtual Integer IndexOfName(const AnsiString& Name) const;
    virtual Integer IndexOfObject(TObject* AObject) const;
    // Same count and the same strings (compared exactly).
    bool Equals(TStrings* Strings) const;

    // --- properties ------------------------------------------------------
    AnsiString GetStrings(Integer Index) const { return Get(Index); }
    void SetStrings(Integer Index, const AnsiString& S) { Put(Index, S); }
    TObject* GetObjects(Integer Index) const { return GetObject(Index); }
    void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }
    AnsiString operator[](Integer Index) const { return Get(Index); }

    AnsiString GetText() const { return GetTextStr(); }
    void SetText(const AnsiString& Value) { SetTextStr(Value); }
    virtual AnsiString GetTextStr() const;
    virtual void SetTextStr(const AnsiString& Value);
    AnsiString GetCommaText() const;
    void SetCommaText(const AnsiString& Value);
    AnsiString GetDelimitedText() const;
    void SetDelimitedText(const AnsiString& Value);
    char GetDelimiter() const { return FDelimiter; }
    void SetDelimiter(char Value) { FDelimiter = Value; }
    char GetQuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char Value) { FQuoteChar = Value; }
    bool GetStrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }
    char GetNameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }

    // The part before the separator ("" for a line without one).
    AnsiString GetName(Integer Index) const;
    AnsiString GetNames(Integer Index) const { return GetName(Index); }
    // The value of the first line with that name ("" when there is none).
    AnsiString GetValue(const AnsiString& Name) const;
    // Sets the value of that name, adding the line when needed; an empty
    // value deletes the line.
    void SetValue(const AnsiString& Name, const AnsiString& Value);
    AnsiString GetValueFromIndex(Integer Index) const;
    void SetValueFromIndex(Integer Index, const AnsiString& Value);

    // --- update state ------------------------------------------------------
    // Nested; SetUpdateState(true) on the first BeginUpdate, (false) on the
    // last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    Integer GetUpdateCount() const { return FUpdateCount; }

    // --- files and streams -------------------------------------------------
    virtual void LoadFromFile(const AnsiString& FileName);
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToFile(const AnsiString& FileName) const;
    virtual void SaveToStream(TStream* Stream) const;

    // Streams the strings as the defined property "Strings" (a list of
    // string values), written only when there are any.
    void DefineProperties(TFiler* Filer) override;

    // Raises EStringListError with Msg formatted with Data.
    [[noreturn]] static void Error(const AnsiString& Msg, Integer Data);

protected:
    virtual void SetUpdateState(bool Updating);
    // < 0, 0, > 0; the base compares without regard to case (AnsiCompareText).
    virtual int CompareStrings(const AnsiString& S1, const AnsiString& S2) const;
    AnsiString ExtractName(const AnsiString& S) const;

private:
    AnsiString DelimitedText(char Delimiter, char Quote, bool Strict) const;
    void SetDelimited(const AnsiString& Value, char Delimiter, char Quote, bool Strict);
    void ReadData(TReader* Reader);
    void WriteData(TWriter* Writer);

    Integer FUpdateCount = 0;
    char FDelimiter = ',';
    char FQuoteChar = '"';
    char FNameValueSeparator = '=';
    bool FStrictDelimiter = false;
};

using TStringListSortCompare = int (*)(TStringList* List, Integer Index1, Integer Index2);

class TStringList : public TStrings {
    K_CLASS(TStringList, TStrings)
public:
    TStringList() = default;
    explicit TStringList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
    ~TStringList() override;

    AnsiString Get(Integer Index) const override;
    Integer GetCount() const override { return static_cast<Integer>(FList.size()); }
    void Insert(Integer Index, const AnsiString& S) override;
    void InsertObject(Integer Index, const AnsiString& S, TObject* AObject) override;
    void Delete(Integer Index) override;
    void Clear() override;
    void Put(Integer Index, const AnsiString& S) override;
    TObject* GetObject(Integer Index) const override;
    void PutObject(Integer Index, TObject* AObject) override;
    Integer GetCapacity() const override { return FCapacity; }
    void SetCapacity(Integer NewCapacity) override;

    // A sorted list puts the string in its place and applies Duplicates.
    Integer Add(const AnsiString& S) override;
    Integer AddObject(const AnsiString& S, TObject* AObject) override;
    void Exchange(Integer Index1, Integer Index2) override;
    // Moves the entry itself: its object is never deleted on the way (an
    // owned object survives), and a sorted list refuses before anything
    // changes.
    void Move(Integer CurIndex, Integer NewIndex) override;
    // Sorted lists search by halves.
    Integer IndexOf(const AnsiString& S) const override;

    // Binary search of a sorted list: true when S is there; Index is its
    // place (the first of equal strings unless Duplicates is dupAccept) or
    // where it would go.
    virtual bool Find(const AnsiString& S, Integer& Index) const;
    virtual void Sort();
    virtual void CustomSort(TStringListSortCompare Compare);

    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    bool GetOwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    // Fired before and after every change, and once around a BeginUpdate /
    // EndUpdate bracket instead of per change.
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;
    TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& Value) { OnChange = Value; }
    TNotifyEvent GetOnChanging() const { return OnChanging; }
    void SetOnChanging(const TNotifyEvent& Value) { OnChanging = Value; }

    // The compare used for sorting and searching (case rule applied).
    int CompareStrings(const AnsiString& S1, const AnsiString& S2) const override;

protected:
    virtual void Changed();
    virtual void Changing();
    void SetUpdateState(bool Updating) override;
    virtual void InsertItem(Integer Index, const AnsiString& S, TObject* AObject);

private:
    struct TStringItem {
        AnsiString FString;
        TObject* FObject = nullptr;
    };
    void CheckIndex(Integer Index) const;
    void SortItems(TStringListSortCompare Compare);

    std::vector<TStringItem> FList;
    Integer FCapacity = 0;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
};

// Replaces the contents of Strings with Items inside one update bracket, so
// watchers see a single change; the bracket is closed even when Add throws.
void FillStrings(TStrings* Strings, const std::vector<AnsiString>& Items);
