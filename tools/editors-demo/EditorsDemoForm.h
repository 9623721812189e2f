// The editors demo's form: a text editor that completes from its lookup
// items and a mask editor with a date mask; below them the data-bound text
// edit, labels and track bars on one memory table record, set up as the
// main window has them, and the print form's zoom bar. The demo program
// shows it; the real-display test builds the same form and uses it.
#pragma once

#include <algorithm>

#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Jpeg.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/editors/cxCalc.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxPopupEdit.h"

#include <algorithm>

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
    // The backup page's picture, a grid's description memo and a calc edit.
    static TRect PictureRect() { return Bounds(10, 345, 140, 100); }
    static TRect BlobEditRect() { return Bounds(160, 345, 200, 21); }
    static TRect CalcEditRect() { return Bounds(160, 380, 200, 21); }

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
        BuildPictureBlobAndCalc();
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
    TcxDBImage* Picture = nullptr;
    TcxBlobEdit* BlobEdit = nullptr;
    TcxCalcEdit* CalcEdit = nullptr;

private:
    // The backup page's bound picture: a JPEG, stretched, no focus frame,
    // posting at once, loaded from a file by a double click; a blob edit as
    // the grids show their description memos; a calc edit.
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
