// A list that copies share: copying one costs a reference count, not its elements. Made for the
// read-only data of components that spawners copy many times (an animation's keyframed clips):
// every copy of a template reads the template's list. A list about to be changed is first made
// its own (copy on write), so changing one never shows in another.
// Copies and edits of lists that share elements happen on one thread (the main thread).
// Header only.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tinwing {

template <class T>
class SharedList {
 public:
  SharedList() = default;
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}
  SharedList(std::vector<T> items) { Assign(std::move(items)); }  // NOLINT: a list is a list
  SharedList& operator=(std::vector<T> items) {
    Assign(std::move(items));
    return *this;
  }
  SharedList& operator=(std::initializer_list<T> items) { return *this = std::vector<T>(items); }

  std::size_t size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return (*items_)[i]; }
  const T* begin() const { return items_ ? items_->data() : nullptr; }
  const T* end() const { return items_ ? items_->data() + items_->size() : nullptr; }

  // The elements to change, made this list's own first when another list shares them. References
  // taken from this list before stay good only while it was not shared.
  std::vector<T>& Edit() {
    if (!items_)
      items_ = std::make_shared<std::vector<T>>();
    else if (items_.use_count() > 1)
      items_ = std::make_shared<std::vector<T>>(*items_);
    return *items_;
  }
  // Whether this list and `other` read the same elements (tests).
  bool SharesWith(const SharedList& other) const {
    return items_ != nullptr && items_ == other.items_;
  }

 private:
  void Assign(std::vector<T> items) {
    if (items.empty())
      items_.reset();
    else
      items_ = std::make_shared<std::vector<T>>(std::move(items));
  }
  std::shared_ptr<std::vector<T>> items_;  // null while empty
};

}  // namespace tinwing
