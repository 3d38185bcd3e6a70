// sheettool: look into workbook files with the sheet layer.
//   sheettool dump [--recalc] FILE...  every sheet, then one line per non-empty cell;
//                                      --recalc calculates every formula first; with more
//                                      than one file each comes after a line "file<TAB>PATH",
//                                      a file that cannot be read gives "error<TAB>MESSAGE"
//                                      and exit code 1 once the others are dumped
//   sheettool roundtrip IN OUT   open and save without edits
//   sheettool time FILE          load and save times (as opened, then every sheet
//                                rewritten, into FILE.time-save.xlsx) and the cell count
// Like the other tools, it never writes over a workbook someone has open for editing.
//   sheettool open FILE          open only and print the load time, for timing the
//                                whole process
#include "platform/sheet/calc.h"
#include "platform/sheet/celldump.h"
#include "platform/sheet/model.h"
#include "platform/sheet/numfmt.h"
#include "tools/cli/commandtable.h"
#include "tools/cli/outputs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

using namespace sheet;

namespace {

QString escapeField(const QString& field) {
    QString s = field;
    s.replace('\\', QStringLiteral("\\\\")).replace('\t', QStringLiteral("\\t")).replace('\n', QStringLiteral("\\n")).replace('\r', QStringLiteral("\\r"));
    return s;
}

int dump(const QString& path, bool recalc) {
    Application app;
    Workbook* wb = app.Open(path);
    if (recalc) recalculateAll(*wb);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    for (int i = 1; i <= wb->SheetCount(); ++i) {
        Worksheet* ws = wb->Sheets(i);
        const char* vis = ws->Visible() == xlSheetVisible ? "visible" : ws->Visible() == xlSheetHidden ? "hidden" : "veryhidden";
        out << "sheet\t" << escapeField(ws->Name()) << '\t' << vis << '\n';
        out << cellLines(*ws, escapeField);
    }
    return 0;
}

// One process for many files, as the conformance test reads hundreds: starting a process
// costs more than dumping a small book.
int dumpEach(const QStringList& paths, bool recalc) {
    int failed = 0;
    for (const QString& path : paths) {
        std::fflush(stdout);
        std::printf("file\t%s\n", escapeField(path).toUtf8().constData());
        std::fflush(stdout);
        try {
            dump(path, recalc);
        } catch (const SheetError& e) {
            std::printf("error\t%s\n", escapeField(e.message()).toUtf8().constData());
            std::fprintf(stderr, "%s: %s\n", path.toUtf8().constData(), e.message().toUtf8().constData());
            failed = 1;
        }
    }
    std::fflush(stdout);
    return failed;
}

long residentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

int timeFile(const QString& path) {
    const long before = residentKb();
    Application app;
    QElapsedTimer t;
    t.start();
    Workbook* wb = app.Open(path);
    const qint64 loadMs = t.elapsed();
    const long after = residentKb();
    std::size_t cells = 0, valueCells = 0, modelBytes = 0;
    for (int i = 1; i <= wb->SheetCount(); ++i) {
        const Worksheet* ws = wb->Sheets(i);
        cells += ws->cells.cellCount();
        modelBytes += ws->cells.memoryBytes();
        ws->cells.forEachRow([&](int, const Row& row) {
            for (const Cell& c : row.cells) valueCells += c.type != CellType::Empty || row.formulaOf(c.col) ? 1 : 0;
        });
    }
    // as opened, then every sheet rewritten, as after an edit
    const QString out = path + QStringLiteral(".time-save.xlsx");
    t.restart();
    cli::saveAs(*wb, out);
    const qint64 unchangedMs = t.elapsed();
    for (int i = 1; i <= wb->SheetCount(); ++i) wb->Sheets(i)->touch();
    t.restart();
    cli::saveAs(*wb, out);
    const qint64 saveMs = t.elapsed();
    QFile::remove(out);
    std::printf("load_ms\t%lld\nsave_unchanged_ms\t%lld\nsave_ms\t%lld\ncells\t%zu\nrss_growth_bytes_per_cell\t%.1f\ncell_store_bytes_per_cell\t%.1f\n",
                static_cast<long long>(loadMs), static_cast<long long>(unchangedMs), static_cast<long long>(saveMs), cells,
                cells ? (after - before) * 1024.0 / double(cells) : 0.0, cells ? double(modelBytes) / double(cells) : 0.0);
    // cells with a value or formula (the others carry only a format)
    std::printf("value_cells\t%zu\nrss_growth_bytes_per_value_cell\t%.1f\n", valueCells,
                valueCells ? (after - before) * 1024.0 / double(valueCells) : 0.0);
    return 0;
}

const char* const kUsage = "usage: sheettool dump [--recalc] FILE... | roundtrip IN OUT | time FILE | open FILE\n";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() == 2 && cli::asksForHelp(args[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        if (args.size() > 2 && args[1] == QLatin1String("dump")) {
            const bool recalc = args[2] == QLatin1String("--recalc");
            const QStringList files = args.mid(recalc ? 3 : 2);
            const bool optionAmongFiles = std::any_of(files.begin(), files.end(), [](const QString& f) { return f.startsWith(QLatin1String("--")); });
            if (files.size() == 1 && !optionAmongFiles) return dump(files[0], recalc);
            if (files.size() > 1 && !optionAmongFiles) return dumpEach(files, recalc);
        }
        if (args.size() == 4 && args[1] == QLatin1String("roundtrip")) {
            Application app;
            cli::saveAs(*app.Open(args[2]), args[3]);
            return 0;
        }
        if (args.size() == 3 && args[1] == QLatin1String("time")) return timeFile(args[2]);
        if (args.size() == 3 && args[1] == QLatin1String("open")) {
            Application app;
            QElapsedTimer t;
            t.start();
            app.Open(args[2]);
            std::printf("load_ms\t%lld\n", static_cast<long long>(t.elapsed()));
            return 0;
        }
    } catch (const SheetError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
