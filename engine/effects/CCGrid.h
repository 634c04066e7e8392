#pragma once

// Grids: a node drawn through an active grid is rendered into an
// off-screen texture the size of the window, and that texture is then drawn
// as a mesh whose vertices a grid effect moves.
//  - CCGridBase owns the texture and the capture around the node's drawing;
//  - CCGrid3D draws one connected mesh of (w + 1) x (h + 1) vertices;
//  - CCTiledGrid3D draws w x h independent quads (tiles).
// The node tree calls beforeDraw before the node and its children draw and
// afterDraw after them, while the grid is active.
//
// Main (GL) thread only.

#include "engine/CCDirector.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/base/ccTypes.h"
#include "engine/platform/CCGL.h"

namespace engine {

class CCGLProgram;
class CCGrabber;
class CCNode;
class CCTexture2D;

class CCGridBase : public CCObject {
public:
    CCGridBase();
    ~CCGridBase() override;

    // Autoreleased grid of the size drawing into a new window-sized texture;
    // null on failure.
    static CCGridBase* create(const CCSize& gridSize);
    static CCGridBase* create(const CCSize& gridSize, CCTexture2D* texture, bool flipped);

    // Makes a zero-filled texture of the window size in pixels (each side
    // rounded up to a power of two) and uses it. False (logged) when the
    // memory for it can not be had.
    bool initWithSize(const CCSize& gridSize);
    // Uses the texture (retained): step = its content size / grid size, the
    // grabber attached to it, the "ShaderPositionTexture" program, the
    // vertices computed. Not active, reuse count 0.
    bool initWithSize(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped);

    // An active grid takes over the drawing of its node. Deactivating puts
    // the director's projection back.
    bool isActive() const { return m_bActive; }
    void setActive(bool bActive);
    // How many more times the present shape becomes the start of the next
    // effect (see reuse).
    int getReuseGrid() const { return m_nReuseGrid; }
    void setReuseGrid(int nReuseGrid) { m_nReuseGrid = nReuseGrid; }
    // Cells across and up (whole numbers).
    const CCSize& getGridSize() const { return m_sGridSize; }
    void setGridSize(const CCSize& gridSize) { m_sGridSize = gridSize; }
    // The size of one cell in points.
    const CCPoint& getStep() const { return m_obStep; }
    void setStep(const CCPoint& step) { m_obStep = step; }
    // Whether the texture holds its picture upside down.
    bool isTextureFlipped() const { return m_bIsTextureFlipped; }
    // Stores the flag and computes the vertices again when it changes.
    void setTextureFlipped(bool bFlipped);
    CCTexture2D* getTexture() const { return m_pTexture; }
    CCGrabber* getGrabber() const { return m_pGrabber; }

    // Viewport and an orthographic projection of the window in pixels, and
    // an identity model-view.
    void set2DProjection();
    // Starts the capture: the projection mode is kept, the 2D projection set
    // and the texture becomes the target of drawing.
    void beforeDraw();
    // Ends the capture, puts the projection back, applies the target's
    // camera when it moved, and draws the texture through the mesh.
    void afterDraw(CCNode* pTarget);

    // Draw the mesh, take the present shape as the next start, compute the
    // mesh (nothing in the base class).
    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();

protected:
    // How many vertices a grid of w x h cells of this kind needs (16-bit
    // indices name at most 65536).
    virtual unsigned long vertexCountFor(unsigned long w, unsigned long h) const;
    // Draws the grid's cells as two triangles each (six indices a cell):
    // 3-float positions and 2-float texture coordinates, through the
    // position-texture program.
    void drawMesh(const GLvoid* vertices, const GLfloat* texCoordinates, const GLushort* indices);

    bool m_bActive;
    int m_nReuseGrid;
    CCSize m_sGridSize;
    CCTexture2D* m_pTexture;
    CCPoint m_obStep;
    CCGrabber* m_pGrabber;
    bool m_bIsTextureFlipped;
    CCGLProgram* m_pShaderProgram;
    ccDirectorProjection m_directorProjection;

    // Width and height in cells, as whole numbers.
    unsigned int gridWidth() const;
    unsigned int gridHeight() const;

private:
    CCGridBase(const CCGridBase&) = delete;
    CCGridBase& operator=(const CCGridBase&) = delete;
};

// One connected mesh: vertex (x, y) is entry x * (h + 1) + y.
class CCGrid3D : public CCGridBase {
public:
    CCGrid3D();
    ~CCGrid3D() override;

    static CCGrid3D* create(const CCSize& gridSize);
    static CCGrid3D* create(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped);

    // The vertex at whole-number grid coordinates, now and at the start.
    ccVertex3F vertex(const CCPoint& pos);
    ccVertex3F originalVertex(const CCPoint& pos);
    void setVertex(const CCPoint& pos, const ccVertex3F& vertex);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // The arrays as the mesh draws them (for inspection).
    const GLfloat* getTexCoordinates() const { return m_pTexCoordinates; }
    const GLushort* getIndices() const { return m_pIndices; }

protected:
    unsigned long vertexCountFor(unsigned long w, unsigned long h) const override;

    GLfloat* m_pTexCoordinates;
    ccVertex3F* m_pVertices;
    ccVertex3F* m_pOriginalVertices;
    GLushort* m_pIndices;

private:
    // The entry of (x, y); false (logged) outside the mesh.
    bool indexOf(const CCPoint& pos, unsigned int* index, const char* what) const;
    void freeArrays();
};

// Independent tiles: tile (x, y) is entry x * h + y, its corners bl, br, tl, tr.
class CCTiledGrid3D : public CCGridBase {
public:
    CCTiledGrid3D();
    ~CCTiledGrid3D() override;

    static CCTiledGrid3D* create(const CCSize& gridSize);
    static CCTiledGrid3D* create(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped);

    ccQuad3 tile(const CCPoint& pos);
    ccQuad3 originalTile(const CCPoint& pos);
    void setTile(const CCPoint& pos, const ccQuad3& coords);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    const GLfloat* getTexCoordinates() const { return m_pTexCoordinates; }
    const GLushort* getIndices() const { return m_pIndices; }

protected:
    unsigned long vertexCountFor(unsigned long w, unsigned long h) const override;

    GLfloat* m_pTexCoordinates;
    ccQuad3* m_pVertices;
    ccQuad3* m_pOriginalVertices;
    GLushort* m_pIndices;

private:
    bool indexOf(const CCPoint& pos, unsigned int* index, const char* what) const;
    void freeArrays();
};

} // namespace engine
