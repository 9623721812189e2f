// The XML form of a report template (see frXMLExport.h): the document
// writer and every object's element.
#include "report/engine/frXMLExport.h"

#include "report/engine/ReportUtils.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Graphics.h"

#include <memory>

namespace {

// Turns a report into one XML document. WriteFR3Report collects it in memory: the root element
// with script, property block and report options, then each page with its objects, and finally a
// conversion to UTF-8 into the caller's stream. An object's SaveToFR3Stream leaves its start tag
// open, so overrides can append attributes after the inherited call, and WritePage adds the
// closing "/>". Event attributes and script procedures meet by name alone: both sides build the
// object's or page's name plus "OnBeforePrint", and pages are numbered from 1 wherever they are
// named.
const char* const LineEnd = "\r\n";

bool HasScript(const TStringList* Script) {
    return Script && Script->GetCount() > 0;
}

// The data set a report data set serves, without raising for one that
// serves none.
TDataSet* ServedDataSet(TfrDBDataSet* Set) {
    // The source's data set comes first; a missing source, or one without a data set, falls back
    // to the set's own property.
    if (TDataSource* Source = Set->GetDataSource())
        if (TDataSet* D = Source->GetDataSet()) return D;
    return Set->GetDataSetProp();
}


void WriteEventProcedure(const AnsiString& Name, const TStrings* Script, TStrings* Lines) {
    Lines->Add("procedure " + Name + "OnBeforePrint(Sender: TfrxComponent);");
    Lines->Add("begin");
    Lines->Add("  with " + Name + ", Engine do");
    Lines->Add("  begin");
    const Integer N = Script->GetCount();
    // The comparison is exact: a script whose first line is "Begin" or has a blank before it takes
    // this branch and is copied whole as a nested block.
    if (Script->Get(0) != "begin") {
        for (Integer I = 0; I < N; ++I)
            Lines->Add(Script->Get(I));
        Lines->Add("  end");
        Lines->Add("end;");
    } else {
        // The script's own first and last lines are left out here, because the wrapper has already
        // written a "begin". For "begin", "X := 1;", "end" only the middle line is copied; then "
        // end" closes the "with" block and the script's "end" plus ";" closes the procedure.
        for (Integer I = 1; I < N - 1; ++I)
            Lines->Add(Script->Get(I));
        Lines->Add("  end");
        Lines->Add(Script->Get(N - 1) + ";");
    }
    Lines->Add("");
}

// Each line gets a line end, the last one too; an empty list gives an empty string.
AnsiString LinesText(const TStrings* Lines) {
    AnsiString Text;
    for (Integer I = 0; I < Lines->GetCount(); ++I)
        Text += Lines->Get(I) + LineEnd;
    return Text;
}

// A band type's element, empty for the types that have none.
AnsiString BandElementName(Byte Type) {
    switch (Type) {
    case btReportTitle: return "TfrxReportTitle";
    case btReportSummary: return "TfrxReportSummary";
    case btPageHeader: return "TfrxPageHeader";
    case btPageFooter: return "TfrxPageFooter";
    // The master, detail and subdetail levels share one header element, and likewise one footer
    // element below, so the level itself is not in the element name.
    case btMasterHeader:
    case btDetailHeader:
    case btSubDetailHeader: return "TfrxHeader";
    case btMasterData: return "TfrxMasterData";
    case btDetailData: return "TfrxDetailData";
    case btSubDetailData: return "TfrxSubDetailData";
    case btMasterFooter:
    case btDetailFooter:
    case btSubDetailFooter: return "TfrxFooter";
    case btOverlay: return "TfrxOverlay";
    case btColumnHeader: return "TfrxColumnHeader";
    case btColumnFooter: return "TfrxColumnFooter";
    case btGroupHeader: return "TfrxGroupHeader";
    case btGroupFooter: return "TfrxGroupFooter";
    case btChild: return "TfrxChild";
    default: return "";
    }
}

// Objects that are not bands pass at once. A band passes only if its type has an element name,
// which keeps TfrBandView::SaveToFR3Stream from writing a tag without a name.
bool HasElement(TfrView* View) {
    auto* Band = dynamic_cast<TfrBandView*>(View);
    return !Band || !BandElementName(Band->GetBandType()).empty();
}

// Puts an "x" after the "Tfr" prefix: "TfrMemoView" becomes "TfrxMemoView". Class names with
// another prefix stay as they are. The subreport is the exception that also loses its "View", and
// it is compared without regard to case because the class spells it "SubReport".
AnsiString ElementName(const AnsiString& ClassName) {
    AnsiString Name = ClassName;
    if (Name.compare(0, 3, "Tfr") == 0) Name = "Tfrx" + Name.substr(3);
    if (CompareText(Name, "TfrxSubreportView") == 0) Name = "TfrxSubreport";
    return Name;
}

// The report information and settings as the property block's bytes.
AnsiString PropertyData(TfrReport* Report) {
    TMemoryStream Data;
    {
        // The writer lives in an inner block so that it is finished with Data before StreamToHex
        // reads the stream.
        TWriter W(&Data);
        TStringList Sets;
        TComponent* Owner = dynamic_cast<TComponent*>(Report->GetOwner());
        CollectComponentsOfClass(Owner, TfrDataset::ClassRef(), &Sets, nullptr);
        W.WritePropName("Datasets");
        W.WriteValue(vaCollection);
        for (Integer I = 0; I < Sets.GetCount(); ++I) {
            W.WriteListBegin();
            W.WritePropName("DataSet");
            // The reference itself is written as nil; the name that follows is what identifies the
            // data set.
            W.WriteValue(vaNil);
            W.WritePropName("DataSetName");
            W.WriteString(Sets.Get(I));
            W.WriteListEnd();
        }
        // Closes the collection opened with vaCollection. The end of each item's list does not do
        // this, so leaving it out would make the next property read as part of the collection.
        W.WriteValue(vaNull);
        W.WritePropName("Variables");
        W.WriteValue(vaCollection);
        TfrVariables* Vars = Report->Dictionary->Variables;
        for (Integer I = 0; I < Vars->GetCount(); ++I) {
            const AnsiString Name = Vars->GetName(I);
            // Category entries start with a blank; they name no variable.
            if (Name.empty() || Name[0] == ' ') continue;
            AnsiString Value = VarToStr(Vars->GetValueByIndex(I));
            TDataSet* DataSet = nullptr;
            AnsiString Field;
            // A value that names a data set field is rewritten in terms of the report data set
            // that serves it. Other values, and fields whose data set no collected report data set
            // serves, are written unchanged.
            ResolveDataSetField(Value, DataSet, Field);
            if (DataSet && !Field.empty())
                for (Integer S = 0; S < Sets.GetCount(); ++S) {
                    auto* Set = dynamic_cast<TfrDBDataSet*>(Sets.GetObject(S));
                    // Sets holds every kind of TfrDataset, so the cast can give null. The first
                    // match ends the search, which means that the order of Sets decides when two
                    // report data sets serve the same data set.
                    if (!Set || ServedDataSet(Set) != DataSet) continue;
                    AnsiString SetName = Set->GetName();
                    // One leading underscore is dropped from the name: "_Orders" with the field
                    // "City" gives <Orders."City">.
                    if (!SetName.empty() && SetName[0] == '_') SetName.erase(0, 1);
                    Value = "<" + SetName + ".\"" + Field + "\">";
                    break;
                }
            W.WriteListBegin();
            W.WritePropName("Name");
            W.WriteString(Name);
            W.WritePropName("Value");
            W.WriteString(Value);
            W.WriteListEnd();
        }
        W.WriteValue(vaNull);
    }
    return StreamToHex(&Data);
}

// Number counts from 1 and makes the page's name. It has to agree with the numbering in
// frFR3ScriptText and in TfrSubReportView::SaveToFR3Stream, or scripts and subreports would point
// to the wrong page.
void WritePage(TfrPage* Page, Integer Number, TStream* Stream) {
    const AnsiString Name = "Page" + IntToStr(Number);
    const bool Dialog = Page->PageType == ptDialog;
    frWriteFR3Text(Stream, Dialog ? "<TfrxDialogPage" : "<TfrxReportPage");
    frWriteFR3Attribute(Stream, "Name", Name);
    if (Dialog) {
        frWriteFR3Attribute(Stream, "Height", Page->Height);
        frWriteFR3Attribute(Stream, "Left", Page->Left);
        frWriteFR3Attribute(Stream, "Top", Page->Top);
        frWriteFR3Attribute(Stream, "Width", Page->Width);
        frWriteFR3Attribute(Stream, "BorderStyle", Page->BorderStyle);
        frWriteFR3Attribute(Stream, "Caption", Page->Caption);
        frWriteFR3Attribute(Stream, "Color", Integer(Page->Color));
        frWriteFR3Attribute(Stream, "Position", Page->Position);
        // A dialog page runs its script from OnActivate, yet the procedure keeps the
        // "OnBeforePrint" ending that WriteEventProcedure gives to all of them.
        if (HasScript(Page->Script)) frWriteFR3Attribute(Stream, "OnActivate", Name + "OnBeforePrint");
    } else {
        const TfrPageMetrics& M = Page->PrnInfo;
        frWriteFR3Attribute(Stream, "Orientation", Page->pgOr ? "poLandscape" : "poPortrait");
        frWriteFR3Attribute(Stream, "PaperWidth", frPixelsToFR3Millimetres(M.PageWidth));
        frWriteFR3Attribute(Stream, "PaperHeight", frPixelsToFR3Millimetres(M.PageHeight));
        frWriteFR3Attribute(Stream, "PaperSize", Page->pgSize);
        frWriteFR3Attribute(Stream, "LeftMargin", frPixelsToFR3Millimetres(Page->LeftMargin()));
        // RightMargin and BottomMargin are positions measured from the left and top edges, so the
        // margin's size is the rest of the sheet: a width of 794 with a right margin at 756 leaves
        // 38 pixels, written as 11.
        frWriteFR3Attribute(Stream, "RightMargin", frPixelsToFR3Millimetres(M.PageWidth - Page->RightMargin()));
        frWriteFR3Attribute(Stream, "TopMargin", frPixelsToFR3Millimetres(Page->TopMargin()));
        frWriteFR3Attribute(Stream, "BottomMargin",
                            frPixelsToFR3Millimetres(M.PageHeight - Page->BottomMargin()));
        frWriteFR3Attribute(Stream, "Columns", Page->Columns);
        frWriteFR3Attribute(Stream, "ColumnWidth", Page->ColumnWidth);
        if (Page->PrintToPrevPage) frWriteFR3Attribute(Stream, "PrintOnPreviousPage", "True");
        if (HasScript(Page->Script)) frWriteFR3Attribute(Stream, "OnBeforePrint", Name + "OnBeforePrint");
    }
    // A page without objects closes its own tag and gets no end tag. A page whose objects are all
    // skipped below still gets the full pair.
    if (Page->Objects.empty()) {
        frWriteFR3Text(Stream, AnsiString("/>") + LineEnd);
        return;
    }
    frWriteFR3Text(Stream, AnsiString(">") + LineEnd);
    // Objects on a report page are written relative to the left margin: Left 100 with a margin of
    // 38 is written as 62. Dialog pages have no such offset.
    const Integer Shift = Dialog ? 0 : Page->LeftMargin();
    for (TfrView* View : Page->Objects) {
        if (!HasElement(View)) continue;
        View->Left -= Shift;
        // The view itself is moved while it is written, so the guard puts Left back at the end of
        // each pass, also when writing throws. Without it an export would alter the report.
        ScopeGuard Restore([&] { View->Left += Shift; });
        View->SaveToFR3Stream(Stream);
        frWriteFR3Text(Stream, AnsiString("/>") + LineEnd);
    }
    frWriteFR3Text(Stream, AnsiString(Dialog ? "</TfrxDialogPage>" : "</TfrxReportPage>") + LineEnd);
}

} // namespace

// Both factors are applied before the single rounding: 100 pixels give 27.72 and so 28.
Integer frPixelsToFR3Millimetres(Integer Pixels) {
    return Integer(Round(Pixels / 3.77953 * 1.0477419354838709));
}

// Looks only at the first memo line and writes both attributes or neither. A line that does not
// resolve to a data set and a field leaves the object unbound.
void frWriteFR3DataBinding(TfrView* View, TStream* Stream) {
    if (View->Memo->GetCount() == 0) return;
    TDataSet* DataSet = nullptr;
    AnsiString Field;
    ResolveDataSetField(View->Memo->Get(0), DataSet, Field);
    if (!DataSet || Field.empty()) return;
    const TComponent* Owner = dynamic_cast<TComponent*>(DataSet->GetOwner());
    // The data set is named through its owner, for example "DataModule1.Customers".
    frWriteFR3Attribute(Stream, "DataSet", (Owner ? Owner->GetName() : AnsiString()) + "." + DataSet->GetName());
    frWriteFR3Attribute(Stream, "DataField", Field);
}

void frWriteFR3Text(TStream* Stream, const AnsiString& Text) {
    if (!Text.empty()) Stream->WriteBuffer(Text.data(), LongInt(Text.size()));
}

void frWriteFR3Attribute(TStream* Stream, const AnsiString& Name, const AnsiString& Value) {
    // Only the value is escaped, so Name must already be a valid XML attribute name. The leading
    // blank separates the attribute from whatever was written before it, and callers need not add
    // one.
    frWriteFR3Text(Stream, " " + Name + "=\"" + EscapeXmlCharacters(Value) + "\"");
}

void frWriteFR3Attribute(TStream* Stream, const AnsiString& Name, Integer Value) {
    frWriteFR3Attribute(Stream, Name, IntToStr(Value));
}

// Fills Lines with the whole script, dropping what it held: for each page its own procedure, then
// those of its objects. A report without pages still yields the empty main block.
void frFR3ScriptText(TfrReport* Report, TStrings* Lines) {
    Lines->Clear();
    auto* Pages = dynamic_cast<TfrPages*>(Report->GetPages());
    for (Integer P = 0; Pages && P < Pages->GetCount(); ++P) {
        TfrPage* Page = Pages->GetPage(P);
        if (HasScript(Page->Script)) WriteEventProcedure("Page" + IntToStr(P + 1), Page->Script, Lines);
        for (TfrView* View : Page->Objects)
            if (HasScript(View->Script)) WriteEventProcedure(View->Name, View->Script, Lines);
    }
    // The procedures are called through the event attributes, so the main block that ends the
    // script stays empty.
    Lines->Add("begin");
    Lines->Add("");
    Lines->Add("end.");
}

void WriteFR3Report(TfrReport* Report, TStream* Stream) {
    // The caller's stream receives nothing until the whole document is built, so an exception
    // while pages or objects are being written leaves it untouched.
    TMemoryStream Doc;
    frWriteFR3Text(&Doc, AnsiString("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + LineEnd);
    frWriteFR3Text(&Doc, "<TfrxReport");
    frWriteFR3Attribute(&Doc, "ScriptLanguage", "PascalScript");
    TStringList Script;
    frFR3ScriptText(Report, &Script);
    frWriteFR3Attribute(&Doc, "ScriptText.text", LinesText(&Script));
    frWriteFR3Attribute(&Doc, "Propdata", PropertyData(Report));
    frWriteFR3Attribute(&Doc, "ReportOptions.Name", Report->InfoName);
    frWriteFR3Attribute(&Doc, "ReportOptions.Author", Report->InfoAuthor);
    frWriteFR3Attribute(&Doc, "ReportOptions.Description.text", Report->InfoComment);
    frWriteFR3Attribute(&Doc, "ReportOptions.CreateDate", FloatToStr(Report->InfoCreated));
    frWriteFR3Attribute(&Doc, "ReportOptions.LastChange", FloatToStr(Report->InfoChanged));
    frWriteFR3Attribute(&Doc, "ReportOptions.VersionMajor", Report->InfoVersionMajor);
    frWriteFR3Attribute(&Doc, "ReportOptions.VersionMinor", Report->InfoVersionMinor);
    frWriteFR3Attribute(&Doc, "ReportOptions.VersionRelease", Report->InfoVersionRelease);
    frWriteFR3Attribute(&Doc, "ReportOptions.VersionBuild", Report->InfoVersionBuild);
    frWriteFR3Attribute(&Doc, "ReportOptions.Password", LowerCharCodesBy10(Report->InfoPassword));
    frWriteFR3Text(&Doc, AnsiString(">") + LineEnd);
    auto* Pages = dynamic_cast<TfrPages*>(Report->GetPages());
    for (Integer P = 0; Pages && P < Pages->GetCount(); ++P)
        WritePage(Pages->GetPage(P), P + 1, &Doc);
    frWriteFR3Text(&Doc, AnsiString("</TfrxReport>") + LineEnd);
    // The header promises UTF-8: the 8-bit texts are converted as a whole.
    const UTF8String Text = AnsiToUtf8(AnsiString(static_cast<const char*>(Doc.GetMemory()), size_t(Doc.GetSize())));
    frWriteFR3Text(Stream, Text);
}

// ---------------------------------------------------------------- objects

void TfrView::SaveToFR3Stream(TStream* Stream) {
    // The element comes from the run-time class name, so a derived view gets its own element
    // without an override. The tag stays open for the attributes of derived classes; nothing may
    // write ">" here.
    frWriteFR3Text(Stream, "<" + ElementName(ClassName()));
    frWriteFR3Attribute(Stream, "Name", Name);
    frWriteFR3Attribute(Stream, "Left", Left);
    frWriteFR3Attribute(Stream, "Top", Top);
    frWriteFR3Attribute(Stream, "Width", Width);
    frWriteFR3Attribute(Stream, "Height", Height);
    frWriteFR3Attribute(Stream, "Color", Integer(FillColor));
    // Written only when the object is hidden; a missing attribute stands for visible.
    if (!Visible) frWriteFR3Attribute(Stream, "Visible", "False");
    Integer Frame = 0;
    // The frame bits are mapped one by one, so the numbers in the document do not depend on the
    // values of the frft constants. Left and top give 1 + 4 = 5, all four sides 15.
    if (FrameTyp & frftLeft) Frame |= 1;
    if (FrameTyp & frftRight) Frame |= 2;
    if (FrameTyp & frftTop) Frame |= 4;
    if (FrameTyp & frftBottom) Frame |= 8;
    frWriteFR3Attribute(Stream, "Frame.Typ", Frame);
    frWriteFR3Attribute(Stream, "Frame.Width", FloatToStr(FrameWidth));
    frWriteFR3Attribute(Stream, "Frame.Color", Integer(FrameColor));
    frWriteFR3Attribute(Stream, "Frame.Style", FrameStyle);
    frWriteFR3Attribute(Stream, "GapX", GapX);
    frWriteFR3Attribute(Stream, "GapY", GapY);
    frWriteFR3Attribute(Stream, "TagStr", Tag);
    frWriteFR3Attribute(Stream, "Memo.text", LinesText(Memo));
    // Two alignments are renumbered, baTop to 0 and baRest to 4; the others are written with their
    // own value.
    frWriteFR3Attribute(Stream, "Align", BandAlign == baTop ? 0 : BandAlign == baRest ? 4 : Integer(BandAlign));
    // All three events name the same procedure, the one that frFR3ScriptText writes for this
    // object.
    if (HasScript(Script))
        for (const char* Event : {"OnBeforePrint", "OnClick", "OnActivate"})
            frWriteFR3Attribute(Stream, Event, Name + "OnBeforePrint");
    Integer Kept = 0;
    // Four separate restrictions fold into the single bit 1, so the document cannot tell them
    // apart. An object that may be neither sized nor moved gets 2 + 4 = 6.
    if (Restrictions & (frrfDontEditMemo | frrfDontEditScript | frrfDontEditContents | frrfDontModify)) Kept |= 1;
    if (Restrictions & frrfDontSize) Kept |= 2;
    if (Restrictions & frrfDontMove) Kept |= 4;
    if (Restrictions & frrfDontDelete) Kept |= 8;
    frWriteFR3Attribute(Stream, "Restrictions", Kept);
}

void TfrMemoView::SaveToFR3Stream(TStream* Stream) {
    // The inherited call has to come first, as it writes the start tag that the attributes below
    // belong to.
    inherited::SaveToFR3Stream(Stream);
    if (Flags & flStretched) frWriteFR3Attribute(Stream, "StretchMode", "smMaxHeight");
    // Word wrap works the other way round from its neighbours: it is written when the flag is
    // clear.
    if (!(Flags & flWordWrap)) frWriteFR3Attribute(Stream, "WordWrap", "False");
    if (Flags & flAutoWidth) frWriteFR3Attribute(Stream, "AutoWidth", "True");
    if (Flags & flTextOnly) frWriteFR3Attribute(Stream, "AllowExpressions", "False");
    if (Flags & flSuppress) frWriteFR3Attribute(Stream, "SuppressRepeated", "True");
    if (Flags & flHideZeros) frWriteFR3Attribute(Stream, "HideZeros", "True");
    if (Flags & flUnderlines) frWriteFR3Attribute(Stream, "Underlines", "True");
    if (Flags & flRTLReading) frWriteFR3Attribute(Stream, "RTLReading", "True");
    frWriteFR3Attribute(Stream, "Font.Name", Font->GetName());
    frWriteFR3Attribute(Stream, "Font.Height", FontHeight());
    frWriteFR3Attribute(Stream, "Font.Color", Integer(Font->GetColor()));
    const TFontStyles Style = Font->GetStyle();
    // The styles are added up as bits: bold and underlined text gives 1 + 4 = 5.
    frWriteFR3Attribute(Stream, "Font.Style",
                        (Style.Contains(fsBold) ? 1 : 0) | (Style.Contains(fsItalic) ? 2 : 0) |
                            (Style.Contains(fsUnderline) ? 4 : 0) | (Style.Contains(fsStrikeOut) ? 8 : 0));
    frWriteFR3Attribute(Stream, "LineSpacing", LineSpacing);
    frWriteFR3Attribute(Stream, "CharSpacing", CharSpacing);
    if (!HighlightCondition.empty()) {
        frWriteFR3Attribute(Stream, "Highlight.Condition", HighlightCondition);
        frWriteFR3Attribute(Stream, "Highlight.Font.Style", HighlightFontStyle);
        frWriteFR3Attribute(Stream, "Highlight.Font.Color", Integer(HighlightFontColor));
        frWriteFR3Attribute(Stream, "Highlight.Color", Integer(HighlightColor));
    }
    // The two lowest bits hold the horizontal alignment. The vertical one is held in flags of its
    // own, where the middle wins if both it and down are set.
    frWriteFR3Attribute(Stream, "HAlign", Alignment & 3);
    frWriteFR3Attribute(Stream, "VAlign", (Alignment & frtaMiddle) ? 2 : (Alignment & frtaDown) ? 1 : 0);
    if (Alignment & frtaVertical) frWriteFR3Attribute(Stream, "Rotation", "90");
    // DisplayFormat packs the kind into bits 24 to 27, the variant into bits 16 to 23 and, for
    // numbers, the decimal separator into the low byte. 0x0102002E is kind 1, variant 2 and the
    // separator ".", written with the format "%2.2n".
    const Integer Kind = (DisplayFormat >> 24) & 0x0F;
    const Integer Variant = (DisplayFormat >> 16) & 0xFF;
    AnsiString FormatStr;
    // Variants 0 to 3 choose a built-in format and 4 takes the object's own text. With a higher
    // variant the kind is still written, but no format string.
    bool HasFormatStr = Variant <= 4;
    switch (Kind) {
    case 1: {
        static const char* const Numeric[] = {"%g", "%2.2f", "%2.2n", "%2.2m"};
        frWriteFR3Attribute(Stream, "DisplayFormat.Kind", "fkNumeric");
        frWriteFR3Attribute(Stream, "DisplayFormat.DecimalSeparator", AnsiString(1, char(DisplayFormat & 0xFF)));
        if (Variant < 4) FormatStr = Numeric[Variant];
        break;
    }
    case 2:
        frWriteFR3Attribute(Stream, "DisplayFormat.Kind", "fkDateTime");
        // The table is read for variants 0 to 2 only; variant 3 has its format written out here.
        if (Variant < 3) FormatStr = frDateFormats[size_t(Variant)];
        if (Variant == 3) FormatStr = "dd mmmm yyyy";
        break;
    case 3:
    case 4:
        frWriteFR3Attribute(Stream, "DisplayFormat.Kind", Kind == 3 ? "fkDateTime" : "fkBoolean");
        if (Variant < 4) FormatStr = Kind == 3 ? frTimeFormats[size_t(Variant)] : frBoolFormats[size_t(Variant)];
        break;
    // Any other kind, 0 included, writes no display format at all, even if the variant is 4.
    default: HasFormatStr = false;
    }
    if (HasFormatStr && Variant == 4) FormatStr = DisplayFormatText;
    if (HasFormatStr) frWriteFR3Attribute(Stream, "DisplayFormat.FormatStr", FormatStr);
}

void TfrSubReportView::SaveToFR3Stream(TStream* Stream) {
    inherited::SaveToFR3Stream(Stream);
    // SubReportPageIndex counts from 0 and page names from 1: index 0 refers to "Page1", as
    // WritePage names it.
    frWriteFR3Attribute(Stream, "Page", "Page" + IntToStr(SubReportPageIndex + 1));
}

void TfrPictureView::SaveToFR3Stream(TStream* Stream) {
    inherited::SaveToFR3Stream(Stream);
    // The picture is embedded as hexadecimal text only if there is a graphic with content;
    // otherwise the attribute is left out.
    if (TGraphic* G = Picture->GetGraphic(); G && !G->GetEmpty()) {
        TMemoryStream Data;
        G->SaveToStream(&Data);
        frWriteFR3Attribute(Stream, "Picture.Propdata", StreamToHex(&Data));
    }
    frWriteFR3DataBinding(this, Stream);
    // Pictures and lines note a missing stretch flag, whereas bands and memos note one that is
    // set.
    if (!(Flags & flStretched)) frWriteFR3Attribute(Stream, "Stretched", "False");
    if (Flags & flPictCenter) frWriteFR3Attribute(Stream, "Center", "True");
    if (!(Flags & flPictRatio)) frWriteFR3Attribute(Stream, "KeepAspectRatio", "False");
}

void TfrLineView::SaveToFR3Stream(TStream* Stream) {
    inherited::SaveToFR3Stream(Stream);
    if (!(Flags & flStretched)) frWriteFR3Attribute(Stream, "Stretched", "False");
}

// Does not call the inherited method: the element depends on the band type instead of the class,
// and Left, Width, frame and memo are not written for a band. An attribute added to TfrView's
// version therefore does not reach bands.
void TfrBandView::SaveToFR3Stream(TStream* Stream) {
    const Byte Type = GetBandType();
    frWriteFR3Text(Stream, "<" + BandElementName(Type));
    frWriteFR3Attribute(Stream, "Name", Name);
    frWriteFR3Attribute(Stream, "Top", Top);
    frWriteFR3Attribute(Stream, "Height", Height);
    frWriteFR3Attribute(Stream, "Columns", Columns);
    frWriteFR3Attribute(Stream, "ColumnWidth", ColumnWidth);
    frWriteFR3Attribute(Stream, "ColumnGap", ColumnGap);
    if (!Visible) frWriteFR3Attribute(Stream, "Visible", "False");
    if (!ChildBand.empty()) frWriteFR3Attribute(Stream, "Child", ChildBand);
    if (Flags & flStretched) frWriteFR3Attribute(Stream, "Stretched", "True");
    if (Flags & flBandNewPageAfter) frWriteFR3Attribute(Stream, "StartNewPage", "True");
    if (Flags & flBandPrintIfSubsetEmpty) frWriteFR3Attribute(Stream, "PrintIfDetailEmpty", "True");
    if (Flags & flBandBreaked) frWriteFR3Attribute(Stream, "AllowSplit", "True");
    // The first and last page flags are written when clear, unlike the flags around them.
    if (!(Flags & flBandOnFirstPage)) frWriteFR3Attribute(Stream, "PrintOnFirstPage", "False");
    if (!(Flags & flBandOnLastPage)) frWriteFR3Attribute(Stream, "PrintOnLastPage", "False");
    if (Flags & flBandRepeatHeader) frWriteFR3Attribute(Stream, "ReprintOnNewPage", "True");
    if (Flags & flBandPrintChildIfInvisible) frWriteFR3Attribute(Stream, "PrintChildIfInvisible", "True");
    if (HasScript(Script)) frWriteFR3Attribute(Stream, "OnBeforePrint", Name + "OnBeforePrint");
    if (Type == btMasterData || Type == btDetailData || Type == btSubDetailData) {
        auto* Report = CurReport;
        TComponent* Owner = Report ? dynamic_cast<TComponent*>(Report->GetOwner()) : nullptr;
        // A band without a data set is written without one, as it is built
        // without one; so is a band whose name the report has nowhere to
        // look up (a report no form holds finds its data sets only by a
        // form's name), as a build finds no data set for it either.
        const AnsiString& Source = DisplayFormatText;
        // Without an owner, "Orders" is not looked up but "Form1.Orders" is, since its first part
        // names the form.
        const bool CanLookUp = !Source.empty() && (Owner || Source.find('.') != AnsiString::npos);
        if (TComponent* Found = CanLookUp ? FindComponentByPath(Owner, Source) : nullptr) {
            // The found component's own name is written, not the path that led to it.
            frWriteFR3Attribute(Stream, "DataSetName", As<TfrDataset>(Found)->GetName());
        }
    }
    // DisplayFormatText has two meanings here: for the three data bands it names the data set, for
    // a group header it is the group's condition.
    if (Type == btGroupHeader) frWriteFR3Attribute(Stream, "Condition", DisplayFormatText);
}
