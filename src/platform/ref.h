// Handles to scene objects, placements and components.
// Implemented in platform/ref.cpp.
// A `Ref<T>` is a value: a pointer plus the slot and generation it was issued with. Its truth value
// is the existence test: it turns false when the target is removed at the end of the frame in
// which it was destroyed (or when a scene change removes it), and stays false even if the memory
// is reused. Dereferencing a dead handle is programmer misuse (asserted).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tinwing {

// Base of everything a handle can point at. Takes a slot in the handle table when the first
// handle to it is made (most components never get one), releases it (and so kills every handle
// to it) on destruction or on an explicit `ReleaseHandle`. Handles to a target are made on the
// thread that owns it.
class Handled {
 public:
  Handled();
  Handled(const Handled&);  // a copy is a new target with its own slot
  Handled& operator=(const Handled&) { return *this; }
  virtual ~Handled();

  // Objects and components live in recycled blocks (see block_pool.h); the virtual destructor
  // makes delete pass the size of the most-derived class.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // The target's slot, taken now if it is live and has none yet; read it before the generation.
  uint32_t handleSlot() const {
    if (slot_ == 0 && (generation_ & 1u) != 0) TakeSlot();
    return slot_;
  }
  uint32_t handleGeneration() const { return generation_; }
  bool handleAlive() const;
  // Kills every handle to this target now; the engine calls it when an object is removed.
  void ReleaseHandle();
  // Kills every handle to this target now but keeps its slot, so that AcquireHandle can make it
  // live again without the handle table's lock (the engine reuses the memory of removed objects).
  void RetireHandle();
  // Makes a released or retired target live again with a new generation: handles to what it was
  // before stay false.
  void AcquireHandle();

  // A retired slot passed from a removed target to the next one built in the same memory (the
  // engine keeps removed components' memory for new ones of their type), so that neither goes
  // through the handle table's lock.
  struct KeptSlot {
    uint32_t slot = 0;
    uint32_t generation = 0;
  };
  // Takes the retired slot out of this target (slot 0 when it never had one): its destructor
  // then leaves the slot alone.
  KeptSlot TakeRetiredSlot();
  // The next Handled constructed on this thread takes `kept` (live again with a new generation)
  // instead of a slot from the table. Call right before constructing it.
  static void HandOverSlot(KeptSlot kept);
  // Gives a kept slot back to the table when no target takes it.
  static void ReleaseKeptSlot(KeptSlot kept);

 private:
  void TakeSlot() const;
  // With a slot, live while generation_ matches the table's (odd). Without one (slot_ 0), live
  // while generation_ is odd: no handle to it exists yet, and none can outlive it.
  mutable uint32_t slot_ = 0;
  mutable uint32_t generation_ = 1;
};

namespace handles {
// True while slot `slot` still carries generation `generation`.
bool Alive(uint32_t slot, uint32_t generation);
// Number of live targets (for leak checks and the summary line).
uint32_t LiveCount();
}  // namespace handles

// Untyped part of every Ref; the reflection layer works on this.
struct RefBase {
  Handled* target = nullptr;
  uint32_t slot = 0;
  uint32_t generation = 0;

  RefBase() = default;
  explicit RefBase(Handled* h)
      : target(h), slot(h ? h->handleSlot() : 0), generation(h ? h->handleGeneration() : 0) {}
  bool Alive() const { return target != nullptr && handles::Alive(slot, generation); }
  Handled* Get() const { return Alive() ? target : nullptr; }
  void Reset() { *this = RefBase(); }
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : RefBase(static_cast<Handled*>(p)) {}
  Ref(T& p) : RefBase(static_cast<Handled*>(&p)) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : RefBase(o) {}

  explicit operator bool() const { return Alive(); }
  T* get() const { return Alive() ? static_cast<T*>(target) : nullptr; }
  T* operator->() const {
    assert(Alive() && "dereferenced a dead handle");
    return static_cast<T*>(target);
  }
  T& operator*() const { return *operator->(); }
  bool operator==(const Ref& o) const {
    return target == o.target && slot == o.slot && generation == o.generation;
  }
  bool operator==(const T* p) const { return get() == p; }
};

}  // namespace tinwing
