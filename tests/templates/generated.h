#pragma once
// The generated files, written once per test run into a scratch folder.
#include "templates/generator.h"
#include "templates/voucher_print_templates.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace zt::test {

inline const QString& generatedFolder() {
    static ScratchDir dir;
    static const bool written = [] {
        tpl::writeTemplates(dir.path());
        tpl::writeSamples(dir.path(), QStringLiteral(ZT_SAMPLE_DIR));
        return true;
    }();
    (void)written;
    static const QString path = dir.path();
    return path;
}

inline QString generatedFile(const QString& name) { return QDir(generatedFolder()).filePath(name); }

// The generated workbooks LibreOffice converts to text, every sheet into its own file
// "<file's base name>-<sheet>.csv".
inline const QStringList& convertedByLibreOffice() {
    static const QStringList files{QStringLiteral("01reruzirizedudo2010.xlsm"), QStringLiteral("11moshushujubiao2010.xlsm"),
                                   QStringLiteral("21moshushujubiao2010.xlsm"), QStringLiteral("31moshushujubiao2010.xlsm"),
                                   QStringLiteral("示例账套.xlsx"), tpl::kPrintWorkbook};
    return files;
}

struct LibreOfficeText {
    QString folder, log;
};

// One LibreOffice run converts them all, once per test run: its start-up costs several times
// what converting one more workbook does. The log is the whole run's.
inline const LibreOfficeText& generatedAsText() {
    static ScratchDir dir;
    static const LibreOfficeText text = [] {
        QStringList args{QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
                         QStringLiteral("--outdir"), dir.path()};
        for (const QString& name : convertedByLibreOffice()) {
            const QString copy = dir.file(name);
            QFile::copy(generatedFile(name), copy);
            args << copy;
        }
        LibreOfficeText t{dir.path(), QString()};
        runLibreOffice(dir.path(), args, &t.log);
        return t;
    }();
    return text;
}

} // namespace zt::test
