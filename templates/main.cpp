// templategen: writes the account-set template workbooks and the sample account sets.
//   templategen OUTPUT_FOLDER SAMPLE_DATA_FOLDER
#include "templates/generator.h"
#include "templates/sample.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

// Returns 2 for a wrong argument count, 1 for faulty data or an exception, 0 on success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    const QStringList args = app.arguments();
    // The program name counts as an argument, hence three for two folders.
    if (args.size() != 3) {
        err << "用法：templategen 输出文件夹 示例数据文件夹\n";
        return 2;
    }
    try {
        const tpl::SampleData sample = tpl::loadSample(args[2]);
        const QStringList faults = tpl::checkSample(sample);
        // The check comes before both writers, so faulty sample data stops the run before any
        // output is written.
        if (!faults.isEmpty()) {
            err << "示例账套数据有误：\n" << faults.join(QLatin1Char('\n')) << '\n';
            return 1;
        }
        tpl::writeTemplates(args[1]);
        tpl::writeSamples(args[1], args[2]);
    } catch (const std::exception& e) {
        err << QString::fromStdString(e.what()) << '\n';
        return 1;
    }
    return 0;
}
