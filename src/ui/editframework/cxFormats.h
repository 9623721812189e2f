// Regional formats of the editors: the currency display format, the date
// format and masks used while editing dates, and the first day of the week,
// all derived from the platform's regional settings and re-derived (with the
// listeners told) when those settings change.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Object.h"

#include <vector>

struct TMessage;

// Told that the regional formats were re-read.
class IcxRegionalFormatListener : public virtual IInterface {
    K_INTERFACE(IcxRegionalFormatListener, "{A7F2F6D3-1A7D-4295-A6E6-9297BD83D0DE}")
    virtual void FormatChanged() = 0;
};

class TcxFormatController : public TObject {
    K_CLASS(TcxFormatController, TObject)
public:
    // A controller built while there is no shared one becomes the shared one.
    TcxFormatController();
    ~TcxFormatController() override;

    // A change of the regional settings: WM_WININICHANGE with wParam 0 and
    // lParam naming the section "intl" re-reads the formats and tells the
    // listeners (result 0).
    virtual void WndProc(TMessage& Message);
    // Registering twice keeps one entry. While there is a listener the
    // controller follows the platform's change notification of its regional
    // settings.
    virtual void AddListener(IcxRegionalFormatListener* Listener);
    virtual void RemoveListener(IcxRegionalFormatListener* Listener);

    // (Re)computes every format from the current regional settings.
    void GetFormats();
    void NotifyListeners();
    // WndProc, with any exception handed to the application's handler.
    void MainWndProc(TMessage& Message);

    // The derivations, from the current regional settings.
    void GetCurrencyFormat(AnsiString& Format);
    void GetEditDateFormat(bool ForMask, AnsiString& Format);
    void GetDateEditMask(AnsiString& Mask);
    Byte GetFirstWeekDay();
    void BuildRegExprDateMask(bool WithSmartWords, AnsiString& Mask);

    // The formats as last computed.
    const AnsiString& CurrencyFormat() const { return FCurrencyFormat; }
    const AnsiString& EditDateFormat() const { return FEditDateFormat; }
    const AnsiString& EditDateFormatForMask() const { return FEditDateFormatForMask; }
    const AnsiString& DateEditMask() const { return FDateEditMask; }
    const AnsiString& RegExprDateEditMask() const { return FRegExprDateEditMask; }
    // 0 = Sunday .. 6 = Saturday.
    Byte FirstWeekDay() const { return FFirstWeekDay; }

    Integer ListenerCount() const { return static_cast<Integer>(FListeners.size()); }
    // True while the controller follows the change notification.
    bool IsWatchingChanges() const { return FWatching; }

private:
    void FormatSettingsChanged(TObject* Sender);
    void StartWatching();
    void StopWatching();

    AnsiString FCurrencyFormat;
    AnsiString FEditDateFormat;
    AnsiString FDateEditMask;
    std::vector<IcxRegionalFormatListener*> FListeners;
    AnsiString FEditDateFormatForMask;
    AnsiString FRegExprDateEditMask;
    Byte FFirstWeekDay = 0;
    bool FWatching = false;
};

// The shared controller, created on first use.
TcxFormatController* GetFormatController();
// The shared controller when it exists: nil before first use and once it
// has been freed at exit. Listeners leave through it, so that one freed at
// exit makes no controller again.
TcxFormatController* FindFormatController();

// Text quoted for a regular expression: between single quotes, an embedded
// quote doubled.
AnsiString cxRegExprQuote(const AnsiString& Text);
