/*
 * Gathers lookup, value and text helpers with no state of their own; what they share comes from
 * globals such as CurReport, Screen and DecimalSeparator. Field references are cut at their dots,
 * the data set is found through the component lookup, and DataSetFieldName then confirms the
 * field. The semicolon helpers work with 1-based positions, so a caller can walk a list by passing
 * the same variable again.
 */
#include "report/engine/ReportUtils.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frReport.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include <vector>

namespace {

constexpr size_t MaxPartLength = 255;

AnsiString PartAfterDot(const AnsiString& Text, size_t Dot) {
    return Text.substr(Dot + 1, MaxPartLength);
}

TComponent* ChildOf(TComponent* Parent, const AnsiString& Name) {
    return Parent ? Parent->FindComponent(Name) : nullptr;
}

} // namespace

TComponent* ReportOwner() {
    return CurReport ? CurReport->Owner() : nullptr;
}

TComponent* FindComponentByPath(TComponent* Owner, const AnsiString& Path) {
    // An empty path names nothing: there is nothing to look for, and a
    // failure would have nothing to name.
    if (Path.empty()) return nullptr;
    try {
        size_t Dot = Path.find('.');
        if (Dot == AnsiString::npos) {
            // Thrown to reach the handler below, so a missing owner is reported with the path like
            // other lookup errors.
            if (!Owner) throw EComponentError("no owner");
            return Owner->FindComponent(Path);
        }
        TComponent* Form = FindGlobalComponent(Path.substr(0, Dot));
        if (!Form) return nullptr;
        AnsiString Rest = PartAfterDot(Path, Dot);
        size_t Second = Rest.find('.');
        if (Second == AnsiString::npos) return Form->FindComponent(Rest);
        TComponent* Middle = Form->FindComponent(Rest.substr(0, Second));
        // A null middle component gives null here rather than an error.
        return ChildOf(Middle, PartAfterDot(Rest, Second));
    } catch (const Exception&) {
        throw EClassNotFound("Missing " + Path);
    }
}

TComponent* FindReportComponent(const AnsiString& Path) {
    return FindComponentByPath(ReportOwner(), Path);
}

// The number of dots outside quotes picks the form of the reference. Sales."Unit.Price" gives one
// dot and the parts Sales and "Unit.Price": the data set is looked up by the first, and the second
// loses its quotes before the field check.
void ResolveDataSetField(const AnsiString& Reference, TDataSet*& DataSet, AnsiString& FieldName) {
    FieldName.clear();
    std::vector<AnsiString> Parts;
    AnsiString Part;
    Integer Dots = 0;
    bool Quoted = false;
    for (size_t I = 0; I < Reference.size() && !Quoted; ++I) {
        char C = Reference[I];
        if (C == '"') {
            // The rest of the text, quotes included, joins the current part in one go, and setting
            // Quoted ends the loop.
            Part += Reference.substr(I, MaxPartLength);
            Quoted = true;
        } else if (C == '.') {
            Parts.push_back(Part);
            Part.clear();
            ++Dots;
        } else {
            Part += C;
        }
    }
    if (!Quoted && Part.size() > MaxPartLength) Part.resize(MaxPartLength);
    // An empty last part is not stored, so "Sales." has one dot but one part and stays unresolved.
    if (!Part.empty()) Parts.push_back(Part);

    auto PartAt = [&](size_t I) { return I < Parts.size() ? Parts[I] : AnsiString(); };
    AnsiString Candidate;
    bool Resolved = false;
    switch (Dots) {
    case 0:
        if (DataSet) {
            // The whole reference is the field name here, without the cut to 255 characters.
            Candidate = Reference;
            Resolved = true;
        }
        break;
    case 1:
        if (Parts.size() >= 2) {
            DataSet = dynamic_cast<TDataSet*>(FindComponentByPath(ReportOwner(), PartAt(0)));
            Candidate = PartAt(1);
            Resolved = true;
        }
        break;
    case 2:
    case 3: {
        TComponent* Form = FindGlobalComponent(PartAt(0));
        // An unknown form leaves the caller's DataSet untouched, with FieldName empty.
        if (!Form) break;
        TComponent* Holder = Form;
        if (Dots == 3) Holder = ChildOf(Form, PartAt(1));
        // With two dots the data set is part 1 and the field part 2; with three dots they are
        // parts 2 and 3. A component that is no data set turns DataSet into null.
        DataSet = dynamic_cast<TDataSet*>(ChildOf(Holder, PartAt(size_t(Dots) - 1)));
        Candidate = PartAt(size_t(Dots));
        Resolved = true;
        break;
    }
    default:
        break;
    }
    if (Resolved) FieldName = DataSetFieldName(DataSet, Unquote(Candidate));
}

AnsiString DataSetFieldName(TComponent* Component, const AnsiString& Name) {
    auto* DataSet = dynamic_cast<TDataSet*>(Component);
    if (!DataSet) return AnsiString();
    std::vector<AnsiString> Names;
    DataSet->GetFieldNames(Names);
    // The caller's spelling is returned, not the data set's.
    for (const AnsiString& N : Names)
        if (SameText(N, Name)) return Name;
    return AnsiString();
}

void GetFieldValue(TField* Field, Variant& Value) {
    TDataSet* DataSet = Field->GetDataSet();
    if (DataSet && !DataSet->GetActive()) DataSet->Open();
    // Large integers are passed on as text, not as a number.
    if (Field->OnGetText || Field->GetDataType() == ftLargeint)
        Value = Field->GetDisplayText();
    else
        Value = Field->GetAsVariant();
    // An empty value gets a neutral one of its field's kind, so expressions do not have to deal
    // with Null.
    if (VarIsNull(Value)) {
        switch (Field->GetDataType()) {
        case ftString:
        case ftWideString:
            Value = AnsiString();
            break;
        case ftBoolean:
            Value = false;
            break;
        default:
            Value = 0;
            break;
        }
    }
}

void CollectComponentsOfClass(TComponent* Owner, TClass AClass, TStrings* List, TComponent* Skip) {
    List->Clear();
    if (!Screen) return;
    for (Integer F = 0; F < Screen->GetFormCount(); ++F) {
        TCustomForm* Form = Screen->GetForms(F);
        for (Integer I = 0; I < Form->GetComponentCount(); ++I) {
            TComponent* C = Form->GetComponent(I);
            if (C == Skip || !C->InheritsFrom(AClass)) continue;
            if (Form == Owner)
                List->AddObject(C->GetName(), C);
            else
                List->AddObject(Form->GetName() + "." + C->GetName(), C);
        }
    }
}

TControl* FindControlAtPoint(TWinControl* Container, TPoint Point) {
    // Later children lie above earlier ones, so the search runs from the last to find the topmost
    // first.
    for (Integer I = Container->GetControlCount() - 1; I >= 0; --I) {
        TControl* C = Container->GetControl(I);
        if (!C->GetVisible()) continue;
        TRect R = C->GetBoundsRect();
        // Left and top edges belong to the control, right and bottom do not: a control from 10 to
        // 20 covers 10 to 19.
        if (Point.X < R.Left || Point.X >= R.Right || Point.Y < R.Top || Point.Y >= R.Bottom) continue;
        auto* Win = dynamic_cast<TWinControl*>(C);
        if (Win && Win->GetControlStyle().Contains(csAcceptsControls) && Win->GetControlCount() > 0) {
            // Bounds are relative to the parent, so a point at 30 in a container starting at 10
            // becomes 20 for its children.
            if (TControl* Inner = FindControlAtPoint(Win, TPoint{Point.X - R.Left, Point.Y - R.Top}))
                return Inner;
            // A container with children, none of them hit, is not the answer itself; controls
            // below it are tried next.
            continue;
        }
        return C;
    }
    return nullptr;
}

void EnableControlGroup(const std::vector<TControl*>& Controls, bool Enabled) {
    for (TControl* C : Controls) {
        if (dynamic_cast<TCustomLabel*>(C))
            C->GetFont()->SetColor(Enabled ? clWindowText : clGrayText);
        else if (dynamic_cast<TWinControl*>(C))
            C->SetColor(Enabled ? clWindow : clBtnFace);
        C->SetEnabled(Enabled);
    }
}

AnsiString GetWindowsVersionName() {
    return "NT";
}

Extended StrToFloatAnySeparator(const AnsiString& Text) {
    AnsiString S = Text;
    for (char& C : S)
        if (C == ',' || C == '.') C = DecimalSeparator;
    return StrToFloat(Trim(S));
}

AnsiString Unquote(const AnsiString& Text) {
    // The size test comes first, which also keeps front and back off an empty text.
    if (Text.size() > 2 && Text.front() == '"' && Text.back() == '"') return Text.substr(1, Text.size() - 2);
    return Text;
}

AnsiString NextDelimitedPiece(const AnsiString& Text, Integer& Position) {
    size_t Start = Position > 0 ? size_t(Position - 1) : 0;
    if (Start >= Text.size()) {
        Position = Integer(Text.size()) + 1;
        return AnsiString();
    }
    size_t Semi = Text.find(';', Start);
    if (Semi == AnsiString::npos) {
        Position = Integer(Text.size()) + 1;
        return Text.substr(Start);
    }
    // Semi is 0-based: the 1-based position of the ';' is Semi + 1, and the piece after it starts
    // at Semi + 2.
    Position = Integer(Semi) + 2;
    return Text.substr(Start, Semi - Start);
}

void SplitSemicolonList(const AnsiString& Text, TStrings* List) {
    List->Clear();
    Integer Position = 1;
    // For "a;" the first piece moves Position to 3, past the size of 2, which ends the loop.
    while (Position <= Integer(Text.size()))
        List->Add(NextDelimitedPiece(Text, Position));
}

AnsiString EscapeXmlCharacters(const AnsiString& Text) {
    AnsiString Result;
    Result.reserve(Text.size());
    for (char C : Text) {
        switch (C) {
        case '\r':
        case '\n':
        case '"':
        case '<':
        case '>':
        case '&':
            // Going through Byte keeps the code positive where char is signed.
            Result += "&#" + IntToStr(Integer(static_cast<Byte>(C))) + ";";
            break;
        case '\t': Result += "&#9;"; break; // a literal tab reads back as a blank
        default:
            // Not even as a reference: the document would not be well-formed.
            if (static_cast<Byte>(C) < 32) break;
            Result += C;
        }
    }
    return Result;
}

AnsiString LowerCharCodesBy10(const AnsiString& Text) {
    AnsiString Result = Text;
    for (char& C : Result)
        C = char(static_cast<Byte>(C) - 10);
    return Result;
}

AnsiString StreamToHex(TMemoryStream* Stream) {
    static const char Digits[] = "0123456789ABCDEF";
    // Reading starts from the beginning wherever the stream stood, and leaves it at the end.
    Stream->SetPosition(0);
    AnsiString Result;
    Byte B;
    while (Stream->Read(&B, 1) == 1) {
        Result += Digits[B >> 4];
        Result += Digits[B & 15];
    }
    return Result;
}
