/*
 * Reduces a workbook to lines of tab-separated text, so that a round trip can be judged by
 * comparing two strings; a property the dump leaves out can change unnoticed. The first dump is
 * taken before any dirty flag is set and before the save, and the second comes from a new
 * Application. Refusals arrive as SheetError, and their meaning depends on the step that throws.
 * The round trips of one process share one folder and fixed file names in it, so they must run one
 * after another.
 */
#include "fuzz/roundtrip.h"

#include "platform/sheet/celldump.h"
#include "platform/sheet/filestate.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace sheet;

namespace fuzz {

namespace {

// Control characters are shown as \xNN, so that a difference in them can be seen.
QString esc(const QString& s) {
    // The backslash is doubled so that a cell with the literal text \x09 and a cell with a real
    // tab give different dumps. Tabs and line breaks inside a value become \x09 and \x0a, so they
    // can't pass for the dump's own separators.
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        if (ch == '\\') out += QStringLiteral("\\\\");
        else if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) out += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'));
        else out += ch;
    }
    return out;
}


// What a user can see of the workbook and what the file layer models: the cells as
// `sheettool dump` lists them, then merges, links, comments and names.
QString dump(Workbook& wb) {
    QString text;
    QTextStream out(&text);
    for (int i = 1; i <= wb.SheetCount(); ++i) {
        Worksheet* ws = wb.Sheets(i);
        out << "sheet\t" << esc(ws->Name()) << '\t' << int(ws->Visible()) << '\n';
        out << cellLines(*ws, esc);
        // the order of these in the file carries no meaning
        QStringList extras;
        for (const Area& a : ws->merges) extras << QStringLiteral("merge\t%1,%2:%3,%4").arg(a.r1).arg(a.c1).arg(a.r2).arg(a.c2);
        for (const Hyperlink& h : ws->Hyperlinks())
            extras << QStringLiteral("link\t%1,%2:%3,%4\t").arg(h.ref.r1).arg(h.ref.c1).arg(h.ref.r2).arg(h.ref.c2)
                          + QStringList{esc(h.location), esc(h.address), esc(h.display), esc(h.tooltip)}.join('\t');
        for (const Comment& c : ws->Comments())
            extras << QStringLiteral("comment\t%1,%2\t").arg(c.row).arg(c.col) + esc(c.text) + '\t' + esc(c.author);
        extras.sort();
        for (const QString& e : extras) out << e << '\n';
        out << "panes\t" << ws->frozenRows() << ',' << ws->frozenColumns() << '\n';
    }
    // A name without a scope gets an empty field, which keeps a workbook name apart from a sheet's
    // name of the same spelling.
    QStringList names;
    for (const DefinedName& n : wb.Names())
        names << QStringList{QStringLiteral("name"), esc(n.name), n.scope ? esc(n.scope->Name()) : QString(), esc(n.refersTo),
                             n.hidden ? QStringLiteral("hidden") : QString()}.join('\t');
    names.sort();
    for (const QString& n : names) out << n << '\n';
    out << "date1904\t" << wb.Date1904() << '\n';
    out.flush();
    return text;
}

// Sets the change flags by hand and edits no content, so the dump taken beforehand still describes
// what the saved file must hold.
void rewriteEverything(Workbook& wb) {
    sheet::xlsx::fileOf(wb).structureDirty = true;
    for (int i = 1; i <= wb.SheetCount(); ++i) {
        Worksheet* ws = wb.Sheets(i);
        ws->touch();
        auto& f = sheet::xlsx::fileOf(*ws);
        f.colsDirty = f.mergesDirty = f.protDirty = f.pageDirty = f.viewDirty = f.linksDirty = true;
        f.condDirty = f.outlineDirty = f.tablesDirty = f.commentsDirty = f.shapesDirty = true;
        f.formulasChanged = f.panesDirty = true;
    }
}

// Only the variable's presence counts: ZT_FUZZ_VERBOSE=0 turns the output on too.
bool verbose() { return std::getenv("ZT_FUZZ_VERBOSE") != nullptr; }

[[noreturn]] void fail(const char* what, const QString& first, const QString& second) {
    // the first differing line of each dump, then both whole
    const QStringList a = first.split('\n'), b = second.split('\n');
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::fprintf(stderr, "\n==== round trip: %s\n---- first open, line %lld: %s\n---- after saving: %s\n", what,
                 static_cast<long long>(i + 1), i < a.size() ? a[i].toUtf8().constData() : "(end)",
                 i < b.size() ? b[i].toUtf8().constData() : "(end)");
    if (verbose())
        std::fprintf(stderr, "---- first dump\n%s---- second dump\n%s", first.toUtf8().constData(), second.toUtf8().constData());
    // Abort makes the fuzzer record the input as a finding. It runs no destructors, so the work
    // folder stays on disk.
    std::abort();
}

} // namespace

const QString& workDir() {
    // Made on the first call and kept until normal exit, so ZT_FUZZ_TMP is read once. The X's are
    // replaced by random characters, which gives parallel processes separate folders.
    static std::unique_ptr<QTemporaryDir> dir = [] {
        QString base = qEnvironmentVariable("ZT_FUZZ_TMP");
        if (base.isEmpty()) base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/zt-fuzz-XXXXXX"));
    }();
    static const QString path = dir->path();
    return path;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A short write counts as a failure too, since a cut-off file would test something other than
    // the input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
        std::abort();
    }
}

bool roundTrip(const QString& path, bool saveAsXlsm, bool rewriteAll) {
    // for looking into a finding: ZT_FUZZ_SAVE=xlsx|xlsm, ZT_FUZZ_REWRITE=0|1 override the input's choice
    const QString forcedSuffix = qEnvironmentVariable("ZT_FUZZ_SAVE");
    // Any non-empty value other than xlsm selects .xlsx.
    if (!forcedSuffix.isEmpty()) saveAsXlsm = forcedSuffix == QLatin1String("xlsm");
    if (qEnvironmentVariableIsSet("ZT_FUZZ_REWRITE")) rewriteAll = qEnvironmentVariableIntValue("ZT_FUZZ_REWRITE") != 0;
    const QString saved = workDir() + (saveAsXlsm ? QStringLiteral("/saved.xlsm") : QStringLiteral("/saved.xlsx"));
    QString first;
    {
        Application app;
        Workbook* wb = nullptr;
        try {
            wb = app.Open(path);
            first = dump(*wb);
            if (verbose()) std::fprintf(stderr, "---- opened\n%s", first.toUtf8().constData());
        } catch (const SheetError& e) {
            if (verbose()) std::fprintf(stderr, "refused on open: %s\n", e.message().toUtf8().constData());
            // An error thrown while dumping lands here as well and counts as a refused open.
            return false;
        }
        if (rewriteAll) rewriteEverything(*wb);
        try {
            wb->SaveAs(saved);
        } catch (const SheetError& e) {
            // a workbook that opened but cannot be saved is refused, not damaged
            if (verbose()) std::fprintf(stderr, "refused on save: %s\n", e.message().toUtf8().constData());
            return true;
        }
    }
    QString second;
    try {
        Application app;
        second = dump(*app.Open(saved));
    } catch (const SheetError& e) {
        fail("the saved file is refused", first, QStringLiteral("refused: ") + e.message());
    }
    if (first != second) fail("the dumps differ", first, second);
    // Reached only when the dumps agree; after a mismatch the saved file is still there to look
    // into.
    QFile::remove(saved);
    return true;
}

} // namespace fuzz
