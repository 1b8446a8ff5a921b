#pragma once
// A shared value that tells someone each time it changes (the screen state and the input gate
// are written to the run's trace this way).

#include <functional>
#include <utility>

namespace zintara {

template <class T>
class Traced {
 public:
  explicit Traced(T initial) : value_(std::move(initial)) {}
  Traced& operator=(const T& v) {
    if (!(v == value_)) {
      value_ = v;
      if (onChange) onChange(value_);
    }
    return *this;
  }
  template <class U>
  Traced& operator=(const U& v) {
    return *this = T(v);
  }
  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  template <class U>
  bool operator==(const U& o) const {
    return value_ == o;
  }

  std::function<void(const T&)> onChange;

 private:
  T value_;
};

}  // namespace zintara
