// The copy of a workbook account set into a new database account set on a generated book
// (2,000 accounts, small enterprise), opened as a user opens it: the whole conversion at
// 200,000 and 1,000,000 voucher lines (goal at 1M: under 4 s for the whole command, peak
// under 400 MB), with its read, derive, check and write parts as counters (milliseconds).
// Beside it two floors: the same records, prepared beforehand, only written (the file's own
// cost through the same appender, one transaction, the index), and the plain insert: the rows
// as the file stores them, bound straight to one prepared statement per table in one
// transaction, then the same indexes. "Smoke" runs use a small book.
// Run the 1M cases alone: --benchmark_filter=1000000

#include "convert/copier.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "tools/bookgen/bigbook.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <variant>
#include <vector>

namespace {

sheet::Workbook* openBook(sheet::Application& app, int accounts, int lines) {
    bookgen::BigBookOptions options;
    options.system = 0;
    return bookgen::openBigBook(app, accounts, lines, 2025, options);
}

void runConversion(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    sheet::Workbook* book = openBook(app, accounts, lines);
    QTemporaryDir folder;
    int n = 0;
    convert::Times sum;
    for (auto _ : st) {
        const convert::Outcome o = convert::convertWorkbook(*book, 0, folder.filePath(QStringLiteral("转换%1.mdb").arg(++n)));
        if (!o.ok) {
            st.SkipWithError(o.message.toUtf8().constData());
            break;
        }
        sum.read += o.times.read;
        sum.derive += o.times.derive;
        sum.check += o.times.check;
        sum.write += o.times.write;
    }
    const double runs = n ? n : 1;
    st.counters["read_ms"] = double(sum.read) / runs;
    st.counters["derive_ms"] = double(sum.derive) / runs;
    st.counters["check_ms"] = double(sum.check) / runs;
    st.counters["write_ms"] = double(sum.write) / runs;
}

// The write alone: the records built and checked before the clock starts.
void runWriteFloor(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    sheet::Workbook* book = openBook(app, accounts, lines);
    convert::SourceSheets sheets;
    convert::readSheets(*book, convert::workbookToDatabasePlan(), &sheets);
    const convert::Prepared prepared = convert::prepareRecords(sheets, common::AccountingSystem::SmallEnterprise, convert::workbookToDatabasePlan());
    sheets.blocks.clear();
    QTemporaryDir folder;
    int n = 0;
    for (auto _ : st) convert::writeAccountSet(folder.filePath(QStringLiteral("写入%1.mdb").arg(++n)), prepared);
}

// A stored value as the engine takes it.
using Plain = std::variant<std::monostate, sqlite3_int64, double, std::string>;
struct PlainTable {
    QString table;
    int width = 0;
    std::vector<Plain> values;
};

// The rows of every table of a written account set, read back as they are stored.
std::vector<PlainTable> storedRows(const QString& path) {
    std::vector<PlainTable> out;
    db::Connection c(path);
    for (const db::TableDef& def : store::accountSetTables()) {
        PlainTable t;
        t.table = def.name;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = (QStringLiteral("SELECT * FROM ") + db::quoteIdentifier(def.name)).toUtf8();
        if (sqlite3_prepare_v2(c.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) continue;
        t.width = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int k = 0; k < t.width; ++k) switch (sqlite3_column_type(st, k)) {
                case SQLITE_INTEGER: t.values.emplace_back(sqlite3_column_int64(st, k)); break;
                case SQLITE_FLOAT: t.values.emplace_back(sqlite3_column_double(st, k)); break;
                case SQLITE_NULL: t.values.emplace_back(std::monostate()); break;
                default:
                    t.values.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, k)),
                                                      std::size_t(sqlite3_column_bytes(st, k))));
                }
        sqlite3_finalize(st);
        out.push_back(std::move(t));
    }
    return out;
}

// The plain insert: the stored rows written again into a new file by one prepared statement
// per table in one transaction, then the voucher indexes as the conversion builds them.
void runPlainInsertFloor(benchmark::State& st, int accounts, int lines) {
    QTemporaryDir folder;
    std::vector<PlainTable> tables;
    {
        sheet::Application app;
        sheet::Workbook* book = openBook(app, accounts, lines);
        const QString first = folder.filePath(QStringLiteral("来源.mdb"));
        const convert::Outcome o = convert::convertWorkbook(*book, 0, first);
        if (!o.ok) {
            st.SkipWithError(o.message.toUtf8().constData());
            return;
        }
        tables = storedRows(first);
    }
    int n = 0;
    for (auto _ : st) {
        db::Connection::build(folder.filePath(QStringLiteral("插入%1.mdb").arg(++n)), [&](db::Connection& c) {
            db::Transaction tx(c);
            c.createTables(store::accountSetTables());
            for (const PlainTable& t : tables) {
                if (!t.width) continue;
                QStringList marks;
                for (int k = 0; k < t.width; ++k) marks << QStringLiteral("?");
                const QByteArray sql =
                    (QStringLiteral("INSERT INTO ") + db::quoteIdentifier(t.table) + QStringLiteral(" VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'))
                        .toUtf8();
                sqlite3_stmt* ins = nullptr;
                sqlite3_prepare_v2(c.handle(), sql.constData(), -1, &ins, nullptr);
                for (std::size_t i = 0; i < t.values.size(); i += std::size_t(t.width)) {
                    for (int k = 0; k < t.width; ++k) {
                        const Plain& v = t.values[i + std::size_t(k)];
                        if (const auto* x = std::get_if<sqlite3_int64>(&v)) sqlite3_bind_int64(ins, k + 1, *x);
                        else if (const auto* d = std::get_if<double>(&v)) sqlite3_bind_double(ins, k + 1, *d);
                        else if (const auto* s = std::get_if<std::string>(&v)) sqlite3_bind_text(ins, k + 1, s->data(), int(s->size()), SQLITE_STATIC);
                        else sqlite3_bind_null(ins, k + 1);
                    }
                    sqlite3_step(ins);
                    sqlite3_reset(ins);
                }
                sqlite3_finalize(ins);
            }
            c.execute(QStringLiteral("PRAGMA threads=%1").arg(std::clamp(QThread::idealThreadCount(), 1, 4)));
            c.execute(QStringLiteral("PRAGMA cache_size=-4096"));
            store::addVoucherIndexes(c);
            tx.commit();
        });
    }
}

void BM_ConvertSmoke(benchmark::State& st) { runConversion(st, 50, 400); }
void BM_Convert(benchmark::State& st) { runConversion(st, 2000, int(st.range(0))); }
void BM_ConvertWriteFloor(benchmark::State& st) { runWriteFloor(st, 2000, int(st.range(0))); }
void BM_ConvertPlainInsertFloor(benchmark::State& st) { runPlainInsertFloor(st, 2000, int(st.range(0))); }

BENCHMARK(BM_ConvertSmoke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertWriteFloor)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertPlainInsertFloor)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
