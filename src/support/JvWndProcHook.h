// Window-procedure hooks: any number of clients watch a control's messages
// without subclassing it themselves. One registry keeps, per hooked control,
// a record with a chain of callbacks run before the control's own window
// procedure and one run after it. Callbacks may register and unregister
// hooks (the same control's too) while a dispatch runs; a record whose
// control goes away during its own dispatch is freed later, from the
// message loop.
#pragma once

#include "platform/win/WinDefs.h"
#include "support/JvComponent.h"

#include <vector>

class TControl;
class TJvHookInfos;
struct TMessage;
class TFiler;
class TReader;
class TWriter;

// True: the message is handled (a before-callback swallows it).
using TJvControlHook = TMethodPtr<bool(TMessage& Msg)>;
using TJvHookMessageEvent = TMethodPtr<void(TObject* Sender, TMessage& Msg, bool& Handled)>;

enum THookPhase { hpBeforeMessage, hpAfterMessage };

class TJvWndProcHook : public TComponent {
    K_CLASS(TJvWndProcHook, TComponent)
public:
    explicit TJvWndProcHook(TComponent* AOwner = nullptr);
    ~TJvWndProcHook() override;

    // False for no control, a control being destroyed, or no callback.
    bool RegisterHook(TControl* AControl, const TJvControlHook& Hook, THookPhase Phase);
    // Removes the first matching entry; whether the control has a record.
    bool UnregisterHook(TControl* AControl, const TJvControlHook& Hook, THookPhase Phase);
    // The number of hooked controls (for tests).
    Integer GetRecordCount() const { return static_cast<Integer>(FHookInfos.size()); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TJvHookInfos;
    TJvHookInfos* Find(TControl* AControl) const;
    void Remove(TJvHookInfos* Infos);
    std::vector<TJvHookInfos*> FHookInfos;
};

// The process-wide registry, created on first use.
TJvWndProcHook* GetWndProcHook();
bool RegisterWndProcHook(TControl* AControl, const TJvControlHook& Hook, THookPhase Phase);
bool UnregisterWndProcHook(TControl* AControl, const TJvControlHook& Hook, THookPhase Phase);
// Frees the registry and the releaser (the unit's shutdown).
void FinalizeWndProcHooks();

// Frees objects later, from the message loop.
class TJvReleaser : public TObject {
    K_CLASS(TJvReleaser, TObject)
public:
    TJvReleaser();
    ~TJvReleaser() override;

    static TJvReleaser* Instance();
    // Posts CM_RELEASE for Obj unless it is waiting already.
    void ReleaseLater(TObject* Obj);
    bool IsWaiting(const TObject* Obj) const;

private:
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    HWND FHandle = nullptr;
    std::vector<TObject*> FWaiting;
};

class TJvWindowHook : public TJvComponent {
    K_CLASS(TJvWindowHook, TJvComponent)
public:
    explicit TJvWindowHook(TComponent* AOwner = nullptr);
    ~TJvWindowHook() override;

    bool GetActive() const { return FActive; }
    void SetActive(bool Value);
    TControl* GetControl() const { return FControl; }
    void SetControl(TControl* Value);
    const TJvHookMessageEvent& GetBeforeMessage() const { return FBeforeMessage; }
    void SetBeforeMessage(const TJvHookMessageEvent& Value);
    const TJvHookMessageEvent& GetAfterMessage() const { return FAfterMessage; }
    void SetAfterMessage(const TJvHookMessageEvent& Value);

    static void Published(TPublisher& P);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;
    virtual bool FireBeforeMessage(TMessage& Msg);
    virtual bool FireAfterMessage(TMessage& Msg);

private:
    bool IsFormControl() const;
    bool ControlIsStored() const { return !IsFormControl(); }
    void ReadIsForm(TReader* Reader);
    void WriteIsForm(TWriter* Writer);
    void Hook(THookPhase Phase, bool On);

    bool FActive = true;
    TControl* FControl = nullptr;
    TJvHookMessageEvent FBeforeMessage;
    TJvHookMessageEvent FAfterMessage;
};
