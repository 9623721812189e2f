// Ini files: the one parser and writer of ini text (TIniText) and the ini
// file objects built on it.
//
// The text, as written:
//
//   [Section]<CR LF>          one header per section, in order
//   Key=Value<CR LF>          the section's lines, in order
//   <CR LF>                   one empty line after each section
//
// Reading splits the text at CR LF, LF or CR and strips every line of
// leading and trailing blanks and control characters (bytes <= ' '). Empty
// lines and lines starting with ";" are dropped; "[" ... "]" opens a section
// named by the stripped text between the brackets (a repeated name opens a
// second section; lookups find the first); lines before the first section
// are dropped; a line with "=" is the stripped text before the first "=",
// "=", and the stripped text after it; a line without "=" is kept as it is,
// as a line without a key. Section names and keys are found without regard
// to case. Writing a key replaces its first line in the section, or appends
// the line to the section; writing into a missing section appends the
// section. A UTF-8 byte-order mark at the very start is skipped. Any bytes
// are accepted: nothing in the text can make reading fail.
//
// With KeepLayout (what TIniFile uses) reading also keeps the dropped lines
// (comments, empty lines, lines before the first section) and every line's
// original text, and writing puts them back as they were: only the lines
// that changed are written anew, a new key goes after the last line of its
// section that holds a value, and a new section is set off by an empty line.
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Object.h"

#include <cstddef>
#include <vector>

// One line of a section.
struct TIniLine {
    enum TKind : Byte {
        lkValue,  // Key=Value
        lkText,   // a line without "=", kept whole in Value
        lkLayout, // a comment or empty line (KeepLayout only); never listed
    };
    TKind Kind = lkValue;
    AnsiString Key;
    AnsiString Value;
    // The line as read (KeepLayout only); empty once the line changed.
    AnsiString Raw;

    AnsiString Text() const { return Kind == lkValue ? Key + "=" + Value : Value; }
};

struct TIniSection {
    AnsiString Name;
    AnsiString Raw; // the header as read (KeepLayout only)
    std::vector<TIniLine> Lines;
};

class TIniText {
public:
    explicit TIniText(bool AKeepLayout = false) : FKeepLayout(AKeepLayout) {}

    bool GetKeepLayout() const { return FKeepLayout; }

    void Clear();
    // Replaces the content by the parse of Size bytes at Data.
    void SetText(const char* Data, size_t Size);
    void SetText(const AnsiString& Text) { SetText(Text.data(), Text.size()); }
    // Adds the parse of one more line (a section header opens a section).
    void AddLine(const AnsiString& Line);
    // The whole content as ini text with CR LF line ends.
    AnsiString GetText() const;
    // The content as lines, as GetText would write them (without line ends).
    std::vector<AnsiString> GetLines() const;

    const std::vector<TIniSection>& GetSections() const { return FSections; }
    // The first section of that name (any case); -1 when there is none.
    Integer IndexOfSection(const AnsiString& Section) const;
    bool SectionExists(const AnsiString& Section) const { return IndexOfSection(Section) >= 0; }

    // The value of the first line of Key in the first section of that name.
    bool FindValue(const AnsiString& Section, const AnsiString& Key, AnsiString& Value) const;
    bool ValueExists(const AnsiString& Section, const AnsiString& Key) const;
    void WriteValue(const AnsiString& Section, const AnsiString& Key, const AnsiString& Value);
    // Return whether something was removed.
    bool DeleteKey(const AnsiString& Section, const AnsiString& Key);
    bool EraseSection(const AnsiString& Section);
    // Appends an empty section unless one of that name exists.
    void AddSection(const AnsiString& Section);

    std::vector<AnsiString> SectionNames() const;
    // The keys of the section's lines in order ("" for a line without "=").
    std::vector<AnsiString> SectionKeys(const AnsiString& Section) const;
    // The section's lines as text ("Key=Value", or the line without "=").
    std::vector<AnsiString> SectionLines(const AnsiString& Section) const;

private:
    Integer FindKey(const TIniSection& S, const AnsiString& Key) const;
    void ParseLine(const char* Begin, const char* End);

    bool FKeepLayout;
    std::vector<TIniLine> FPreamble; // lines before the first section (KeepLayout only)
    std::vector<TIniSection> FSections;
};

// The common interface of ini files. Typed values are text: integers in
// decimal (read also as "$hex" or "0xhex"), booleans as "1"/"0" (read as an
// integer, non-zero true), floats and dates in the user's format; a text
// that does not convert reads as the default.
class TCustomIniFile : public TObject {
    K_CLASS(TCustomIniFile, TObject)
public:
    explicit TCustomIniFile(const AnsiString& AFileName) : FFileName(AFileName) {}

    const AnsiString& GetFileName() const { return FFileName; }

    virtual bool SectionExists(const AnsiString& Section);
    virtual AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident,
                                  const AnsiString& Default) = 0;
    virtual void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) = 0;
    virtual Integer ReadInteger(const AnsiString& Section, const AnsiString& Ident, Integer Default);
    virtual void WriteInteger(const AnsiString& Section, const AnsiString& Ident, Integer Value);
    virtual bool ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default);
    virtual void WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value);
    virtual double ReadFloat(const AnsiString& Section, const AnsiString& Name, double Default);
    virtual void WriteFloat(const AnsiString& Section, const AnsiString& Name, double Value);
    virtual TDateTime ReadDate(const AnsiString& Section, const AnsiString& Name, TDateTime Default);
    virtual void WriteDate(const AnsiString& Section, const AnsiString& Name, TDateTime Value);
    virtual TDateTime ReadDateTime(const AnsiString& Section, const AnsiString& Name, TDateTime Default);
    virtual void WriteDateTime(const AnsiString& Section, const AnsiString& Name, TDateTime Value);
    virtual TDateTime ReadTime(const AnsiString& Section, const AnsiString& Name, TDateTime Default);
    virtual void WriteTime(const AnsiString& Section, const AnsiString& Name, TDateTime Value);
    // Binary data as two upper-case hex digits per byte. Reading writes the
    // decoded bytes into Value at its position and returns their count
    // (decoding stops at the first pair that is not hex); writing takes
    // Value from its position to its end.
    virtual Integer ReadBinaryStream(const AnsiString& Section, const AnsiString& Name, TStream* Value);
    virtual void WriteBinaryStream(const AnsiString& Section, const AnsiString& Name, TStream* Value);

    // The keys of a section, in order.
    virtual void ReadSection(const AnsiString& Section, TStrings* Strings) = 0;
    // The names of all sections, in order.
    virtual void ReadSections(TStrings* Strings) = 0;
    // The lines "Key=Value" of a section, in order.
    virtual void ReadSectionValues(const AnsiString& Section, TStrings* Strings) = 0;
    virtual void EraseSection(const AnsiString& Section) = 0;
    virtual void DeleteKey(const AnsiString& Section, const AnsiString& Ident) = 0;
    virtual void UpdateFile() = 0;
    virtual bool ValueExists(const AnsiString& Section, const AnsiString& Ident);

protected:
    AnsiString FFileName;
};

// The most an ini file may hold: anything larger is no settings file, and
// reading it would cost that much memory (or never end).
constexpr std::size_t MaxIniFileSize = 4 << 20;

// An ini file held in memory: read from FileName when created (a missing
// file gives an empty ini) and written back, whole and in the normalised
// layout, by UpdateFile only. The file is replaced atomically. A file that
// cannot be read (no plain file, larger than MaxIniFileSize, not readable)
// reads as empty; replacing it would lose what it holds, so UpdateFile then
// raises EIniFileException "Unable to write to %s" instead.
class TMemIniFile : public TCustomIniFile {
    K_CLASS(TMemIniFile, TCustomIniFile)
public:
    explicit TMemIniFile(const AnsiString& AFileName);

    bool SectionExists(const AnsiString& Section) override;
    AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident,
                          const AnsiString& Default) override;
    void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) override;
    void ReadSection(const AnsiString& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const AnsiString& Section, TStrings* Strings) override;
    void EraseSection(const AnsiString& Section) override;
    void DeleteKey(const AnsiString& Section, const AnsiString& Ident) override;
    void UpdateFile() override;
    bool ValueExists(const AnsiString& Section, const AnsiString& Ident) override;

    void Clear() { FIni.Clear(); }
    // Takes a new file name; with Reload the content is read from it.
    void Rename(const AnsiString& AFileName, bool Reload);
    // The content as lines ("[Section]", its lines, an empty line per
    // section), and replacing the content by parsing lines.
    void GetStrings(TStrings* List);
    void SetStrings(TStrings* List);

    TIniText& GetIni() { return FIni; }

private:
    void LoadValues();
    TIniText FIni;
    bool FUnreadable = false;
};

// An ini file on disk: every read reads the file and every write reaches it
// at once, keeping all other sections, keys, their order and the comments.
// A file that cannot be read (as for TMemIniFile) reads as empty. A write
// that cannot reach the file, or would replace one that cannot be read,
// raises EIniFileException "Unable to write to %s" (ErrorCode the system's
// reason, where known).
class TIniFile : public TCustomIniFile {
    K_CLASS(TIniFile, TCustomIniFile)
public:
    explicit TIniFile(const AnsiString& AFileName) : TCustomIniFile(AFileName) {}

    bool SectionExists(const AnsiString& Section) override;
    AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident,
                          const AnsiString& Default) override;
    void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) override;
    void ReadSection(const AnsiString& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const AnsiString& Section, TStrings* Strings) override;
    void EraseSection(const AnsiString& Section) override;
    void DeleteKey(const AnsiString& Section, const AnsiString& Ident) override;
    // Every write is already on disk: nothing to do.
    void UpdateFile() override {}
    bool ValueExists(const AnsiString& Section, const AnsiString& Ident) override;

private:
    TIniText Load(bool ForWrite) const;
    void Save(const TIniText& Ini);
};
