/*
 * Turns clock milliseconds into a seed; the odd multiplier keeps different milliseconds distinct.
 */
#include "audit/randomsource.h"

#include <QDateTime>

namespace audit {

RandomSource RandomSource::fromClock() { return RandomSource(std::uint64_t(QDateTime::currentMSecsSinceEpoch()) * 1000003ull); }

} // namespace audit
