/*
 * Draws points, lines, outlines, filled polygons and sampled curves at once, each call turning its
 * shape into a temporary array of 2D vertices in client memory. Every draw goes through beginDraw.
 * beginDraw fetches the shared one-colour program on first use, sets its built-in uniforms and the
 * colour, and points the position attribute at the array before glDrawArrays runs. The current
 * colour and point size live in file statics set by ccDrawColor4F, ccDrawColor4B and ccPointSize.
 * ccDrawFree drops the program so that the next draw looks it up again.
 */
#include "engine/draw_nodes/CCDrawingPrimitives.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/actions/CCActionCatmullRom.h"
#include "engine/platform/CCCommon.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/support/CCAngles.h"

namespace engine {

namespace {

// Held with a retain from lazyInit until ccDrawFree releases it.
CCGLProgram* s_pShader = nullptr;
GLint s_nColorLocation = -1;
GLint s_nPointSizeLocation = -1;
ccColor4F s_tColor = {1.0f, 1.0f, 1.0f, 1.0f};
GLfloat s_fPointSize = 1.0f;
// Stays false after a failed lookup, so each later draw tries the cache again and logs again.
bool s_bInitialized = false;


void lazyInit()
{
    if (s_bInitialized) {
        return;
    }
    s_pShader = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    if (!s_pShader) {
        CCLog("ccDraw: the program \"%s\" is not in the shader cache; nothing is drawn",
              kCCShader_Position_uColor);
        return;
    }
    // Balanced by the release in ccDrawFree.
    s_pShader->retain();
    s_nColorLocation = s_pShader->getUniformLocationForName("u_color");
    // Looked up once here; only ccDrawPoints sets this uniform.
    s_nPointSizeLocation = s_pShader->getUniformLocationForName("u_pointSize");
    s_bInitialized = true;
}

// The steps every call shares: the program with its built-in uniforms and
// the colour, the position attribute alone from client memory. False when
// there is no program to draw with.
bool beginDraw(const ccColor4F& color, const ccVertex2F* vertices)
{
    lazyInit();
    if (!s_bInitialized) {
        return false;
    }
    s_pShader->use();
    s_pShader->setUniformsForBuiltins();
    s_pShader->setUniformLocationWith4fv(s_nColorLocation, &color.r, 1);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    // Stride 0 means tightly packed pairs of floats. The array is read when glDrawArrays runs, so
    // it must live until then, which each caller's local array does.
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    return true;
}

void drawVertices(GLenum mode, const ccVertex2F* vertices, GLsizei count, const ccColor4F& color)
{
    if (!beginDraw(color, vertices)) {
        return;
    }
    // count is used as given; a count of 0 issues a draw of nothing.
    CC_GL(DrawArrays)(mode, 0, count);
    CC_INCREMENT_GL_DRAWS(1);
}

ccVertex2F toVertex(const CCPoint& p)
{
    ccVertex2F v = {p.x, p.y};
    return v;
}

// Room for count vertices, or an empty vector (logged) when it can not be had.
bool allocate(std::vector<ccVertex2F>& vertices, size_t count, const char* what)
{
    // resize value-initialises the new vertices, which toVertices and the curve code then
    // overwrite.
    try {
        vertices.resize(count);
    } catch (const std::bad_alloc&) {
        CCLog("%s: no memory for %zu vertices; nothing is drawn", what, count);
        return false;
    } catch (const std::length_error&) {
        CCLog("%s: %zu vertices are too many; nothing is drawn", what, count);
        return false;
    }
    return true;
}

// The points as vertices; false (nothing to draw) for missing points or when
// there is no memory for them.
bool toVertices(const CCPoint* points, unsigned int count, std::vector<ccVertex2F>& vertices, const char* what)
{
    // A null array with a count of 0 is accepted and yields an empty array, which draws nothing.
    if (!points && count > 0) {
        return false;
    }
    if (!allocate(vertices, count, what)) {
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        vertices[i] = toVertex(points[i]);
    }
    return true;
}

} // namespace

void ccDrawFree()
{
    // Releases the program and nulls the pointer; the locations are reset too, since they belong
    // to that program.
    CC_SAFE_RELEASE_NULL(s_pShader);
    s_nColorLocation = -1;
    s_nPointSizeLocation = -1;
    s_bInitialized = false;
}

void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    s_tColor = ccc4f(r, g, b, a);
}

void ccDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    // A byte of 128 gives about 0.502.
    s_tColor = ccc4f(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void ccPointSize(GLfloat pointSize)
{
    // The scale factor is applied when the size is set, so a later change of the factor takes
    // effect only on the next call.
    s_fPointSize = pointSize * CCDirector::sharedDirector()->getContentScaleFactor();
}

void ccDrawPoint(const CCPoint& point)
{
    ccDrawPoints(&point, 1);
}

void ccDrawPoints(const CCPoint* points, unsigned int numberOfPoints)
{
    std::vector<ccVertex2F> vertices;
    if (!toVertices(points, numberOfPoints, vertices, "ccDrawPoints")) {
        return;
    }
    if (!beginDraw(s_tColor, vertices.data())) {
        return;
    }
    // The size uniform is set after beginDraw has made the program current.
    s_pShader->setUniformLocationWith1f(s_nPointSizeLocation, s_fPointSize);
    CC_GL(DrawArrays)(GL_POINTS, 0, static_cast<GLsizei>(numberOfPoints));
    CC_INCREMENT_GL_DRAWS(1);
}

void ccDrawLine(const CCPoint& origin, const CCPoint& destination)
{
    const ccVertex2F vertices[2] = {toVertex(origin), toVertex(destination)};
    drawVertices(GL_LINES, vertices, 2, s_tColor);
}

void ccDrawRect(CCPoint origin, CCPoint destination)
{
    // Four separate draws, going round the rectangle from origin.
    ccDrawLine(CCPoint(origin.x, origin.y), CCPoint(destination.x, origin.y));
    ccDrawLine(CCPoint(destination.x, origin.y), CCPoint(destination.x, destination.y));
    ccDrawLine(CCPoint(destination.x, destination.y), CCPoint(origin.x, destination.y));
    ccDrawLine(CCPoint(origin.x, destination.y), CCPoint(origin.x, origin.y));
}

void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color)
{
    // The corners run in order round the rectangle so that the triangle fan from origin covers it.
    const CCPoint vertices[4] = {
        origin,
        CCPoint(destination.x, origin.y),
        destination,
        CCPoint(origin.x, destination.y),
    };
    ccDrawSolidPoly(vertices, 4, color);
}

void ccDrawPoly(const CCPoint* poli, unsigned int numberOfPoints, bool closePolygon)
{
    std::vector<ccVertex2F> vertices;
    if (!toVertices(poli, numberOfPoints, vertices, "ccDrawPoly")) {
        return;
    }
    // LINE_LOOP adds the closing segment from the last point back to the first.
    drawVertices(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices.data(),
                 static_cast<GLsizei>(numberOfPoints), s_tColor);
}

void ccDrawSolidPoly(const CCPoint* poli, unsigned int numberOfPoints, ccColor4F color)
{
    std::vector<ccVertex2F> vertices;
    if (!toVertices(poli, numberOfPoints, vertices, "ccDrawSolidPoly")) {
        return;
    }
    drawVertices(GL_TRIANGLE_FAN, vertices.data(), static_cast<GLsizei>(numberOfPoints), color);
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY)
{
    const size_t additionalSegment = drawLineToCenter ? 1 : 0;
    std::vector<ccVertex2F> vertices;
    // segments + 1 points on the curve plus one slot for the centre, which is drawn only when
    // drawLineToCenter adds one to the count.
    if (!allocate(vertices, static_cast<size_t>(segments) + 2, "ccDrawCircle")) {
        return;
    }
    // No segments: the one point at the start angle (and the centre).
    const float coef = segments > 0 ? kTwoPi / segments : 0.0f;
    // The last point lands on a full turn and repeats the first. With 4 segments the points sit at
    // 0, 90, 180, 270 and 360 degrees past angle, and 5 or 6 vertices are drawn.
    for (unsigned int i = 0; i <= segments; ++i) {
        const float rads = i * coef;
        vertices[i].x = radius * std::cos(rads + angle) * scaleX + center.x;
        vertices[i].y = radius * std::sin(rads + angle) * scaleY + center.y;
    }
    vertices[segments + 1] = toVertex(center);
    drawVertices(GL_LINE_STRIP, vertices.data(), static_cast<GLsizei>(segments + 1 + additionalSegment), s_tColor);
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter)
{
    ccDrawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void ccDrawQuadBezier(const CCPoint& origin, const CCPoint& control, const CCPoint& destination,
                      unsigned int segments)
{
    std::vector<ccVertex2F> vertices;
    // segments points from the loop plus the destination.
    if (!allocate(vertices, static_cast<size_t>(segments) + 1, "ccDrawQuadBezier")) {
        return;
    }
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1 - t;
        vertices[i].x = u * u * origin.x + 2.0f * u * t * control.x + t * t * destination.x;
        vertices[i].y = u * u * origin.y + 2.0f * u * t * control.y + t * t * destination.y;
        // t grows by repeated float addition and may drift, so the end point is set exactly below
        // instead of being computed.
        t += 1.0f / segments;
    }
    // With 0 segments the loop does nothing and only the destination is drawn.
    vertices[segments] = toVertex(destination);
    drawVertices(GL_LINE_STRIP, vertices.data(), static_cast<GLsizei>(segments + 1), s_tColor);
}

void ccDrawCubicBezier(const CCPoint& origin, const CCPoint& control1, const CCPoint& control2,
                       const CCPoint& destination, unsigned int segments)
{
    std::vector<ccVertex2F> vertices;
    if (!allocate(vertices, static_cast<size_t>(segments) + 1, "ccDrawCubicBezier")) {
        return;
    }
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1 - t;
        vertices[i].x = u * u * u * origin.x + 3.0f * u * u * t * control1.x + 3.0f * u * t * t * control2.x +
                        t * t * t * destination.x;
        vertices[i].y = u * u * u * origin.y + 3.0f * u * u * t * control1.y + 3.0f * u * t * t * control2.y +
                        t * t * t * destination.y;
        t += 1.0f / segments;
    }
    // As with the quadratic curve, the destination is set exactly, and 0 segments draws it alone.
    vertices[segments] = toVertex(destination);
    drawVertices(GL_LINE_STRIP, vertices.data(), static_cast<GLsizei>(segments + 1), s_tColor);
}

void ccDrawCardinalSpline(CCPointArray* config, float tension, unsigned int segments)
{
    if (!config || config->count() == 0) {
        CCLog("ccDrawCardinalSpline: no control points; nothing is drawn");
        return;
    }
    std::vector<ccVertex2F> vertices;
    if (!allocate(vertices, static_cast<size_t>(segments) + 1, "ccDrawCardinalSpline")) {
        return;
    }

    const unsigned int count = config->count();
    // Each control point owns an equal share of the 0..1 parameter range.
    const float deltaT = 1.0f / count;
    for (unsigned int i = 0; i <= segments; ++i) {
        // No segments: the start of the curve alone.
        const float dt = segments > 0 ? static_cast<float>(i) / segments : 0.0f;
        unsigned int p;
        float lt;
        // At the very end, dt / deltaT would give count, past the last point, so the last point is
        // taken with a local parameter of 1.
        if (dt == 1.0f) {
            p = count - 1;
            lt = 1.0f;
        } else {
            // p is the point whose share holds dt, and lt is the position within that share. With
            // 4 points and 8 segments, i = 3 gives dt = 0.375, p = 1 and lt = 0.5.
            p = static_cast<unsigned int>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // Unsigned on purpose: p - 1 at the start wraps round to the last
        // point, as the point list clamps it.
        CCPoint pp0 = config->getControlPointAtIndex(p - 1);
        CCPoint pp1 = config->getControlPointAtIndex(p + 0);
        CCPoint pp2 = config->getControlPointAtIndex(p + 1);
        CCPoint pp3 = config->getControlPointAtIndex(p + 2);
        vertices[i] = toVertex(ccCardinalSplineAt(pp0, pp1, pp2, pp3, tension, lt));
    }
    drawVertices(GL_LINE_STRIP, vertices.data(), static_cast<GLsizei>(segments + 1), s_tColor);
}

void ccDrawCatmullRom(CCPointArray* points, unsigned int segments)
{
    // Catmull-Rom is the cardinal spline with tension 0.5.
    ccDrawCardinalSpline(points, 0.5f, segments);
}

} // namespace engine
