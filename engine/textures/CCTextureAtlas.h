#pragma once

// An array of textured quads sharing one texture, drawn in one indexed draw
// call. The owning node fills and moves quads; the atlas keeps the index
// buffer, notes whether the quads changed (dirty) and uploads them to its
// vertex buffer when it next draws.
//
// Indices are 16-bit, so an atlas holds at most kCCTextureAtlasMaxQuads
// quads (65536 vertices); a larger capacity is refused.
//
// The GL side uses a vertex array object and buffer mapping when the GPU
// offers them (GL_OES_vertex_array_object, GL_OES_mapbuffer, as the
// configuration reports them); without them the attributes are set up on
// every draw and the quads are uploaded with glBufferData.
//
// The caller sets the shader program, its uniforms and the blend function
// before drawing. Indices and amounts given to the quad operations are
// trusted: the owning node keeps them within the total and the capacity.
// Main (GL) thread only.

#include "engine/base/CCObject.h"
#include "engine/base/ccTypes.h"
#include "engine/platform/CCGL.h"

namespace engine {

class CCTexture2D;

// Quads a 16-bit index buffer can address.
const unsigned int kCCTextureAtlasMaxQuads = 65536 / 4;

class CCTextureAtlas : public CCObject {
public:
    CCTextureAtlas();
    ~CCTextureAtlas() override;

    // An autoreleased atlas, or null.
    static CCTextureAtlas* create(const char* file, unsigned int capacity);
    static CCTextureAtlas* createWithTexture(CCTexture2D* texture, unsigned int capacity);

    // The texture cache's image of the file, then initWithTexture. False
    // when the file gives no texture.
    bool initWithFile(const char* file, unsigned int capacity);
    // Room for `capacity` quads (none in use), the texture retained (it may
    // be null). False, with nothing kept, when the capacity is above
    // kCCTextureAtlasMaxQuads or the memory can not be had.
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    virtual unsigned int getTotalQuads() { return m_uTotalQuads; }
    virtual unsigned int getCapacity() { return m_uCapacity; }
    virtual CCTexture2D* getTexture() { return m_pTexture; }
    // Retains the new texture, then releases the old one.
    virtual void setTexture(CCTexture2D* texture);
    // The quad array; the atlas counts as changed, since the caller may
    // write into it.
    virtual ccV3F_C4B_T2F_Quad* getQuads();
    // Replaces the array pointer (nothing else).
    virtual void setQuads(ccV3F_C4B_T2F_Quad* quads) { m_pQuads = quads; }

    // The indices of the quads (6 per quad), for tests and tools.
    const GLushort* getIndices() const { return m_pIndices; }
    bool isDirty() const { return m_bDirty; }

    // Copies the quad to the index; the total grows to index + 1 if needed.
    void updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    // Inserts the quad at the index, moving the later quads up by one.
    void insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    // Moves one quad; the quads in between shift towards its old place.
    void insertQuadFromIndex(unsigned int oldIndex, unsigned int newIndex);
    void removeQuadAtIndex(unsigned int index);
    void removeQuadsAtIndex(unsigned int index, unsigned int amount);
    // The total becomes 0 (nothing is drawn).
    void removeAllQuads();
    // Grows or shrinks the arrays and the GL buffers; the total is cut to
    // the new capacity. False, with the atlas left empty (capacity 0), when
    // memory runs out; false, with nothing changed, for a capacity above
    // kCCTextureAtlasMaxQuads.
    bool resizeCapacity(unsigned int newCapacity);
    // The total grows by `amount` (the caller wrote the quads through
    // getQuads).
    void increaseTotalQuadsWith(unsigned int amount);
    // Moves a run of quads.
    void moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex);
    // Moves every quad from `index` to the end so that they start at
    // `newIndex` (the caller made room first).
    void moveQuadsFromIndex(unsigned int index, unsigned int newIndex);
    // Zero-fills a run of quads.
    void fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount);

    void drawQuads();
    void drawNumberOfQuads(unsigned int n);
    // Draws n quads from `start` in one draw call: binds the texture (with
    // its separate alpha), uploads the quads when they changed.
    void drawNumberOfQuads(unsigned int n, unsigned int start);

private:
    CCTextureAtlas(const CCTextureAtlas&);
    CCTextureAtlas& operator=(const CCTextureAtlas&);

    void setupIndices();
    void setupBuffers();
    // Uploads both buffers at the current capacity.
    void uploadBuffers();
    void uploadQuads(unsigned int count);
    void setupVertexAttributes();
    void freeArrays();

    GLushort* m_pIndices;
    GLuint m_uVAOname;
    GLuint m_pBuffersVBO[2];   // vertices, indices
    bool m_bDirty;
    unsigned int m_uTotalQuads;
    unsigned int m_uCapacity;
    CCTexture2D* m_pTexture;
    ccV3F_C4B_T2F_Quad* m_pQuads;

    // Quads the vertex buffer holds since the last upload.
    unsigned int m_uUploadedQuads;
    bool m_bUsesVAO;
    bool m_bUsesMapBuffer;
    bool m_bHasBuffers;
};

} // namespace engine
