#include <gtest/gtest.h>

#include "Plugin/SessionClasses.h"

extern "C" void __cxa_pure_virtual();
// The classes' virtual tables as the linker names them on this platform.
extern "C" void* _ZTV9RQSession[];
extern "C" void* _ZTV15RenderZQSession[];

namespace {

struct Session : RQSession {
  void Operation1() override {}
  void Operation2() override {}
  void Operation3() override {}
  void Operation4() override {}
  void Operation5() override {}
  void Operation6() override {}
  void Operation7() override {}
};

TEST(SessionClasses, CarryNothingButTheirVirtualTable) {
  EXPECT_EQ(sizeof(RQSession), sizeof(void*));
  EXPECT_EQ(sizeof(RenderZQSession), sizeof(void*));
  Session a, b;
  EXPECT_EQ(&(a = b), &a);
  Session c(a);
  (void)c;
}

// After offset-to-top and type information come the two destructor slots and
// then the pure operations: seven and ten.
TEST(SessionClasses, VirtualTablesEndInPureSlots) {
  const auto pure = reinterpret_cast<void*>(&__cxa_pure_virtual);
  for (int slot = 4; slot < 4 + 7; ++slot) EXPECT_EQ(_ZTV9RQSession[slot], pure) << slot;
  EXPECT_NE(_ZTV9RQSession[2], pure);
  for (int slot = 4; slot < 4 + 10; ++slot) EXPECT_EQ(_ZTV15RenderZQSession[slot], pure) << slot;
  EXPECT_NE(_ZTV15RenderZQSession[3], pure);
}

TEST(SessionClassesDeathTest, CallingAPureSlotEndsInThePureCallHandler) {
  const auto slot = reinterpret_cast<void (*)()>(_ZTV9RQSession[4]);
  EXPECT_DEATH(slot(), "");
}

}  // namespace
