#pragma once

// A growable stack of matrices. Storage starts at 30 matrices and grows by
// 50 as soon as a push fills it, so it is never left completely full.
#include "engine/math/kmMat4.h"

struct km_mat4_stack {
    int capacity;   // in matrices
    int item_count;
    kmMat4* top;    // null while the stack is empty
    kmMat4* stack;  // storage of `capacity` matrices
};

void km_mat4_stack_initialize(km_mat4_stack* stack);
void km_mat4_stack_push(km_mat4_stack* stack, const kmMat4* item);
// Drops the top; out is not written. Popping an empty stack is a fatal error.
void km_mat4_stack_pop(km_mat4_stack* stack, kmMat4* out);
// Frees the storage; capacity, count and top become 0.
void km_mat4_stack_release(km_mat4_stack* stack);
