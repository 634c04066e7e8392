/*
 * Collects polygons as plain triangles in a heap vertex array that grows on demand, and draws them
 * all with one glDrawArrays call. drawPolygon appends vertices through ensureCapacity and marks
 * the node dirty, while clear only rewinds the count. draw makes the program current, sets its
 * built-in uniforms and the blend function, then calls render. render uploads the whole array to
 * the GL buffer when dirty and draws the held count. A vertex array object keeps the attribute
 * layout when the context has the functions; otherwise the layout is set on every render.
 */
#include "engine/draw_nodes/CCDrawNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"

namespace engine {

namespace {

// Vertices reserved by init before any polygon is added.
const unsigned int kInitialCapacity = 512;

ccVertex2F v2f(float x, float y)
{
    ccVertex2F v = {x, y};
    return v;
}

ccVertex2F v2fadd(const ccVertex2F& a, const ccVertex2F& b)
{
    return v2f(a.x + b.x, a.y + b.y);
}

ccVertex2F v2fsub(const ccVertex2F& a, const ccVertex2F& b)
{
    return v2f(a.x - b.x, a.y - b.y);
}

ccVertex2F v2fmult(const ccVertex2F& v, float s)
{
    return v2f(v.x * s, v.y * s);
}

ccVertex2F v2fneg(const ccVertex2F& v)
{
    return v2f(-v.x, -v.y);
}

// Turns the vector a quarter turn counter-clockwise: (1, 0) becomes (0, 1).
ccVertex2F v2fperp(const ccVertex2F& v)
{
    return v2f(-v.y, v.x);
}

float v2fdot(const ccVertex2F& a, const ccVertex2F& b)
{
    return a.x * b.x + a.y * b.y;
}

ccVertex2F v2fnormalize(const ccVertex2F& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return v2f(v.x / length, v.y / length);
}

ccVertex2F v2fromPoint(const CCPoint& p)
{
    return v2f(p.x, p.y);
}

ccTex2F tex(const ccVertex2F& v)
{
    ccTex2F t = {v.x, v.y};
    return t;
}

// Scales each channel from 0..1 to a byte by truncation: 0.5 gives 127.5, stored as 127.
ccColor4B colorBytes(const ccColor4F& c)
{
    return ccc4(static_cast<unsigned char>(c.r * 255), static_cast<unsigned char>(c.g * 255),
                static_cast<unsigned char>(c.b * 255), static_cast<unsigned char>(c.a * 255));
}

ccV2F_C4B_T2F vertex(const ccVertex2F& position, const ccColor4B& color, const ccTex2F& texCoords)
{
    ccV2F_C4B_T2F v;
    v.vertices = position;
    v.colors = color;
    v.texCoords = texCoords;
    return v;
}

} // namespace

CCDrawNode::CCDrawNode()
    : m_uVao(0)
    , m_uVbo(0)
    , m_uBufferCapacity(0)
    , m_nBufferCount(0)
    , m_pBuffer(nullptr)
    , m_bDirty(false)
{
    // init sets the same blend again; setting it here gives the field a value even for a node
    // whose init never runs.
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

CCDrawNode::~CCDrawNode()
{
    // free accepts null, so a node whose init failed before the allocation is torn down the same
    // way.
    std::free(m_pBuffer);
    m_pBuffer = nullptr;

    if (m_uVbo) {
        CC_GL(DeleteBuffers)(1, &m_uVbo);
        m_uVbo = 0;
    }
    if (m_uVao) {
        // The OES delete function may be missing from the context; the name is dropped either way
        // and the cached VAO binding is set back to 0.
        if (CC_GL(DeleteVertexArraysOES)) {
            CC_GL(DeleteVertexArraysOES)(1, &m_uVao);
        }
        m_uVao = 0;
        ccGLBindVAO(0);
    }
}

CCDrawNode* CCDrawNode::create()
{
    CCDrawNode* node = new CCDrawNode();
    if (!node->init()) {
        // A failed init is released here, so the caller gets either a fully set up node or null.
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool CCDrawNode::init()
{
    if (!CCNode::init()) {
        return false;
    }
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;

    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionLengthTexureColor);
    if (!program) {
        CCLog("CCDrawNode: the program \"%s\" is not in the shader cache", kCCShader_PositionLengthTexureColor);
        return false;
    }
    setShaderProgram(program);

    // The held count is 0 here, so this reserves exactly 512 vertices: a capacity of 0 grows by
    // max(0, 512).
    if (!ensureCapacity(kInitialCapacity)) {
        return false;
    }

    // A vertex array object keeps the layout when the context offers one;
    // otherwise render() sets the layout each time.
    if (CC_GL(GenVertexArraysOES) && CC_GL(BindVertexArrayOES)) {
        // The VAO is bound before the buffer and the layout are set, so that it records them.
        CC_GL(GenVertexArraysOES)(1, &m_uVao);
        ccGLBindVAO(m_uVao);
    }
    CC_GL(GenBuffers)(1, &m_uVbo);
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_uVbo);
    // Allocates GL storage for the whole capacity; the contents are sent again on the first render
    // because m_bDirty is set below.
    CC_GL(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccV2F_C4B_T2F) * m_uBufferCapacity),
                      m_pBuffer, GL_STREAM_DRAW);
    // Without a VAO the layout would not be kept, so render sets it each time instead.
    if (m_uVao) {
        setVertexLayout();
    }
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
    if (m_uVao) {
        ccGLBindVAO(0);
    }

    m_bDirty = true;
    return true;
}

// All three attributes read the interleaved ccV2F_C4B_T2F struct. The stride is therefore the
// struct size, and each pointer is the field's byte offset into the bound buffer. Colours are
// bytes normalised to 0..1.
void CCDrawNode::setVertexLayout()
{
    CC_GL(EnableVertexAttribArray)(kCCVertexAttrib_Position);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, sizeof(ccV2F_C4B_T2F),
                               reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, vertices)));
    CC_GL(EnableVertexAttribArray)(kCCVertexAttrib_Color);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ccV2F_C4B_T2F),
                               reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, colors)));
    CC_GL(EnableVertexAttribArray)(kCCVertexAttrib_TexCoords);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, sizeof(ccV2F_C4B_T2F),
                               reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, texCoords)));
}

bool CCDrawNode::ensureCapacity(unsigned int count)
{
    // Computed in 64 bits so that held plus requested vertices cannot wrap around.
    const unsigned long long needed = static_cast<unsigned long long>(m_nBufferCount) + count;
    if (needed <= m_uBufferCapacity) {
        return true;
    }
    // Grows by at least the current room, or by count when that is more. With 512 room and 500
    // held, adding 100 gives 1024; with 512 room and 0 held, adding 2000 gives 2512. The held
    // count never exceeds the room, so the result always covers needed.
    const unsigned long long capacity =
        static_cast<unsigned long long>(m_uBufferCapacity) + std::max<unsigned long long>(m_uBufferCapacity, count);
    // Keeps the buffer's byte size within 32 bits.
    if (capacity > 0xFFFFFFFFull / sizeof(ccV2F_C4B_T2F)) {
        CCLog("CCDrawNode: %llu vertices do not fit in one buffer; the shape is not added", needed);
        return false;
    }
    // On failure realloc leaves the old block in place, so the held vertices and the old capacity
    // stay valid.
    void* grown = std::realloc(m_pBuffer, static_cast<size_t>(capacity) * sizeof(ccV2F_C4B_T2F));
    if (!grown) {
        CCLog("CCDrawNode: no memory for %llu vertices; the shape is not added", capacity);
        return false;
    }
    m_pBuffer = static_cast<ccV2F_C4B_T2F*>(grown);
    m_uBufferCapacity = static_cast<unsigned int>(capacity);
    return true;
}

void CCDrawNode::render()
{
    // Uploads the full capacity rather than only the held vertices, so the GL buffer size follows
    // m_uBufferCapacity after a grow.
    if (m_bDirty) {
        CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_uVbo);
        CC_GL(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccV2F_C4B_T2F) * m_uBufferCapacity),
                          m_pBuffer, GL_STREAM_DRAW);
        m_bDirty = false;
    }
    if (m_uVao) {
        ccGLBindVAO(m_uVao);
    } else {
        // Without a VAO the attributes are enabled through the state cache and pointed at this
        // buffer on every call, because other drawing may have changed them.
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
        CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_uVbo);
        setVertexLayout();
    }
    // After clear m_nBufferCount is zero, so this draws nothing.
    CC_GL(DrawArrays)(GL_TRIANGLES, 0, m_nBufferCount);
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
    CC_INCREMENT_GL_DRAWS(1);
}

void CCDrawNode::draw()
{
    CCGLProgram* program = getShaderProgram();
    // A node whose init failed has no program or no buffer and draws nothing.
    if (!program || !m_uVbo) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    render();
}

void CCDrawNode::drawPolygon(CCPoint* verts, unsigned int count, const ccColor4F& fillColor, float borderWidth,
                             const ccColor4F& borderColor)
{
    // A null array is treated like too few points.
    if (!verts || count < 3) {
        CCLog("CCDrawNode::drawPolygon: a polygon needs at least 3 points, got %u; nothing is added", count);
        return;
    }

    // Per corner: the direction that moves it outward so that both of its
    // edges move by one unit (offset), and the outward normal of the edge
    // that starts there.
    struct ExtrudeVerts {
        ccVertex2F offset;
        ccVertex2F n;
    };
    // One entry per corner, all filled before any vertex is written, because each edge band needs
    // the data of both its corners.
    std::vector<ExtrudeVerts> extrude(count);
    for (unsigned int i = 0; i < count; ++i) {
        // Unsigned arithmetic: at i = 0, i - 1 wraps round and adding count brings it back, so the
        // modulo gives count - 1, the last corner.
        const ccVertex2F v0 = v2fromPoint(verts[(i - 1 + count) % count]);
        const ccVertex2F v1 = v2fromPoint(verts[i]);
        const ccVertex2F v2 = v2fromPoint(verts[(i + 1) % count]);

        const ccVertex2F n1 = v2fnormalize(v2fperp(v2fsub(v1, v0)));
        const ccVertex2F n2 = v2fnormalize(v2fperp(v2fsub(v2, v1)));
        // Dividing by 1 plus the cosine of the turn makes the offset move each adjacent edge by
        // one unit. For a right angle with n1 = (1, 0) and n2 = (0, 1) the dot is 0 and the offset
        // is (1, 1). On a straight run n1 = n2, the dot is 1, and the offset is n1 itself.
        const double scale = 1.0 / (static_cast<double>(v2fdot(n1, n2)) + 1.0);
        const ccVertex2F sum = v2fadd(n1, n2);
        extrude[i].offset = v2f(static_cast<float>(sum.x * scale), static_cast<float>(sum.y * scale));
        extrude[i].n = n2;
    }

    const bool outline = borderWidth > 0.0f && borderColor.a > 0.0f;
    // count - 2 fan triangles for the fill plus two per edge for the band: a square takes 2 + 8 =
    // 10 triangles, which is 30 vertices.
    const unsigned int triangleCount = 3 * count - 2;
    const unsigned int vertexCount = 3 * triangleCount;
    if (!ensureCapacity(vertexCount)) {
        return;
    }

    const ccColor4B fill = colorBytes(fillColor);
    const ccColor4B border = colorBytes(borderColor);
    const ccTex2F zero = {0.0f, 0.0f};
    // Writing starts after the held vertices, and only once ensureCapacity has made room for all
    // of them.
    ccV2F_C4B_T2F* cursor = m_pBuffer + m_nBufferCount;

    // Without an outline the fill is pulled in by half a unit so that it meets the inner side of
    // the soft edge band.
    const float inset = outline ? 0.0f : 0.5f;
    // Triangulates the fill as a fan from the first corner.
    for (unsigned int i = 0; i < count - 2; ++i) {
        const ccVertex2F a = v2fsub(v2fromPoint(verts[0]), v2fmult(extrude[0].offset, inset));
        const ccVertex2F b = v2fsub(v2fromPoint(verts[i + 1]), v2fmult(extrude[i + 1].offset, inset));
        const ccVertex2F c = v2fsub(v2fromPoint(verts[i + 2]), v2fmult(extrude[i + 2].offset, inset));
        *cursor++ = vertex(a, fill, zero);
        *cursor++ = vertex(b, fill, zero);
        *cursor++ = vertex(c, fill, zero);
    }

    // The band reaches width on both sides of the edge line: borderWidth with an outline, half a
    // unit of fill without one.
    const float width = outline ? borderWidth : 0.5f;
    const ccColor4B edgeColor = outline ? border : fill;
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int j = (i + 1) % count;
        const ccVertex2F v0 = v2fromPoint(verts[i]);
        const ccVertex2F v1 = v2fromPoint(verts[j]);
        const ccVertex2F n0 = extrude[i].n;
        const ccVertex2F offset0 = extrude[i].offset;
        const ccVertex2F offset1 = extrude[j].offset;

        const ccVertex2F inner0 = v2fsub(v0, v2fmult(offset0, width));
        const ccVertex2F inner1 = v2fsub(v1, v2fmult(offset1, width));
        const ccVertex2F outer0 = v2fadd(v0, v2fmult(offset0, width));
        const ccVertex2F outer1 = v2fadd(v1, v2fmult(offset1, width));

        // With an outline the inner side of the band is an edge too; without
        // one it is the solid fill.
        const ccTex2F innerTex = outline ? tex(v2fneg(n0)) : zero;
        // Unit-length texture coordinates mark the soft outer side. With an outline the inner side
        // gets -n0, so both sides fade and the middle, where the interpolated vector is shortest,
        // stays solid.
        const ccTex2F outerTex = tex(n0);

        *cursor++ = vertex(inner0, edgeColor, innerTex);
        *cursor++ = vertex(inner1, edgeColor, innerTex);
        *cursor++ = vertex(outer1, edgeColor, outerTex);

        *cursor++ = vertex(inner0, edgeColor, innerTex);
        *cursor++ = vertex(outer0, edgeColor, outerTex);
        *cursor++ = vertex(outer1, edgeColor, outerTex);
    }

    // Updated only after every vertex is written; render sends them to GL through m_bDirty.
    m_nBufferCount += static_cast<GLsizei>(vertexCount);
    m_bDirty = true;
}

void CCDrawNode::clear()
{
    // Keeps the memory and the capacity, so later polygons reuse the room.
    m_nBufferCount = 0;
    m_bDirty = true;
}

} // namespace engine
