// The text engine's arrays: growth, insertion and removal, conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "textengine/pnu/Array.h"
#include "textengine/pnu/PNUAlloc.h"

using PNU::Array;
using PNU::StaticArray;

namespace {

using Units = std::vector<unsigned short>;
// Copies the elements into a vector, so that a failed comparison prints both lists. The copy uses
// the standard allocator and leaves the counts of the test's allocator as they were.
Units Of(const Array<unsigned short>& a) { return Units(a.Data(), a.Data() + a.Count()); }

// Counts every block, so that a test sees what is left.
class CountingAllocator : public PNU::Allocator {
public:
  void* Allocate(size_t size) override {
    // A null answer is how this allocator reports that memory ran out. Nothing is recorded for it,
    // so neither live nor allocations changes.
    if (failNext) return nullptr;
    void* p = std::malloc(size);
    live[p] = size;
    ++allocations;
    return p;
  }
  void Free(void* block) override {
    // erase answers 1 for a block that Allocate handed out and that is still live. A second Free
    // of the same block, or one of a foreign pointer, answers 0 and fails the test.
    EXPECT_EQ(live.erase(block), 1u);
    std::free(block);
  }
  // The blocks now in use with their sizes in bytes. The map's own nodes come from the standard
  // allocator and so do not show up in it.
  std::map<void*, size_t> live;
  int allocations = 0;
  // Stays in force until the test clears it, so it fails every allocation in between and not just
  // one.
  bool failNext = false;
};

// Puts a fresh CountingAllocator behind the arrays for the length of one test, so the counts start
// at zero each time.
class TextArrays : public ::testing::Test {
protected:
  void SetUp() override { previous_ = PNUSetAllocator(&allocator); }
  // Runs after the test body has returned, when the arrays local to the body are already
  // destroyed. A block still live here was therefore leaked. The previous allocator goes back
  // first, because this one dies with the fixture.
  void TearDown() override {
    PNUSetAllocator(previous_);
    EXPECT_TRUE(allocator.live.empty()) << allocator.live.size() << " blocks left";
  }
  CountingAllocator allocator;

private:
  PNU::Allocator* previous_ = nullptr;
};

// The 32 inline units must be used up before the allocator is asked for anything. The 33rd append
// moves the text to a block of 64, and checking units 31 and 32 shows that the old units came
// along and the new one follows them.
TEST_F(TextArrays, StaticArrayTakes32UnitsInlineAndGrowsTo64) {
  StaticArray<unsigned short, 32> text;
  for (int i = 0; i < 32; ++i) text.Append('a');
  EXPECT_EQ(allocator.allocations, 0);
  EXPECT_TRUE(text.IsInline());
  EXPECT_FALSE(text.OwnsStorage());
  text.Append('b');
  EXPECT_EQ(text.Capacity(), 64);
  EXPECT_TRUE(text.OwnsStorage());
  EXPECT_EQ(text.Count(), 33);
  EXPECT_EQ(text[32], 'b');
  EXPECT_EQ(text[31], 'a');
}

// From a capacity of 0 the first append makes room for 8, the default growth step. A requested
// step of 100000 is cut to 32767, the largest signed 16-bit value.
TEST_F(TextArrays, EmptyArrayGrowsToItsGrowthStep) {
  Array<unsigned short> text;
  text.Append('x');
  EXPECT_EQ(text.Capacity(), 8);
  EXPECT_EQ(text.GrowthStep(), 8);
  Array<char> clamped(0, 100000);
  EXPECT_EQ(clamped.GrowthStep(), 32767);
}

// The range runs from first up to, but not including, last: 1..3 takes 'b' and 'c' out of "abcd".
// An empty or reversed range, a negative first and a first at or past the count change nothing,
// while a last past the count is cut to it, so 2..99 removes 'c' and 'd'.
TEST_F(TextArrays, RemoveRangeIgnoresBadBoundsAndClampsTheEnd) {
  struct Case {
    int32_t first, last;
    Units left;
  };
  const Case cases[] = {{2, 2, {'a', 'b', 'c', 'd'}}, {3, 1, {'a', 'b', 'c', 'd'}}, {-1, 2, {'a', 'b', 'c', 'd'}},
                        {1, 3, {'a', 'd'}},           {2, 99, {'a', 'b'}},          {4, 9, {'a', 'b', 'c', 'd'}},
                        {0, 4, {}}};
  for (const Case& c : cases) {
    Array<unsigned short> text("abcd");
    text.RemoveRange(c.first, c.last);
    EXPECT_EQ(Of(text), c.left) << c.first << ".." << c.last;
  }
}

// The source pointer points into the array that is about to grow. Eight units plus four do not fit
// a capacity of 8, so the storage moves, and the source units have to be read before the old block
// is gone or shifted.
TEST_F(TextArrays, InsertingFromTheArraysOwnStorageSurvivesGrowth) {
  Array<unsigned short> text("abcdefgh");  // exactly full at capacity 8
  ASSERT_EQ(text.Capacity(), text.Count());
  text.InsertRange(2, text.Data() + 1, 4);  // "bcde" into the gap at 2
  EXPECT_EQ(Of(text), (Units{'a', 'b', 'b', 'c', 'd', 'e', 'c', 'd', 'e', 'f', 'g', 'h'}));
  Array<unsigned short> more("abcdefgh");
  // Here the one unit that is repeated is the array's own last one, which the insertion at 0 would
  // push away.
  more.InsertCopies(0, more.Data() + 7, 3);
  EXPECT_EQ(Of(more), (Units{'h', 'h', 'h', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  // Two units from index 1 would end at index 3, past the count of 2, so a source inside the array
  // is held to the array's bounds.
  Array<unsigned short> tail("ab");
  EXPECT_THROW(tail.InsertRange(0, tail.Data() + 1, 2), std::out_of_range);
}

// A refusal is an exception thrown before anything is changed, which the last check confirms.
// Positions and counts answer out_of_range, impossible constructor arguments invalid_argument. The
// constructor takes capacity, growth step, buffer and count, so the first bad one asks for 5
// elements in room for 4.
TEST_F(TextArrays, PositionsOutsideTheArrayAreRefused) {
  Array<unsigned short> text("ab");
  unsigned short x = 'x';
  EXPECT_THROW(text.InsertCopies(3, &x, 1), std::out_of_range);
  EXPECT_THROW(text.InsertCopies(-1, &x, 1), std::out_of_range);
  EXPECT_THROW(text.InsertRange(0, &x, -1), std::out_of_range);
  EXPECT_THROW(Array<char>(4, 8, nullptr, 5), std::invalid_argument);
  EXPECT_THROW(Array<char>(-1, 8), std::invalid_argument);
  EXPECT_EQ(Of(text), (Units{'a', 'b'}));
}

// One element plus INT32_MAX more would make 2147483648, one above what a signed 32-bit count
// holds. The sum has to be refused before it wraps and before memory is requested.
TEST_F(TextArrays, GrowthBeyondTheSignedRangeIsRefused) {
  Array<char> bytes;
  char c = 'c';
  bytes.InsertCopies(0, &c, 1);
  EXPECT_THROW(bytes.InsertCopies(0, &c, INT32_MAX), std::length_error);
  EXPECT_EQ(bytes.Count(), 1);
}

// The array is full at 8, so the append needs a new block. The old block may be given up only once
// the new one exists, otherwise the text would be lost with the exception.
TEST_F(TextArrays, ExhaustedAllocatorThrowsAndKeepsTheArray) {
  Array<unsigned short> text("abcdefgh");
  allocator.failNext = true;
  EXPECT_THROW(text.Append('i'), std::bad_alloc);
  allocator.failNext = false;
  EXPECT_EQ(Of(text), (Units{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

// Release sets the count to 0 but keeps a borrowed buffer and its capacity. The next append
// therefore writes to buffer[0] again, without a call to the allocator.
TEST_F(TextArrays, BorrowedBufferStaysAfterRelease) {
  unsigned short buffer[4] = {'a', 'b', 0, 0};
  Array<unsigned short> text(4, 8, buffer, 2);
  EXPECT_FALSE(text.OwnsStorage());
  text.Release();
  EXPECT_EQ(text.Count(), 0);
  EXPECT_EQ(text.Storage(), buffer);
  EXPECT_EQ(text.Capacity(), 4);
  text.Append('z');
  EXPECT_EQ(buffer[0], 'z');
  EXPECT_EQ(allocator.allocations, 0);
}

// The ten units live in an allocated block, which Reset must free before it takes up the caller's
// buffer. The check on live runs inside the test because the destructor would no longer know that
// block. The last argument becomes the growth step.
TEST_F(TextArrays, ResetReleasesTheOldStorage) {
  Array<unsigned short> text("abcdefghij");
  unsigned short buffer[2];
  text.Reset(2, buffer, 0, 2, 4);
  EXPECT_TRUE(allocator.live.empty());
  EXPECT_EQ(text.Storage(), buffer);
  EXPECT_EQ(text.GrowthStep(), 4);
}

TEST_F(TextArrays, CopiesAndAssignmentsCarryTheElements) {
  Array<unsigned short> source("hello");
  Array<unsigned short> copy(source);
  EXPECT_EQ(Of(copy), Of(source));
  StaticArray<unsigned short, 32> small("hi");
  StaticArray<unsigned short, 32> smallCopy(small);
  EXPECT_EQ(Of(smallCopy), (Units{'h', 'i'}));
  Array<unsigned short> target("ab");
  target = source;
  EXPECT_EQ(Of(target), Of(source));
  // Assigning an array to itself must not free or empty the storage it is about to copy from.
  target = target;
  EXPECT_EQ(Of(target), Of(source));
}

TEST_F(TextArrays, TextConstructors) {
  // The literal is split because 'a' is a hexadecimal digit and would otherwise become part of the
  // escape. The byte 0xE9 must become the unit 0x00E9; sign extension of a char would make it
  // 0xFFE9.
  EXPECT_EQ(Of(Array<unsigned short>("\xE9" "a")), (Units{0xE9, 'a'}));
  EXPECT_EQ(Of(Array<unsigned short>(u"\u20AC!")), (Units{0x20AC, '!'}));
  // A code point above U+FFFF becomes two units: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits
  // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00. A value past U+10FFFF has no such
  // pair and becomes U+FFFD.
  EXPECT_EQ(Of(Array<unsigned short>(U"\U0001F600x")), (Units{0xD83D, 0xDE00, 'x'}));
  EXPECT_EQ(Of(Array<unsigned short>(U"\x110000")), (Units{0xFFFD}));
  Array<char> bytes;
  // The conversion from a byte array stops at the first zero byte, so the 'c' behind it is
  // dropped.
  for (char c : {'a', 'b', '\0', 'c'}) bytes.Append(c);
  EXPECT_EQ(Of(Array<unsigned short>(bytes)), (Units{'a', 'b'}));
  // The cast picks the constructor for char text. A null pointer there counts as an empty text.
  EXPECT_EQ(Array<unsigned short>(static_cast<const char*>(nullptr)).Count(), 0);
  Array<unsigned short> text("x");
  text.Append8Bit("yz");
  EXPECT_EQ(Of(text), (Units{'x', 'y', 'z'}));
}

TEST_F(TextArrays, BytesAndCStrings) {
  Array<unsigned short> text;
  text.Append(0x41);
  text.Append(0x1234);
  Array<char> bytes;
  text.ToBytes(bytes);
  ASSERT_EQ(bytes.Count(), 4);
  // The unit 0x41 gives one byte, 0x1234 gives two with the low one first, and a zero fills the
  // fourth place. The count remains two bytes per unit, as ByteLength says.
  EXPECT_EQ(std::vector<char>(bytes.Data(), bytes.Data() + 4), (std::vector<char>{0x41, 0x34, 0x12, 0x00}));
  EXPECT_EQ(text.ByteLength(), 4);

  char out[8];
  std::memset(out, '#', sizeof out);
  // The size includes the closing zero, so 3 leaves room for "AB". With a size of 0 not even the
  // zero may be written, which the '#' put back into out[0] shows.
  Array<unsigned short>("ABCD").ToCString(out, 3);
  EXPECT_STREQ(out, "AB");
  out[0] = '#';
  Array<unsigned short>("ABCD").ToCString(out, 0);
  EXPECT_EQ(out[0], '#');
}

// The limit of 3 and the returned 3 both count the closing zero: two units and the zero are
// written, and the 9 in the fourth place stays. A limit of zero or less answers 0.
TEST_F(TextArrays, CopyUnits) {
  unsigned short out[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(Array<unsigned short>("abcde").CopyUnits(out, 3), 3);
  EXPECT_EQ(Units(out, out + 4), (Units{'a', 'b', 0, 9}));
  EXPECT_EQ(Array<unsigned short>("abcde").CopyUnits(out, 0), 0);
  EXPECT_EQ(Array<unsigned short>("abcde").CopyUnits(out, -5), 0);
}

// The first differing unit decides, and the answer is the difference of the two units. If one text
// begins with the other, the shorter one is less and the answer is -1 or 1. CompareN looks no
// further than n units, and a limit beyond the shorter text finds "AB" and "ABC" equal.
TEST_F(TextArrays, CompareAndCompareN) {
  Array<unsigned short> ab("AB"), abc("ABC"), ac("AC");
  EXPECT_EQ(ab.Compare(abc), -1);
  EXPECT_EQ(abc.Compare(ab), 1);
  EXPECT_EQ(ab.Compare(Array<unsigned short>("AB")), 0);
  EXPECT_EQ(ab.Compare(ac), 'B' - 'C');
  EXPECT_EQ(ab.CompareN(abc, 5), 0);
  EXPECT_EQ(ac.CompareN(abc, 1), 0);
  EXPECT_EQ(ac.CompareN(abc, 2), 'C' - 'B');
}

// Two live blocks, one for the array object and one for its units: new on an array goes through
// the hook as well. Without the delete, TearDown would report both.
TEST_F(TextArrays, ArraysMadeWithNewUseTheHook) {
  auto* text = new Array<unsigned short>("abc");
  EXPECT_EQ(allocator.live.size(), 2u);
  delete text;
}

}  // namespace
