#include "service/emailscan.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

service::ScanResult scanAll(const QStringList& units, const QStringList& excluded = {}) {
    service::ScanResult r;
    for (const QString& u : units) service::scanUnit(u, excluded, r);
    return r;
}

} // namespace

// One table of unit texts through the scan: what it finds (the result text, CR before the
// first address and ";" CR before each further one) and how many.
TEST(EmailScan, UnitTexts) {
    struct Case {
        const char* name;
        QStringList units;
        QString result;
        int count;
        QStringList excluded = {};
    };
    const std::vector<Case> cases = {
        {"plain address", {"请联系 zhang_san@example.com 谢谢"}, "\rzhang_san@example.com", 1},
        {"dot before @: the part after it", {"john.smith@example.com"}, "\rsmith@example.com", 1},
        {"@ first: skipped, later address too", {"@all bob@site.com"}, "", 0},
        {".com before @: skipped", {"see www.site.com or li@b.cn"}, "", 0},
        {".cn then .com within 30: runs to the .com", {"wang@mail.cn 另见 x.com"}, "\rwang@mail.cn 另见 x.com", 1},
        {".com beyond 30: skipped", {"wang@mail.cn and then a long way to x.com"}, "", 0},
        {"15 characters before @ at most", {"abcdefghijklmnopqrstu@ex.com"}, "\rghijklmnopqrstu@ex.com", 1},
        {"upper case .COM", {"SALES@EXAMPLE.COM"}, "\rSALES@EXAMPLE.COM", 1},
        {".com at position 5: too early", {"ab@c.com"}, "", 0},
        {".com at position 6", {"abc@d.com"}, "\rabc@d.com", 1},
        {"excluded provider", {"12345@qq.com", "li@corp.com"}, "\rli@corp.com", 1, {"@qq"}},
        {"a substring of one collected is not added", {"tom@example.com", "om@example.com"}, "\rtom@example.com", 1},
        {"nor one on its second @", {"ab@x@cd.com", "zz x@cd.com", "    @cd.com"}, "\rab@x@cd.com", 1},
        {"the same letters as a new address", {"tom@example.com", "tom@example.co.com"}, "\rtom@example.com;\rtom@example.co.com", 2},
        {"three addresses", {"a1@one.com", "b2@two.com", "c3@three.com"}, "\ra1@one.com;\rb2@two.com;\rc3@three.com", 3},
        {"no @", {"nothing here.com"}, "", 0},
    };
    for (const Case& c : cases) {
        const service::ScanResult r = scanAll(c.units, c.excluded);
        EXPECT_EQ(r.text, c.result) << c.name;
        EXPECT_EQ(r.count, c.count) << c.name;
    }
}

// The test whether the result already holds a candidate finds what a plain substring test of
// the result text finds, also for parts of an address collected earlier: a shorter part
// before the "@", one on a second "@", one ending at an earlier ".COM", mixed cases. Units made
// of a few letters that make up such parts, compared with a reference scan on the plain text.
TEST(EmailScan, HoldsWhatThePlainTextHolds) {
    const auto reference = [](const QStringList& units) {
        service::ScanResult r;
        for (const QString& t : units) {
            service::ScanResult one;
            service::scanUnit(t, {}, one);
            if (one.count == 0) continue;
            const QString candidate = one.text.mid(1);
            if (r.text.contains(candidate)) continue;
            r.text += (r.text.isEmpty() ? QStringLiteral("\r") : QStringLiteral(";\r")) + candidate;
            ++r.count;
        }
        return r;
    };
    const QString pieces[] = {"a", "b_", "x", "@", "@", ".com", ".COM", ".", "c", "om", " ", "-", "9"};
    quint32 seed = 12345;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    QStringList units;
    for (int i = 0; i < 20000; ++i) {
        QString t;
        for (quint32 k = 0, n = 2 + next(9); k < n; ++k) t += pieces[next(std::size(pieces))];
        units << t;
    }
    const service::ScanResult r = scanAll(units);
    const service::ScanResult expected = reference(units);
    EXPECT_GT(expected.count, 100);
    EXPECT_EQ(r.count, expected.count);
    EXPECT_EQ(r.text, expected.text);
}

TEST(EmailScan, ExcludedProvidersSetting) {
    EXPECT_EQ(service::parseExcludedProviders(QString()), QStringList());
    EXPECT_EQ(service::parseExcludedProviders(QStringLiteral("@qq; @163,@126 @sina")), (QStringList{"@qq", "@163", "@126"}));
    EXPECT_EQ(service::parseExcludedProviders(QStringLiteral("qq;@;@sohu")), QStringList{"@sohu"});
}

// Units of a page: an address in a link and in a table cell is found through its block, a
// script's text is never read, and each paragraph is a unit of its own after the whole text.
TEST(EmailScan, UnitsFromHtml) {
    const QString html = QStringLiteral(
        "<html><head><script>var e = \"hidden@evil.com\";</script><style>p{}</style></head><body>"
        "<p>写信给 <a href=\"mailto:x\">li_si@example.com</a> 即可</p>"
        "<table><tr><td>名称</td><td>wu@corp.com</td></tr></table>"
        "<ul><li>列表 zhou@list.com</li></ul><img src=\"file:///etc/hosts\"></body></html>");
    const QStringList units = service::scanUnits(html);
    ASSERT_FALSE(units.isEmpty());
    EXPECT_FALSE(units.join('\n').contains(QStringLiteral("hidden@")));
    EXPECT_TRUE(units.contains(QStringLiteral("li_si@example.com")));   // the link's own fragment
    const service::ScanResult r = scanAll(units);
    EXPECT_EQ(r.text, QStringLiteral("\rli_si@example.com;\rwu@corp.com;\rzhou@list.com"));
    EXPECT_EQ(r.count, 3);
}

// A page's charset: the answer's header first, else the page's meta, else UTF-8.
TEST(EmailScan, DecodesGbkAndUtf8Pages) {
    const QString text = QStringLiteral("<html><head><meta charset=\"gbk\"></head><body><p>联系：zhao@example.com</p></body></html>");
    QStringEncoder gbk("GB18030");
    const QByteArray gbkBytes = gbk(text);
    EXPECT_EQ(service::decodePage(gbkBytes, QByteArray()), text);
    QString noMeta = text;
    noMeta.remove(QStringLiteral("<meta charset=\"gbk\">"));
    EXPECT_EQ(service::decodePage(QByteArray(gbk(noMeta)), "text/html; charset=GB2312"), noMeta);
    EXPECT_EQ(service::decodePage(noMeta.toUtf8(), "text/html"), noMeta);
    EXPECT_EQ(scanAll(service::scanUnits(service::decodePage(gbkBytes, QByteArray()))).text, QStringLiteral("\rzhao@example.com"));
}

// The run as the boxes ask for it: numbered pages only with a placeholder, the box ticked and
// both numbers; the page limits and order refuse before anything is read.
TEST(EmailScan, RunPlans) {
    struct Case {
        const char* name;
        QString address;
        bool ticked;
        QString first, last;
        QStringList addresses;
        QString stop;
    };
    const QString t = QStringLiteral("http://h.test/t-(*)-1.html");
    const QStringList pages30to34 = {"http://h.test/t-30-1.html", "http://h.test/t-31-1.html", "http://h.test/t-32-1.html",
                                     "http://h.test/t-33-1.html", "http://h.test/t-34-1.html"};
    const std::vector<Case> cases = {
        {"pages 30-34", t, true, "30", "34", pages30to34, ""},
        {"full-width placeholder", QStringLiteral("http://h.test/t-（*）-1.html"), true, "30", "34", pages30to34, ""},
        {"both: only (*) replaced", QStringLiteral("http://h.test/t-(*)-（*）.html"), true, "7", "7", {"http://h.test/t-7-（*）.html"}, ""},
        {"rounded numbers", t, true, " 29.5abc", "30.5", {"http://h.test/t-30-1.html"}, ""},
        {"reversed", t, true, "34", "30", {}, QStringLiteral("错误提示：录入的开始页码大于结束页码，请重新输入。")},
        {"101 pages", t, true, "0", "100", {}, QStringLiteral("一次最多提取 100 页，请缩小页码范围。")},
        {"negative page", t, true, "-1", "3", {}, QStringLiteral("页码应在 0 到 32767 之间。")},
        {"beyond 32767", t, true, "32760", "40000", {}, QStringLiteral("页码应在 0 到 32767 之间。")},
        {"unticked: as typed", t, false, "30", "34", {t}, ""},
        {"no last page: as typed", t, true, "30", "", {t}, ""},
        {"no scheme", QStringLiteral("bbs.test/a.html"), false, "", "", {"http://bbs.test/a.html"}, ""},
        {"a port is no scheme", QStringLiteral("localhost:8080/a"), false, "", "", {"http://localhost:8080/a"}, ""},
        {"file address", QStringLiteral("file:///etc/hosts"), false, "", "", {}, QStringLiteral("网址无效：file:///etc/hosts")},
        {"ftp address", QStringLiteral("ftp://h.test/a"), false, "", "", {}, QStringLiteral("网址无效：ftp://h.test/a")},
        {"empty", QString(), false, "", "", {}, QStringLiteral("网址无效：")},
    };
    for (const Case& c : cases) {
        const service::RunPlan p = service::planRun(c.address, c.ticked, c.first, c.last);
        EXPECT_EQ(p.addresses, c.addresses) << c.name;
        EXPECT_EQ(p.stop, c.stop) << c.name;
    }
}
