#pragma once
// Runs a callable when the scope is left, by return or by exception, so that
// cleanup is written once next to what it undoes.
//
//   Screen->Cursor = crHourGlass;
//   ScopeGuard restore([&] { Screen->Cursor = saved; });
//
// `Dismiss` cancels the cleanup (for a commit path that hands the resource on).
//
// Cleanup may raise (an EndUpdate that repaints, a data event that reaches a
// control): on a normal exit its error propagates as if it were written after
// the body; while an error already unwinds the scope, that first error is the
// one the caller sees and the cleanup's own error is dropped, since two
// errors cannot travel at once.
#include <exception>
#include <utility>

template <typename F> class ScopeGuard {
public:
    explicit ScopeGuard(F f) : fn_(std::move(f)), count_(std::uncaught_exceptions()) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() noexcept(false) {
        if (!armed_) return;
        if (std::uncaught_exceptions() > count_) {
            try {
                fn_();
            } catch (...) {
                // The error already unwinding is the one that counts (see above).
            }
        } else {
            fn_();
        }
    }
    void Dismiss() { armed_ = false; }

private:
    F fn_;
    int count_;
    bool armed_ = true;
};

// Cleanup that runs only when the scope is left by an exception.
template <typename F> class ScopeFailGuard {
public:
    explicit ScopeFailGuard(F f) : fn_(std::move(f)), count_(std::uncaught_exceptions()) {}
    ScopeFailGuard(const ScopeFailGuard&) = delete;
    ScopeFailGuard& operator=(const ScopeFailGuard&) = delete;
    ~ScopeFailGuard() {
        if (std::uncaught_exceptions() > count_) {
            try {
                fn_();
            } catch (...) {
                // The error already unwinding is the one that counts.
            }
        }
    }

private:
    F fn_;
    int count_;
};

// A cleanup that never raises, for a guard whose cleanup's own error should
// not reach the caller even on a normal exit.
template <class F> auto Quietly(F Cleanup) {
    return [Cleanup]() mutable {
        try {
            Cleanup();
        } catch (...) {
            // Dropped by request: the caller reports what matters on its own path.
        }
    };
}
