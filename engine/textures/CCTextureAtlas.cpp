/*
 * Keeps a texture's quads in a heap array beside a fixed six-indices-per-quad index array, and
 * mirrors both into two GL buffers (vertices, indices). The quad operations edit only the heap
 * array and the total, and most of them set the dirty flag. Each draw then uploads the vertex
 * buffer when the flag is set or the draw reaches past the last upload, then issues one indexed
 * draw. initWithTexture must come first: it sizes the arrays, fills the indices and creates the
 * buffers and, where offered, the vertex array object.
 */
#include "engine/textures/CCTextureAtlas.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {

// Every quad offset and byte count below is a multiple of this size; kIndicesPerQuad is two
// triangles of three indices each.
const size_t kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);
const size_t kIndicesPerQuad = 6;

// setupVertexAttributes passes a stride of 24 and offsets 0, 12 and 16 to GL, so the vertex layout
// must stay as these checks fix it: four 24-byte vertices make a 96-byte quad.
static_assert(sizeof(ccV3F_C4B_T2F) == 24, "a vertex is 24 bytes");
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96, "a quad is 96 bytes");
static_assert(offsetof(ccV3F_C4B_T2F, colors) == 12, "colour at byte 12");
static_assert(offsetof(ccV3F_C4B_T2F, texCoords) == 16, "texture coordinates at byte 16");

// 16384 quads make 65536 vertices, numbered 0 to 65535, the top of a GLushort; 16385 quads would
// need index 65536, which wraps to 0.
bool capacityFits(unsigned int capacity)
{
    if (capacity <= kCCTextureAtlasMaxQuads) {
        return true;
    }
    CCLog("CCTextureAtlas: a capacity of %u quads is more than 16-bit indices address (at most %u)", capacity,
          kCCTextureAtlasMaxQuads);
    return false;
}

// False (logged) when quads [index, index + amount) reach past `limit`.
bool runFits(const char* what, unsigned long long index, unsigned long long amount, unsigned int limit)
{
    // The sum is taken in 64 bits so that a huge index plus an amount cannot wrap around below the
    // limit; index 4294967295 with amount 1 gives 4294967296 and is refused.
    if (index + amount <= limit) {
        return true;
    }
    CCLog("CCTextureAtlas: %s quads %llu to %llu reaches past %u quads; refused", what, index, index + amount, limit);
    return false;
}

} // namespace

CCTextureAtlas::CCTextureAtlas()
    : m_pIndices(nullptr)
    , m_uVAOname(0)
    , m_pBuffersVBO{0, 0}
    , m_bDirty(false)
    , m_uTotalQuads(0)
    , m_uCapacity(0)
    , m_pTexture(nullptr)
    , m_pQuads(nullptr)
    , m_uUploadedQuads(0)
    , m_bUsesVAO(false)
    , m_bUsesMapBuffer(false)
    , m_bHasBuffers(false)
{
}

// Buffers are deleted only if setupBuffers made them; the vertex array is unbound first so that
// the deleted name is not left bound.
CCTextureAtlas::~CCTextureAtlas()
{
    freeArrays();
    if (m_bHasBuffers) {
        CC_GL(DeleteBuffers)(2, m_pBuffersVBO);
        if (m_uVAOname) {
            ccGLBindVAO(0);
            CC_GL(DeleteVertexArraysOES)(1, &m_uVAOname);
        }
    }
    CC_SAFE_RELEASE(m_pTexture);
}

// Both pointers are nulled so that a later free, realloc or re-initialisation sees no stale block.
void CCTextureAtlas::freeArrays()
{
    std::free(m_pQuads);
    m_pQuads = nullptr;
    std::free(m_pIndices);
    m_pIndices = nullptr;
}

// On failure release drops the only reference, so nothing is leaked and null is answered.
CCTextureAtlas* CCTextureAtlas::create(const char* file, unsigned int capacity)
{
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (atlas->initWithFile(file, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    atlas->release();
    return nullptr;
}

CCTextureAtlas* CCTextureAtlas::createWithTexture(CCTexture2D* texture, unsigned int capacity)
{
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    atlas->release();
    return nullptr;
}

// The texture is not retained here; initWithTexture retains it through setTexture.
bool CCTextureAtlas::initWithFile(const char* file, unsigned int capacity)
{
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (texture == nullptr) {
        CCLog("CCTextureAtlas: could not load the texture \"%s\"", file ? file : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned int capacity)
{
    if (!capacityFits(capacity)) {
        return false;
    }
    // m_bHasBuffers tells whether buffer names exist; the vertex array name is zeroed so a later
    // check does not delete it twice.
    if (m_bHasBuffers) {
        // Initialised again: the old GL objects go first.
        CC_GL(DeleteBuffers)(2, m_pBuffersVBO);
        if (m_uVAOname) {
            ccGLBindVAO(0);
            CC_GL(DeleteVertexArraysOES)(1, &m_uVAOname);
            m_uVAOname = 0;
        }
        m_bHasBuffers = false;
    }
    freeArrays();

    // The total is reset because the quads of an earlier initialisation are freed above.
    m_uTotalQuads = 0;
    m_uCapacity = capacity;
    setTexture(texture);

    // A capacity of 0 leaves both arrays null; setupIndices then loops zero times and the buffers
    // are created with no storage.
    if (capacity != 0) {
        m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(capacity, kQuadBytes));
        m_pIndices = static_cast<GLushort*>(std::calloc(capacity * kIndicesPerQuad, sizeof(GLushort)));
        if (m_pQuads == nullptr || m_pIndices == nullptr) {
            CCLog("CCTextureAtlas: out of memory for %u quads", capacity);
            freeArrays();
            m_uCapacity = 0;
            // Undoes setTexture, so a failed init keeps no texture.
            CC_SAFE_RELEASE_NULL(m_pTexture);
            return false;
        }
    }

    setupIndices();
    setupBuffers();
    // The buffers were filled with zeroed quads, so the first draw uploads whatever the caller
    // writes in between.
    m_bDirty = true;
    return true;
}

// Retaining before releasing keeps a texture alive when the same texture is set again.
void CCTextureAtlas::setTexture(CCTexture2D* texture)
{
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

// The caller may write through the pointer without telling the atlas, so the next draw uploads.
ccV3F_C4B_T2F_Quad* CCTextureAtlas::getQuads()
{
    m_bDirty = true;
    return m_pQuads;
}

// Quad i uses vertices 4i..4i+3 as two triangles; for i = 2 the indices are 8, 9, 10, 11, 10, 9,
// that is triangles (8, 9, 10) and (11, 10, 9).
void CCTextureAtlas::setupIndices()
{
    for (unsigned int i = 0; i < m_uCapacity; ++i) {
        GLushort* quad = m_pIndices + i * kIndicesPerQuad;
        const GLushort first = static_cast<GLushort>(i * 4);
        quad[0] = first;
        quad[1] = static_cast<GLushort>(first + 1);
        quad[2] = static_cast<GLushort>(first + 2);
        quad[3] = static_cast<GLushort>(first + 3);
        quad[4] = static_cast<GLushort>(first + 2);
        quad[5] = static_cast<GLushort>(first + 1);
    }
}

// Offsets are relative to the vertex buffer bound at the time of the call, so GL_ARRAY_BUFFER must
// be bound first; colours are unsigned bytes normalised to 0..1.
void CCTextureAtlas::setupVertexAttributes()
{
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, sizeof(ccV3F_C4B_T2F),
                               bufferOffset(offsetof(ccV3F_C4B_T2F, vertices)));
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ccV3F_C4B_T2F),
                               bufferOffset(offsetof(ccV3F_C4B_T2F, colors)));
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, sizeof(ccV3F_C4B_T2F),
                               bufferOffset(offsetof(ccV3F_C4B_T2F, texCoords)));
}

void CCTextureAtlas::setupBuffers()
{
    // Vertex array objects and buffer mapping are extensions: use them only
    // when the GPU lists them and their entry points were found.
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    // Each entry point is checked as well as the extension, since a listed extension is used only
    // if its functions were found.
    m_bUsesVAO = conf->supportsShareableVAO() && CC_GL(GenVertexArraysOES) && CC_GL(BindVertexArrayOES) &&
                 CC_GL(DeleteVertexArraysOES);
    m_bUsesMapBuffer =
        conf->checkForGLExtension("GL_OES_mapbuffer") && CC_GL(MapBufferOES) && CC_GL(UnmapBufferOES);

    CC_GL(GenBuffers)(2, m_pBuffersVBO);
    m_bHasBuffers = true;

    // With a vertex array object the enabled attributes, their pointers and the element buffer
    // binding are recorded once here, and each draw only binds the object.
    if (m_bUsesVAO) {
        CC_GL(GenVertexArraysOES)(1, &m_uVAOname);
        ccGLBindVAO(m_uVAOname);

        CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        CC_GL(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * m_uCapacity), m_pQuads,
                          GL_DYNAMIC_DRAW);
        CC_GL(EnableVertexAttribArray)(kCCVertexAttrib_Position);
        CC_GL(EnableVertexAttribArray)(kCCVertexAttrib_Color);
        CC_GL(EnableVertexAttribArray)(kCCVertexAttrib_TexCoords);
        setupVertexAttributes();

        CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
        CC_GL(BufferData)(GL_ELEMENT_ARRAY_BUFFER,
                          static_cast<GLsizeiptr>(sizeof(GLushort) * kIndicesPerQuad * m_uCapacity), m_pIndices,
                          GL_STATIC_DRAW);

        // The element buffer binding belongs to the vertex array object:
        // leave the object before unbinding the buffers.
        ccGLBindVAO(0);
        CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
        CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
    } else {
        uploadBuffers();
    }
    // Both buffers now hold storage for the full capacity.
    m_uUploadedQuads = m_uCapacity;
    CHECK_GL_ERROR_DEBUG();
}

// Used after a resize, and by setupBuffers when there is no vertex array object.
void CCTextureAtlas::uploadBuffers()
{
    // No vertex array object may be bound: the element buffer binding would
    // change inside it.
    ccGLBindVAO(0);
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    CC_GL(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * m_uCapacity), m_pQuads,
                      GL_DYNAMIC_DRAW);
    CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    CC_GL(BufferData)(GL_ELEMENT_ARRAY_BUFFER,
                      static_cast<GLsizeiptr>(sizeof(GLushort) * kIndicesPerQuad * m_uCapacity), m_pIndices,
                      GL_STATIC_DRAW);
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
    CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_uUploadedQuads = m_uCapacity;
}

// An index beyond the total but within the capacity is accepted.
void CCTextureAtlas::updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index)
{
    if (!runFits("updating", index, 1, m_uCapacity)) {
        return;
    }
    // A quad given again as it is (a sprite set to the state it had) leaves
    // the buffers as they are: nothing to upload, nothing drawn anew.
    if (index < m_uTotalQuads && std::memcmp(&m_pQuads[index], quad, sizeof *quad) == 0) {
        return;
    }
    // Raising the total to index + 1 counts the quads between the old total and the index too;
    // total 3 and index 7 give 8, with quads 3 to 6 keeping whatever the array holds there.
    m_uTotalQuads = std::max(index + 1, m_uTotalQuads);
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void CCTextureAtlas::insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index)
{
    // The first check lets the index equal the total (amount 0), which appends; the second needs
    // room for one more quad within the capacity.
    if (!runFits("inserting before", index, 0, m_uTotalQuads) || !runFits("growing", m_uTotalQuads, 1, m_uCapacity)) {
        return;
    }
    ++m_uTotalQuads;
    // With total 5 after the increment and index 2, the two quads at 2 and 3 move to 3 and 4.
    const unsigned int remaining = m_uTotalQuads - 1 - index;
    if (remaining > 0) {
        std::memmove(m_pQuads + index + 1, m_pQuads + index, kQuadBytes * remaining);
    }
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

// Both indices must name existing quads; the quad is copied out first because the memmove
// overwrites its slot.
void CCTextureAtlas::insertQuadFromIndex(unsigned int oldIndex, unsigned int newIndex)
{
    if (oldIndex == newIndex) {
        return;
    }
    if (!runFits("moving", oldIndex, 1, m_uTotalQuads) || !runFits("moving to", newIndex, 1, m_uTotalQuads)) {
        return;
    }
    const ccV3F_C4B_T2F_Quad quad = m_pQuads[oldIndex];
    // Old 5, new 2: quads 2 to 4 move up to 3 to 5 and the quad lands at 2. Old 2, new 5: quads 3
    // to 5 move down to 2 to 4.
    if (oldIndex > newIndex) {
        std::memmove(m_pQuads + newIndex + 1, m_pQuads + newIndex, kQuadBytes * (oldIndex - newIndex));
    } else {
        std::memmove(m_pQuads + oldIndex, m_pQuads + oldIndex + 1, kQuadBytes * (newIndex - oldIndex));
    }
    m_pQuads[newIndex] = quad;
    m_bDirty = true;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index)
{
    if (!runFits("removing", index, 1, m_uTotalQuads)) {
        return;
    }
    // Quads after the removed one slide down over it; nothing moves when it was the last.
    const unsigned int remaining = m_uTotalQuads - 1 - index;
    if (remaining > 0) {
        std::memmove(m_pQuads + index, m_pQuads + index + 1, kQuadBytes * remaining);
    }
    --m_uTotalQuads;
    m_bDirty = true;
}

void CCTextureAtlas::removeQuadsAtIndex(unsigned int index, unsigned int amount)
{
    // Index plus amount may equal the total, which removes the tail without any move.
    if (!runFits("removing", index, amount, m_uTotalQuads)) {
        return;
    }
    const unsigned int remaining = m_uTotalQuads - (index + amount);
    if (remaining > 0) {
        std::memmove(m_pQuads + index, m_pQuads + index + amount, kQuadBytes * remaining);
    }
    m_uTotalQuads -= amount;
    m_bDirty = true;
}

// The arrays and GL buffers keep their contents and size, and the dirty flag is left unchanged.
void CCTextureAtlas::removeAllQuads()
{
    m_uTotalQuads = 0;
}

bool CCTextureAtlas::resizeCapacity(unsigned int newCapacity)
{
    if (newCapacity == m_uCapacity) {
        return true;
    }
    if (!capacityFits(newCapacity)) {
        return false;
    }
    const unsigned int oldCapacity = m_uCapacity;
    // Quads above the new capacity are dropped from the total.
    m_uTotalQuads = std::min(m_uTotalQuads, newCapacity);
    m_uCapacity = newCapacity;

    if (newCapacity == 0) {
        freeArrays();
    } else {
        // The indices are reallocated only when the quads were; on success the member is updated
        // at once so that freeArrays below never frees a block realloc already replaced.
        void* quads = std::realloc(m_pQuads, kQuadBytes * newCapacity);
        if (quads) {
            m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(quads);
        }
        void* indices = quads ? std::realloc(m_pIndices, sizeof(GLushort) * kIndicesPerQuad * newCapacity)
                              : nullptr;
        if (indices) {
            m_pIndices = static_cast<GLushort*>(indices);
        }
        if (quads == nullptr || indices == nullptr) {
            // realloc leaves the old block alive on failure: free each once.
            CCLog("CCTextureAtlas: out of memory for %u quads", newCapacity);
            freeArrays();
            m_uTotalQuads = 0;
            m_uCapacity = 0;
            return false;
        }
        // Only the added tail needs zeroing; realloc keeps the old contents.
        if (newCapacity > oldCapacity) {
            std::memset(m_pQuads + oldCapacity, 0, kQuadBytes * (newCapacity - oldCapacity));
            std::memset(m_pIndices + oldCapacity * kIndicesPerQuad, 0,
                        sizeof(GLushort) * kIndicesPerQuad * (newCapacity - oldCapacity));
        }
    }

    // Indices are rebuilt for every quad, and the GL buffers are resized to the new capacity;
    // uploadBuffers also resets the upload count.
    setupIndices();
    if (m_bHasBuffers) {
        uploadBuffers();
    }
    m_bDirty = true;
    return true;
}

void CCTextureAtlas::increaseTotalQuadsWith(unsigned int amount)
{
    // Checks total + amount against the capacity; with capacity 10, total 8 and amount 3 the call
    // is refused.
    if (!runFits("counting", m_uTotalQuads, amount, m_uCapacity)) {
        return;
    }
    m_uTotalQuads += amount;
}

// Both the source run and the destination run must lie inside the total.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex)
{
    if (oldIndex == newIndex || amount == 0) {
        return;
    }
    if (!runFits("moving", oldIndex, amount, m_uTotalQuads) || !runFits("moving to", newIndex, amount, m_uTotalQuads)) {
        return;
    }
    // The run is copied aside because the memmove overwrites it; old 1, amount 2, new 4 moves
    // quads 3 to 5 down to 1 to 3, then writes the run at 4 and 5.
    std::vector<ccV3F_C4B_T2F_Quad> run(m_pQuads + oldIndex, m_pQuads + oldIndex + amount);
    if (newIndex > oldIndex) {
        std::memmove(m_pQuads + oldIndex, m_pQuads + oldIndex + amount, kQuadBytes * (newIndex - oldIndex));
    } else {
        std::memmove(m_pQuads + newIndex + amount, m_pQuads + newIndex, kQuadBytes * (oldIndex - newIndex));
    }
    std::memcpy(m_pQuads + newIndex, run.data(), kQuadBytes * amount);
    m_bDirty = true;
}

// The tail may overlap its new place, hence memmove; the destination is checked against the
// capacity, not the total, and the total does not change.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int index, unsigned int newIndex)
{
    if (index >= m_uTotalQuads || !runFits("shifting to", newIndex, m_uTotalQuads - index, m_uCapacity)) {
        return;
    }
    std::memmove(m_pQuads + newIndex, m_pQuads + index, kQuadBytes * (m_uTotalQuads - index));
}

// Bounded by the capacity, so slots above the total can be cleared too; the total does not change.
void CCTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount)
{
    if (amount == 0 || !runFits("zeroing", index, amount, m_uCapacity)) {
        return;
    }
    std::memset(m_pQuads + index, 0, kQuadBytes * amount);
}

void CCTextureAtlas::drawQuads()
{
    drawNumberOfQuads(m_uTotalQuads, 0);
}

void CCTextureAtlas::drawNumberOfQuads(unsigned int n)
{
    drawNumberOfQuads(n, 0);
}

// When mapping is used, the store is reallocated at `count` quads, so the fallback BufferSubData
// writes into that fresh store; afterwards the buffer holds exactly `count` quads.
void CCTextureAtlas::uploadQuads(unsigned int count)
{
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(kQuadBytes * count);
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    if (m_bUsesMapBuffer) {
        // Orphan the old store so that the GPU may still read it while the
        // new quads are written.
        CC_GL(BufferData)(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        void* buffer = CC_GL(MapBufferOES)(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        if (buffer) {
            std::memcpy(buffer, m_pQuads, static_cast<size_t>(bytes));
            CC_GL(UnmapBufferOES)(GL_ARRAY_BUFFER);
        } else {
            CC_GL(BufferSubData)(GL_ARRAY_BUFFER, 0, bytes, m_pQuads);
        }
    } else {
        CC_GL(BufferData)(GL_ARRAY_BUFFER, bytes, m_pQuads, GL_DYNAMIC_DRAW);
    }
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
    m_uUploadedQuads = count;
    m_bDirty = false;
}

// An n reaching past the capacity is cut; with capacity 100 and start 95, n = 20 becomes 5.
void CCTextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start)
{
    if (n == 0 || start >= m_uCapacity) {
        return;
    }
    // Never read past the quads the buffers hold.
    n = std::min(n, m_uCapacity - start);

    if (m_pTexture) {
        m_pTexture->bindTexture();
    }

    // The vertex buffer must hold every quad the draw reads: what changed,
    // and anything a larger draw than the last upload reaches.
    const unsigned int needed = start + n;
    if (m_bDirty || needed > m_uUploadedQuads) {
        // The upload covers the draw and every counted quad, capped at the capacity; capacity 100,
        // total 10, start 20 and n 5 upload 25 quads.
        uploadQuads(std::min(m_uCapacity, std::max(needed, m_uTotalQuads)));
    }

    // The index buffer holds 12 bytes per quad, so start 20 begins reading at byte 240.
    const GLvoid* firstIndex = bufferOffset(sizeof(GLushort) * kIndicesPerQuad * start);
    const GLsizei indexCount = static_cast<GLsizei>(n * kIndicesPerQuad);
    // Without a vertex array object the attributes and both buffers are set up on each draw, and
    // the buffers are unbound afterwards.
    if (m_bUsesVAO) {
        ccGLBindVAO(m_uVAOname);
        CC_GL(DrawElements)(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
    } else {
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
        CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        setupVertexAttributes();
        CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
        CC_GL(DrawElements)(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
        CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    CC_INCREMENT_GL_DRAWS(1);
}

} // namespace engine
