// Owners of the system's handles, one type per kind (after WIL's
// unique_any): each closes what it holds when it goes, so that no early
// return has to remember a CloseHandle or a FindClose.
//
//     UniqueHandle  a kernel object's handle (CloseHandle); null and
//                   INVALID_HANDLE_VALUE both mean none, as the creating
//                   functions return one or the other
//     UniqueFind    a FindFirstFileW search (FindClose)
//
// A loaded plug-in module is owned by its PluginModule
// (PluginModule_win32.h), which frees it; the views of the worker's state
// are mapped for the life of the process on purpose (a Ctrl+C handler
// reads them to the end).
//
// An owner moves and never copies; get() lends the value, release() gives
// it up without closing, reset() closes it and takes another, put() closes
// it and hands out its slot for a function that writes one.
#pragma once

#include <windows.h>

namespace vxq::host {

template <typename Kind>
class UniqueAny {
 public:
  using Value = typename Kind::Value;

  UniqueAny() noexcept = default;
  explicit UniqueAny(Value value) noexcept : value_(value) {}
  ~UniqueAny() { reset(); }
  UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;

  Value get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return Kind::Valid(value_); }
  Value release() noexcept {
    const Value value = value_;
    value_ = Kind::None();
    return value;
  }
  void reset(Value value = Kind::None()) noexcept {
    if (Kind::Valid(value_)) Kind::Close(value_);
    value_ = value;
  }
  Value* put() noexcept {
    reset();
    return &value_;
  }

 private:
  Value value_ = Kind::None();
};

struct HandleKind {
  using Value = HANDLE;
  static Value None() noexcept { return nullptr; }
  static bool Valid(Value value) noexcept {
    return value != nullptr && value != INVALID_HANDLE_VALUE;
  }
  static void Close(Value value) noexcept { CloseHandle(value); }
};

struct FindKind {
  using Value = HANDLE;
  static Value None() noexcept { return INVALID_HANDLE_VALUE; }
  static bool Valid(Value value) noexcept { return value != INVALID_HANDLE_VALUE; }
  static void Close(Value value) noexcept { FindClose(value); }
};

using UniqueHandle = UniqueAny<HandleKind>;
using UniqueFind = UniqueAny<FindKind>;

}  // namespace vxq::host
