/*
 * Answers what the expression evaluator, the script interpreter and the view objects ask of the
 * active report. Activate points CurReport and MasterReport at one report and fills the library's
 * hooks with calls into it; from then on names arrive at GetValue, calls at DoFunction,
 * assignments at AssignValue and bracketed references at GetFormattedValue. GetValue may hand a
 * name back to the parser, which asks GetValue again, and the shared EvaluatingName ends that
 * circle. GetFormattedValue looks its reference up through GetValue, keeps the result in the
 * shared CurrentValue and turns it into text with ApplyDisplayFormat. A failed calculation goes
 * through FormatCalcError, which stores the error text and raises the stop request.
 */
#include "report/engine/frReport.h"

#include "report/engine/frPreparedPages.h"

#include "report/engine/Interpretator.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frFunctionLibrary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frParser.h"
#include "report/engine/frScriptMemory.h"
#include "report/engine/frVariables.h"
#include "report/engine/frView.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

// Both start out empty, so each use below tests the function before calling it; calling an empty
// std::function would throw.
std::function<bool(const AnsiString&, Variant&)> frBuildValue;
std::function<bool(const AnsiString&, const Variant&)> frBuildProcedure;

namespace {

constexpr Integer UntitledText = 55209, CalcErrorText = 55200, ReportText = 55201, ObjectText = 55202,
                  UndefinedSymbolText = 55439;
// Bit of a view's Flags that makes GetFormattedValue print a numeric zero as empty text.
constexpr Word HideZerosFlag = 0x40;

TfrView* ActiveView() {
    return CurView;
}

// Script parameters reach DoInterpFunction as expression text; this computes one. A parameter that
// names a target, such as the variable of INC, must not go through here, or its value would
// replace its name.
Variant Evaluate(const Variant& Text) {
    return frParser()->CalcExpression(VarToStr(Text));
}

bool IsTextValue(const Variant& V) {
    return VarIsStr(V);
}

// A library hook installed by a report, marked with that report so that the
// report can take back its own hooks, and only those, when it goes.
template <class Sig> struct TReportHook;
// A std::function hides what it holds, but target() can give back an object of a known type.
// Wrapping the call in this struct keeps the owner readable inside the installed hook.
template <class R, class... A> struct TReportHook<R(A...)> {
    const TfrReport* Owner;
    std::function<R(A...)> Call;
    R operator()(A... Args) const { return Call(std::forward<A>(Args)...); }
};

// The callable goes into an inner std::function first, so the wrapper's type depends on the
// signature alone and not on the lambda. ReleaseHook could not name the type otherwise. A hook
// holds one callable, so installing replaces what an earlier report put there.
template <class Sig, class F> void InstallHook(std::function<Sig>& Hook, const TfrReport* Owner, F&& Call) {
    Hook = TReportHook<Sig>{Owner, std::function<Sig>(std::forward<F>(Call))};
}

template <class Sig> void ReleaseHook(std::function<Sig>& Hook, const TfrReport* Owner) {
    // target() gives null for an empty hook and for one set without InstallHook; both are left as
    // they are, and so is a hook that belongs to another report.
    const auto* Installed = Hook.template target<TReportHook<Sig>>();
    if (Installed && Installed->Owner == Owner) Hook = nullptr;
}

} // namespace

TfrReport::TfrReport(TComponent* AOwner) : TComponent(AOwner) {
    FPages = new TfrPages(this);
    Dictionary = new TfrDataDictionary;
    FileName = LoadReportString(UntitledText);
    ClearInfo();
    EMFPages = new TfrEMFPages(this);
}

// The hooks capture this report and reach its Dictionary and FPages, so they are released before
// those parts are deleted. A hook left behind would call into freed memory at the next lookup.
TfrReport::~TfrReport() {
    if (CurReport == this) CurReport = nullptr;
    if (MasterReport == this) MasterReport = nullptr;
    if (TfrParser* Parser = frParser()) {
        ReleaseHook(Parser->OnGetValue, this);
        ReleaseHook(Parser->OnFunction, this);
    }
    ReleaseHook(ReportAssignValue, this);
    ReleaseHook(ScriptStopRequested, this);
    ReleaseHook(frFindReportObject, this);
    ReleaseHook(frFindReportPage, this);
    ReleaseHook(frBeforePrint, this);
    ReleaseHook(frFormatReference, this);
    delete DesignStream;
    delete EMFPages;
    delete Dictionary;
    delete FPages;
}

void TfrReport::ClearInfo() {
    InfoComment.clear();
    InfoName.clear();
    InfoAuthor.clear();
    InfoVersionMajor.clear();
    InfoVersionMinor.clear();
    InfoVersionRelease.clear();
    InfoVersionBuild.clear();
    InfoPassword.clear();
    InfoGenerator = 88;
    InfoProtected = 0;
    // One call of Now() serves both dates, so a fresh report shows the same moment for creation
    // and last change.
    InfoCreated = InfoChanged = Now();
}

// Resets the contents only: pages, dictionary, TwoPass and the report information. FileName, the
// printer choice and the published settings stay as they were.
void TfrReport::Clear() {
    FPages->Clear();
    Dictionary->Clear();
    TwoPass = 0;
    ClearInfo();
}

void TfrReport::SetPages(TfrPagesBase* Value) {
    delete FPages;
    // Null brings in a new empty set, so FindObject and Clear can use FPages without a null test.
    FPages = Value ? Value : new TfrPages(this);
}

TfrView* TfrReport::FindObject(const AnsiString& Name) const {
    std::vector<TfrView*> Objects;
    for (Integer P = 0; P < FPages->GetCount(); ++P) {
        // Emptied for each page so that the search sees the objects of one page at a time, while
        // the vector keeps its storage. With duplicate names the lowest page wins, then the page
        // order.
        Objects.clear();
        FPages->GetObjects(P, Objects);
        for (TfrView* V : Objects)
            if (AnsiSameText(V->Name, Name)) return V;
    }
    return nullptr;
}

// May be called again at any time: each hook is simply replaced, and the report activated last
// receives the calls.
void TfrReport::Activate() {
    CurReport = this;
    MasterReport = this;
    if (TfrParser* Parser = frParser()) {
        InstallHook(Parser->OnGetValue, this,
                    [this](const AnsiString& Name, Variant& Value) { GetValue(Name, Value); });
        InstallHook(Parser->OnFunction, this,
                    [this](const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                           Variant& Value) { DoFunction(Name, P1, P2, P3, Value); });
    }
    InstallHook(ReportAssignValue, this,
                [this](const AnsiString& Name, const Variant& Value) { return AssignValue(Name, Value); });
    // Cancel, STOPREPORT and a build error all set the output report's flag.
    InstallHook(ScriptStopRequested, this, [this] {
        // MasterReport is read when the hook is called, not when it is installed, so a later
        // change of the output report is followed.
        auto* Output = MasterReport;
        return (Output ? Output : this)->StopRequested;
    });
    InstallHook(frFindReportObject, this, [this](const AnsiString& Name) { return FindObject(Name); });
    // Callers count pages from 1 and the page set from 0: page 1 is index 0.
    InstallHook(frFindReportPage, this, [this](Integer No) { return FPages->GetPage(No - 1); });
    InstallHook(frBeforePrint, this, [this](TfrView* View) { DoBeforePrint(View->ExpandedMemo, View); });
    InstallHook(frFormatReference, this, [this](const AnsiString& Reference, AnsiString& Text) {
        GetFormattedValue(Reference, Text);
    });
}

void TfrReport::GetValue(const AnsiString& Name, Variant& Value) {
    // An unassigned Value marks "not answered". Whatever the handler assigns ends the lookup, even
    // 0 or an empty text.
    Value = Variant();
    if (OnGetValue) OnGetValue(Name, Value);
    if (!VarIsEmpty(Value)) return;
    // The preset result for the paths below that return without assigning one, such as a
    // self-reference met while aggregates are collected.
    Value = 0;
    if (Dictionary->IsVariable(Name)) {
        Value = Dictionary->GetValue(Name);
        return;
    }
    if (Name == "VALUE") {
        Value = CurrentValue;
        return;
    }
    if (Name == "PAGE#") {
        Value = PageIndex + 1;
        return;
    }
    if (Name == "DATE") {
        Value = VarFromDateTime(BuildDate);
        return;
    }
    if (Name == "TIME") {
        Value = VarFromDateTime(BuildTime);
        return;
    }
    if ((Name == "LINE#" || Name == "LINETHROUGH#" || Name == "COLUMN#" || Name == "CURRENT#")) {
        // Outside a build there is no counter to read, and the name counts as 0 instead of falling
        // through to the later steps.
        if (!frBuildValue || !frBuildValue(Name, Value)) Value = 0;
        return;
    }
    if (Name == "TOTALPAGES") {
        Value = TotalPageCount;
        return;
    }
    const std::pair<const char*, const AnsiString*> Info[] = {
        {"REPORTCOMMENT", &InfoComment}, {"REPORTNAME", &InfoName},     {"REPORTAUTOR", &InfoAuthor},
        {"VMAJOR", &InfoVersionMajor},   {"VMINOR", &InfoVersionMinor}, {"VRELEASE", &InfoVersionRelease},
        {"VBUILD", &InfoVersionBuild}};
    for (const auto& [Key, Text] : Info)
        if (Name == Key) {
            Value = *Text;
            return;
        }
    if (Name == "REPORTDATE" || Name == "REPORTLASTCHANGE") {
        Value = VarFromDateTime(Name == "REPORTDATE" ? InfoCreated : InfoChanged);
        return;
    }
    if (Name == "CALCWIDTH") {
        TfrView* View = ActiveView();
        auto* Memo = dynamic_cast<TfrMemoView*>(View);
        // A memo measures its own text, another view gives its designed width, and without an
        // active view the result is 0.
        Value = Memo ? Memo->CalcWidth(Memo->Memo) : View ? View->Width : 0;
        return;
    }
    if (TfrVariables* Library = frLibraryValues(); Library && Library->IndexOf(Name) >= 0) {
        Value = Library->GetVariable(Name);
        return;
    }
    if (GetScriptValue(Name, Value)) return;
    // Reached when the parser, asked to calculate a name, asks for that same name again. An
    // unknown Foo is first stored in EvaluatingName and calculated; the parser then calls GetValue
    // with Foo, which matches here and raises instead of recursing without end.
    if (Name == EvaluatingName) {
        if (CollectAggregates) return;
        throw EParserError(LoadReportString(UndefinedSymbolText) + " \"" + Name + "\"");
    }
    // The old name is put back even when the calculation raises; otherwise a later lookup of this
    // name would be taken for a self-reference.
    AnsiString Saved = EvaluatingName;
    EvaluatingName = Name;
    ScopeGuard Restore([&] { EvaluatingName = Saved; });
    Value = frParser()->CalcExpression(Name);
}

bool TfrReport::GetScriptValue(const AnsiString& Name, Variant& Value) {
    AnsiString Upper = UpperCase(Name);
    if (Upper == "FINALPASS") {
        // Only the output report knows its final pass; a report running inside another one gets
        // false.
        Value = MasterReport == this ? FinalPass : false;
        return true;
    }
    // When no build answers, the name goes on to the object properties and constants below, so an
    // object's property of that name can still be found.
    if ((Upper == "CURY" || Upper == "FREESPACE" || Upper == "PAGEHEIGHT" || Upper == "PAGEWIDTH") &&
        frBuildValue && frBuildValue(Upper, Value))
        return true;
    TfrObject* Object = nullptr;
    AnsiString Prop;
    ResolveObjectPath(Name, Object, Prop);
    if (Object && Object->FindPropRec(Prop)) {
        Value = Object->GetPropValue(Prop);
        return true;
    }
    if (TfrVariables* Constants = frScriptConstants(); Constants && Constants->IndexOf(Name) >= 0) {
        Value = Constants->GetVariable(Name);
        return true;
    }
    return false;
}

void TfrReport::DoFunction(const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                           Variant& Value) {
    // The result of a call nobody handles is the text "0". A function library that takes the name
    // ends the search; otherwise OnUserFunction runs last, even after a built-in procedure, and
    // may replace Value.
    Value = "0";
    if (frCallFunctionLibraries(Name, P1, P2, P3, Value)) return;
    DoInterpFunction(Name, P1, P2, P3, Value);
    if (OnUserFunction) OnUserFunction(Name, P1, P2, P3, Value);
}

void TfrReport::DoInterpFunction(const AnsiString& AName, const Variant& P1, const Variant& P2,
                                 const Variant& P3, Variant& Value) {
    const AnsiString Name = UpperCase(AName);
    if (Name == "STOPREPORT") {
        if (auto* Report = CurReport) Report->StopRequested = true;
        return;
    }
    if (Name == "NEWPAGE" || Name == "NEWCOLUMN" || Name == "SHOWBAND") {
        if (frBuildProcedure) frBuildProcedure(Name, P1);
        return;
    }
    if (Name == "INC" || Name == "DEC") {
        // P1 holds the variable's name, not its value: the name is read through GetValue and
        // written back through the interpreter. INC on a Count of 4 stores 5.
        AnsiString Target = Trim(VarToStr(P1));
        Variant Current;
        GetValue(Target, Current);
        Variant Next = Name == "INC" ? Current + Variant(1) : Current - Variant(1);
        if (TInterpretator* I = frInterpreter()) I->SetValue(Target, Next);
        return;
    }
    if (Name == "SETARRAY" || Name == "GETARRAY") {
        AnsiString Array = Trim(VarToStr(P1));
        bool Set = Name == "SETARRAY";
        // A dot means an indexed property of an object, which the object handles itself through
        // DoMethod; a plain name is an array kept in the library value list.
        if (Array.find('.') != AnsiString::npos) {
            TfrObject* Object = nullptr;
            AnsiString Prop;
            ResolveObjectPath(Array, Object, Prop);
            if (Object)
                Value = Object->DoMethod(Set ? "SETINDEXPROPERTY" : "GETINDEXPROPERTY", UpperCase(Prop),
                                         Evaluate(P2), Set ? Evaluate(P3) : Variant());
            return;
        }
        Variant Index = Evaluate(P2);
        // Each item is a separate variable, its key built from array name and index: item 3 of
        // Sales is Arr_Sales_3. The text index "3" gives the same key as the number 3.
        AnsiString Key =
            "Arr_" + Array + "_" + (VarIsStr(Index) ? VarToStr(Index) : IntToStr(Index.AsInteger()));
        if (Set) {
            const Variant Item = Evaluate(P3);
            // The item is passed to frScriptMemory under the same key before it enters the library
            // value list, from which GETARRAY reads it back.
            frScriptMemory::Assign(Key, Item);
            frLibraryValues()->SetVariable(Key, Item);
        } else {
            Value = frLibraryValues()->GetVariable(Key);
        }
        return;
    }
    // A bare name is a method of the active object, as a bare property is.
    TfrObject* Object = nullptr;
    AnsiString Method;
    ResolveObjectPath(Name, Object, Method);
    // Without an object Value keeps what the caller put there, "0" when the call came from
    // DoFunction.
    if (Object) Value = Object->DoMethod(UpperCase(Method), P1, P2, P3);
}

void TfrReport::GetFormattedValue(const AnsiString& Reference, AnsiString& Text) {
    // Each reference starts with no name under evaluation, so a name left from an earlier one
    // cannot be mistaken for a self-reference.
    EvaluatingName.clear();
    TfrView* View = ActiveView();
    Integer Format = View ? View->DisplayFormat : 0;
    AnsiString Custom = View ? View->DisplayFormatText : AnsiString();
    AnsiString Expression = Reference;
    // A format after " #" overrides the view's own display format for this reference; without one
    // the view's format applies, or plain text when no view is active.
    size_t Mark = Reference.find(" #");
    if (Mark != AnsiString::npos) {
        Expression = Reference.substr(0, Mark);
        AnsiString F = Reference.substr(Mark + 2);
        // A format that starts with a digit is a number format with its N left out: "#2,2" reads
        // as "#N2,2".
        if (!F.empty() && F[0] >= '0' && F[0] <= '9') F = "N" + F;
        if (!F.empty()) {
            char Kind = char(std::toupper(static_cast<unsigned char>(F[0])));
            bool DigitSecond = F.size() > 1 && F[1] >= '0' && F[1] <= '9';
            if (Kind == 'N') {
                // With a digit after the N, sub-kind 1 (fixed decimals) is used. "N2,2" finds the
                // comma (0x2C) with 2 behind it, giving 0x01010000 + 0x2C + 2 * 256 = 0x0101022C,
                // and 1234.5 prints as 1234,50.
                Format = DigitSecond ? 0x01010000 : 0x01000000;
                AnsiString Work = F;
                // Runs from the end, so the last comma, minus or point is taken as the decimal
                // separator and earlier ones stay in the pattern. Index 0, the kind letter, is not
                // looked at.
                for (size_t I = Work.size(); I-- > 1;) {
                    unsigned char C = static_cast<unsigned char>(Work[I]);
                    if (C >= 0x2C && C <= 0x2E) {
                        Format += C;
                        // FormatFloat patterns mark the decimals with a point whatever character
                        // is printed. "N#0,00" becomes the pattern "#0.00", and the comma is kept
                        // in byte 0 of Format.
                        Work[I] = '.';
                        if (DigitSecond) {
                            Integer Decimals = 0;
                            TryStrToInt(Work.substr(I + 1), Decimals);
                            Format += (Decimals & 0xFF) * 256;
                        }
                        break;
                    }
                }
                if (!DigitSecond) {
                    Custom = Work.substr(1);
                    Format += 0x00040000;
                }
            } else if (Kind == 'B') {
                Format = 0x04040000;
                Custom = F.substr(1);
            } else if (Kind == 'D' || Kind == 'T') {
                // D and T share the date kind with a custom pattern, since FormatDateTime takes
                // date and time parts alike.
                Format = 0x02040000;
                Custom = F.substr(1);
            }
        }
    }
    Variant Value;
    GetValue(Expression, Value);
    // Set before formatting, because the name VALUE is answered from it. A hidden zero then
    // becomes an empty string here, which ApplyDisplayFormat turns into empty text.
    CurrentValue = Value;
    if (View && (View->Flags & HideZerosFlag) && !IsTextValue(Value)) {
        try {
            if (VarIsNumeric(Value) && Value == Variant(0)) CurrentValue = AnsiString();
        } catch (const Exception&) {
            // A value that cannot be compared with 0 is shown as it is.
        }
    }
    // While aggregates are collected only the lookup matters; Text is left untouched.
    if (!CollectAggregates) ApplyDisplayFormat(CurrentValue, Format, Text, Custom);
}

void TfrReport::ApplyDisplayFormat(const Variant& Value, Integer Format, AnsiString& Text,
                                   const AnsiString& CustomFormat) {
    Text.clear();
    // Empty, null and blank values print nothing under every format, rather than being converted
    // to a number or date.
    if (VarIsEmpty(Value) || VarIsNull(Value)) return;
    if (VarIsStr(Value) && Trim(VarToStr(Value)).empty()) return;
    // Takes the format word apart: 0x0102022E is kind 1, sub-kind 2, 2 decimals, and its low byte
    // 0x2E is the point.
    const Integer Kind = (Format >> 24) & 15, Sub = (Format >> 16) & 255, Decimals = (Format >> 8) & 255;
    const char SavedSeparator = DecimalSeparator;
    // DecimalSeparator is shared by all number conversions, so the number case may change it only
    // until this function returns.
    ScopeGuard Restore([&] { DecimalSeparator = SavedSeparator; });
    try {
        switch (Kind) {
        case 1: {
            DecimalSeparator = char(Format & 255);
            Extended X = Value.AsDouble();
            // In a pattern '#' is an optional digit. With 2 decimals, sub-kind 0 uses "##0.##" and
            // prints 1.5 with one decimal, while sub-kind 1 pads it to two. Sub-kinds 2 and 3 are
            // the same pair with thousands grouped.
            AnsiString Hashes(size_t(Decimals), '#');
            switch (Sub) {
            case 0:
                Text = FormatFloat("##0." + Hashes, X);
                break;
            case 1:
                Text = FloatToStrF(X, ffFixed, 15, Decimals);
                break;
            case 2:
                Text = FormatFloat("#,##0." + Hashes, X);
                break;
            case 3:
                Text = FloatToStrF(X, ffNumber, 15, Decimals);
                break;
            case 4:
                Text = FormatFloat(CustomFormat, X);
                break;
            default:
                Text = VarToStr(Value);
                break;
            }
            break;
        }
        case 2: {
            TDateTime D = VarToDateTime(Value);
            // Sub-kinds 0 to 2 index the date format table, 3 is the system's long date and 4 the
            // custom pattern; the tests keep a higher value from indexing past those entries.
            if (Sub == 4)
                Text = FormatDateTime(CustomFormat, D);
            else if (Sub == 3)
                Text = FormatDateTime(LongDateFormat, D);
            else if (Sub < 3)
                Text = FormatDateTime(frDateFormats[size_t(Sub)], D);
            else
                Text = VarToStr(Value);
            break;
        }
        case 3: {
            TDateTime D = VarToDateTime(Value);
            // The time table is used for sub-kinds 0 to 3. In these patterns "nn" stands for
            // minutes, as "mm" can mean the month.
            Text = FormatDateTime(Sub == 4  ? CustomFormat
                                  : Sub < 4 ? frTimeFormats[size_t(Sub)]
                                            : AnsiString("hh:nn:ss"),
                                  D);
            break;
        }
        case 4: {
            AnsiString Pattern = Sub == 4  ? CustomFormat
                                 : Sub < 4 ? frBoolFormats[size_t(Sub)]
                                           : AnsiString("0;1");
            // The false text comes first: "No;Yes" prints Yes for true. A pattern without a
            // semicolon is all false text, and true prints nothing.
            size_t Semi = Pattern.find(';');
            AnsiString FalseText = Pattern.substr(0, Semi);
            AnsiString TrueText = Semi == AnsiString::npos ? AnsiString() : Pattern.substr(Semi + 1);
            Text = Value.AsBoolean() ? TrueText : FalseText;
            break;
        }
        default:
            Text = VarToStr(Value);
            break;
        }
    } catch (const Exception&) {
        // A value that does not fit its format, such as a word under a number format, is printed
        // as plain text and does not stop the build.
        Text = VarToStr(Value);
    }
}

// The blob field is loaded into the view before the event, so an OnBeforePrint handler runs with
// the content in place. The cast is unchecked: Memo must really be a TStringList.
void TfrReport::DoBeforePrint(TStrings* Memo, TfrView* View) {
    if (View && View->BlobDataSet && !View->BlobFieldName.empty()) {
        TField* Field = View->BlobDataSet->FindField(View->BlobFieldName);
        if (Field && IsBlobField(Field)) View->GetBlob(Field);
    }
    if (OnBeforePrint) OnBeforePrint(static_cast<TStringList*>(Memo), View);
}

bool TfrReport::AssignValue(const AnsiString& Name, const Variant& Value) {
    // Only variables the dictionary already has are set here; an unknown name does not create one.
    if (Dictionary->Variables->IndexOf(Name) >= 0) {
        Dictionary->Variables->SetVariable(Name, Value);
        return true;
    }
    AnsiString Upper = UpperCase(Name);
    // These names are taken even when no build procedure is installed, so they do not end up as
    // ordinary variables in the library list.
    if (Upper == "MODALRESULT" || Upper == "CURY" || Upper == "PROGRESS") {
        if (frBuildProcedure) frBuildProcedure(Upper, Value);
        return true;
    }
    TfrObject* Object = nullptr;
    AnsiString Prop;
    ResolveObjectPath(Name, Object, Prop);
    if (Object && Object->FindPropRec(Prop)) {
        Object->SetPropValue(Prop, Value);
        return true;
    }
    return false;
}

AnsiString frCalcErrorText(const AnsiString& ReportName, TfrView* View, const AnsiString& Message) {
    AnsiString Text = LoadReportString(CalcErrorText);
    // The object's lines show which expression failed; a memo of thousands
    // of long lines is not put in a message box whole: its first lines and
    // the start of each stand for it ("..." marks what is left out), and
    // the message names the line where it matters.
    constexpr Integer ShownLines = 10;
    constexpr size_t ShownLength = 100;
    if (View) {
        const Integer Count = View->Memo->GetCount();
        // A memo of 12 lines shows its first 10 and then "..."; one of exactly 10 gets no mark. A
        // line of 150 characters is cut to 100 plus "...".
        for (Integer I = 0; I < std::min(Count, ShownLines); ++I) {
            const AnsiString Line = View->Memo->Get(I);
            Text += "\r" + (Line.size() > ShownLength ? Line.substr(0, ShownLength) + "..." : Line);
        }
        if (Count > ShownLines) Text += "\r...";
    }
    Text += "\r\r" + LoadReportString(ReportText) + " " + ReportName + "\r";
    if (View) Text += LoadReportString(ObjectText) + " " + View->Name + "\r";
    Text += "\r" + Message;
    return Text;
}

// Keys are stored apart from the notes, so what counts as a repeat is up to the caller and need
// not be the text shown.
void TfrReport::NoteOnce(const AnsiString& Key, const AnsiString& Text) {
    if (std::find(FNoteKeys.begin(), FNoteKeys.end(), Key) != FNoteKeys.end()) return;
    FNoteKeys.push_back(Key);
    BuildNotes.push_back(Text);
}

void frNoteClipped(TfrView* View, const AnsiString& Text) {
    TfrReport* Report = MasterReport ? MasterReport : CurReport;
    if (!Report || !View) return;
    // The character 1 between name and text keeps the two parts of the key distinct: without it,
    // Memo1 with "2x" and Memo12 with "x" would give the same key and the second note would be
    // lost.
    Report->NoteOnce(View->Name + '\1' + Text, LoadReportString(ObjectText) + " " + View->Name + "\r" + Text);
}

void frNoteClippedLine(TfrView* View, const AnsiString& Where) {
    frNoteClipped(View, "Line too tall: a line taller than an empty page is printed clipped on a page of its own (" +
                            Where + ")");
}

void TfrReport::FormatCalcError(const Exception& E) {
    // A stop the user asked for in the middle of a calculation is no error.
    if (dynamic_cast<const EAbort*>(&E)) {
        // The stop check installed by Activate reads the output report's flag first, so the
        // request goes there; this report's own flag serves only when there is no output report.
        if (auto* Report = MasterReport)
            Report->StopRequested = true;
        else
            StopRequested = true;
        return;
    }
    FormatCalcError(E.GetMessage());
}

// The text is framed with the view active at this moment, so call it before CurView moves on to
// another object.
void TfrReport::FormatCalcError(const AnsiString& Message) {
    ErrorFlag = true;
    ErrorStr = frCalcErrorText(GetName(), ActiveView(), Message);
    if (auto* Report = MasterReport)
        Report->StopRequested = true;
    else
        StopRequested = true;
}
