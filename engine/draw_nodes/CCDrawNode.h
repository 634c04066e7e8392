#pragma once

// A node that collects filled polygons with anti-aliased edges in one
// growing vertex buffer and draws them all in a single batch. Its vertices
// form independent triangles; each carries, in place of texture
// coordinates, a vector whose length tells the fragment program how far the
// vertex lies towards the polygon's edge (0 inside, 1 on the edge), which
// makes the edges soft.
//
// Main (GL) thread only.

#include "engine/base/ccTypes.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCGL.h"

namespace engine {

class CCDrawNode : public CCNode {
public:
    CCDrawNode();
    ~CCDrawNode() override;

    // Autoreleased node, or null when init fails.
    static CCDrawNode* create();
    // Blend (ONE, ONE_MINUS_SRC_ALPHA), the "ShaderPositionLengthTextureColor"
    // program, room for 512 vertices and the GL buffers. False (logged) when
    // the program or the memory is missing.
    bool init() override;

    // Adds the polygon: filled in fillColor and, when borderWidth > 0 and the
    // border colour is not transparent, outlined borderWidth wide in
    // borderColor; without an outline its edge is half a point of soft fill.
    // Fewer than three points make no polygon (logged, nothing added).
    void drawPolygon(CCPoint* verts, unsigned int count, const ccColor4F& fillColor, float borderWidth,
                     const ccColor4F& borderColor);
    // Forgets every polygon.
    void clear();

    void draw() override;

    ccBlendFunc getBlendFunc() const { return m_sBlendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) { m_sBlendFunc = blendFunc; }

    // Inspection: vertices held and room for them.
    unsigned int getVertexCount() const { return m_nBufferCount; }
    unsigned int getCapacity() const { return m_uBufferCapacity; }

protected:
    // Makes room for count more vertices; false (logged) when it can not.
    bool ensureCapacity(unsigned int count);
    void render();

    GLuint m_uVao;
    GLuint m_uVbo;
    unsigned int m_uBufferCapacity;
    GLsizei m_nBufferCount;
    ccV2F_C4B_T2F* m_pBuffer;
    ccBlendFunc m_sBlendFunc;
    bool m_bDirty;

private:
    CCDrawNode(const CCDrawNode&) = delete;
    CCDrawNode& operator=(const CCDrawNode&) = delete;

    // Points the three attributes at the bound vertex buffer.
    void setVertexLayout();
};

} // namespace engine
