/*
 * Checks the column-major 4x4 matrix and vector functions: multiplication with aliased outputs,
 * inversion, rotation, projection and look-at matrices, and the failure cases that return null and
 * leave the output as it was. Matrices are written in row order through fromRows and compared with
 * a tolerance relative to the expected value. The growable matrix stack is pushed past two growth
 * steps and emptied again. The GL-style stacks for modelview, projection and texture are created
 * on first use, freed by kmGLFreeAll, and worked independently through the current mode. Death
 * tests check that misuse stops the process with the library's assert messages.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/kmMath.h"

namespace matrix_test {

namespace {

const float kTol = 1e-5f;

// Values come in reading order and are stored column-major. Value i lands in row i/4, column i%4,
// at index 4*column+row, so the second value (i=1) goes to mat[4].
kmMat4 fromRows(std::initializer_list<float> rowMajor)
{
    kmMat4 m;
    int i = 0;
    for (float v : rowMajor) {
        m.mat[4 * (i % 4) + i / 4] = v;
        ++i;
    }
    return m;
}

kmMat4 identity()
{
    kmMat4 m;
    // kmMat4Identity returns its output pointer, which is dereferenced to return a copy.
    return *kmMat4Identity(&m);
}

kmMat4 translation(float x, float y, float z)
{
    kmMat4 m;
    return *kmMat4Translation(&m, x, y, z);
}

::testing::AssertionResult matNear(const kmMat4& a, const kmMat4& b, float tol = kTol)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.mat[i] - b.mat[i]) <= tol * std::fmax(1.f, std::fabs(b.mat[i]))))
            return ::testing::AssertionFailure() << "element " << i << ": " << a.mat[i] << " vs " << b.mat[i];
    return ::testing::AssertionSuccess();
}

kmVec3 apply(const kmMat4& m, float x, float y, float z)
{
    kmVec3 v = {x, y, z};
    // The vector serves as both input and output. The point is transformed with w=1, and the
    // result is divided by w.
    return *kmVec3TransformCoord(&v, &v, &m);
}

void expectVec(const kmVec3& v, float x, float y, float z, float tol = kTol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

kmMat4 glTop(kmGLEnum mode)
{
    kmMat4 m;
    kmGLGetMatrix(mode, &m);
    return m;
}

} // namespace

TEST(Matrix, MultiplyIsColumnMajorAndAllowsAliasing)
{
    kmMat4 s, p;
    kmMat4Scaling(&s, 2, 3, 4);
    const kmMat4 t = translation(1, 2, 3);
    // T x S scales first, then translates.
    expectVec(apply(*kmMat4Multiply(&p, &t, &s), 1, 1, 1), 3, 5, 7);
    expectVec(apply(*kmMat4Multiply(&p, &s, &t), 1, 1, 1), 4, 9, 16);

    const kmMat4 a = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const kmMat4 b = fromRows({2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 0, 1, 0, 2, 1, 0});
    // Worked entry: row 1 of a, (1,2,3,4), times column 1 of b, (2,0,1,0), gives 2+3 = 5.
    const kmMat4 ab = fromRows({5, 10, 5, 9, 17, 22, 13, 25, 29, 34, 21, 41, 41, 46, 29, 57});
    EXPECT_TRUE(matNear(*kmMat4Multiply(&p, &a, &b), ab));
    kmMat4 left = a, right = b;
    // The output may be the same matrix as the left or the right operand, and in the next check
    // all three alias at once.
    EXPECT_TRUE(matNear(*kmMat4Multiply(&left, &left, &b), ab));
    EXPECT_TRUE(matNear(*kmMat4Multiply(&right, &a, &right), ab));
    kmMat4 sq = a;
    // Worked entry: (1,2,3,4) dotted with column 1 of a, (1,5,9,13), gives 1+10+27+52 = 90.
    const kmMat4 aa = fromRows({90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600});
    EXPECT_TRUE(matNear(*kmMat4Multiply(&sq, &sq, &sq), aa));
}

TEST(Matrix, InverseAndSingularMatrices)
{
    kmMat4 r, s, m, inv, back;
    kmVec3 axis = {1, 2, 3};
    kmMat4RotationAxisAngle(&r, &axis, 0.7f);
    kmMat4Scaling(&s, 2, 0.5f, 3);
    const kmMat4 t = translation(10, -4, 2);
    // The inner product writes m and is then the right operand of the outer one, so m = T x R x S
    // is built in place.
    kmMat4Multiply(&m, &t, kmMat4Multiply(&m, &r, &s));
    // On success the inverse returns its output pointer, and the result is checked on both sides
    // of m.
    ASSERT_EQ(kmMat4Inverse(&inv, &m), &inv);
    EXPECT_TRUE(matNear(*kmMat4Multiply(&back, &m, &inv), identity(), 1e-5f));
    EXPECT_TRUE(matNear(*kmMat4Multiply(&back, &inv, &m), identity(), 1e-5f));

    // Zeros on the diagonal need pivoting.
    const kmMat4 perm = fromRows({0, 1, 0, 0, 0, 0, 2, 0, 4, 0, 0, 0, 0, 0, 0, 1});
    ASSERT_NE(kmMat4Inverse(&inv, &perm), nullptr);
    EXPECT_TRUE(matNear(*kmMat4Multiply(&back, &perm, &inv), identity()));

    const kmMat4 singular[] = {
        fromRows({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3}),  // a zero row
        fromRows({1, 0, 3, 4, 2, 0, 6, 8, 5, 0, 7, 8, 9, 0, 2, 3}),  // a zero column
        fromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    };
    for (const kmMat4& bad : singular) {
        // The output is filled beforehand so the check can see that a failed inversion returns
        // null and leaves it untouched.
        kmMat4 out = translation(7, 7, 7);
        EXPECT_EQ(kmMat4Inverse(&out, &bad), nullptr);
        EXPECT_TRUE(matNear(out, translation(7, 7, 7)));
    }
}

TEST(Matrix, RotationTranslationScaling)
{
    kmMat4 m;
    kmVec3 z = {0, 0, 5}; // normalised before use
    // A quarter turn about z takes the x axis to the y axis.
    expectVec(apply(*kmMat4RotationAxisAngle(&m, &z, 3.14159265f / 2), 1, 0, 0), 0, 1, 0);
    kmVec3 diag = {1, 1, 1};
    kmMat4RotationAxisAngle(&m, &diag, 2 * 3.14159265f / 3); // x -> y -> z -> x
    EXPECT_TRUE(matNear(m, fromRows({0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}), 1e-6f));

    const kmMat4 t = translation(1, 2, 3);
    // Column-major storage puts the translation in the last column, elements 12 to 14.
    EXPECT_EQ(t.mat[12], 1);
    EXPECT_EQ(t.mat[13], 2);
    EXPECT_EQ(t.mat[14], 3);
    EXPECT_TRUE(matNear(*kmMat4Scaling(&m, 2, 3, 4), fromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})));
}

TEST(Matrix, Projections)
{
    kmMat4 p;
    ASSERT_EQ(kmMat4PerspectiveProjection(&p, 60, 1.5f, 0.1f, 100), &p);
    kmMat4 expected;
    for (float& v : expected.mat) v = 0;
    expected.mat[0] = 1.15472394f; // cot(30 * 0.017453) / 1.5
    expected.mat[5] = 1.73208591f;
    // With near 0.1 and far 100, mat[10] is (far+near)/(near-far) = 100.1/-99.9. mat[14] is
    // 2*far*near/(near-far) = 20/-99.9, and mat[11] puts -z into w.
    expected.mat[10] = -1.002002f;
    expected.mat[11] = -1;
    expected.mat[14] = -0.2002002f;
    EXPECT_TRUE(matNear(p, expected));

    // Equal near and far, a zero aspect and a zero field of view each return null and leave the
    // output unchanged.
    struct Degenerate { float fov, aspect, zNear, zFar; } cases[] = {{60, 1.5f, 5, 5}, {60, 0, 1, 10}, {0, 1, 1, 10}};
    for (const auto& c : cases) {
        kmMat4 out = translation(7, 7, 7);
        EXPECT_EQ(kmMat4PerspectiveProjection(&out, c.fov, c.aspect, c.zNear, c.zFar), nullptr);
        EXPECT_TRUE(matNear(out, translation(7, 7, 7)));
    }

    kmMat4OrthographicProjection(&p, 0, 960, 0, 640, -1024, 1024);
    // The orthographic box 0..960 by 0..640 maps to -1..1. z is negated and divided by 1024, so
    // z=1024 gives -1 and z=-1024 gives 1.
    expectVec(apply(p, 960, 640, 0), 1, 1, 0);
    expectVec(apply(p, 0, 0, 1024), -1, -1, -1);
    expectVec(apply(p, 480, 320, -1024), 0, 0, 1);
    EXPECT_EQ(p.mat[15], 1);
    EXPECT_EQ(p.mat[3], 0);
}

TEST(Matrix, LookAt)
{
    kmMat4 m;
    kmVec3 eye = {0, 0, 5}, center = {0, 0, 0}, up = {0, 1, 0};
    // An eye at z=5 looking at the origin with y up only moves the world 5 back.
    EXPECT_TRUE(matNear(*kmMat4LookAt(&m, &eye, &center, &up), translation(0, 0, -5)));

    kmVec3 side = {5, 0, 0}, tallUp = {0, 10, 0};
    // The up vector's length does not matter; it has length 10 here. With the eye on +x, the
    // origin lies 5 ahead, world -z becomes the camera's right, and the eye's own x vanishes.
    kmMat4LookAt(&m, &side, &center, &tallUp);
    expectVec(apply(m, 0, 0, 0), 0, 0, -5);
    expectVec(apply(m, 0, 0, -1), 1, 0, -5);
    expectVec(apply(m, 5, 2, 0), 0, 2, 0);
}

TEST(Matrix, VectorsAndScalars)
{
    kmVec3 a, b, out;
    kmVec3Fill(&a, 1, 0, 0);
    kmVec3Fill(&b, 0, 1, 0);
    expectVec(*kmVec3Cross(&out, &a, &b), 0, 0, 1);
    // The output may alias the first operand.
    expectVec(*kmVec3Cross(&a, &a, &b), 0, 0, 1); // output may be an operand
    kmVec3Fill(&a, 3, 4, 12);
    EXPECT_FLOAT_EQ(kmVec3Length(&a), 13);
    expectVec(*kmVec3Normalize(&out, &a), 3.f / 13, 4.f / 13, 12.f / 13);
    expectVec(*kmVec3Subtract(&out, &a, &b), 3, 3, 12);
    EXPECT_EQ(kmVec3Assign(&a, &a), &a);
    expectVec(*kmVec3Assign(&out, &a), 3, 4, 12);
    kmVec3 zero = {0, 0, 0};
    kmVec3Normalize(&out, &zero);
    // A zero vector has length 0, and normalising it divides by that length, so the result is not
    // finite.
    EXPECT_FALSE(std::isfinite(out.x));

    // Division by w after the transform.
    kmMat4 p;
    kmMat4PerspectiveProjection(&p, 90, 1, 1, 3);
    kmVec3 v = {0, 0, -3};
    // For near 1 and far 3, a point at z=-3 gets z = -2*-3-3 = 3 and w = 3, which divides down to
    // depth 1.
    expectVec(*kmVec3TransformCoord(&v, &v, &p), 0, 0, 1);

    const kmMat4 m = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    kmVec4 w;
    kmVec4Fill(&w, 1, 0, -1, 2);
    // The vector is multiplied as a column with the output aliased. Row (1,2,3,4) dotted with
    // (1,0,-1,2) gives 1-3+8 = 6.
    kmVec4Transform(&w, &w, &m);
    EXPECT_FLOAT_EQ(w.x, 6);
    EXPECT_FLOAT_EQ(w.y, 14);
    EXPECT_FLOAT_EQ(w.z, 22);
    EXPECT_FLOAT_EQ(w.w, 30);

    EXPECT_EQ(kmSQR(-3), 9);
    EXPECT_EQ(kmDegreesToRadians(180), 3.14154005f); // 180 x 0.017453, not pi
}

TEST(MatrixStack, GrowsByFiftyWhenFullAndKeepsEveryEntry)
{
    km_mat4_stack s;
    km_mat4_stack_initialize(&s);
    EXPECT_EQ(s.capacity, 30);
    EXPECT_EQ(s.item_count, 0);
    EXPECT_EQ(s.top, nullptr);

    int pushed = 0;
    auto push = [&] {
        const kmMat4 m = translation(static_cast<float>(pushed), 0, 0);
        km_mat4_stack_push(&s, &m);
        ++pushed;
    };
    push();
    EXPECT_EQ(s.capacity, 30);
    while (pushed < 29) push();
    EXPECT_EQ(s.capacity, 30);
    // Growth happens on the push that fills the last slot, not on the next one, and each growth
    // adds 50.
    push(); // the 30th slot filled: grows at once
    EXPECT_EQ(s.item_count, 30);
    EXPECT_EQ(s.capacity, 80);
    // top points at the most recently pushed entry.
    EXPECT_EQ(s.top, &s.stack[29]);
    while (pushed < 80) push();
    EXPECT_EQ(s.capacity, 130);

    for (int i = pushed - 1; i >= 0; --i) {
        ASSERT_NE(s.top, nullptr);
        // Entries come back in reverse order, each with the x offset it was pushed with.
        ASSERT_EQ(s.top->mat[12], static_cast<float>(i));
        // A null output discards the popped matrix.
        km_mat4_stack_pop(&s, nullptr);
    }
    EXPECT_EQ(s.item_count, 0);
    EXPECT_EQ(s.top, nullptr);
    EXPECT_EQ(s.capacity, 130); // never shrinks

    // Release frees the storage and zeroes every field.
    km_mat4_stack_release(&s);
    EXPECT_EQ(s.capacity, 0);
    EXPECT_EQ(s.item_count, 0);
    EXPECT_EQ(s.top, nullptr);
    EXPECT_EQ(s.stack, nullptr);
}

// The matrix stacks live for the whole process: each test starts from none,
// as a process does, and leaves none behind.
class GLMatrix : public ::testing::Test {
protected:
    void SetUp() override { kmGLFreeAll(); }
    void TearDown() override { kmGLFreeAll(); }
};

TEST_F(GLMatrix, FirstReadInitialisesEachStackToIdentity)
{
    EXPECT_TRUE(matNear(glTop(KM_GL_PROJECTION), identity()));
    EXPECT_TRUE(matNear(glTop(KM_GL_MODELVIEW), identity()));
    EXPECT_TRUE(matNear(glTop(KM_GL_TEXTURE), identity()));

    kmMat4 untouched = translation(7, 7, 7);
    // Modes other than the three stacks leave the output as it was.
    kmGLGetMatrix(0x1703, &untouched);
    kmGLGetMatrix(0, &untouched);
    EXPECT_TRUE(matNear(untouched, translation(7, 7, 7)));
}

TEST_F(GLMatrix, ThreeStacksPushPopAndGrowIndependently)
{
    const kmGLEnum modes[] = {KM_GL_MODELVIEW, KM_GL_PROJECTION, KM_GL_TEXTURE};
    const int depth = 100; // past two growth steps
    for (int k = 0; k < 3; ++k) {
        kmGLMatrixMode(modes[k]);
        const kmMat4 id = identity();
        kmGLLoadMatrix(&id);
        for (int i = 1; i <= depth; ++i) {
            kmGLPushMatrix();
            // Each push copies the top, and the translation multiplies onto it. After 100 pushes
            // the top lies (k+1)*100 along x, for example 300 for the texture stack.
            kmGLTranslatef(static_cast<float>(k + 1), 0, 0); // top k+1 units further each push
        }
    }
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(glTop(modes[k]).mat[12], static_cast<float>((k + 1) * depth));

    for (int k = 2; k >= 0; --k) {
        kmGLMatrixMode(modes[k]);
        for (int i = depth - 1; i >= 0; --i) {
            // Each pop reveals the entry below, whose offset is one step of k+1 less, until the
            // identity base is reached.
            kmGLPopMatrix();
            ASSERT_FLOAT_EQ(glTop(modes[k]).mat[12], static_cast<float>((k + 1) * i)) << k << " " << i;
        }
        EXPECT_TRUE(matNear(glTop(modes[k]), identity()));
    }
}

TEST_F(GLMatrix, OperationsMultiplyOnTheRight)
{
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    // A push, translate and pop leaves the top as it was before the push.
    kmGLTranslatef(1, 2, 3);
    kmGLPopMatrix();
    EXPECT_TRUE(matNear(glTop(KM_GL_MODELVIEW), identity()));

    const kmMat4 m = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1});
    // Multiplying onto an identity top leaves exactly m.
    kmGLMultMatrix(&m);
    EXPECT_TRUE(matNear(glTop(KM_GL_MODELVIEW), m));

    kmGLLoadIdentity();
    kmGLScalef(2, 2, 1);
    kmGLTranslatef(3, 4, 0);
    // Operations multiply on the right, so the top is S x T. The origin moves by (3,4) and is then
    // scaled by 2 to (6,8).
    expectVec(apply(glTop(KM_GL_MODELVIEW), 0, 0, 0), 6, 8, 0);

    kmGLLoadIdentity();
    kmGLTranslatef(10, 0, 0);
    kmGLRotatef(90, 0, 0, 1);
    // The top is T x R: (1,0,0) turns a quarter about z to (0,1,0), then moves by 10 along x.
    expectVec(apply(glTop(KM_GL_MODELVIEW), 1, 0, 0), 10, 1, 0, 1e-4f);

    // Other stacks are untouched by modelview work.
    EXPECT_TRUE(matNear(glTop(KM_GL_PROJECTION), identity()));
}

TEST_F(GLMatrix, FreeAllThenNextUseRecreatesTheStacks)
{
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLTranslatef(5, 5, 5);
    // The projection stack holds a pushed entry and projection is the current mode when everything
    // is freed.
    kmGLFreeAll();

    // Recreated with modelview current and one identity on each stack.
    const kmMat4 t = translation(1, 0, 0);
    kmGLLoadMatrix(&t);
    EXPECT_TRUE(matNear(glTop(KM_GL_MODELVIEW), translation(1, 0, 0)));
    EXPECT_TRUE(matNear(glTop(KM_GL_PROJECTION), identity()));
    kmGLMatrixMode(KM_GL_PROJECTION);
    // After the push and pop the projection stack is back on its single identity base; the entry
    // pushed before the free is gone.
    kmGLPushMatrix();
    kmGLPopMatrix();
    EXPECT_TRUE(matNear(glTop(KM_GL_PROJECTION), identity()));
}

// Translate, rotate and scale create the stacks like every other operation
// instead of following a null current stack.
TEST_F(GLMatrix, TransformBeforeAnyOtherUseInitialises)
{
    kmGLTranslatef(1, 2, 3);
    EXPECT_TRUE(matNear(glTop(KM_GL_MODELVIEW), translation(1, 2, 3)));
}

TEST(GLMatrixDeathTest, ProgrammingErrorsStopTheProcess)
{
    // Each statement runs in its own death-test child process, so the failed asserts do not reach
    // the other cases or the parent's stacks.
    EXPECT_DEATH(kmGLPopMatrix(), "Assert failed: Cannot Pop empty matrix stack");
    EXPECT_DEATH(kmGLMatrixMode(0x1234), "Assert failed: Invalid matrix mode specified");
    EXPECT_DEATH(
        {
            kmMat4 m;
            kmMat4Assign(&m, &m);
        },
        "Assert failed: You have tried to self-assign!!");
    EXPECT_DEATH(
        {
            km_mat4_stack s;
            km_mat4_stack_initialize(&s);
            km_mat4_stack_pop(&s, nullptr);
        },
        "Assert failed: Cannot pop an empty stack");
    // Popping the base entry leaves no top: using the stack afterwards stops
    // the process instead of writing in front of its storage.
    EXPECT_DEATH(
        {
            kmGLMatrixMode(KM_GL_MODELVIEW);
            kmGLPopMatrix();
            kmGLLoadIdentity();
        },
        "Assert failed: Cannot use an empty matrix stack");
}

} // namespace matrix_test
