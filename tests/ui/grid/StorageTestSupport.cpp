/*
 * Test doubles for the layout store and plain helpers for the files it writes. The view turns its
 * own settings into text and back by name, while an item only lists names whose values travel
 * through its published properties. Children go out as name and object pairs and come back through
 * a create call that adds a fresh item. The file helpers work on raw bytes, so a test sees exactly
 * what was stored, and a Python script gives a second reading of the same ini file.
 */
#include "StorageTestSupport.h"

#include "OutsideTool.h"

#include <fstream>

// Listed in the order of TTestFilterOption, so an enumerator's value is also its index here.
const std::vector<AnsiString> TestFilterOptionNames = {"fcoCaseInsensitive", "fcoShowOperatorDescription",
                                                       "fcoSoftNull", "fcoSoftCompare"};

void TTestItem::Published(TPublisher& P) {
    P.Prop("Caption", &TTestItem::GetCaption, &TTestItem::SetCaption);
    P.Prop("Width", &TTestItem::GetWidth, &TTestItem::SetWidth);
    P.Prop("Visible", &TTestItem::GetVisible, &TTestItem::SetVisible);
    P.Prop("Ratio", &TTestItem::GetRatio, &TTestItem::SetRatio);
    P.Prop("Stamp", &TTestItem::GetStamp, &TTestItem::SetStamp).Type(DateTimeTypeInfo());
}

// Caption is published but not listed, so it is not among the names an item offers for storing.
bool TTestItem::GetStoredProperties(TStrings* AProperties) {
    for (const char* Name : {"Width", "Visible", "Ratio", "Stamp"}) AProperties->Add(Name);
    return true;
}

void TTestItem::SetStoredPropertyValue(const AnsiString&, const Variant&) {}

// The two filter keys are offered only while gloFilter is among the layout options; Footer is
// always offered.
bool TStoreView::GetStoredProperties(TStrings* AProperties) {
    AProperties->Add("Footer");
    if (GetLayoutOptions().Contains(gloFilter)) {
        AProperties->Add("FilterOptions");
        AProperties->Add("Filter");
    }
    return true;
}

// An unknown name leaves AValue as the caller passed it.
void TStoreView::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
    if (AName == "Footer")
        AValue = Variant(Footer);
    else if (AName == "FilterOptions")
        AValue = Variant(SetToStoredText(FilterOptions, 1, TestFilterOptionNames));
    else if (AName == "Filter")
        AValue = Variant("Hex:" + BinaryToHexText(Filter));
}

// Drops the four characters of "Hex:" before decoding, so "Hex:4142" hands on "4142". The start is
// capped at the text's length because substr throws when it begins past the end; a text shorter
// than four characters becomes empty.
void TStoreView::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
    if (AName == "Footer")
        Footer = StoredTextToBool(VarToStr(AValue));
    else if (AName == "FilterOptions")
        FilterOptions = StoredTextToSet(VarToStr(AValue), TestFilterOptionNames, 1);
    else if (AName == "Filter")
        Filter = HexTextToBinary(VarToStr(AValue).substr(std::min<std::size_t>(4, VarToStr(AValue).size())));
}

void TStoreView::GetStoredChildren(TStringList* AChildren) {
    for (TTestItem* Item : Items) AChildren->AddObject(Item->GetName(), Item);
}

// The class name is ignored, since every child of this view is a TTestItem.
TObject* TStoreView::CreateStoredChild(const AnsiString& AName, const AnsiString&) {
    return AddItem(AName);
}

// The pointer leaves Items before the inherited handler gets the object, so the list no longer
// refers to it during that call. An object that is not in the list erases nothing.
void TStoreView::DeleteStoredChild(const AnsiString& AName, TObject* AObject) {
    Items.erase(std::remove(Items.begin(), Items.end(), AObject), Items.end());
    TTestGridView::DeleteStoredChild(AName, AObject);
}

// The item's owner is the view's owner, not the view; Items only keeps a plain pointer to it.
// Names are not checked for duplicates.
TTestItem* TStoreView::AddItem(const AnsiString& AName) {
    auto* Item = new TTestItem(Owner());
    Item->SetName(AName);
    Items.push_back(Item);
    return Item;
}

// Binary mode keeps the carriage returns, and one is cut from each line: "a\r\nb" gives "a" and
// "b". A file that cannot be opened gives an empty list.
std::vector<std::string> ReadLines(const std::string& APath) {
    std::ifstream In(APath, std::ios::binary);
    std::vector<std::string> Lines;
    std::string Line;
    while (std::getline(In, Line)) {
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        Lines.push_back(Line);
    }
    return Lines;
}

// Binary mode writes line ends exactly as given; earlier content of the file is replaced.
void WriteText(const std::string& APath, const std::string& AText) {
    std::ofstream Out(APath, std::ios::binary);
    Out << AText;
}

// Only "=" splits a line, so a colon stays part of the key, and keys keep their case. Latin-1
// decodes every byte, so odd characters cannot stop the reading. Bad lines are gathered in one
// ParsingError and printed after the sections; an error of another kind, such as a duplicate key,
// ends the script with a failing exit code.
int ReadIniWithPython(const std::string& ADir, const std::string& APath, std::string& ALog) {
    const std::string Script = ADir + "/check.py";
    WriteText(Script, R"PY(
import ast, configparser, sys
p = configparser.RawConfigParser(delimiters=('=',), interpolation=None)
p.optionxform = str
complaints = []
try:
    p.read(sys.argv[1], encoding='latin-1')
except configparser.ParsingError as e:
    complaints = [ast.literal_eval(line).strip() for (_, line) in e.errors]
for s in p.sections():
    print('[' + s + ']')
    for k, v in p.items(s):
        if k:
            print(k + '=' + v)
for c in complaints:
    print('complaint ' + c)
)PY");
    return RunCommand("/usr/bin/python3 " + Script + " " + APath, ALog);
}
