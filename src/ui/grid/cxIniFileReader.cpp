/*
 * Stores the layout tree of a view in an ini file and reads it back, one section per object. The
 * writer forms a section name from path and class, formats each Variant as text and keeps
 * everything in memory until Flush. The reader builds the same name to look up properties, and
 * takes the section names apart again to find the children of a path. Both sides depend on
 * cxStorageSectionName and SplitSectionName agreeing on the separators.
 */
#include "ui/grid/cxIniFileReader.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StrUtils.h"

AnsiString cxStorageSectionName(const AnsiString& APath, const AnsiString& AClassName) {
    return APath + ": " + AClassName;
}

TcxIniFileReader::TcxIniFileReader(const AnsiString& AFileName)
    : TcxCustomReader(AFileName), FIniFile(std::make_unique<TMemIniFile>(AFileName)) {}

TcxIniFileReader::~TcxIniFileReader() = default;

void TcxIniFileReader::ReadPropertyNames(const AnsiString& APath, const AnsiString& AClassName, TStrings* ANames) {
    FIniFile->ReadSection(cxStorageSectionName(APath, AClassName), ANames);
}

// Hands back the stored text without the type guessing of ReadProperty, so digits kept as text
// stay as written. The result is true for a missing key too.
bool TcxIniFileReader::ReadPropertyText(const AnsiString& APath, const AnsiString& AClassName,
                                        const AnsiString& AName, AnsiString& AText) {
    AText = FIniFile->ReadString(cxStorageSectionName(APath, AClassName), AName, "");
    return true;
}

void TcxIniFileReader::ReadProperty(const AnsiString& APath, const AnsiString& AClassName, const AnsiString& AName,
                                    Variant& AValue) {
    const AnsiString Text = FIniFile->ReadString(cxStorageSectionName(APath, AClassName), AName, "");
    Integer IntValue = 0;
    Double FloatValue = 0;
    // Integer goes first because whole numbers would also pass as floats: "12" becomes the integer
    // 12, "1.5" fails here and becomes a float.
    if (TryStrToInt(Text, IntValue))
        AValue = Variant(IntValue);
    else if (StoredTextToFloat(Text, FloatValue))
        AValue = Variant(FloatValue);
    else
        AValue = StoredTextToVariant(Text);
}

// For "frmMain.ViewModes/ViewModesid: TcxGridDBColumn" the parent is "FRMMAIN.VIEWMODES/", the
// object "ViewModesid" and the class "TcxGridDBColumn". A root section has an empty parent.
// Without a colon the last segment ends up as the class name.
void TcxIniFileReader::SplitSectionName(const AnsiString& ASection, AnsiString& AParentPath,
                                        AnsiString& AObjectName, AnsiString& AClassName) {
    AParentPath.clear();
    AObjectName.clear();
    AClassName.clear();
    AnsiString Collected;
    bool InClass = false;
    for (char C : ASection) {
        if (C == ' ') continue;
        if (!InClass && C == '/') {
            AParentPath += Collected + "/";
            Collected.clear();
        } else if (!InClass && C == ':') {
            AObjectName = Collected;
            Collected.clear();
            InClass = true;
        } else
            Collected += C;
    }
    AClassName = Collected;
    AParentPath = UpperCase(AParentPath);
}

// Runs once, on the first ReadChildren. The three lists grow together, so one index describes one
// section.
void TcxIniFileReader::ParseSections() {
    if (FParsed) return;
    FParsed = true;
    for (const TIniSection& Section : FIniFile->GetIni().GetSections()) {
        AnsiString ParentPath, ObjectName, ClassName;
        SplitSectionName(Section.Name, ParentPath, ObjectName, ClassName);
        FParentPaths.push_back(ParentPath);
        FObjectNames.push_back(ObjectName);
        FClassNames.push_back(ClassName);
    }
}

void TcxIniFileReader::ReadChildren(const AnsiString& APath, const AnsiString& AClassName, TStrings* AClassNames,
                                    TStrings* ANames) {
    (void)AClassName;
    ParseSections();
    // The trailing "/" matches the form SplitSectionName gives, and upper case on both sides makes
    // the match ignore case. Grandchildren have a longer parent path and are left out.
    const AnsiString Parent = UpperCase(APath + "/");
    for (std::size_t I = 0; I < FParentPaths.size(); ++I)
        if (FParentPaths[I] == Parent) {
            AClassNames->Add(FClassNames[I]);
            ANames->Add(FObjectNames[I]);
        }
}

TcxIniFileWriter::TcxIniFileWriter(const AnsiString& AFileName, bool AClearFile)
    : TcxCustomWriter(AFileName, AClearFile), FIniFile(std::make_unique<TMemIniFile>(AFileName)) {
    // Empties only the memory copy. Without AClearFile the sections already in the file stay and
    // new values are merged into them.
    if (AClearFile) FIniFile->Clear();
}

TcxIniFileWriter::~TcxIniFileWriter() = default;

// Opens the section even for an object that writes no properties, so ReadChildren can still find
// it.
void TcxIniFileWriter::BeginObject(const AnsiString& APath, const AnsiString& AClassName) {
    FIniFile->WriteString(cxStorageSectionName(APath, AClassName), "", "");
}

void TcxIniFileWriter::WriteProperty(const AnsiString& APath, const AnsiString& AClassName, const AnsiString& AName,
                                     const Variant& AValue) {
    AnsiString Text;
    switch (VarType(AValue)) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
        Text = IntToStr(AValue.AsInteger());
        break;
    case varSingle:
    case varDouble:
    case varCurrency:
        Text = FloatToStoredText(AValue.AsDouble());
        break;
    // Dates have their own case, since as plain doubles they would be read back as floats.
    case varDate:
        Text = DateTimeToStoredText(AValue.AsDouble());
        break;
    case varString:
    case varOleStr:
        Text = AValue.AsString();
        break;
    // Other types write no line, and a value already stored under that name stays.
    default:
        return;
    }
    FIniFile->WriteString(cxStorageSectionName(APath, AClassName), AName, Text);
}

void TcxIniFileWriter::Flush() {
    FIniFile->UpdateFile();
}
