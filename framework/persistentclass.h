// What every concrete persistent class shares: its name and copy operations, and its registration.
#pragma once

#include <memory>

#include "platform/zelcommon/persistence.h"

// Stands between a concrete class and its base, whose constructors it passes on:
//
//   class NetLinkTest : public PersistentClass<NetLinkTest, Test> {
//    public:
//     static constexpr char kClassName[] = "NetLinkTest";
//
// and, in the class's source file:
//
//   const ClassRegistrar<NetLinkTest> NetLinkTestClassRegistrar;
template <class Derived, class Base = Persistent>
class PersistentClass : public Base {
 public:
  using Base::Base;

  const char* GetRealClassName() const override { return Derived::kClassName; }

  Persistent* CreateCopy() const override { return new Derived(static_cast<const Derived&>(*this)); }

  void CopyFromPointer(const Persistent* source) override {
    const auto* other = dynamic_cast<const Derived*>(source);
    auto* self = static_cast<Derived*>(this);
    if (other == nullptr || other == self) return;
    std::destroy_at(self);
    std::construct_at(self, *other);
  }
};

// A static object of this type enters T in the class registry when the library is loaded.
template <class T>
class ClassRegistrar {
 public:
  ClassRegistrar() {
    PersistentClassRegistry::RegisterPersistentClass({T().GetRealClassName(), CreateObject, nullptr});
  }

  static Persistent* CreateObject() { return new T(); }
};

// CreateCopy, with the type and the ownership spelled out.
template <class T>
std::unique_ptr<T> Clone(const T& object) {
  return std::unique_ptr<T>(static_cast<T*>(object.CreateCopy()));
}
