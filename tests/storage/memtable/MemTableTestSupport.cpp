/*
 * Builds and fills small tables for tests, and turns their contents and events into strings that a
 * test can compare. The link logs an event before handing it to the base class, so callbacks made
 * from there come after their cause. Links may share one log, as each entry starts with the link's
 * name.
 */
#include "storage/memtable/MemTableTestSupport.h"

std::unique_ptr<TkbmMemTable> MakeTable(const std::vector<TFieldSpec>& Specs, bool Open) {
    auto T = std::make_unique<TkbmMemTable>();
    // The definitions must be in place before Open, which makes the default fields from them.
    for (const TFieldSpec& S : Specs)
        T->GetFieldDefs()->Add(S.Name, S.DataType, S.Size);
    if (Open) T->Open();
    return T;
}

void AddRecord(TDataSet* Table, const std::vector<Variant>& Values) {
    Table->Append();
    // The index is the field's position, so Values may be shorter than the field list but not
    // longer.
    for (std::size_t I = 0; I < Values.size(); ++I)
        if (!VarIsNull(Values[I])) Table->GetField(static_cast<Integer>(I))->SetAsVariant(Values[I]);
    Table->Post();
}

std::vector<std::string> Column(TDataSet* Table, const char* FieldName) {
    std::vector<std::string> Result;
    // Moves the table's own cursor and leaves it at the end; an empty table gives an empty result.
    Table->First();
    while (!Table->Eof()) {
        TField* F = Table->FieldByName(FieldName);
        Result.push_back(F->IsNull() ? std::string("<null>") : F->GetAsString());
        Table->Next();
    }
    return Result;
}

namespace {

const char* EventName(TDataEvent E) {
    // Indexed by the event's value, so the order must match TDataEvent.
    static const char* const Names[] = {
        "deFieldChange",  "deRecordChange", "deDataSetChange",   "deDataSetScroll",  "deLayoutChange",
        "deUpdateRecord", "deUpdateState",  "deCheckBrowseMode", "dePropertyChange", "deFieldListChange",
        "deFocusControl", "deParentScroll", "deConnectChange",   "deReconcileError", "deDisabledStateChange"};
    return Names[E];
}

} // namespace

void TLogLink::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    // A colon marks a raw event and a dot a callback: link A scrolled by 1 gives
    // "A:deDataSetScroll(1)", then perhaps "A.DataSetScrolled(1)".
    std::string Text = FName + ":" + EventName(Event);
    if (Event == deDataSetScroll || Event == deDisabledStateChange) Text += "(" + std::to_string(Info) + ")";
    // Info carries a field here, and zero means none is named.
    if (Event == deFieldChange && Info) Text += "(" + InfoField(Info)->GetFieldName() + ")";
    Note(Text);
    TDataLink::DataEvent(Event, Info);
}

void TLogLink::ActiveChanged() {
    Note(FName + ".ActiveChanged(" + (GetActive() ? "true" : "false") + ")");
}
void TLogLink::DataSetChanged() {
    Note(FName + ".DataSetChanged");
    TDataLink::DataSetChanged();
}
void TLogLink::DataSetScrolled(Integer Distance) {
    Note(FName + ".DataSetScrolled(" + std::to_string(Distance) + ")");
    // The base call keeps any callbacks it makes in turn in the log, after this entry.
    TDataLink::DataSetScrolled(Distance);
}
void TLogLink::EditingChanged() {
    Note(FName + ".EditingChanged(" + (GetEditing() ? "true" : "false") + ")");
}
void TLogLink::RecordChanged(TField* Field) {
    Note(FName + ".RecordChanged(" + (Field ? Field->GetFieldName() : std::string("nil")) + ")");
}
void TLogLink::UpdateData() {
    Note(FName + ".UpdateData");
}
void TLogLink::CheckBrowseMode() {
    Note(FName + ".CheckBrowseMode");
}
