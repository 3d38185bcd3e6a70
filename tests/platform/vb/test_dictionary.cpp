// The ordered dictionary: key identity, VB's errors, order after removal, iteration.

#include <gtest/gtest.h>
#include "platform/vb/dictionary.h"
#include "vb_test_util.h"

using namespace vb;
using vbtest::errorOf;

// Numeric keys compare by value whatever their C++ type, while text stays apart from numbers and
// is case-sensitive.
TEST(DictKey, Identity) {
    EXPECT_EQ(DictKey(5), DictKey(5.0));
    EXPECT_EQ(DictKey(qint64(5)), DictKey::number(5));
    EXPECT_EQ(DictKey(5L), DictKey(5u));
    EXPECT_NE(DictKey("5"), DictKey(5));
    EXPECT_NE(DictKey("a"), DictKey("A"));
    EXPECT_EQ(DictKey(0.0), DictKey(-0.0));
    // Equal keys must hash alike, or a lookup with -0.0 would miss an entry stored under 0.0.
    EXPECT_EQ(DictKey(0.0).hash(), DictKey(-0.0).hash());
    // Unlike a plain double, a NaN key equals itself; otherwise such an entry could not be found
    // again.
    EXPECT_EQ(DictKey(std::nan("")), DictKey(std::nan("")));
    EXPECT_EQ(DictKey(QStringLiteral("科目")), DictKey("科目"));
    EXPECT_EQ(DictKey(2.5).toString(), QStringLiteral("2.5"));
    EXPECT_EQ(DictKey::fromVariant(Variant("5")), DictKey("5"));
    EXPECT_EQ(DictKey::fromVariant(Variant(5)), DictKey(5.0));
    // An Empty variant becomes the empty text key, while Null is refused with error 94.
    EXPECT_EQ(DictKey::fromVariant(Variant()), DictKey(""));
    EXPECT_EQ(errorOf([] { DictKey::fromVariant(Variant::null()); }), 94);
}

TEST(Dictionary, AddExistsItemRemove) {
    Dictionary<int> d;
    d.Add("a", 1);
    d.Add(5, 2);
    d.Add("5", 3);
    EXPECT_EQ(d.Count(), 3);
    // 5.0 is the same key as the 5 already there, so Add refuses it; "5" above went in as a third
    // entry.
    EXPECT_EQ(errorOf([&] { d.Add(5.0, 9); }), 457);
    EXPECT_EQ(errorOf([&] { d.Add("a", 9); }), 457);
    EXPECT_EQ(VbError(457).description(), QStringLiteral("该关键字已经与该集合的一个元素相关联"));
    EXPECT_TRUE(d.Exists("a"));
    EXPECT_FALSE(d.Exists("A"));
    EXPECT_EQ(d.Item(5), 2);
    EXPECT_EQ(d.Item("5"), 3);
    EXPECT_EQ(d.value("missing", -1), -1);
    EXPECT_EQ(d.find("missing"), nullptr);
    EXPECT_EQ(d.Count(), 3);                 // value() and find() do not add
    // Three ways to read a missing key: value() gives the fallback, at() raises 32811, and Item()
    // adds the key with a default value, which brings the count to 4.
    EXPECT_EQ(errorOf([&] { d.at("missing"); }), 32811);
    EXPECT_EQ(d.Item("missing"), 0);         // VB: reading a missing key adds it
    EXPECT_EQ(d.Count(), 4);
    // The index operator gives a reference to the stored value, so 1 becomes 11 in place.
    d["a"] += 10;
    EXPECT_EQ(d.at("a"), 11);
    d.Remove(5);
    EXPECT_FALSE(d.Exists(5));
    EXPECT_EQ(errorOf([&] { d.Remove(5); }), 32811);
    EXPECT_EQ(d.Keys(), (QList<DictKey>{DictKey("a"), DictKey("5"), DictKey("missing")}));
    EXPECT_EQ(d.Items(), (QList<int>{11, 3, 0}));
    d.Add(5, 7);                             // re-added keys go to the end
    EXPECT_EQ(d.Keys().back(), DictKey(5));
    d.RemoveAll();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_TRUE(d.Keys().isEmpty());
    EXPECT_FALSE(d.Exists("a"));
    d.Add("a", 1);
    EXPECT_EQ(d.Count(), 1);
}

TEST(Dictionary, OrderSurvivesManyRemovals) {
    Dictionary<QString> d;
    for (int i = 0; i < 1000; ++i)
        d.Add(i, QString::number(i));
    // Two keys of every three go, leaving the 334 multiples of 3 from 0 to 999 in the order they
    // were added.
    for (int i = 0; i < 1000; ++i)
        if (i % 3 != 0)
            d.Remove(i);                     // forces compaction on the way
    QList<DictKey> expected;
    for (int i = 0; i < 1000; i += 3)
        expected.append(DictKey(i));
    EXPECT_EQ(d.Keys(), expected);
    int n = 0;
    for (const auto& e : d) {
        EXPECT_EQ(e.key, DictKey(n));
        EXPECT_EQ(e.value, QString::number(n));
        n += 3;
    }
    // n grows by 3 for each entry, so 1002 shows that the loop met 334 entries, the last being
    // 999.
    EXPECT_EQ(n, 1002);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(d.Exists(i), i % 3 == 0) << i;
    // The non-const iterator hands out references, so the change reaches the stored values.
    for (auto& e : d)
        e.value += QStringLiteral("!");
    EXPECT_EQ(d.at(999), QStringLiteral("999!"));
}

TEST(Dictionary, ChurnKeepsLookupsRight) {
    // Add and remove in waves so deleted index marks pile up and get swept.
    Dictionary<int> d;
    // Each round adds 500 keys and removes 450, keeping those whose number is a multiple of 10.
    // That leaves 50 a round, 1000 in the end, with round 0 still in front.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 500; ++i)
            d.Add(QStringLiteral("k%1_%2").arg(round).arg(i), i);
        for (int i = 0; i < 500; ++i)
            if (i % 10 != 0)
                d.Remove(QStringLiteral("k%1_%2").arg(round).arg(i));
    }
    EXPECT_EQ(d.Count(), 20 * 50);
    EXPECT_TRUE(d.Exists(QStringLiteral("k19_490")));
    EXPECT_FALSE(d.Exists(QStringLiteral("k19_491")));
    EXPECT_EQ(d.Keys().front(), DictKey(QStringLiteral("k0_0")));
}

TEST(Dictionary, HundredThousandKeys) {
    Dictionary<double> d;
    d.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        d.Add(QStringLiteral("1001%1").arg(i), i * 0.5);
    EXPECT_EQ(d.Count(), 100000);
    // Looks up 101 keys spread over the range, from 0 to 99700.
    for (int i = 0; i < 100000; i += 997)
        EXPECT_EQ(d.at(QStringLiteral("1001%1").arg(i)), i * 0.5);
    // This would be the key for i = 100000, one past the last one added.
    EXPECT_FALSE(d.Exists(QStringLiteral("1001100000")));
}

TEST(Dictionary, TextCompareAndKeyRename) {
    Dictionary<int> d(CompareMode::Text);
    d.Add("Cash", 1);
    EXPECT_TRUE(d.Exists("CASH"));
    EXPECT_EQ(errorOf([&] { d.Add("cash", 2); }), 457);
    // The compare mode is fixed once there are entries; the empty dictionary at the end may still
    // change it.
    EXPECT_EQ(errorOf([&] { d.setCompareMode(CompareMode::Binary); }), 5);
    d.Add("Bank", 2);
    // A rename keeps the entry's value and its place in the order.
    d.setKey("bank", "存款");
    EXPECT_EQ(d.Keys(), (QList<DictKey>{DictKey("Cash"), DictKey("存款")}));
    EXPECT_EQ(d.at("存款"), 2);
    EXPECT_FALSE(d.Exists("Bank"));
    EXPECT_EQ(errorOf([&] { d.setKey("存款", "CASH"); }), 457);
    EXPECT_EQ(errorOf([&] { d.setKey("nothing", "x"); }), 32811);
    // Under text compare the new name matches only the entry being renamed, so it is no clash.
    // DictKey's own comparison is case-sensitive, so the next check proves that the stored
    // spelling changed.
    d.setKey("cash", "CASH");
    EXPECT_EQ(d.Keys().front(), DictKey("CASH"));
    Dictionary<int> empty;
    empty.setCompareMode(CompareMode::Text);
    EXPECT_EQ(empty.compareMode(), CompareMode::Text);
}
