#pragma once
// The first run of a benchmark's command after its book was opened, as users meet it, reported
// as the counter first_ms beside the mean of the later runs: call done() once the first
// iteration's command has returned (before anything untimed that follows it).

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace benchfirst {

class FirstRun {
public:
    explicit FirstRun(benchmark::State& st) : st_(st) { clock_.start(); }
    void done() {
        if (reported_) return;
        st_.counters["first_ms"] = double(clock_.nsecsElapsed()) / 1e6;
        reported_ = true;
    }

private:
    benchmark::State& st_;
    QElapsedTimer clock_;
    bool reported_ = false;
};

} // namespace benchfirst
