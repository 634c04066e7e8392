#pragma once

// The GL matrix stacks: modelview, projection and texture, in place of the
// fixed-function matrix stack. Process-wide and unsynchronised: GL (main)
// thread only. The stacks are created on first use, each holding one
// identity matrix, and again after kmGLFreeAll.
#include "engine/math/kmMat4.h"

#define KM_GL_MODELVIEW 0x1700
#define KM_GL_PROJECTION 0x1701
#define KM_GL_TEXTURE 0x1702

typedef unsigned int kmGLEnum;

// Makes the stack of mode current; any other value is a fatal error.
void kmGLMatrixMode(kmGLEnum mode);
// Pushes a copy of the current top.
void kmGLPushMatrix();
// Pops the current stack; a fatal error before any use of the stacks.
void kmGLPopMatrix();
void kmGLLoadIdentity();
void kmGLLoadMatrix(const kmMat4* pIn);
// top = top x pIn (pIn applies first to vertices).
void kmGLMultMatrix(const kmMat4* pIn);
void kmGLTranslatef(float x, float y, float z);
void kmGLRotatef(float angle, float x, float y, float z); // degrees about (x, y, z)
void kmGLScalef(float x, float y, float z);
// Copies the top of the stack of mode into pOut; any other mode writes
// nothing.
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut);
// Releases the three stacks; the next use creates them again.
void kmGLFreeAll();
