// Storage that starts as zeros and costs next to nothing until it is written: a model's large
// memories, most of which a process never touches.
#pragma once

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace sim {

// A block of `bytes` zero bytes, or nullptr for none; throws std::bad_alloc. A large block is pages of
// its own, which the system supplies as zeros at their first touch.
void* AllocateZeroed(size_t bytes);
// Gives back a block from AllocateZeroed of the same size.
void FreeZeroed(void* block, size_t bytes);
// Zeroes a block from AllocateZeroed; the pages of a large one go back to the system.
void ClearZeroed(void* block, size_t bytes);

// A fixed number of elements, all zero at first. Copies are deep.
template <typename T>
class ZeroedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  explicit ZeroedArray(size_t count = 0)
      : count_(count), data_(static_cast<T*>(AllocateZeroed(count * sizeof(T)))) {}
  ZeroedArray(const ZeroedArray& other) : ZeroedArray(other.count_) {
    if (count_ != 0) std::memcpy(data_, other.data_, bytes());
  }
  ZeroedArray(ZeroedArray&& other) noexcept
      : count_(std::exchange(other.count_, 0)), data_(std::exchange(other.data_, nullptr)) {}
  ZeroedArray& operator=(const ZeroedArray& other) {
    if (this == &other) return *this;
    if (count_ != other.count_) return *this = ZeroedArray(other);
    if (count_ != 0) std::memcpy(data_, other.data_, bytes());
    return *this;
  }
  ZeroedArray& operator=(ZeroedArray&& other) noexcept {
    std::swap(count_, other.count_);
    std::swap(data_, other.data_);
    return *this;
  }
  ~ZeroedArray() { FreeZeroed(data_, bytes()); }

  size_t size() const { return count_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }
  // Throws std::out_of_range beyond the end.
  T& at(size_t index) { return data_[Checked(index)]; }
  const T& at(size_t index) const { return data_[Checked(index)]; }

  // Every element back to zero.
  void Clear() { ClearZeroed(data_, bytes()); }

 private:
  size_t bytes() const { return count_ * sizeof(T); }
  size_t Checked(size_t index) const {
    if (index >= count_) throw std::out_of_range("ZeroedArray index");
    return index;
  }

  size_t count_;
  T* data_;
};

}  // namespace sim
