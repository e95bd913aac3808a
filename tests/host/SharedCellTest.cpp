// The cell shared by the copies of a host wrapper: disposed once, by the last
// copy to let go, whatever the order of copies, assignments and releases.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/SharedCell.h"

namespace {

std::vector<int> gDisposed;
void Dispose(int& value) noexcept { gDisposed.push_back(value); }
using Cell = SharedCell<int, &Dispose>;

class SharedCellTest : public ::testing::Test {
protected:
  void SetUp() override { gDisposed.clear(); }
};

TEST_F(SharedCellTest, TheLastCopyDisposesOnce) {
  {
    Cell a(1);
    Cell b = a;
    Cell c;
    c = b;
    a.Release();
    EXPECT_EQ(a.Get(), nullptr);
    b = Cell(2);  // b lets go of 1, which c still holds
    EXPECT_TRUE(gDisposed.empty());
    EXPECT_EQ(*c.Get(), 1);
    Cell moved = std::move(c);
    EXPECT_EQ(*moved.Get(), 1);
  }
  EXPECT_EQ(gDisposed, (std::vector<int>{1, 2}));
}

TEST_F(SharedCellTest, AssigningACellToItselfOrToAnEmptyOneKeepsWhatIsHeld) {
  {
    Cell a(7);
    Cell& same = a;
    a = same;
    EXPECT_EQ(*a.Get(), 7);
    Cell empty;
    empty = Cell();
    EXPECT_EQ(empty.Get(), nullptr);
    empty.Release();
    EXPECT_TRUE(gDisposed.empty());
    a = empty;
    EXPECT_EQ(gDisposed, (std::vector<int>{7}));
    EXPECT_EQ(a.Get(), nullptr);
  }
  EXPECT_EQ(gDisposed, (std::vector<int>{7}));
}

}  // namespace
