/*
 * Three matrix stacks shared by the whole process, one of which is current; every operation works
 * on the top of the current stack. lazyInitialize creates all three, each holding an identity, and
 * makes modelview current. kmGLMatrixMode switches between the stacks, and kmGLFreeAll tears them
 * down so that a later call builds them anew.
 */
#include "engine/math/kmGLMatrix.h"

#include "engine/math/kmMat4Stack.h"

namespace {

km_mat4_stack modelview_matrix_stack;
km_mat4_stack projection_matrix_stack;
km_mat4_stack texture_matrix_stack;
// Null until lazyInitialize runs, and null again after kmGLFreeAll.
km_mat4_stack* current_stack = nullptr;
bool initialized = false;

void lazyInitialize()
{
    if (initialized) return;
    km_mat4_stack_initialize(&modelview_matrix_stack);
    km_mat4_stack_initialize(&projection_matrix_stack);
    km_mat4_stack_initialize(&texture_matrix_stack);
    current_stack = &modelview_matrix_stack;
    initialized = true;

    // Each stack starts with one identity, which balanced push and pop pairs never remove.
    kmMat4 identity;
    kmMat4Identity(&identity);
    km_mat4_stack_push(&modelview_matrix_stack, &identity);
    km_mat4_stack_push(&projection_matrix_stack, &identity);
    km_mat4_stack_push(&texture_matrix_stack, &identity);
}

// The current top, creating the stacks when needed. Pushes and pops stay
// balanced above the identity pushed at creation; a stack popped below it
// has no top, and using it is a fatal error rather than a write in front of
// its storage.
kmMat4* currentTop()
{
    lazyInitialize();
    if (!current_stack->top) kmFatal("Cannot use an empty matrix stack");
    return current_stack->top;
}

void multiplyTop(const kmMat4* m)
{
    kmMat4* top = currentTop();
    // Post-multiplies, so the new matrix applies to vertices before the existing top. Example:
    // from the identity, kmGLTranslatef(5, 0, 0) followed by kmGLScalef(2, 2, 2) sends x = 1 first
    // to 2 and then to 7.
    kmMat4Multiply(top, top, m);
}

} // namespace

void kmGLMatrixMode(kmGLEnum mode)
{
    lazyInitialize();
    switch (mode) {
    case KM_GL_MODELVIEW:
        current_stack = &modelview_matrix_stack;
        break;
    case KM_GL_PROJECTION:
        current_stack = &projection_matrix_stack;
        break;
    case KM_GL_TEXTURE:
        current_stack = &texture_matrix_stack;
        break;
    default:
        kmFatal("Invalid matrix mode specified");
    }
}

void kmGLPushMatrix()
{
    kmMat4 top;
    kmMat4Assign(&top, currentTop()); // a copy: the push may move the storage
    km_mat4_stack_push(current_stack, &top);
}

void kmGLPopMatrix()
{
    // Only the uninitialised case is checked here; an empty stack is caught inside
    // km_mat4_stack_pop.
    if (!initialized) kmFatal("Cannot Pop empty matrix stack");
    km_mat4_stack_pop(current_stack, nullptr);
}

void kmGLLoadIdentity() { kmMat4Identity(currentTop()); }

void kmGLLoadMatrix(const kmMat4* pIn) { kmMat4Assign(currentTop(), pIn); }

void kmGLMultMatrix(const kmMat4* pIn) { multiplyTop(pIn); }

void kmGLTranslatef(float x, float y, float z)
{
    kmMat4 translation;
    multiplyTop(kmMat4Translation(&translation, x, y, z));
}

void kmGLRotatef(float angle, float x, float y, float z)
{
    kmVec3 axis;
    kmMat4 rotation;
    kmVec3Fill(&axis, x, y, z);
    multiplyTop(kmMat4RotationAxisAngle(&rotation, &axis, kmDegreesToRadians(angle)));
}

void kmGLScalef(float x, float y, float z)
{
    kmMat4 scaling;
    multiplyTop(kmMat4Scaling(&scaling, x, y, z));
}

void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut)
{
    lazyInitialize();
    const km_mat4_stack* stack = nullptr;
    switch (mode) {
    case KM_GL_MODELVIEW:
        stack = &modelview_matrix_stack;
        break;
    case KM_GL_PROJECTION:
        stack = &projection_matrix_stack;
        break;
    case KM_GL_TEXTURE:
        stack = &texture_matrix_stack;
        break;
    default:
        // An unknown mode leaves pOut as it was, where kmGLMatrixMode would stop the process.
        return;
    }
    if (!stack->top) kmFatal("Cannot use an empty matrix stack");
    kmMat4Assign(pOut, stack->top);
}

void kmGLFreeAll()
{
    km_mat4_stack_release(&modelview_matrix_stack);
    km_mat4_stack_release(&projection_matrix_stack);
    km_mat4_stack_release(&texture_matrix_stack);
    // Clearing this flag is what makes the next call rebuild the stacks.
    initialized = false;
    current_stack = nullptr;
}
