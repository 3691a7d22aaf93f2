/* sse_fixture.cpp: code built for SSE2 on purpose, so that the test of
** x87_only.sh can show that the scan finds what it looks for. */
double sse_fixture_scale(const double *values, int count, double factor)
{
    double sum = 0.0;
    for (int i = 0; i < count; i++)
        sum += values[i] * factor;
    return sum;
}

unsigned sse_fixture_control(void)
{
    unsigned csr;
    __asm__ volatile("stmxcsr %0" : "=m"(csr));
    return csr;
}
