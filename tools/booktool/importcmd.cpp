#include "tools/booktool/importcmd.h"

#include "import/recognise.h"
#include "import/state.h"
#include "platform/ui/core/errortrap.h"
#include "tools/booktool/openbook.h"

#include <QFileInfo>
#include <cstdio>

namespace booktool {

namespace {

int columnsCommand(const QStringList& args) {
    const bool journal = args.size() == 3 && args[2] == QLatin1String("journal");
    const bool balance = args.size() == 3 && args[2] == QLatin1String("staged-balance");
    if (!journal && !balance) {
        std::fprintf(stderr, "用法：\n  booktool import-columns 账套文件 journal|staged-balance\n");
        return 2;
    }
    if (!QFileInfo::exists(args[1])) {
        std::fprintf(stderr, "找不到账套文件“%s”。\n", qPrintable(args[1]));
        return 1;
    }
    import::StagingRecognition found;
    const bool done = ui::runCommand([&] {
        sheet::Workbook* wb = openAccountSet(args[1]);
        import::ImportColumnMap& map = import::state().g_importColumns;
        found = journal ? import::RecogniseJournalColumns(*wb, map) : import::RecogniseStagedBalanceColumns(*wb, map);
        for (const import::NamedField& f : journal ? import::journalFields() : import::stagedBalanceFields())
            std::printf("%s\t%d\n", f.name, int(map.*f.field));
        for (const QString& m : found.messages) std::printf("%s\n", qPrintable(m));
    });
    return done && !found.failed ? 0 : 1;
}

} // namespace

bool isImportCommand(const QString& cmd) { return cmd == QLatin1String("import-columns"); }

int importCommand(const QStringList& args) {
    if (args.value(0) == QLatin1String("import-columns")) return columnsCommand(args);
    return 2;
}

} // namespace booktool
