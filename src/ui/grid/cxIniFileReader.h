// The ini pair of the layout store, on the platform's in-memory ini file.
//
// One section per stored object, named path + ": " + class name, where the
// path is the root's name (after "prefix." when the walk has an owner
// prefix) and "/" + name for each level below:
//
//   [frmMain.ViewModes: TcxGridDBTableView]
//   =                                  opens every section (empty key and value)
//   Footer=False                       one name=value line per property
//   [frmMain.ViewModes/ViewModesid: TcxGridDBColumn]
//
// Values: integers in decimal; floats with "." and round-trip digits; dates
// as yyyy-mm-dd hh:nn:ss; strings as they are. Reading turns a whole
// integer text into an integer, a plain "." number into a float, a date
// (that form, then the user's) into a date, and anything else into text.
#pragma once

#include "ui/grid/cxStorage.h"

#include <memory>

class TMemIniFile;

class TcxIniFileReader : public TcxCustomReader {
    K_CLASS(TcxIniFileReader, TcxCustomReader)
public:
    explicit TcxIniFileReader(const AnsiString& AFileName);
    ~TcxIniFileReader() override;

    void ReadPropertyNames(const AnsiString& APath, const AnsiString& AClassName, TStrings* ANames) override;
    void ReadProperty(const AnsiString& APath, const AnsiString& AClassName, const AnsiString& AName,
                      Variant& AValue) override;
    void ReadChildren(const AnsiString& APath, const AnsiString& AClassName, TStrings* AClassNames,
                      TStrings* ANames) override;
    bool ReadPropertyText(const AnsiString& APath, const AnsiString& AClassName, const AnsiString& AName,
                          AnsiString& AText) override;

    // Blanks dropped; "/" closes a parent segment, ":" ends the object name.
    static void SplitSectionName(const AnsiString& ASection, AnsiString& AParentPath, AnsiString& AObjectName,
                                 AnsiString& AClassName);

private:
    void ParseSections();

    std::unique_ptr<TMemIniFile> FIniFile;
    bool FParsed = false;
    // Parallel lists, one entry per section of the file.
    std::vector<AnsiString> FParentPaths, FObjectNames, FClassNames;
};

class TcxIniFileWriter : public TcxCustomWriter {
    K_CLASS(TcxIniFileWriter, TcxCustomWriter)
public:
    TcxIniFileWriter(const AnsiString& AFileName, bool AClearFile);
    ~TcxIniFileWriter() override;

    void BeginObject(const AnsiString& APath, const AnsiString& AClassName) override;
    void WriteProperty(const AnsiString& APath, const AnsiString& AClassName, const AnsiString& AName,
                       const Variant& AValue) override;
    void Flush() override;

private:
    std::unique_ptr<TMemIniFile> FIniFile;
};

AnsiString cxStorageSectionName(const AnsiString& APath, const AnsiString& AClassName);
