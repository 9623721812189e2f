// The editors demo's form: a text editor that completes from its lookup
// items and a mask editor with a date mask; below them the data-bound text
// edit, labels and track bars on one memory table record, set up as the
// main window has them, and the print form's zoom bar. The demo program
// shows it; the real-display test builds the same form and uses it.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Jpeg.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/editors/cxCalc.h"
#include "ui/editors/cxColorComboBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxDBLookupComboBox.h"
#include "ui/editors/cxListBox.h"
#include "ui/editors/cxPopupEdit.h"
// button, currency, hyperlink and MRU edits
#include "ui/editors/cxButtonEdit.h"
#include "ui/editors/cxCurrencyEdit.h"
#include "ui/editors/cxGroupBox.h"
#include "ui/editors/cxHyperLinkEdit.h"
#include "ui/editors/cxImageComboBox.h"
#include "ui/editors/cxLabel.h"
#include "ui/editors/cxRadioButton.h"
#include "ui/editors/cxRadioGroup.h"
#include "ui/editors/cxMRUEdit.h"
#include "ui/editors/cxProgressBar.h"
#include "ui/editors/cxTimeEdit.h"
// the filter builder and the custom filter dialog
#include "editors-demo/FilterDemoLink.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/editors/cxFilterControlDialog.h"
#include "ui/editors/cxFilterDialog.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/foundation/cxButtons.h"

#include <algorithm>
#include <cstdio>
#include <string>

class TEditorsDemoForm : public TForm {
    K_CLASS(TEditorsDemoForm, TForm)
public:
    // Day, month and year places, the literals kept in the value.
    static constexpr const char* DateMask = "!99/99/0000;1;_";
    static TRect TextEditRect() { return Bounds(10, 10, 200, 21); }
    static TRect DateEditRect() { return Bounds(10, 45, 200, 21); }
    static TRect NameEditRect() { return Bounds(10, 80, 200, 21); }
    static TRect LevelBarRect() { return Bounds(230, 10, 250, 45); }
    static TRect ToneBarRect() { return Bounds(230, 60, 250, 45); }
    static TRect ZoomBarRect() { return Bounds(230, 110, 250, 45); }
    static TRect PanelRect() { return Bounds(10, 115, 200, 40); }
    // The settings pages' check boxes and spin edits.
    static TRect PlainCheckRect() { return Bounds(10, 175, 200, 21); }
    static TRect BeepCheckRect() { return Bounds(10, 205, 200, 21); }
    static TRect LevelSpinRect() { return Bounds(230, 175, 120, 21); }
    static TRect ToneSpinRect() { return Bounds(360, 175, 120, 21); }
    // The combo boxes and the popup edit.
    static TRect FixedComboRect() { return Bounds(10, 240, 200, 21); }
    static TRect ModeComboRect() { return Bounds(10, 275, 200, 21); }
    static TRect PopupEditRect() { return Bounds(230, 205, 250, 21); }
    // The pattern form's memo.
    static TRect MemoRect() { return Bounds(230, 240, 250, 89); }
    // The column of the button, currency, hyperlink and MRU edits.
    static TRect ButtonEditRect() { return Bounds(750, 10, 250, 21); }
    static TRect CurrencyEditRect() { return Bounds(750, 45, 250, 21); }
    static TRect HyperLinkEditRect() { return Bounds(750, 80, 250, 21); }
    static TRect MRUEditRect() { return Bounds(750, 115, 250, 21); }
    static TRect ImageComboRect() { return Bounds(750, 150, 250, 21); }
    // A radio group of five targets in three columns; the filter dialog's
    // And/Or pair.
    static TRect RadioGroupRect() { return Bounds(750, 375, 250, 80); }
    static TRect AndRadioRect() { return Bounds(750, 465, 120, 21); }
    static TRect OrRadioRect() { return Bounds(880, 465, 120, 21); }
    // Group boxes with the caption on each side and in the middle.
    static TRect GroupBoxRect(int I) {
        static const TRect R[] = {Bounds(750, 185, 120, 60), Bounds(880, 185, 120, 60), Bounds(750, 255, 120, 60),
                                  Bounds(880, 255, 120, 60), Bounds(750, 325, 250, 40)};
        return R[I];
    }
    // The time edits in both hour forms and a progress bar of every style,
    // in the right-hand column.
    static TRect Time24EditRect() { return Bounds(1010, 345, 120, 21); }
    static TRect Time12EditRect() { return Bounds(1140, 345, 120, 21); }
    static TRect ProgressBarRect(int Style) { return Bounds(1010, 380 + 30 * Style, 250, 21); }
    static TRect VerticalBarRect() { return Bounds(1010, 565, 21, 120); }
    static TRect ColorComboRect() { return Bounds(1060, 565, 200, 21); }
    // The lookup combo box over a table of a thousand records.
    static TRect LookupComboRect() { return Bounds(1010, 10, 250, 21); }
    static constexpr int LookupRecordCount = 1000;
    static constexpr const char* LookupWords[] = {"Amber", "Basalt", "Cobalt", "Dune", "Ember",
                                                  "Flint", "Garnet", "Hazel",  "Iron", "Jade"};
    // The list text of record I (0-based): a word and a four-digit number.
    static AnsiString LookupName(int I) {
        char Digits[12];
        std::snprintf(Digits, sizeof Digits, "%04d", I + 1);
        return AnsiString(LookupWords[I % 10]) + " " + Digits;
    }
    // The dates and the list box, in their own column.
    static TRect PlainDateRect() { return Bounds(500, 10, 240, 21); }
    static TRect BoundDateRect() { return Bounds(500, 45, 240, 21); }
    static TRect ListBoxRect() { return Bounds(500, 80, 240, 97); }
    // 2009-12-24 10:30 (days since 1899-12-30; the real-display test cannot
    // have the date routines beside the X headers).
    static constexpr double SeenAt = 40171.4375;
    static constexpr double TenThirty = 0.4375;
    // The backup page's picture, a grid's description memo and a calc edit.
    static TRect PictureRect() { return Bounds(10, 345, 140, 100); }
    static TRect BlobEditRect() { return Bounds(160, 345, 200, 21); }
    static TRect CalcEditRect() { return Bounds(160, 380, 200, 21); }
    // A note that wraps and sizes itself within the width it is given, and
    // the same note on one row below it.
    static TRect NoteRect() { return Bounds(160, 410, 200, 21); }
    static TRect NoteRowRect() { return Bounds(160, 465, 400, 21); }
    static constexpr const char* NoteText = "Finds are kept with the place and the depth they were dug at";
    // The filter windows over a table of eight records, opened from buttons;
    // the label counts the records the filter keeps.
    static TRect FilterBuilderButtonRect() { return Bounds(500, 190, 115, 25); }
    static TRect CustomFilterButtonRect() { return Bounds(625, 190, 115, 25); }
    static TRect FilterKeptRect() { return Bounds(500, 222, 240, 17); }
    struct TFilterRecord {
        int Idx;
        const char* Name;
        int Qty;
    };
    static constexpr TFilterRecord FilterRecords[] = {{1, "Amber", 5}, {2, "Basalt", 7}, {3, "Cobalt", 1},
                                                      {4, "Dune", 9},  {5, "Ember", 5},  {6, "Flint", 2},
                                                      {7, "Garnet", 8}, {8, "Hazel", 3}};

    explicit TEditorsDemoForm(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Keldro editors");
        SetBorderStyle(bsSingle);
        SetBounds(60, 40, 510, 210);
        SetClientWidth(490);
        SetClientHeight(240);
        SetColor(clBtnFace);
        TextEdit = new TcxTextEdit(this);
        TextEdit->AfterConstruction();
        TextEdit->SetParent(this);
        TextEdit->SetBoundsRect(TextEditRect());
        for (const char* Item : {"Apple", "banana", "cherry"})
            TextEdit->GetProperties()->GetLookupItems()->Add(Item);
        DateEdit = new TcxMaskEdit(this);
        DateEdit->AfterConstruction();
        DateEdit->SetParent(this);
        DateEdit->SetBoundsRect(DateEditRect());
        DateEdit->GetMaskProperties()->SetEditMask(DateMask);

        // One live-value record: a name, a level of 1..30 and a tone of -3..3.
        Table = new TkbmMemTable(this);
        Table->GetFieldDefs()->Add("NAME", ftString, 20);
        Table->GetFieldDefs()->Add("LEVEL", ftInteger);
        Table->GetFieldDefs()->Add("TONE", ftInteger);
        Table->GetFieldDefs()->Add("MODE", ftString, 10);
        Table->GetFieldDefs()->Add("BEEP", ftBoolean);
        Table->GetFieldDefs()->Add("SEEN", ftDateTime);
        Table->GetFieldDefs()->Add("PICTURE", ftBlob);
        Table->Open();
        Table->Append();
        Table->FieldByName("NAME")->SetAsString("Ground");
        Table->FieldByName("LEVEL")->SetAsInteger(12);
        Table->FieldByName("TONE")->SetAsInteger(0);
        Table->FieldByName("MODE")->SetAsString("1");
        Table->Post();
        Source = new TDataSource(this);
        Source->SetDataSet(Table);

        NameEdit = new TcxDBTextEdit(this);
        NameEdit->AfterConstruction();
        NameEdit->SetParent(this);
        NameEdit->SetBoundsRect(NameEditRect());
        Bind(NameEdit->GetDataBinding(), "NAME");

        // The main window's labels: bold clMoneyGreen in a small grey panel.
        Panel = new TPanel(this);
        Panel->SetParent(this);
        Panel->SetBoundsRect(PanelRect());
        Panel->SetColor(clGray);
        Panel->SetCaption("");
        LevelLabel = MakeLabel(Bounds(6, 10, 90, 21), "LEVEL");
        ToneLabel = MakeLabel(Bounds(104, 10, 90, 21), "TONE");

        LevelBar = MakeBar(LevelBarRect(), 1, 30, "LEVEL");
        ToneBar = MakeBar(ToneBarRect(), -3, 3, "TONE");

        // The print form's zoom bar: plain, 10..200 in steps of 10.
        ZoomBar = new TcxTrackBar(this);
        ZoomBar->AfterConstruction();
        ZoomBar->SetParent(this);
        ZoomBar->SetBoundsRect(ZoomBarRect());
        ZoomBar->GetTrackBarProperties()->SetMax(200);
        ZoomBar->GetTrackBarProperties()->SetMin(10);
        ZoomBar->GetTrackBarProperties()->SetFrequency(10);
        ZoomBar->SetPosition(100);
        BuildDropDowns();
        BuildChecksAndSpins();
        BuildMemo();
        BuildButtonAndLinkEdits();
        BuildTimesAndProgressBars();
        BuildColorCombo();
        BuildLookup();
        BuildDatesAndList();
        BuildPictureBlobAndCalc();
        BuildNotes();
        BuildFilters();
    }
    ~TEditorsDemoForm() override {
        // The link's controller reads the table: it lets go first.
        FilterLink.Controller.SetDataSource(nullptr);
    }

    TcxTextEdit* TextEdit = nullptr;
    TcxMaskEdit* DateEdit = nullptr;
    TkbmMemTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TcxDBTextEdit* NameEdit = nullptr;
    TPanel* Panel = nullptr;
    TcxDBLabel* LevelLabel = nullptr;
    TcxDBLabel* ToneLabel = nullptr;
    TcxDBTrackBar* LevelBar = nullptr;
    TcxDBTrackBar* ToneBar = nullptr;
    TcxTrackBar* ZoomBar = nullptr;
    TcxComboBox* FixedCombo = nullptr;
    TcxDBComboBox* ModeCombo = nullptr;
    TcxPopupEdit* PopupEdit = nullptr;
    TPanel* PopupPanel = nullptr;
    TcxCheckBox* PlainCheck = nullptr;
    TcxDBCheckBox* BeepCheck = nullptr;
    TcxDBSpinEdit* LevelSpin = nullptr;
    TcxDBSpinEdit* ToneSpin = nullptr;
    TcxMemo* Memo = nullptr;
    TcxButtonEdit* ButtonEdit = nullptr;
    TcxCurrencyEdit* CurrencyEdit = nullptr;
    TcxHyperLinkEdit* HyperLinkEdit = nullptr;
    TcxCustomMRUEdit* MRUEdit = nullptr;
    TImageList* Images = nullptr;
    TcxImageComboBox* ImageCombo = nullptr;
    TcxGroupBox* GroupBoxes[5] = {};
    TcxRadioGroup* RadioGroup = nullptr;
    TPanel* AndOrPanel = nullptr;
    TcxRadioButton* AndRadio = nullptr;
    TcxRadioButton* OrRadio = nullptr;
    // Clicks of the button edit's buttons, by index.
    std::vector<int> ButtonClicks;
    TcxTimeEdit* Time24Edit = nullptr;
    TcxTimeEdit* Time12Edit = nullptr;
    TcxProgressBar* ProgressBars[6] = {};
    TcxProgressBar* VerticalBar = nullptr;
    TcxColorComboBox* ColorCombo = nullptr;
    TkbmMemTable* LookupTable = nullptr;
    TDataSource* LookupSource = nullptr;
    TcxLookupComboBox* LookupCombo = nullptr;
    TcxDBImage* Picture = nullptr;
    TcxBlobEdit* BlobEdit = nullptr;
    TcxCalcEdit* CalcEdit = nullptr;
    TcxLabel* Note = nullptr;
    TcxLabel* NoteRow = nullptr;
    TcxDateEdit* PlainDate = nullptr;
    TcxDBDateEdit* BoundDate = nullptr;
    TcxListBox* ListBox = nullptr;
    TkbmMemTable* FilterTable = nullptr;
    TDataSource* FilterSource = nullptr;
    TFilterDemoLink FilterLink;
    TcxSpinEditProperties FilterIdxProperties, FilterQtyProperties;
    TcxTextEditProperties FilterNameProperties;
    TcxButton* FilterBuilderButton = nullptr;
    TcxButton* CustomFilterButton = nullptr;
    TLabel* FilterKept = nullptr;
    // Runs when the builder shows (the real-display test plays the user there).
    TNotifyEvent OnFilterBuilderShow;

    // The records the table's filter keeps.
    int FilterKeptCount() { return FilterLink.Controller.GetRowCount(); }
    void ShowFilterBuilder(TObject* = nullptr) {
        // Apply filters at once, as OK does.
        if (ShowFilterControlDialog(&FilterLink, nullptr, clDefault, "", OnFilterBuilderShow,
                                    TNotifyEvent(this, &TEditorsDemoForm::FilterApplied)))
            FilterLink.Controller.GetFilter()->SetActive(true);
        UpdateFilterKept();
    }
    void FilterApplied(TObject* = nullptr) {
        FilterLink.Controller.GetFilter()->SetActive(true);
        UpdateFilterKept();
    }
    // The NAME column's one or two conditions.
    void ShowCustomFilter(TObject* = nullptr) {
        if (ShowFilterDialog(FilterLink.Controller.GetFilter(), FilterLink.Controller.GetItem(1),
                             &FilterNameProperties, nullptr, FilterLink.Controller.GetItemValueTypeClass(1), "NAME"))
            FilterLink.Controller.GetFilter()->SetActive(true);
        UpdateFilterKept();
    }
    void UpdateFilterKept() {
        FilterKept->SetCaption(AnsiString(std::to_string(FilterKeptCount())) + " of 8 records kept");
    }

private:
    // A 24-hour time edit with seconds, a 12-hour one without; a bar of each
    // style at 70 (the solid and gradient ones overloaded from 60, with a
    // peak) and a vertical LED bar.
    void BuildTimesAndProgressBars() {
        Time24Edit = MakeTimeEdit(Time24EditRect(), true, tfHourMinSec);
        Time12Edit = MakeTimeEdit(Time12EditRect(), false, tfHourMin);
        Time12Edit->SetTime((19 * 60 + 30) / 1440.0);
        for (int Style = 0; Style < 6; ++Style) {
            auto* B = new TcxProgressBar(this);
            B->AfterConstruction();
            B->SetParent(this);
            B->SetAutoSize(false);
            B->SetBoundsRect(ProgressBarRect(Style));
            TcxProgressBarProperties* P = B->GetProgressBarProperties();
            P->SetBarStyle(static_cast<TcxProgressBarBarStyle>(Style));
            P->SetBeginColor(clNavy);
            P->SetEndColor(clAqua);
            if (Style == cxbsSolid || Style == cxbsGradient) {
                P->SetShowOverload(true);
                P->SetOverloadValue(60);
                P->SetShowPeak(true);
                P->SetPeakValue(85);
            }
            if (Style == cxbsBitmap || Style == cxbsBitmapLEDs) {
                TBitmap Image;
                Image.SetWidth(8);
                Image.SetHeight(8);
                Image.GetCanvas()->GetBrush()->SetColor(clGreen);
                RECT All{0, 0, 8, 8};
                Image.GetCanvas()->FillRect(All);
                Image.GetCanvas()->GetBrush()->SetColor(clLime);
                RECT Half{0, 0, 4, 8};
                Image.GetCanvas()->FillRect(Half);
                P->SetTransparentImage(false);
                P->SetForegroundImage(&Image);
            }
            B->SetPosition(70);
            ProgressBars[Style] = B;
        }
        VerticalBar = new TcxProgressBar(this);
        VerticalBar->AfterConstruction();
        VerticalBar->SetParent(this);
        VerticalBar->SetAutoSize(false);
        VerticalBar->SetBoundsRect(VerticalBarRect());
        VerticalBar->GetProgressBarProperties()->SetOrientation(cxorVertical);
        VerticalBar->GetProgressBarProperties()->SetBarStyle(cxbsLEDs);
        VerticalBar->GetProgressBarProperties()->SetShowText(false);
        VerticalBar->SetPosition(50);
        SetClientWidth(std::max(GetClientWidth(), 1262));
        SetClientHeight(std::max(GetClientHeight(), static_cast<int>(VerticalBarRect().Bottom) + 10));
        // The widened form stays on a 1280 x 1024 screen.
        if (GetLeft() + GetWidth() > 1270) SetLeft(std::max(0, 1270 - GetWidth()));
    }
    // The sixteen HTML colours, and the button that picks a colour of one's own.
    void BuildColorCombo() {
        ColorCombo = new TcxColorComboBox(this);
        ColorCombo->AfterConstruction();
        ColorCombo->SetParent(this);
        ColorCombo->SetBoundsRect(ColorComboRect());
        TcxColorComboBoxProperties* P = ColorCombo->GetColorComboBoxProperties();
        P->SetNamingConvention(cxncHTML4);
        P->SetPrepareList(cxplHTML4);
        P->SetPrepareInfo("HTML");
        P->SetAllowSelectColor(true);
        P->SetDropDownRows(10);
    }
    TcxTimeEdit* MakeTimeEdit(const TRect& R, bool Use24Hour, TcxTimeEditTimeFormat Format) {
        auto* E = new TcxTimeEdit(this);
        E->AfterConstruction();
        E->SetParent(this);
        E->SetBoundsRect(R);
        E->GetProperties()->SetUse24HourFormat(Use24Hour);
        E->GetProperties()->SetTimeFormat(Format);
        return E;
    }
    // A list of ID, NAME and CODE records; the combo shows NAME and CODE
    // and holds the ID.
    void BuildLookup() {
        LookupTable = new TkbmMemTable(this);
        LookupTable->GetFieldDefs()->Add("ID", ftInteger);
        LookupTable->GetFieldDefs()->Add("NAME", ftString, 16);
        LookupTable->GetFieldDefs()->Add("CODE", ftString, 6);
        LookupTable->Open();
        for (int I = 0; I < LookupRecordCount; ++I) {
            LookupTable->Append();
            LookupTable->FieldByName("ID")->SetAsInteger(I + 1);
            LookupTable->FieldByName("NAME")->SetAsString(LookupName(I));
            LookupTable->FieldByName("CODE")->SetAsString(AnsiString("C") + std::to_string((I * 7) % 1000));
            LookupTable->Post();
        }
        LookupTable->First();
        LookupSource = new TDataSource(this);
        LookupSource->SetDataSet(LookupTable);
        LookupCombo = new TcxLookupComboBox(this);
        LookupCombo->AfterConstruction();
        LookupCombo->SetParent(this);
        LookupCombo->SetBoundsRect(LookupComboRect());
        TcxLookupComboBoxProperties* P = LookupCombo->GetComboProperties();
        P->SetListSource(LookupSource);
        P->SetKeyFieldNames("ID");
        P->SetListFieldNames("NAME;CODE");
        // The right-hand column ends at 1260; the window stays on a 1280-wide screen.
        SetClientWidth(std::max<int>(GetClientWidth(), 1264));
        SetLeft(std::min<int>(GetLeft(), 4));
    }

    // A button edit counting its button's clicks, a currency edit, a link and
    // an MRU edit that learns what is posted into it.
    void BuildButtonAndLinkEdits() {
        SetClientWidth(std::max(GetClientWidth(), 1010));
        ButtonEdit = new TcxButtonEdit(this);
        ButtonEdit->AfterConstruction();
        ButtonEdit->SetParent(this);
        ButtonEdit->SetBoundsRect(ButtonEditRect());
        ButtonEdit->GetButtonEditProperties()->OnButtonClick = [this](TObject*, int Index) {
            ButtonClicks.push_back(Index);
        };
        CurrencyEdit = new TcxCurrencyEdit(this);
        CurrencyEdit->AfterConstruction();
        CurrencyEdit->SetParent(this);
        CurrencyEdit->SetBoundsRect(CurrencyEditRect());
        HyperLinkEdit = new TcxHyperLinkEdit(this);
        HyperLinkEdit->AfterConstruction();
        HyperLinkEdit->SetParent(this);
        HyperLinkEdit->SetBoundsRect(HyperLinkEditRect());
        HyperLinkEdit->SetText("https://www.example.com/");
        MRUEdit = new TcxCustomMRUEdit(this);
        MRUEdit->AfterConstruction();
        MRUEdit->SetParent(this);
        MRUEdit->SetBoundsRect(MRUEditRect());
        MRUEdit->GetProperties()->SetMaxItemCount(5);
        BuildImageCombo();
        BuildGroupBoxes();
    }
    void BuildGroupBoxes() {
        static const struct {
            const char* Caption;
            TcxCaptionAlignment Alignment;
        } Boxes[] = {{"&Top", alTopLeft},
                     {"Bottom", alBottomCenter},
                     {"&Left", alLeftCenter},
                     {"Right", alRightTop},
                     {"Middle", alCenterCenter}};
        for (int I = 0; I < 5; ++I) {
            auto* G = new TcxGroupBox(this);
            G->AfterConstruction();
            G->SetParent(this);
            G->SetBoundsRect(GroupBoxRect(I));
            G->SetText(Boxes[I].Caption);
            G->SetAlignment(Boxes[I].Alignment);
            GroupBoxes[I] = G;
        }
        SetClientHeight(std::max(GetClientHeight(), static_cast<int>(GroupBoxRect(4).Bottom) + 10));
        BuildRadios();
    }
    void BuildRadios() {
        RadioGroup = new TcxRadioGroup(this);
        RadioGroup->AfterConstruction();
        RadioGroup->SetParent(this);
        RadioGroup->SetBoundsRect(RadioGroupRect());
        RadioGroup->SetText("Target");
        TcxRadioGroupProperties* P = RadioGroup->GetRadioGroupProperties();
        P->SetColumns(3);
        int Value = 1;
        for (const char* Name : {"Iron", "Coin", "Jewel", "Relic", "Foil"})
            P->GetRadioItems()->AddItem(Name, Variant(Value++));
        // Their own parent, as the filter dialog has them: checking one
        // unchecks only the other.
        AndOrPanel = new TPanel(this);
        AndOrPanel->SetParent(this);
        AndOrPanel->SetBevelOuter(bvNone);
        AndOrPanel->SetCaption("");
        AndOrPanel->SetBoundsRect(TRect{AndRadioRect().Left, AndRadioRect().Top, OrRadioRect().Right,
                                        OrRadioRect().Bottom});
        AndRadio = MakeRadio(TRect{0, 0, AndRadioRect().Width(), 21}, "&And");
        OrRadio = MakeRadio(TRect{OrRadioRect().Left - AndRadioRect().Left, 0,
                                  OrRadioRect().Right - AndRadioRect().Left, 21},
                            "&Or");
        AndRadio->SetChecked(true);
        SetClientHeight(std::max(GetClientHeight(), static_cast<int>(OrRadioRect().Bottom) + 10));
    }
    TcxRadioButton* MakeRadio(const TRect& R, const char* Caption) {
        auto* B = new TcxRadioButton(this);
        B->SetParent(AndOrPanel);
        B->SetBoundsRect(R);
        B->SetCaption(Caption);
        return B;
    }
    // Three targets, each with a coloured square: red, green, blue.
    void BuildImageCombo() {
        Images = new TImageList(16, 16, this);
        for (TColor C : {clRed, clLime, clBlue}) {
            TBitmap B;
            B.SetWidth(16);
            B.SetHeight(16);
            B.GetCanvas()->GetBrush()->SetColor(C);
            B.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
            Images->Add(&B, nullptr);
        }
        ImageCombo = new TcxImageComboBox(this);
        ImageCombo->AfterConstruction();
        ImageCombo->SetParent(this);
        ImageCombo->SetBoundsRect(ImageComboRect());
        TcxImageComboBoxProperties* P = ImageCombo->GetImageComboBoxProperties();
        P->SetImages(Images);
        int Value = 1;
        for (const char* Name : {"Iron", "Coin", "Jewel"}) {
            TcxImageComboBoxItem* Item = P->GetItems()->AddItem();
            Item->SetDescription(Name);
            Item->SetValue(Variant(Value++));
        }
        ImageCombo->SetEditValue(Variant(1));
    }

    // The backup page's bound picture: a JPEG, stretched, no focus frame,
    // posting at once, loaded from a file by a double click; a blob edit as
    // the grids show their description memos; a calc edit.
    void BuildNotes() {
        auto Make = [this](const TRect& R, bool Wrap) {
            // The label sizes itself: given its text, then its place, it
            // wraps within the width the place gives it.
            auto* L = new TcxLabel(this);
            L->AfterConstruction();
            L->SetParent(this);
            L->GetLabelProperties()->SetWordWrap(Wrap);
            L->SetCaption(NoteText);
            L->SetBoundsRect(R);
            return L;
        };
        Note = Make(NoteRect(), true);
        NoteRow = Make(NoteRowRect(), false);
        SetClientHeight(std::max(GetClientHeight(), static_cast<int>(NoteRowRect().Bottom) + 10));
    }

    void BuildPictureBlobAndCalc() {
        Picture = new TcxDBImage(this);
        Picture->AfterConstruction();
        Picture->SetParent(this);
        Picture->SetBoundsRect(PictureRect());
        TcxImageProperties* P = Picture->GetImageProperties();
        P->SetGraphicClassName("TJPEGImage");
        P->SetStretch(true);
        P->SetShowFocusRect(false);
        P->ImmediatePost = true;
        Picture->OnDblClick = [this](TObject*) { Picture->LoadFromFile(); };
        Bind(Picture->GetDataBinding(), "PICTURE");
        BlobEdit = new TcxBlobEdit(this);
        BlobEdit->AfterConstruction();
        BlobEdit->SetParent(this);
        BlobEdit->SetBoundsRect(BlobEditRect());
        TcxBlobEditProperties* B = BlobEdit->GetBlobProperties();
        B->SetBlobEditKind(bekMemo);
        B->SetBlobPaintStyle(bpsText);
        B->ImmediatePost = true;
        BlobEdit->SetEditValue(Variant(AnsiString("Coins found near the river")));
        CalcEdit = new TcxCalcEdit(this);
        CalcEdit->AfterConstruction();
        CalcEdit->SetParent(this);
        CalcEdit->SetBoundsRect(CalcEditRect());
        SetClientHeight(std::max(GetClientHeight(), static_cast<int>(PictureRect().Bottom) + 10));
    }

    // The settings pages' combo boxes: a fixed list of 5 rows, and a bound
    // edit-fixed list of 4 rows that posts at once; a popup edit hosting a panel.
    void BuildDropDowns() {
        SetClientHeight(std::max<int>(GetClientHeight(), 250));
        FixedCombo = new TcxComboBox(this);
        FixedCombo->AfterConstruction();
        FixedCombo->SetParent(this);
        FixedCombo->SetBoundsRect(FixedComboRect());
        TcxComboBoxProperties* P = FixedCombo->GetComboBoxProperties();
        P->SetDropDownListStyle(lsFixedList);
        P->SetDropDownRows(5);
        for (const char* Item : {"Off", "Low", "Medium", "High", "Very high", "Maximum"})
            P->GetItems()->Add(Item);
        FixedCombo->SetItemIndex(0);

        ModeCombo = new TcxDBComboBox(this);
        ModeCombo->AfterConstruction();
        ModeCombo->SetParent(this);
        ModeCombo->SetBoundsRect(ModeComboRect());
        P = ModeCombo->GetComboBoxProperties();
        P->SetDropDownListStyle(lsEditFixedList);
        P->SetDropDownRows(4);
        P->ImmediatePost = true;
        for (const char* Item : {"1", "2", "4", "Multi"})
            P->GetItems()->Add(Item);
        Bind(ModeCombo->GetDataBinding(), "MODE");

        PopupPanel = new TPanel(this);
        PopupPanel->SetParent(this);
        PopupPanel->SetBounds(230, 215, 160, 90);
        PopupPanel->SetColor(clTeal);
        PopupPanel->SetCaption("Panel");
        PopupPanel->SetVisible(false);
        PopupEdit = new TcxPopupEdit(this);
        PopupEdit->AfterConstruction();
        PopupEdit->SetParent(this);
        PopupEdit->SetBoundsRect(PopupEditRect());
        PopupEdit->GetPopupProperties()->SetPopupControl(PopupPanel);
    }

    // A plain date edit, the pattern form's bound one posting at once, and
    // a list box of whole rows.
    void BuildDatesAndList() {
        SetClientWidth(std::max(GetClientWidth(), static_cast<int>(ListBoxRect().Right) + 10));
        PlainDate = new TcxDateEdit(this);
        PlainDate->AfterConstruction();
        PlainDate->SetParent(this);
        PlainDate->SetBoundsRect(PlainDateRect());
        Table->Edit();
        Table->FieldByName("SEEN")->SetAsDateTime(SeenAt);
        Table->Post();
        BoundDate = new TcxDBDateEdit(this);
        BoundDate->AfterConstruction();
        BoundDate->SetParent(this);
        BoundDate->SetBoundsRect(BoundDateRect());
        BoundDate->GetDateEditProperties()->ImmediatePost = true;
        Bind(BoundDate->GetDataBinding(), "SEEN");
        ListBox = new TcxListBox(this);
        ListBox->SetParent(this);
        ListBox->SetBoundsRect(ListBoxRect());
        ListBox->SetIntegralHeight(true);
        for (const char* Item : {"Coins", "Relics", "Jewellery", "Iron", "Foil", "Bottle caps", "Ring pulls"})
            ListBox->GetItems()->Add(Item);
        SetClientHeight(std::max(GetClientHeight(), static_cast<int>(ListBoxRect().Bottom) + 10));
    }
    // Both scroll bars and no wrapping, as the pattern form has it.
    void BuildMemo() {
        Memo = new TcxMemo(this);
        Memo->AfterConstruction();
        Memo->SetParent(this);
        Memo->SetBoundsRect(MemoRect());
        Memo->GetProperties()->SetScrollBars(ssBoth);
        Memo->GetProperties()->SetWordWrap(false);
        SetClientHeight(std::max(GetClientHeight(), static_cast<int>(MemoRect().Bottom) + 10));
    }
    void BuildFilters() {
        FilterTable = new TkbmMemTable(this);
        FilterTable->GetFieldDefs()->Add("IDX", ftInteger);
        FilterTable->GetFieldDefs()->Add("NAME", ftString, 20);
        FilterTable->GetFieldDefs()->Add("QTY", ftInteger);
        FilterTable->Open();
        for (const TFilterRecord& R : FilterRecords) {
            FilterTable->Append();
            FilterTable->FieldByName("IDX")->SetAsInteger(R.Idx);
            FilterTable->FieldByName("NAME")->SetAsString(R.Name);
            FilterTable->FieldByName("QTY")->SetAsInteger(R.Qty);
            FilterTable->Post();
        }
        FilterTable->First();
        FilterSource = new TDataSource(this);
        FilterSource->SetDataSet(FilterTable);
        FilterLink.AddColumn("IDX", 1, &FilterIdxProperties);
        FilterLink.AddColumn("NAME", 2, &FilterNameProperties);
        FilterLink.AddColumn("QTY", 3, &FilterQtyProperties);
        FilterLink.Controller.SetDataSource(FilterSource);
        FilterBuilderButton = MakeButton(FilterBuilderButtonRect(), "Filter builder...");
        FilterBuilderButton->SetOnClick(TNotifyEvent(this, &TEditorsDemoForm::ShowFilterBuilder));
        CustomFilterButton = MakeButton(CustomFilterButtonRect(), "Custom filter...");
        CustomFilterButton->SetOnClick(TNotifyEvent(this, &TEditorsDemoForm::ShowCustomFilter));
        FilterKept = new TLabel(this);
        FilterKept->SetParent(this);
        FilterKept->SetBoundsRect(FilterKeptRect());
        UpdateFilterKept();
    }
    TcxButton* MakeButton(const TRect& R, const char* Caption) {
        auto* B = new TcxButton(this);
        B->SetParent(this);
        B->SetBoundsRect(R);
        B->SetCaption(Caption);
        return B;
    }
    // A plain check box; a bound one that posts at once and shows a null
    // field unchecked; bound spin edits with the buttons at both ends,
    // centred, posting every step.
    void BuildChecksAndSpins() {
        PlainCheck = new TcxCheckBox(this);
        PlainCheck->AfterConstruction();
        PlainCheck->SetParent(this);
        PlainCheck->SetBoundsRect(PlainCheckRect());
        PlainCheck->GetProperties()->SetCaption("Plain option");
        BeepCheck = new TcxDBCheckBox(this);
        BeepCheck->AfterConstruction();
        BeepCheck->SetParent(this);
        BeepCheck->SetBoundsRect(BeepCheckRect());
        BeepCheck->GetProperties()->SetCaption("Beep on target");
        BeepCheck->GetProperties()->ImmediatePost = true;
        BeepCheck->GetProperties()->SetNullStyle(nssUnchecked);
        Bind(BeepCheck->GetDataBinding(), "BEEP");
        LevelSpin = MakeSpin(LevelSpinRect(), 1, 30, "LEVEL");
        ToneSpin = MakeSpin(ToneSpinRect(), -3, 3, "TONE");
    }
    TcxDBSpinEdit* MakeSpin(const TRect& R, int Min, int Max, const char* Field) {
        auto* E = new TcxDBSpinEdit(this);
        E->AfterConstruction();
        E->SetParent(this);
        E->SetBoundsRect(R);
        TcxCustomSpinEditProperties* P = E->GetProperties();
        P->GetSpinButtons()->SetPosition(sbpHorzLeftRight);
        P->SetMinValue(Min);
        P->SetMaxValue(Max);
        P->SetMinValue(Min);
        P->GetAlignment()->SetHorz(taCenter);
        P->ImmediatePost = true;
        Bind(E->GetDataBinding(), Field);
        return E;
    }
    void Bind(TcxDBEditDataBinding* B, const char* Field) {
        B->SetDataSource(Source);
        B->SetDataField(Field);
    }
    TcxDBLabel* MakeLabel(const TRect& R, const char* Field) {
        auto* L = new TcxDBLabel(this);
        L->AfterConstruction();
        L->SetParent(Panel);
        L->SetAutoSize(false);
        L->SetBoundsRect(R);
        L->GetStyle()->GetFont()->SetStyle(TFontStyles{fsBold});
        L->GetStyle()->GetFont()->SetColor(clMoneyGreen);
        L->GetStyle()->SetColor(clGray);
        Bind(L->GetDataBinding(), Field);
        return L;
    }
    TcxDBTrackBar* MakeBar(const TRect& R, int Min, int Max, const char* Field) {
        auto* B = new TcxDBTrackBar(this);
        B->AfterConstruction();
        B->SetParent(this);
        B->SetBoundsRect(R);
        TcxTrackBarProperties* P = B->GetTrackBarProperties();
        P->SetMax(Max);
        P->SetMin(Min);
        P->SetSelectionStart(1);
        P->SetSelectionEnd(1);
        P->SetThumbWidth(10);
        P->SetTrackColor(clMoneyGreen);
        P->SetThumbColor(clSilver);
        P->SetThumbHighlightColor(clRed);
        P->SetTickColor(clBlack);
        P->SetSelectionColor(clBlack);
        P->SetAutoSize(false);
        Bind(B->GetDataBinding(), Field);
        return B;
    }
};
