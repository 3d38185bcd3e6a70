/*
 * Narrows a test program to one group of its tests. selectGroup takes the group from the
 * arguments, finds the group's source files and replaces gtest's filter with the names of the
 * tests defined in them that the given filter also lets through. It must run after gtest has read
 * its own flags and before the tests run. The group is kept in one static string, which
 * currentGroup reads.
 */
#include "support/test_groups.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace zt::test {

namespace {

// Stays empty until selectGroup meets the flag; empty means that no group was asked for.
QString& group() {
    static QString name;
    return name;
}

// gtest's patterns: "*" any text, "?" any one character, nothing else special.
bool matchesAny(const QString& name, const QString& patterns) {
    // Empty parts are skipped, so an empty pattern list matches nothing; matchesFilter relies on
    // this when there is no negative part.
    for (const QString& p : patterns.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QString re;
        for (const QChar c : p)
            re += c == QLatin1Char('*') ? QStringLiteral(".*") : c == QLatin1Char('?') ? QStringLiteral(".") : QRegularExpression::escape(QString(c));
        if (QRegularExpression(QRegularExpression::anchoredPattern(re)).match(name).hasMatch()) return true;
    }
    return false;
}

// A source's path as its compiler was given it: absolute in a unity unit, relative to the
// build folder for a source compiled alone.
QString cleanFile(const char* file) { return QDir::cleanPath(QDir(QStringLiteral(ZT_BUILD_ROOT)).absoluteFilePath(QString::fromUtf8(file))); }

} // namespace

QString currentGroup() { return group(); }

bool matchesFilter(const QString& name, const QString& filter) {
    // The first "-" divides the filter: "A.*-A.Slow" takes A.Fast but not A.Slow, and "-A.Slow"
    // alone takes everything else.
    const qsizetype dash = filter.indexOf(QLatin1Char('-'));
    QString positive = dash < 0 ? filter : filter.left(dash);
    const QString negative = dash < 0 ? QString() : filter.mid(dash + 1);
    if (positive.isEmpty()) positive = QStringLiteral("*");
    return matchesAny(name, positive) && !matchesAny(name, negative);
}

bool selectGroup(int* argc, char** argv) {
    const char* flag = "--zt-group=";
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) group() = QString::fromUtf8(argv[i] + std::strlen(flag));
        else argv[kept++] = argv[i];
    }
    *argc = kept;
    // Keeps argv ended by a null pointer after the group flag has been taken out.
    argv[kept] = nullptr;

    QSet<QString> allFiles, groupFiles;
    for (const GroupFile& f : zt::test::groupFiles()) {
        allFiles.insert(cleanFile(f.file));
        if (group() == QLatin1String(f.group)) groupFiles.insert(cleanFile(f.file));
    }
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const QString given = QString::fromStdString(GTEST_FLAG_GET(filter));
    QStringList chosen;
    int inGroup = 0;
    bool ok = true;
    // Runs through all tests even without a group, so that a test whose source is in no group is
    // reported in a full run too.
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const QString file = cleanFile(info.file());
            const QString name = QString::fromUtf8(info.test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info.name());
            if (!allFiles.contains(file)) {
                std::fprintf(stderr, "%s (%s) belongs to no test group of this program\n", qPrintable(name), qPrintable(file));
                ok = false;
            }
            if (group().isEmpty() || !groupFiles.contains(file)) continue;
            // Counted before the filter is applied: a group whose tests are all filtered out is
            // not mistaken for one without tests.
            ++inGroup;
            // a "-" would start the filter's negative part: any one character stands for it
            if (matchesFilter(name, given)) chosen << QString(name).replace(QLatin1Char('-'), QLatin1Char('?'));
        }
    }
    // Without a group the filter stays as given.
    if (group().isEmpty()) return ok;
    if (inGroup == 0) {
        std::fprintf(stderr, "test group %s has no tests in this program\n", qPrintable(group()));
        return false;
    }
    // nothing chosen: a filter no test matches, as gtest itself would have it
    GTEST_FLAG_SET(filter, chosen.isEmpty() ? std::string("-*") : chosen.join(QLatin1Char(':')).toStdString());
    return ok;
}

} // namespace zt::test
