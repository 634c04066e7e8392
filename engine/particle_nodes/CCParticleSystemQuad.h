#pragma once

// A particle system that draws each live particle as a textured quad. Alone,
// it keeps one quad per pool slot in its own vertex and index buffers and
// draws the live ones with one indexed draw call; inside a particle batch
// node its quads live in the batch node's atlas instead and the batch node
// draws them.
//
// The pool is limited to the quads 16-bit indices address. Main thread only.

#include "engine/particle_nodes/CCParticleSystem.h"
#include "engine/platform/CCGL.h"

namespace engine {

class CCSpriteFrame;

class CCParticleSystemQuad : public CCParticleSystem {
public:
    CCParticleSystemQuad();
    ~CCParticleSystemQuad() override;

    // A system read from a property list, or null.
    static CCParticleSystemQuad* create(const char* plistFile);
    // A pool of 150 particles without a texture.
    static CCParticleSystemQuad* create();

    bool initWithTotalParticles(unsigned int numberOfParticles) override;

    // The whole texture (it must not be null).
    void setTexture(CCTexture2D* texture) override;
    // The texture, with the texture coordinates of the rectangle (points).
    void setTextureWithRect(CCTexture2D* texture, const CCRect& rect);
    void initTexCoordsWithRect(const CCRect& rect);
    // Takes the frame's texture when it is another one; the frame's rectangle
    // and offset are not used: the particles show the whole texture.
    void setDisplayFrame(CCSpriteFrame* frame);

    void setTotalParticles(unsigned int totalParticles) override;
    void setBatchNode(CCParticleBatchNode* batchNode) override;
    void updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition) override;
    void postStep() override;
    void draw() override;

    // Own storage (null while in a batch node), for tests and tools.
    const ccV3F_C4B_T2F_Quad* getQuads() const { return m_pQuads; }
    const GLushort* getIndices() const { return m_pIndices; }

private:
    bool allocMemory();
    void initIndices();
    void setupVBOandVAO();
    void releaseBuffers();
    // The quads the texture coordinates and particles are written to.
    ccV3F_C4B_T2F_Quad* targetQuads();

    ccV3F_C4B_T2F_Quad* m_pQuads;
    GLushort* m_pIndices;
    GLuint m_uVAOname;
    GLuint m_pBuffersVBO[2];
    bool m_bUsesVAO;
};

} // namespace engine
