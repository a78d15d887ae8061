// ORefPtr: the shared-ownership handle of the library. A plain value of two
// pointers: the held object and a separately allocated count of the handles
// that share it. The last handle to let go deletes the object.
//
// Rules of use:
//  - Hand a raw pointer to a handle exactly once, at the `new` site
//    (`ORefPtr<OModel> m(new OModel)` or `MakeRef<OModel>()`). A second handle
//    made from the same raw pointer would keep a count of its own and delete
//    the object a second time.
//  - Class types are deleted through their (virtual) destructor; a handle of a
//    base class made from a handle of a derived class shares the count, so the
//    base must have a virtual destructor (checked at compile time).
//  - Arithmetic types (and arrays `T[]`) are buffers made with `new T[n]`
//    (the pixels of an image) and are freed with `delete[]`.
//  - Not thread-safe: everything runs on the main thread.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

template <class T>
class ORefPtr {
  template <class U>
  friend class ORefPtr;

 public:
  using element_type = std::remove_extent_t<T>;

  // From a raw pointer (null gives an empty handle).
  ORefPtr(element_type* raw = nullptr) { Reset(raw); }  // NOLINT: implicit by design
  ORefPtr(std::nullptr_t) {}                              // NOLINT
  ORefPtr(const ORefPtr& other) { Assign(other); }
  ORefPtr(ORefPtr&& other) noexcept : object_(other.object_), count_(other.count_) {
    other.object_ = nullptr;
    other.count_ = nullptr;
  }
  // A handle of a derived class converts to a handle of its base, sharing the count.
  template <class U, class = std::enable_if_t<!std::is_same<U, T>::value &&
                                              std::is_convertible<U*, element_type*>::value>>
  ORefPtr(const ORefPtr<U>& other) {  // NOLINT: implicit by design
    static_assert(std::has_virtual_destructor<element_type>::value ||
                      std::is_same<std::remove_cv_t<U>, std::remove_cv_t<element_type>>::value,
                  "a base handle deletes through the base: it needs a virtual destructor");
    Share(other.object_, other.count_);
  }
  ~ORefPtr() { Release(); }

  ORefPtr& operator=(const ORefPtr& other) { return Assign(other); }
  ORefPtr& operator=(ORefPtr&& other) noexcept {
    if (this != &other) {
      if (object_ == other.object_) {
        // Same object: the other handle's share simply goes away.
        other.Release();
      } else {
        Release();
        object_ = other.object_;
        count_ = other.count_;
        other.object_ = nullptr;
        other.count_ = nullptr;
      }
    }
    return *this;
  }
  template <class U, class = std::enable_if_t<!std::is_same<U, T>::value &&
                                              std::is_convertible<U*, element_type*>::value>>
  ORefPtr& operator=(const ORefPtr<U>& other) {
    ORefPtr converted(other);
    return Assign(converted);
  }
  ORefPtr& operator=(std::nullptr_t) { return Reset(nullptr); }

  // Shares the other handle's object. Nothing happens when both already hold
  // the same object (this includes assigning a handle to itself).
  ORefPtr& Assign(const ORefPtr& other) {
    if (other.object_ == object_) return *this;
    Release();
    Share(other.object_, other.count_);
    return *this;
  }

  // Takes a raw pointer with a new count of 1 (null leaves the handle empty).
  // Nothing happens when the pointer is the one already held.
  ORefPtr& Reset(element_type* raw = nullptr) {
    if (raw == object_) return *this;
    Release();
    if (raw) {
      count_ = new int(1);  // allocated before taking the object: if it throws, nothing is held
      object_ = raw;
    }
    return *this;
  }

  // Lets go of the held object (deleting it when this was the last handle)
  // and leaves the handle empty.
  // Optimising builds of GCC follow a copy into a container and the copy's
  // release along a path where the count would already be gone, and warn of
  // a use after free that cannot happen: a count is only deleted by the
  // handle that takes it from one to zero.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
  void Release() {
    if (!count_) return;
    element_type* obj = object_;
    int* cnt = count_;
    object_ = nullptr;
    count_ = nullptr;
    if (--*cnt > 0) return;
    delete cnt;
    Destroy(obj);
  }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

  element_type* Get() const { return object_; }
  element_type* get() const { return object_; }
  element_type* operator->() const { return object_; }
  element_type& operator*() const { return *object_; }
  element_type& operator[](std::ptrdiff_t i) const { return object_[i]; }
  explicit operator bool() const { return object_ != nullptr; }
  // Number of handles sharing the object (0 when empty).
  int UseCount() const { return count_ ? *count_ : 0; }

 private:
  template <class U>
  void Share(U* obj, int* cnt) {
    object_ = obj;
    count_ = obj ? cnt : nullptr;
    if (count_) ++*count_;
  }
  static void Destroy(element_type* obj) {
    if constexpr (std::is_array<T>::value || std::is_arithmetic<element_type>::value)
      delete[] obj;
    else
      delete obj;
  }

  element_type* object_ = nullptr;
  int* count_ = nullptr;
};

template <class T, class U>
bool operator==(const ORefPtr<T>& a, const ORefPtr<U>& b) { return a.Get() == b.Get(); }
template <class T, class U>
bool operator!=(const ORefPtr<T>& a, const ORefPtr<U>& b) { return a.Get() != b.Get(); }
template <class T>
bool operator==(const ORefPtr<T>& a, std::nullptr_t) { return !a; }
template <class T>
bool operator!=(const ORefPtr<T>& a, std::nullptr_t) { return static_cast<bool>(a); }

// Makes an object and its first handle in one step.
template <class T, class... Args>
ORefPtr<T> MakeRef(Args&&... args) {
  return ORefPtr<T>(new T(std::forward<Args>(args)...));
}
