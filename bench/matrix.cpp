// Matrix work done on every node visit: the product, and the push /
// multiply / pop of the modelview stack.
#include <benchmark/benchmark.h>

#include "engine/math/kmMath.h"

static void BM_Mat4Multiply(benchmark::State& state)
{
    kmMat4 a, b, out;
    kmVec3 axis = {0, 0, 1};
    kmMat4RotationAxisAngle(&a, &axis, 0.3f);
    kmMat4Translation(&b, 4, 5, 6);
    for (auto _ : state) {
        kmMat4Multiply(&out, &a, &b);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4Multiply);

static void BM_NodeVisitTransform(benchmark::State& state)
{
    kmMat4 node;
    kmMat4Translation(&node, 10, 20, 0);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    for (auto _ : state) {
        kmGLPushMatrix();
        kmGLMultMatrix(&node);
        kmGLPopMatrix();
    }
    kmGLFreeAll();
}
BENCHMARK(BM_NodeVisitTransform);

BENCHMARK_MAIN();
