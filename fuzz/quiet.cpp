// Linked into the fuzz targets: the layers log what they refuse (damaged files, engine
// failures) as Qt messages, which a fuzzer would print thousands of times over its own
// output. They are dropped unless ZT_FUZZ_VERBOSE is set.
#include <QtGlobal>
#include <cstdlib>

namespace {

[[maybe_unused]] const bool quiet = [] {
    if (!std::getenv("ZT_FUZZ_VERBOSE")) qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return true;
}();

} // namespace
