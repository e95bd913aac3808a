/*
 * Exercises reference-counted interface pointers and the factory that creates objects from a class
 * identifier. One test object offers two interfaces and a third is left unimplemented, so both
 * outcomes of a query can be seen. A counter of live objects shows when the last reference lets
 * go. A failed query or creation gives an empty reference, and the error surfaces as an exception
 * when that reference is used.
 */
#include <gtest/gtest.h>

#include "VRT/ClassFactory.h"
#include "VRT/Interface.h"

namespace {

struct IAnimal : VRT::IUnknown {
  VRT_INTERFACE_ID("1B0D4E0A-5C4F-4F43-9E0B-1F7C1E5B2A01")
  virtual int Legs() = 0;
};
struct IPet : VRT::IUnknown {
  VRT_INTERFACE_ID("1B0D4E0A-5C4F-4F43-9E0B-1F7C1E5B2A02")
  virtual const char* Name() = 0;
};
struct IStone : VRT::IUnknown {
  VRT_INTERFACE_ID("1B0D4E0A-5C4F-4F43-9E0B-1F7C1E5B2A03")
};

// Raised by the constructor and lowered by the destructor, so a leak or an early release shows as
// a wrong number.
int gLive = 0;
struct Dog : VRT::Object<IAnimal, IPet> {
  Dog() { ++gLive; }
  ~Dog() override { --gLive; }
  int Legs() override { return 4; }
  const char* Name() override { return "Rex"; }
};

TEST(InterfaceRef, CountsReferencesAndReleasesOnEveryPath) {
  gLive = 0;
  {
    VRT::InterfaceRef<IAnimal> animal = VRT::MakeObject<Dog>();
    EXPECT_EQ(gLive, 1);
    VRT::InterfaceRef<IAnimal> copy = animal;
    VRT::InterfaceRef<IAnimal> moved = std::move(copy);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(moved->Legs(), 4);
    // The moved-to reference is now the sole owner, so the object must survive this reset and go
    // at the end of the block.
    animal.Reset();
    EXPECT_EQ(gLive, 1);
  }
  EXPECT_EQ(gLive, 0);
}

TEST(InterfaceRef, QueryAnswersAnotherInterfaceOrStaysEmpty) {
  VRT::InterfaceRef<IAnimal> animal = VRT::MakeObject<Dog>();
  VRT::InterfaceRef<IPet> pet(animal);
  ASSERT_FALSE(pet.IsEmpty());
  EXPECT_STREQ(pet->Name(), "Rex");
  VRT::InterfaceRef<IStone> stone(animal);
  EXPECT_TRUE(stone.IsEmpty());
  // The two interfaces are separate bases of one object, so their pointers can differ; identity
  // has to be compared through ObjectIdentity.
  EXPECT_EQ(VRT::ObjectIdentity(animal), VRT::ObjectIdentity(pet));
  // Starts non-null so that the check below proves a failed query writes null to the output.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(animal->QueryInterface(IStone::GetIID(), &out), VRT::kErrorInterfaceNotOffered);
  EXPECT_EQ(out, nullptr);
  VRT::InterfaceRef<IPet> fromEmpty{VRT::InterfaceRef<IAnimal>()};
  EXPECT_TRUE(fromEmpty.IsEmpty());
}

TEST(InterfaceRef, UsingAnEmptyReferenceThrowsTheNullInterfaceText) {
  VRT::InterfaceRef<IAnimal> empty;
  try {
    empty->Legs();
    FAIL() << "no exception";
  } catch (const VRT::NullInterfaceException& e) {
    EXPECT_STREQ(e.what(), "A NULL interface pointer has been dereferenced.");
  }
  EXPECT_THROW(*empty, VRT::NullInterfaceException);
}

TEST(ClassFactory, MakesRegisteredClassesByIdentifier) {
  const VRT::ClassID dogClass = qelcore::Guid::FromString("7d1e0c52-0000-4000-8000-00000000d0c5");
  EXPECT_TRUE(VRT::CreateClassInstanceRef<IAnimal>(dogClass).IsEmpty());
  // The creator hands back the base interface; the caller's requested interface is then queried
  // from it, which is why one registration serves IPet and fails for IStone.
  VRT::ClassFactory::RegisterClass(dogClass, [] { return VRT::InterfaceRef<VRT::IUnknown>(VRT::MakeObject<Dog>()); });
  EXPECT_TRUE(VRT::ClassFactory::IsRegistered(dogClass));
  auto pet = VRT::CreateClassInstanceRef<IPet>(dogClass);
  ASSERT_FALSE(pet.IsEmpty());
  EXPECT_STREQ(pet->Name(), "Rex");
  EXPECT_TRUE(VRT::CreateClassInstanceRef<IStone>(dogClass).IsEmpty());
  // Registrations are not tied to a test's scope, so this one is taken back before the test ends.
  VRT::ClassFactory::UnregisterClass(dogClass);
  EXPECT_TRUE(VRT::CreateClassInstanceRef<IAnimal>(dogClass).IsEmpty());
}

}  // namespace
