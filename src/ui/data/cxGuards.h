// Cleanup that calls out (an EndUpdate that rebuilds and notifies, an event):
// it runs on every exit like a scope guard, but may itself raise. On a normal
// exit its error passes to the caller; while another error is already on its
// way, a second one is dropped, so that the caller sees the first.
#pragma once

#include <exception>
#include <utility>

template <class F> class TcxCallOutGuard {
public:
    explicit TcxCallOutGuard(F Fn) : FFn(std::move(Fn)), FUncaught(std::uncaught_exceptions()) {}
    TcxCallOutGuard(const TcxCallOutGuard&) = delete;
    TcxCallOutGuard& operator=(const TcxCallOutGuard&) = delete;
    ~TcxCallOutGuard() noexcept(false) {
        if (std::uncaught_exceptions() == FUncaught) {
            FFn();
            return;
        }
        try {
            FFn();
        } catch (...) {
            // The error already unwinding is the one the caller must see.
        }
    }

private:
    F FFn;
    int FUncaught;
};
