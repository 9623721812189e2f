// TfrCustomComboBox: a flat drop-down combo that draws its own thin frame
// and a narrow arrow button, raised only while the mouse is over it, its
// edit has the focus or its list is open. The list opens with a raised edge
// at the control's full width, above the control when there is no room
// below; room is kept left of the text for a small picture (EditOffset).
#pragma once

#include "platform/vcl/StdCtrls.h"

class TfrCustomComboBox : public TCustomComboBox {
    K_CLASS(TfrCustomComboBox, TCustomComboBox)
public:
    explicit TfrCustomComboBox(TComponent* AOwner = nullptr);
    ~TfrCustomComboBox() override;
    void WndProc(TMessage& Message) override;
    void EditWndProc(TMessage& Message) override;

    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    Integer GetButtonWidth() const { return FButtonWidth; }
    Integer GetEditOffset() const { return FEditOffset; }
    bool GetDropsUp() const { return FDropsUp; }
    bool GetMouseIn() const { return FMouseIn; }
    // Design time, list open, edit focused or mouse over it.
    bool Highlighted();
    HWND GetListWindow() const { return FListHandle; }
    HWND GetChildWindow() const { return FChildHandle; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Paint() override;
    void PlaceInner() override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    // Paints the picture area left of the text (base: the window colour).
    virtual void PaintPicture(TCanvas* Canvas, const TRect& R);
    // The item height the font asks for.
    virtual Integer FontItemHeight();
    // The list's height: item height x visible items + 4.
    Integer ListHeight();

    bool FReadOnly = false;
    Integer FButtonWidth = 11;
    Integer FEditOffset = 0;
    bool FMouseIn = false;
    bool FDropsUp = false;

private:
    static LRESULT ListProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT ListMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    void Subclass(HWND List);
    void Unsubclass();
    void DrawButton(TCanvas* Canvas, int Look);
    HWND FListHandle = nullptr;
    HWND FChildHandle = nullptr;
    WNDPROC FListProc = nullptr;
};

class TfrComboBox : public TfrCustomComboBox {
    K_CLASS(TfrComboBox, TfrCustomComboBox)
public:
    using TfrCustomComboBox::TfrCustomComboBox;
    static void Published(TPublisher& P);
};
