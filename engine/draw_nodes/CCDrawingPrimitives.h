#pragma once

// Immediate drawing of untextured shapes in one colour: each call draws at
// once from client memory with the "ShaderPosition_uColor" program, in the
// current model-view and projection. The current colour and point size stay
// until changed; the two solid shapes take their colour as an argument and
// leave the current colour alone.
//
// Main (GL) thread only.

#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "engine/platform/CCGL.h"

namespace engine {

class CCPointArray;

// Releases the shared program; the next drawing call fetches it again. The
// director calls it when it ends.
void ccDrawFree();

void ccDrawPoint(const CCPoint& point);
void ccDrawPoints(const CCPoint* points, unsigned int numberOfPoints);
void ccDrawLine(const CCPoint& origin, const CCPoint& destination);
// The outline of the rectangle with these opposite corners: four lines.
void ccDrawRect(CCPoint origin, CCPoint destination);
// The filled rectangle in the given colour.
void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color);
// A line loop when closePolygon, else a line strip.
void ccDrawPoly(const CCPoint* vertices, unsigned int numOfVertices, bool closePolygon);
// A filled triangle fan in the given colour.
void ccDrawSolidPoly(const CCPoint* poli, unsigned int numberOfPoints, ccColor4F color);
// segments + 1 points on the ellipse (the first and last one equal), with a
// line on to the centre when drawLineToCenter.
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY);
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void ccDrawQuadBezier(const CCPoint& origin, const CCPoint& control, const CCPoint& destination,
                      unsigned int segments);
void ccDrawCubicBezier(const CCPoint& origin, const CCPoint& control1, const CCPoint& control2,
                       const CCPoint& destination, unsigned int segments);
// segments + 1 points along the spline through the control points.
void ccDrawCardinalSpline(CCPointArray* config, float tension, unsigned int segments);
void ccDrawCatmullRom(CCPointArray* arrayOfControlPoints, unsigned int segments);

void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
// Each byte / 255.
void ccDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
// Point size in points; drawn at size x the content scale factor pixels.
void ccPointSize(GLfloat pointSize);

} // namespace engine
