/*
 * Grid meshes that redraw a captured node. initWithSize checks the size against the kind's vertex
 * limit, keeps the texture, attaches a grabber to it and builds the mesh through the virtual
 * calculateVertexPoints. Each frame, beforeDraw saves the director's projection, switches to an
 * orthographic view in pixels and sends drawing into the texture. afterDraw restores both, applies
 * the node's camera and calls blit, which draws the texture through drawMesh. CCGrid3D shares
 * corners between neighbouring cells, CCTiledGrid3D gives each tile four of its own, and both keep
 * a copy of the start shape that reuse can refresh.
 */
#include "engine/effects/CCGrid.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/CCCamera.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/effects/CCGrabber.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/platform/CCCommon.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/support/ccUtils.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

namespace {

// Indices are 16-bit: no mesh may have more vertices than they can name.
const unsigned long kMaxVertices = 65536;

template <class T>
T* allocArray(size_t count)
{
    // Zero-filled storage for count elements, or null on failure; each calculateVertexPoints
    // checks every array it gets.
    return static_cast<T*>(std::calloc(count, sizeof(T)));
}

// An autoreleased grid of the kind, initialised with the arguments; null
// when initialisation fails.
template <class Grid, class... Args>
Grid* createGrid(const Args&... args)
{
    // initWithSize runs after construction, so its virtual calls (vertexCountFor,
    // calculateVertexPoints) reach the derived kind; on failure, release drops the one reference
    // that new gave.
    Grid* grid = new Grid();
    if (!grid->initWithSize(args...)) {
        grid->release();
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

} // namespace

// ---- CCGridBase --------------------------------------------------------------

CCGridBase::CCGridBase()
    : m_bActive(false)
    , m_nReuseGrid(0)
    , m_pTexture(nullptr)
    , m_pGrabber(nullptr)
    , m_bIsTextureFlipped(false)
    , m_pShaderProgram(nullptr)
    , m_directorProjection(kCCDirectorProjectionDefault)
{
}

CCGridBase::~CCGridBase()
{
    // Either pointer stays null when initWithSize never succeeded.
    CC_SAFE_RELEASE(m_pTexture);
    CC_SAFE_RELEASE(m_pGrabber);
}

CCGridBase* CCGridBase::create(const CCSize& gridSize)
{
    return createGrid<CCGridBase>(gridSize);
}

CCGridBase* CCGridBase::create(const CCSize& gridSize, CCTexture2D* texture, bool flipped)
{
    return createGrid<CCGridBase>(gridSize, texture, flipped);
}

unsigned int CCGridBase::gridWidth() const
{
    // Truncates toward zero: a width of 2.9 gives 2 cells.
    return static_cast<unsigned int>(m_sGridSize.width);
}

unsigned int CCGridBase::gridHeight() const
{
    return static_cast<unsigned int>(m_sGridSize.height);
}

bool CCGridBase::initWithSize(const CCSize& gridSize)
{
    const CCSize s = CCDirector::sharedDirector()->getWinSizeInPixels();
    // Example: a 480x320 window gives 512 by 512.
    const unsigned long potWide = ccNextPOT(static_cast<unsigned long>(s.width));
    const unsigned long potHigh = ccNextPOT(static_cast<unsigned long>(s.height));

    // Four bytes a pixel for RGBA8888, so 512x512 needs 1,048,576 bytes; calloc zeroes them, so
    // the texture starts as transparent black.
    void* data = std::calloc(potWide * potHigh, 4);
    if (!data) {
        CCLog("CCGridBase: no memory for a %lux%lu grid texture", potWide, potHigh);
        return false;
    }

    CCTexture2D* texture = new CCTexture2D();
    const bool made = texture->initWithData(data, kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned int>(potWide),
                                            static_cast<unsigned int>(potHigh), s);
    // The buffer is freed on both paths; after this point only the texture is used.
    std::free(data);
    if (!made) {
        CCLog("CCGridBase: the %lux%lu grid texture could not be made", potWide, potHigh);
        texture->release();
        return false;
    }

    // The other overload retains the texture; releasing here drops the reference from new, so the
    // grid holds the only one left when it succeeds.
    const bool ok = initWithSize(gridSize, texture, false);
    texture->release();
    return ok;
}

bool CCGridBase::initWithSize(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped)
{
    if (!pTexture) {
        CCLog("CCGridBase: a grid needs a texture to draw into");
        return false;
    }
    // Written as a negation so that NaN sizes fail as well; the upper bound keeps the casts to
    // unsigned long defined.
    if (!(gridSize.width >= 1.0f && gridSize.height >= 1.0f && gridSize.width <= 65536.0f &&
          gridSize.height <= 65536.0f)) {
        CCLog("CCGridBase: a grid of %g x %g cells can not be made; both sides must be at least 1", gridSize.width,
              gridSize.height);
        return false;
    }
    const unsigned long w = static_cast<unsigned long>(gridSize.width);
    const unsigned long h = static_cast<unsigned long>(gridSize.height);
    // Virtual: the base class reports 0 and always passes. For CCGrid3D, 255x255 needs 65536
    // vertices and is accepted, while 256x255 needs 65792 and is rejected.
    if (vertexCountFor(w, h) > kMaxVertices) {
        CCLog("CCGridBase: a grid of %lu x %lu cells needs %lu vertices, more than %lu", w, h, vertexCountFor(w, h),
              kMaxVertices);
        return false;
    }
    // A grid that is initialised again starts inactive, with no reuse pending.
    m_bActive = false;
    m_nReuseGrid = 0;
    m_sGridSize = gridSize;

    // Retain comes before release so that passing the texture already held never drops its count
    // to zero in between.
    CC_SAFE_RETAIN(pTexture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = pTexture;
    m_bIsTextureFlipped = bFlipped;

    const CCSize texSize = m_pTexture->getContentSize();
    // Example: a content size of 480x320 over a 15x10 grid gives a step of 32x32.
    m_obStep.x = texSize.width / m_sGridSize.width;
    m_obStep.y = texSize.height / m_sGridSize.height;

    CC_SAFE_RELEASE(m_pGrabber);
    // Each init makes a new grabber whose colour target is this texture.
    m_pGrabber = new CCGrabber();
    m_pGrabber->grab(m_pTexture);

    m_pShaderProgram = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
    // Builds the kind's arrays from the step and the flip flag just set.
    calculateVertexPoints();
    return true;
}

void CCGridBase::setActive(bool bActive)
{
    m_bActive = bActive;
    // Setting the director's current projection again re-applies it, undoing the view that
    // set2DProjection left.
    if (!bActive) {
        CCDirector* director = CCDirector::sharedDirector();
        director->setProjection(director->getProjection());
    }
}

void CCGridBase::setTextureFlipped(bool bFlipped)
{
    // Rebuilding frees and reallocates every array, so it is done only when the flag really
    // changes.
    if (m_bIsTextureFlipped != bFlipped) {
        m_bIsTextureFlipped = bFlipped;
        calculateVertexPoints();
    }
}

void CCGridBase::set2DProjection()
{
    const CCSize size = CCDirector::sharedDirector()->getWinSizeInPixels();

    // The viewport covers the whole window in pixels, which is the content size the window-sized
    // texture was given.
    CC_GL(Viewport)(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();

    kmMat4 orthoMatrix;
    kmMat4OrthographicProjection(&orthoMatrix, 0, size.width, 0, size.height, -1, 1);
    kmGLMultMatrix(&orthoMatrix);

    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();

    ccSetProjectionMatrixDirty();
}

void CCGridBase::beforeDraw()
{
    // Read before set2DProjection changes the view, so that afterDraw can restore it.
    m_directorProjection = CCDirector::sharedDirector()->getProjection();
    set2DProjection();
    // From here on, every draw lands in the texture, cleared first.
    m_pGrabber->beforeRender(m_pTexture);
}

void CCGridBase::afterDraw(CCNode* pTarget)
{
    // Drawing goes back to the prior framebuffer first, so the mesh below draws there and not into
    // its own texture.
    m_pGrabber->afterRender(m_pTexture);

    CCDirector::sharedDirector()->setProjection(m_directorProjection);

    // The camera is applied about the anchor point: shift there, apply it, shift back, so the mesh
    // turns about the anchor and not about the origin.
    if (pTarget && pTarget->getCamera()->isDirty()) {
        const CCPoint offset = pTarget->getAnchorPointInPoints();
        kmGLTranslatef(offset.x, offset.y, 0);
        pTarget->getCamera()->locate();
        kmGLTranslatef(-offset.x, -offset.y, 0);
    }

    ccGLBindTexture2D(m_pTexture->getName());
    // Virtual; the base class draws nothing.
    blit();
}

void CCGridBase::blit()
{
}

void CCGridBase::reuse()
{
}

void CCGridBase::calculateVertexPoints()
{
}

void CCGridBase::drawMesh(const GLvoid* vertices, const GLfloat* texCoordinates, const GLushort* indices)
{
    // Six indices for each cell, as two triangles: 4x3 cells give 72 indices. After a failed
    // allocation the grid size is 0, so nothing is drawn.
    const unsigned int n = gridWidth() * gridHeight();

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();

    // A stride of 0 means tightly packed: three floats for each position, two for each texture
    // coordinate.
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoordinates);
    CC_GL(DrawElements)(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, indices);
    CC_INCREMENT_GL_DRAWS(1);
}

unsigned long CCGridBase::vertexCountFor(unsigned long w, unsigned long h) const
{
    (void)w;
    (void)h;
    // No limit for the base class, whose mesh is empty.
    return 0;
}

// ---- CCGrid3D ----------------------------------------------------------------

CCGrid3D::CCGrid3D()
    : m_pTexCoordinates(nullptr)
    , m_pVertices(nullptr)
    , m_pOriginalVertices(nullptr)
    , m_pIndices(nullptr)
{
}

CCGrid3D::~CCGrid3D()
{
    freeArrays();
}

void CCGrid3D::freeArrays()
{
    CC_SAFE_FREE(m_pTexCoordinates);
    CC_SAFE_FREE(m_pVertices);
    CC_SAFE_FREE(m_pIndices);
    CC_SAFE_FREE(m_pOriginalVertices);
}

CCGrid3D* CCGrid3D::create(const CCSize& gridSize)
{
    return createGrid<CCGrid3D>(gridSize);
}

CCGrid3D* CCGrid3D::create(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped)
{
    return createGrid<CCGrid3D>(gridSize, pTexture, bFlipped);
}

unsigned long CCGrid3D::vertexCountFor(unsigned long w, unsigned long h) const
{
    // Corners are shared: 2x2 cells need 3 * 3 = 9 vertices.
    return (w + 1) * (h + 1);
}

void CCGrid3D::blit()
{
    drawMesh(m_pVertices, m_pTexCoordinates, m_pIndices);
}

void CCGrid3D::calculateVertexPoints()
{
    const unsigned int w = gridWidth();
    const unsigned int h = gridHeight();
    const float width = static_cast<float>(m_pTexture->getPixelsWide());
    const float height = static_cast<float>(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;

    // Arrays from an earlier build are dropped before sizes for the present grid are taken.
    freeArrays();
    const size_t numOfPoints = static_cast<size_t>(w + 1) * (h + 1);
    m_pVertices = allocArray<ccVertex3F>(numOfPoints);
    m_pOriginalVertices = allocArray<ccVertex3F>(numOfPoints);
    m_pTexCoordinates = allocArray<GLfloat>(numOfPoints * 2);
    m_pIndices = allocArray<GLushort>(static_cast<size_t>(w) * h * 6);
    // When any allocation fails, every array is freed and the size set to 0; drawMesh then draws
    // no indices, and indexOf and reuse see null vertices.
    if (!m_pVertices || !m_pOriginalVertices || !m_pTexCoordinates || !m_pIndices) {
        CCLog("CCGrid3D: no memory for a mesh of %u x %u cells", w, h);
        freeArrays();
        m_sGridSize = CCSize(0, 0);
        return;
    }

    for (unsigned int x = 0; x < w; ++x) {
        for (unsigned int y = 0; y < h; ++y) {
            // idx is the cell's slot in the index array, row by row along y, while vertex numbers
            // are column-major, x * (h + 1) + y.
            const unsigned int idx = (y * w) + x;

            const float x1 = x * m_obStep.x;
            const float x2 = x1 + m_obStep.x;
            const float y1 = y * m_obStep.y;
            const float y2 = y1 + m_obStep.y;

            // Example: with h = 2, cell (1, 0) gives a = 3, b = 6, c = 7, d = 4. Every value fits
            // 16 bits because initWithSize capped the vertex count at 65536.
            const GLushort a = static_cast<GLushort>(x * (h + 1) + y);
            const GLushort b = static_cast<GLushort>((x + 1) * (h + 1) + y);
            const GLushort c = static_cast<GLushort>((x + 1) * (h + 1) + (y + 1));
            const GLushort d = static_cast<GLushort>(x * (h + 1) + (y + 1));

            // Two triangles per cell: a b d and b c d.
            const GLushort tempidx[6] = {a, b, d, b, c, d};
            std::memcpy(&m_pIndices[6 * idx], tempidx, 6 * sizeof(GLushort));

            const GLushort l1[4] = {a, b, c, d};
            const ccVertex3F e = {x1, y1, 0};
            const ccVertex3F f = {x2, y1, 0};
            const ccVertex3F g = {x2, y2, 0};
            const ccVertex3F hv = {x1, y2, 0};
            const ccVertex3F l2[4] = {e, f, g, hv};

            // A corner shared by several cells is written by each of them, always with the same
            // values.
            for (int i = 0; i < 4; ++i) {
                m_pVertices[l1[i]] = l2[i];
                m_pTexCoordinates[l1[i] * 2] = l2[i].x / width;
                if (m_bIsTextureFlipped) {
                    // Flipped, v is measured down from the image top: with imageH 320 and height
                    // 512, y = 0 gives 0.625 and not 0.
                    m_pTexCoordinates[l1[i] * 2 + 1] = (imageH - l2[i].y) / height;
                } else {
                    m_pTexCoordinates[l1[i] * 2 + 1] = l2[i].y / height;
                }
            }
        }
    }

    // The untouched shape that effects start from, and that originalVertex returns.
    std::memcpy(m_pOriginalVertices, m_pVertices, numOfPoints * sizeof(ccVertex3F));
}

bool CCGrid3D::indexOf(const CCPoint& pos, unsigned int* index, const char* what) const
{
    const unsigned int w = gridWidth();
    const unsigned int h = gridHeight();
    // Bounds are inclusive, since vertices run from 0 to w and from 0 to h. NaN fails the test,
    // and fractions truncate, so (1.7, 0) names vertex (1, 0). Example: h = 2, (2, 1) gives 2 * 3
    // + 1 = 7.
    if (!m_pVertices || !(pos.x >= 0 && pos.y >= 0 && pos.x <= w && pos.y <= h)) {
        CCLog("CCGrid3D::%s: (%g, %g) is not a vertex of the %u x %u mesh", what, pos.x, pos.y, w, h);
        return false;
    }
    *index = static_cast<unsigned int>(pos.x) * (h + 1) + static_cast<unsigned int>(pos.y);
    return true;
}

ccVertex3F CCGrid3D::vertex(const CCPoint& pos)
{
    unsigned int index;
    if (!indexOf(pos, &index, "vertex")) {
        // Out of range, the call gets a zero vertex after the log line.
        return vertex3(0, 0, 0);
    }
    return m_pVertices[index];
}

ccVertex3F CCGrid3D::originalVertex(const CCPoint& pos)
{
    unsigned int index;
    if (!indexOf(pos, &index, "originalVertex")) {
        return vertex3(0, 0, 0);
    }
    return m_pOriginalVertices[index];
}

void CCGrid3D::setVertex(const CCPoint& pos, const ccVertex3F& vertex)
{
    unsigned int index;
    if (!indexOf(pos, &index, "setVertex")) {
        return;
    }
    m_pVertices[index] = vertex;
}

void CCGrid3D::reuse()
{
    // Each call with a positive count makes the present shape the new start and uses up one count;
    // at zero, or with no arrays, it does nothing.
    if (m_nReuseGrid > 0 && m_pVertices) {
        const size_t numOfPoints = static_cast<size_t>(gridWidth() + 1) * (gridHeight() + 1);
        std::memcpy(m_pOriginalVertices, m_pVertices, numOfPoints * sizeof(ccVertex3F));
        --m_nReuseGrid;
    }
}

// ---- CCTiledGrid3D -------------------------------------------------------------

CCTiledGrid3D::CCTiledGrid3D()
    : m_pTexCoordinates(nullptr)
    , m_pVertices(nullptr)
    , m_pOriginalVertices(nullptr)
    , m_pIndices(nullptr)
{
}

CCTiledGrid3D::~CCTiledGrid3D()
{
    freeArrays();
}

void CCTiledGrid3D::freeArrays()
{
    CC_SAFE_FREE(m_pTexCoordinates);
    CC_SAFE_FREE(m_pVertices);
    CC_SAFE_FREE(m_pOriginalVertices);
    CC_SAFE_FREE(m_pIndices);
}

CCTiledGrid3D* CCTiledGrid3D::create(const CCSize& gridSize)
{
    return createGrid<CCTiledGrid3D>(gridSize);
}

CCTiledGrid3D* CCTiledGrid3D::create(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped)
{
    return createGrid<CCTiledGrid3D>(gridSize, pTexture, bFlipped);
}

unsigned long CCTiledGrid3D::vertexCountFor(unsigned long w, unsigned long h) const
{
    // Each tile has its own four corners: 128x128 tiles need exactly 65536, so 128x129 is
    // rejected.
    return 4 * w * h;
}

void CCTiledGrid3D::blit()
{
    drawMesh(m_pVertices, m_pTexCoordinates, m_pIndices);
}

void CCTiledGrid3D::calculateVertexPoints()
{
    const unsigned int w = gridWidth();
    const unsigned int h = gridHeight();
    const float width = static_cast<float>(m_pTexture->getPixelsWide());
    const float height = static_cast<float>(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;

    freeArrays();
    const size_t numQuads = static_cast<size_t>(w) * h;
    m_pVertices = allocArray<ccQuad3>(numQuads);
    m_pOriginalVertices = allocArray<ccQuad3>(numQuads);
    m_pTexCoordinates = allocArray<GLfloat>(numQuads * 8);
    m_pIndices = allocArray<GLushort>(numQuads * 6);
    if (!m_pVertices || !m_pOriginalVertices || !m_pTexCoordinates || !m_pIndices) {
        CCLog("CCTiledGrid3D: no memory for %u x %u tiles", w, h);
        freeArrays();
        m_sGridSize = CCSize(0, 0);
        return;
    }

    // The quads are filled as one flat float array: 3 floats per corner, 4 corners per tile, x in
    // the outer loop. Tile (x, y) therefore lands at entry x * h + y, which is what indexOf uses.
    GLfloat* vertArray = reinterpret_cast<GLfloat*>(m_pVertices);
    GLfloat* texArray = m_pTexCoordinates;
    for (unsigned int x = 0; x < w; ++x) {
        for (unsigned int y = 0; y < h; ++y) {
            const float x1 = x * m_obStep.x;
            const float x2 = x1 + m_obStep.x;
            const float y1 = y * m_obStep.y;
            const float y2 = y1 + m_obStep.y;

            // bl, br, tl, tr
            const float corners[4][2] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
            for (const auto& corner : corners) {
                *vertArray++ = corner[0];
                *vertArray++ = corner[1];
                *vertArray++ = 0;
            }

            float newY1 = y1;
            float newY2 = y2;
            if (m_bIsTextureFlipped) {
                // Flipped, v is measured from the image top, as in CCGrid3D.
                newY1 = imageH - y1;
                newY2 = imageH - y2;
            }
            const float texCorners[4][2] = {{x1, newY1}, {x2, newY1}, {x1, newY2}, {x2, newY2}};
            for (const auto& corner : texCorners) {
                *texArray++ = corner[0] / width;
                *texArray++ = corner[1] / height;
            }
        }
    }

    for (size_t i = 0; i < numQuads; ++i) {
        // Tile i uses vertices 4i to 4i + 3, as triangles bl br tl and br tl tr: tile 3 gives 12
        // 13 14 13 14 15.
        const GLushort base = static_cast<GLushort>(i * 4);
        m_pIndices[i * 6 + 0] = base;
        m_pIndices[i * 6 + 1] = static_cast<GLushort>(base + 1);
        m_pIndices[i * 6 + 2] = static_cast<GLushort>(base + 2);
        m_pIndices[i * 6 + 3] = static_cast<GLushort>(base + 1);
        m_pIndices[i * 6 + 4] = static_cast<GLushort>(base + 2);
        m_pIndices[i * 6 + 5] = static_cast<GLushort>(base + 3);
    }

    std::memcpy(m_pOriginalVertices, m_pVertices, numQuads * sizeof(ccQuad3));
}

bool CCTiledGrid3D::indexOf(const CCPoint& pos, unsigned int* index, const char* what) const
{
    const unsigned int w = gridWidth();
    const unsigned int h = gridHeight();
    // Bounds are exclusive, since tiles run from 0 to w - 1. Example: h = 2, (2, 1) gives 2 * 2 +
    // 1 = 5.
    if (!m_pVertices || !(pos.x >= 0 && pos.y >= 0 && pos.x < w && pos.y < h)) {
        CCLog("CCTiledGrid3D::%s: (%g, %g) is not a tile of the %u x %u grid", what, pos.x, pos.y, w, h);
        return false;
    }
    *index = h * static_cast<unsigned int>(pos.x) + static_cast<unsigned int>(pos.y);
    return true;
}

ccQuad3 CCTiledGrid3D::tile(const CCPoint& pos)
{
    unsigned int index;
    if (!indexOf(pos, &index, "tile")) {
        // Out of range, a zero-initialised quad is returned.
        ccQuad3 none = {};
        return none;
    }
    return m_pVertices[index];
}

ccQuad3 CCTiledGrid3D::originalTile(const CCPoint& pos)
{
    unsigned int index;
    if (!indexOf(pos, &index, "originalTile")) {
        ccQuad3 none = {};
        return none;
    }
    return m_pOriginalVertices[index];
}

void CCTiledGrid3D::setTile(const CCPoint& pos, const ccQuad3& coords)
{
    unsigned int index;
    if (!indexOf(pos, &index, "setTile")) {
        return;
    }
    m_pVertices[index] = coords;
}

void CCTiledGrid3D::reuse()
{
    // Same rule as CCGrid3D::reuse, applied to whole tiles.
    if (m_nReuseGrid > 0 && m_pVertices) {
        const size_t numQuads = static_cast<size_t>(gridWidth()) * gridHeight();
        std::memcpy(m_pOriginalVertices, m_pVertices, numQuads * sizeof(ccQuad3));
        --m_nReuseGrid;
    }
}

} // namespace engine
