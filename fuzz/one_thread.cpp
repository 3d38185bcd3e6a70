// Linked into the fuzz targets only: the sheet layer sizes its thread pools by the processor
// count. Under the address checker every thread costs more than the small inputs a fuzzer
// makes take to read, and threads make the coverage of one input vary from run to run, so
// the targets report one processor (their parallel paths still run, on one thread).
#include <thread>

unsigned int std::thread::hardware_concurrency() noexcept { return 1; }
