/*
 * Growable storage for kmGLMatrix's stacks: a malloc'd array, a count, and top pointing at the
 * last entry or null. Push writes in place and grows the array right after it fills. Pop only
 * moves top back.
 */
#include "engine/math/kmMat4Stack.h"

#include <cstdlib>
#include <cstring>

namespace {

const int kInitialCapacity = 30;
const int kIncrement = 50;

kmMat4* allocate(int count)
{
    kmMat4* p = static_cast<kmMat4*>(std::malloc(sizeof(kmMat4) * static_cast<size_t>(count)));
    // Allocation failure is fatal, so callers never receive a null array.
    if (!p) kmFatal("Out of memory for the matrix stack");
    return p;
}

} // namespace

void km_mat4_stack_initialize(km_mat4_stack* stack)
{
    stack->stack = allocate(kInitialCapacity);
    stack->top = nullptr;
    stack->item_count = 0;
    stack->capacity = kInitialCapacity;
}

void km_mat4_stack_push(km_mat4_stack* stack, const kmMat4* item)
{
    stack->top = &stack->stack[stack->item_count];
    // Growing right after each push that fills the array keeps item_count below capacity here, so
    // this slot exists.
    kmMat4Assign(stack->top, item);
    stack->item_count++;

    if (stack->item_count >= stack->capacity) {
        kmMat4* old = stack->stack;
        stack->capacity += kIncrement;
        stack->stack = allocate(stack->capacity);
        std::memcpy(stack->stack, old, sizeof(kmMat4) * static_cast<size_t>(stack->item_count));
        std::free(old);
        // Re-pointed because top still addressed the freed block.
        stack->top = &stack->stack[stack->item_count - 1];
    }
}

void km_mat4_stack_pop(km_mat4_stack* stack, kmMat4* out)
{
    (void)out;
    if (stack->item_count <= 0) kmFatal("Cannot pop an empty stack");
    stack->item_count--;
    // With its last entry gone the stack has no top: leave none, rather than
    // a pointer in front of the storage.
    stack->top = stack->item_count > 0 ? &stack->stack[stack->item_count - 1] : nullptr;
}

void km_mat4_stack_release(km_mat4_stack* stack)
{
    std::free(stack->stack);
    stack->top = nullptr;
    stack->stack = nullptr;
    stack->item_count = 0;
    stack->capacity = 0;
}
