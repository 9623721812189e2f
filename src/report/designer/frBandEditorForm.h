// The band dialogs: "New band" (the type of a band to insert), the data
// source of a data band, the sources of a cross data band (one per
// horizontal band of the page) and a group header's condition; with the
// text rules they share.
//
// A cross data band's source text holds one entry per horizontal band:
// name "=" source ";". A text without ";" is one source for every band.
//
// Layouts:
//   New band: group "Band type" at 8, 8 holding the 22 radio buttons in two
//     columns of 11 (x 12 and widest name + 62, rows 20 apart from y 20);
//     the group is 2 x (widest + 20) + 54 wide, OK and Cancel right-aligned
//     below it.
//   Data band (client 250 x 262): LB1 8, 8, 234 x 178; "&Record count"
//     8, 198 with Edit1 130, 194, 112 x 21; OK and Cancel at y 228.
//   Cross band (client 402 x 262): group "Bands" 8, 8, 190 x 210 with LB1;
//     group "Data source" 206, 8, 188 x 210 with CB1 (the sources) and
//     "&Record count" with Edit1; OK and Cancel at y 228.
//   Group (client 300 x 106): group "&Condition" 8, 8, 284 x 58 with Edit1;
//     OK and Cancel at y 74.
#pragma once

#include "report/designer/Forward.h"
#include "report/engine/frDesigner.h"

#include "platform/vcl/Forms.h"

#include <array>
#include <utility>
#include <vector>

class TButton;
class TCanvas;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TRadioButton;
class TfrBandView;
class TfrComboEdit;
class TfrPage;

constexpr Integer frOfferedBandTypes = 22;
extern const char* const frNoneSourceText;    // "[None]"
extern const char* const frVirtualSourceText; // "Virtual Dataset"

// Whether "New band" offers Type on a page already holding bands of the
// types in PageTypes; a sub-report's page takes no title, summary, page,
// column or group bands.
bool frBandTypeOffered(Byte Type, const std::vector<Byte>& PageTypes, bool SubReportPage);
// A source that starts with a digit 1-9 is a record count.
bool frIsRecordCount(const AnsiString& Source);
// Band's source in a cross data band's text: the whole entry that starts
// the text or follows a ";" and is Band "=" (any case), read to the next
// ";" or the text's end; without one the whole text when it holds no ";",
// else "0".
AnsiString frCrossBandSource(const AnsiString& Text, const AnsiString& Band);
// name "=" source ";" for every pair, in order.
AnsiString frCrossSourcesText(const std::vector<std::pair<AnsiString, AnsiString>>& Sources);
// Whether a band of Type is listed by the cross band editor (neither
// title, summary, page header or footer, overlay, nor a cross band).
bool frIsHorizontalBand(Byte Type);

// The band dialogs' list items: an 18 x 16 picture at x + 2 (none for
// "[None]"), the text at x + 20, y + 1.
enum class TfrBandListIcon { None, Source, Band };
void frDrawBandListItem(TCanvas* Canvas, const TRect& Rect, const AnsiString& Text, TfrBandListIcon Icon,
                        bool Selected);

class TfrBandTypesForm : public TForm {
    K_CLASS(TfrBandTypesForm, TForm)
public:
    // Types already on Page are not offered again (see frBandTypeOffered).
    TfrBandTypesForm(TComponent* AOwner, const TfrPage* Page, bool SubReportPage);

    Byte SelectedType = 0;
    TGroupBox* GroupBox1 = nullptr;
    std::array<TRadioButton*, frOfferedBandTypes> Buttons{};
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// The sources both data-source editors offer: "[None]", "Virtual Dataset",
// then the report data sets shown by alias.
void frFillBandSources(TStrings* List);
// The entry a source text shows as: "Virtual Dataset" for a record count,
// else the listed entry of its alias, else "[None]".
AnsiString frShownBandSource(const AnsiString& Source, TStrings* Offered);
// What choosing Entry stores: the count for "Virtual Dataset", else the
// data set behind the alias (the entry itself without one).
AnsiString frStoredBandSource(const AnsiString& Entry, const AnsiString& Count);

class TfrBandEditorForm : public TfrObjEditorForm {
    K_CLASS(TfrBandEditorForm, TfrObjEditorForm)
public:
    explicit TfrBandEditorForm(TComponent* AOwner = nullptr);
    Integer ShowEditor(TfrView* View) override;
    // Shows Source as the dialog does when it opens.
    void Show(const AnsiString& Source);
    // What OK stores.
    AnsiString Result() const;
    void UpdateEnabled();

    TListBox* LB1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

class TfrVBandEditorForm : public TfrObjEditorForm {
    K_CLASS(TfrVBandEditorForm, TfrObjEditorForm)
public:
    explicit TfrVBandEditorForm(TComponent* AOwner = nullptr);
    // Cancel without showing when the page holds no horizontal band.
    Integer ShowEditor(TfrView* View) override;
    // Lists Page's horizontal bands with their sources in Text; false when
    // there is none.
    bool Prepare(const TfrPage* Page, const AnsiString& Text);
    void SelectBand(Integer Index);
    // The shown choice into the selected band's source.
    void StoreChoice();
    AnsiString Result();

    TGroupBox* GroupBox1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TListBox* LB1 = nullptr;
    TComboBox* CB1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
    // Band name and source, in list order.
    std::vector<std::pair<AnsiString, AnsiString>> Sources;

private:
    void UpdateEnabled();
    Integer FSelected = -1;
};

class TfrGroupEditorForm : public TfrObjEditorForm {
    K_CLASS(TfrGroupEditorForm, TfrObjEditorForm)
public:
    explicit TfrGroupEditorForm(TComponent* AOwner = nullptr);
    Integer ShowEditor(TfrView* View) override;

    TGroupBox* GroupBox1 = nullptr;
    TfrComboEdit* Edit1 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// The designer's entries for "New band" and the band editors.
void frRegisterBandDialogs();
