#pragma once
// Runs a callable when the scope is left, by return or by exception, so that
// cleanup is written once next to what it undoes.
//
//   Screen->Cursor = crHourGlass;
//   ScopeGuard restore([&] { Screen->Cursor = saved; });
//
// `Dismiss` cancels the cleanup (for a commit path that hands the resource on).
#include <exception>
#include <utility>

template <typename F>
class ScopeGuard {
public:
  explicit ScopeGuard(F f) : fn_(std::move(f)) {}
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;
  ~ScopeGuard() {
    if (armed_) fn_();
  }
  void Dismiss() { armed_ = false; }

private:
  F fn_;
  bool armed_ = true;
};

// Cleanup that runs only when the scope is left by an exception.
template <typename F>
class ScopeFailGuard {
public:
  explicit ScopeFailGuard(F f) : fn_(std::move(f)), count_(std::uncaught_exceptions()) {}
  ScopeFailGuard(const ScopeFailGuard&) = delete;
  ScopeFailGuard& operator=(const ScopeFailGuard&) = delete;
  ~ScopeFailGuard() {
    if (std::uncaught_exceptions() > count_) fn_();
  }

private:
  F fn_;
  int count_;
};
