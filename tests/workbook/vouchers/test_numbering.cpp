// Voucher words and numbers: the configured word, 凭证号 taken apart, and the number a new
// voucher of a month gets, also in months whose vouchers are not in number order.

#include "fixture.h"

#include "workbook/vouchers/numbering.h"
#include "platform/sheet/model.h"

#include <gtest/gtest.h>

using namespace vouchertest;
namespace nb = vouchers::numbering;

namespace {

TEST(VoucherNumbering, ConfiguredWordFromRow18) {
    struct Case {
        const char* c20;
        const char* word;
    } const cases[] = {{"", "记-"}, {"记", "记"}, {"收-", "收-"}, {" 转- ", "转-"}};
    for (const Case& c : cases) {
        VoucherBook b;
        b.setting(18, QString::fromUtf8(c.c20));
        EXPECT_EQ(nb::configuredWord(*b.wb), QString::fromUtf8(c.word)) << c.c20;
    }
    sheet::Application app;
    EXPECT_EQ(nb::configuredWord(*app.Add()), QStringLiteral("记-"));   // no settings sheet
    EXPECT_EQ(nb::chosenWord(true, QStringLiteral("收-")), QStringLiteral("转-"));
    EXPECT_EQ(nb::chosenWord(false, QStringLiteral("收-")), QStringLiteral("收-"));
}

TEST(VoucherNumbering, ParseAndNumberUnderAWord) {
    struct Case {
        const char* text;
        const char* word;   // parse's word
        int number;         // parse's number
        const char* under;
        int underNumber;
    } const cases[] = {
        {"记-05", "记-", 5, "记-", 5},   {" 记-12 ", "记-", 12, "记-", 12}, {"转12", "转", 12, "转", 12},
        {"记-12", "记-", 12, "转-", 0},  {"记-12", "记-", 12, "记", 0},     // a sign is no number
        {"记-", "记-", 0, "记-", 0},     {"", "", 0, "记-", 0},             {"记-3a", "记-3a", 0, "记-", 3},
        {"收-7", "收-", 7, "收-", 7},    {"123", "", 123, "记-", 0},
    };
    for (const Case& c : cases) {
        const nb::VoucherNo no = nb::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(no.word, QString::fromUtf8(c.word)) << c.text;
        EXPECT_EQ(no.number, c.number) << c.text;
        EXPECT_EQ(nb::numberUnder(QString::fromUtf8(c.text), QString::fromUtf8(c.under)), c.underNumber) << c.text;
    }
    EXPECT_EQ(nb::compose(QStringLiteral("记-"), 8), QStringLiteral("记-8"));
}

TEST(VoucherNumbering, NextNumberOfAMonth) {
    struct Case {
        const char* word;
        QStringList month;   // sheet order, the month's last line last
        int next;
    } const cases[] = {
        {"记-", {}, 1},                                                  // a month without lines
        {"记-", {"记-1", "记-1", "记-2", "记-12"}, 13},                     // in order
        {"记-", {"记-1", "记-9", "记-3"}, 4},                              // out of order, last + 1 free
        {"记-", {"记-1", "记-4", "记-3"}, 5},                              // out of order, last + 1 taken
        {"转-", {"记-1", "记-12"}, 1},                                     // another word on the last line
        {"转-", {"转-1", "记-2"}, 2},                                      // ... whose + 1 the month holds
        {"转-", {"转-1", "转-2", "转-6"}, 7},
        {"收-", {"收-2", "收-10"}, 11},
        {"记-", {"记-1", ""}, 2},                                          // an empty last number, 1 taken
        {"记-", {"记-2", ""}, 1},                                          // ... 1 free
    };
    for (const Case& c : cases)
        EXPECT_EQ(nb::nextNumber(QString::fromUtf8(c.word), c.month), c.next) << c.month.join(',').toStdString();
}

} // namespace
