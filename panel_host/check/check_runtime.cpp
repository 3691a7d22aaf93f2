/* check_runtime.cpp: placeholder until the run-time checks land. */
#include "check/check_runtime.h"

void check_runtime(const CheckRunOptions &, CheckFindings &) {}
