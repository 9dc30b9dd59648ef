/*
 * Checks the bounds-checked tables and the numeric helpers from vb_math. A table has inclusive
 * lower and upper bounds for each dimension, raises a subscript error outside them, and rounds
 * real subscripts half to even. It reads zero in every element when created, after clear and after
 * redim, while redim_preserve keeps the elements in the overlap of the old and new bounds. The
 * later tests check storage behaviour: a reference taken before the first write still sees that
 * write, copies are independent of their source, and a table that has been moved from is empty.
 */
#include "platform/checked_table.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/vb_math.h"

namespace tavo {
namespace {

TEST(CheckedTable, BoundsAreInclusiveAndOutsideRaisesSubscript)
{
    // Rows run from 0 to 8 and columns from 1 to 7, so (8, 7) is the last valid element and (0, 1)
    // the first.
    Table2<double> t{{0, 8}, {1, 7}};
    t(8, 7) = 2.5;
    EXPECT_EQ(t(8, 7), 2.5);
    EXPECT_EQ(t(0, 1), 0.0);
    // Each pair breaks exactly one bound: row 9 is above 8, row -1 is below 0, column 0 is below 1
    // and column 8 is above 7.
    for (auto [i, j] : std::vector<std::pair<int, int>>{{9, 1}, {-1, 1}, {0, 0}, {0, 8}}) {
        SCOPED_TRACE(::testing::Message() << i << "," << j);
        try {
            t(i, j) = 1.0;
            FAIL() << "no error";
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::subscript);
        }
    }
    // A table with no bounds has no valid subscript, not even 0.
    Table1<int> unsized;
    EXPECT_THROW(unsized(0), TavoError);
}

TEST(CheckedTable, RealSubscriptsRoundHalfToEven)
{
    Table1<int> t{{0, 4}};
    t(2.5) = 7;  // 2.5 -> 2
    t(3.5) = 9;  // 3.5 -> 4
    EXPECT_EQ(t(2), 7);
    EXPECT_EQ(t(4), 9);
    // 4.6 rounds to 5, which is above the upper bound 4.
    EXPECT_THROW(t(4.6), TavoError);
}

TEST(CheckedTable, RedimClearsAndPreserveKeepsOverlap)
{
    Table2<int> t{{0, 2}, {0, 2}};
    t(1, 1) = 5;
    t(2, 2) = 6;
    // (1, 1) lies in both the old and the new bounds and keeps its 5. (3, 0) is new and reads 0.
    // Column 2 is now outside the bounds, so (2, 2) raises.
    t.redim_preserve({{1, 3}, {0, 1}});
    EXPECT_EQ(t(1, 1), 5);
    EXPECT_EQ(t(3, 0), 0);
    EXPECT_THROW(t(2, 2), TavoError);
    // A plain redim zeroes every element, including those inside the old bounds.
    t.redim({{0, 3}, {0, 1}});
    EXPECT_EQ(t(1, 1), 0);
}

// Number tables take their zeros from fresh memory; every way back to zero must give zeros again,
// small tables (cleared in place) as well as large ones (given fresh storage).
template <typename T>
void expect_zeros_after_use(long cases, long items)
{
    SCOPED_TRACE(::testing::Message() << cases << " x " << items << ", " << sizeof(T) << " bytes");
    // Bounds are inclusive, so the table holds (cases + 1) × (items + 1) elements.
    Table2<T> t{{0, cases}, {0, items}};
    const auto fill_all = [&] {
        for (long c = 0; c <= cases; ++c)
            for (long i = 0; i <= items; ++i) t(c, i) = static_cast<T>(c + i + 1);
    };
    const auto zeros = [&] {
        long n = 0;
        for (long c = 0; c <= cases; ++c)
            for (long i = 0; i <= items; ++i) n += t(c, i) == T{} ? 1 : 0;
        return n;
    };
    // For (2, 5) this is 3 × 6 = 18 elements.
    const long all = (cases + 1) * (items + 1);
    EXPECT_EQ(zeros(), all);
    fill_all();
    t.clear();
    EXPECT_EQ(zeros(), all);
    fill_all();
    t.redim({{0, cases}, {0, items / 2}});
    // Shrinking and then growing again must not bring back the old values in the regrown columns.
    t.redim({{0, cases}, {0, items}});
    EXPECT_EQ(zeros(), all);
    fill_all();
    // The column count doubles. The old last column keeps its value, and the new columns read
    // zero.
    t.redim_preserve({{0, cases}, {0, 2 * items}});
    EXPECT_EQ(t(cases, items), static_cast<T>(cases + items + 1));
    EXPECT_EQ(t(cases, items + 1), T{});
    EXPECT_EQ(t(cases, 2 * items), T{});
}

TEST(CheckedTable, NumberTablesAreZeroAfterClearAndRedimAtEverySize)
{
    // The small and large sizes take different ways back to zero. 20 × 10000 gives 21 × 10001 =
    // 210021 elements.
    expect_zeros_after_use<std::int16_t>(2, 5);
    expect_zeros_after_use<double>(2, 5);
    expect_zeros_after_use<double>(20, 10000);
    expect_zeros_after_use<float>(20, 10000);
    expect_zeros_after_use<std::int16_t>(20, 10000);
}

// A number table takes its storage at the first subscript, through a const table as well: a
// reference read before the first write must see the write. Copies are whole and independent,
// used or not, and a table moved from is empty.
TEST(CheckedTable, ReferencesCopiesAndMovesKeepTheElements)
{
    for (long items : {5L, 10000L}) {  // calloc'd and page-backed storage
        SCOPED_TRACE(items);
        Table2<double> t{{0, 20}, {0, items}};
        const Table2<double>& read = t;
        // The first subscript is made through const access, before any write, so it must already
        // settle where the element lives.
        const double& early = read(3, items);
        EXPECT_EQ(early, 0.0);
        t(3, items) = 2.5;
        // The same reference sees the later write, so the write must use the storage that the
        // const read settled on.
        EXPECT_EQ(early, 2.5);

        // This table is copied before any subscript, so its copy must still have the full bounds:
        // rows 1 to 2, where (0, 0) raises.
        Table2<double> unused{{1, 2}, {0, items}};
        Table2<double> unused_copy = unused;
        EXPECT_EQ(unused_copy.size(), unused.size());
        EXPECT_EQ(unused_copy(2, items), 0.0);
        EXPECT_THROW(unused_copy(0, 0), TavoError);

        Table2<double> copy = t;
        copy(3, items) = 7.0;
        EXPECT_EQ(t(3, items), 2.5);
        // Copy assignment replaces the 7.0 written into the copy with t's 2.5.
        copy = t;
        EXPECT_EQ(copy(3, items), 2.5);

        Table2<double> moved = std::move(copy);
        EXPECT_EQ(moved(3, items), 2.5);
        EXPECT_EQ(copy.size(), 0U);  // NOLINT(bugprone-use-after-move): moved-from is empty
        EXPECT_THROW(copy(3, items), TavoError);

        // Rows shrink to 0 to 3 while the columns grow by one. The kept element survives, and the
        // new column reads zero.
        t.redim_preserve({{0, 3}, {0, items + 1}});
        EXPECT_EQ(t(3, items), 2.5);
        EXPECT_EQ(t(3, items + 1), 0.0);
        t.clear();
        EXPECT_EQ(t(3, items), 0.0);
    }
}

TEST(VbMath, ConversionsRoundHalfEvenAndOverflow)
{
    struct Row {
        double in;
        int out;
    };
    // Halves go to the even neighbour (0.5 → 0, 2.5 → 2, -2.5 → -2), and other values go to the
    // nearest integer (-0.6 → -1).
    for (Row r : {Row{0.5, 0}, Row{1.5, 2}, Row{2.5, 2}, Row{-2.5, -2}, Row{-0.6, -1},
                  Row{32767.4, 32767}}) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(to_int16(r.in), r.out);
        EXPECT_EQ(to_int32(r.in), r.out);
    }
    // 32767.5 rounds to 32768, one above the int16 maximum. -32769 is one below the minimum.
    EXPECT_THROW(to_int16(32767.5), TavoError);
    EXPECT_THROW(to_int16(-32769), TavoError);
    EXPECT_EQ(to_int32(40000.0), 40000);
    // 3e9 is above the int32 maximum of 2147483647.
    EXPECT_THROW(to_int32(3.0e9), TavoError);
    // vb_int rounds toward minus infinity, so -1.5 gives -2.
    EXPECT_EQ(vb_int(-1.5), -2.0);
    EXPECT_EQ(sgn(-3.0), -1.0);
    EXPECT_THROW(checked_divide(1.0, 0.0), TavoError);
    // Even a tiny negative argument is refused, not taken as zero.
    EXPECT_THROW(checked_sqrt(-1e-12), TavoError);
}

}  // namespace
}  // namespace tavo
