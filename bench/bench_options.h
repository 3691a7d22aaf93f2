/* bench_options.h: how much the benchmark measures, from its command line. */
#ifndef BENCH_OPTIONS_H
#define BENCH_OPTIONS_H

#include <string>

struct BenchOptions {
    int repetitions = 21; /* of each measurement, after one warm-up */
    int updates = 100000; /* update routines per repetition */
    int frames = 40;      /* drawn frames per repetition */
    int cpu = -1;         /* the core to run on; -1: the idlest allowed */
    bool modules = true;  /* what to measure (--only) */
    bool updates_part = true;
    bool frames_part = true;
    std::string module_dir; /* where the .gau files are */
    std::string json_path;  /* results.json */
};

#endif
