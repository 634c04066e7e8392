#pragma once

// An emitter node. Every frame it spawns particles at its emission rate into
// a fixed-size pool, moves each live particle in one of two emitter modes
// (gravity: speed, gravity, radial and tangential acceleration; radius: the
// particle circles the source at a changing radius), fades colour, size and
// spin from start to end values over the particle's life, and hands each
// particle's final position to updateQuadWithParticle. This class draws
// nothing; the quad subclass and the particle batch node turn particles into
// textured quads.
//
// Parameters come from code or from a particle property list (a dictionary
// with a fixed set of keys) that names a texture file or carries the image
// itself as Base64 text of a zlib- or gzip-compressed image file.
//
// Random variances draw from the C library's rand() (one global sequence),
// so a fixed srand() seed replays the same particles. Main thread only.

#include <string>

#include "engine/CCProtocols.h"
#include "engine/base/ccTypes.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCDictionary;
class CCParticleBatchNode;
class CCTexture2D;

enum {
    kCCParticleDurationInfinity = -1,
    kCCParticleStartSizeEqualToEndSize = -1,
    kCCParticleStartRadiusEqualToEndRadius = -1,
};

enum {
    kCCParticleModeGravity,
    kCCParticleModeRadius,
};

typedef enum {
    // Live particles keep their place in world space when the emitter moves.
    kCCPositionTypeFree,
    // Live particles keep their place in the parent's space.
    kCCPositionTypeRelative,
    // Live particles move with the emitter.
    kCCPositionTypeGrouped,
} tCCPositionType;

// One particle. Both mode parts are present in every particle.
struct sCCParticle {
    CCPoint pos;      // relative to the emitter
    CCPoint startPos; // the emitter's reference position at birth
    ccColor4F color;
    ccColor4F deltaColor; // per second
    float size;
    float deltaSize;
    float rotation; // degrees
    float deltaRotation;
    float timeToLive; // seconds
    unsigned int atlasIndex;

    // Gravity mode.
    struct {
        CCPoint dir;
        float radialAccel;
        float tangentialAccel;
    } modeA;

    // Radius mode.
    struct {
        float angle;            // radians
        float degreesPerSecond; // radians per second
        float radius;
        float deltaRadius;
    } modeB;
};

class CCParticleSystem : public CCNode, public CCTextureProtocol {
public:
    CCParticleSystem();
    ~CCParticleSystem() override;

    // Autoreleased system read from a property list, or null.
    static CCParticleSystem* create(const char* plistFile);
    // A pool of 150 particles.
    bool init() override;
    // Reads the property list. A file that cannot be read or parsed fails
    // (logged).
    virtual bool initWithFile(const char* plistFile);
    // The texture path in the list is taken relative to `dirname` (the
    // list's directory as the caller named it, with a trailing '/', or empty
    // or null for none).
    virtual bool initWithDictionary(CCDictionary* dictionary, const char* dirname);
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);

    // ---- Control ----------------------------------------------------------
    // False when the pool is full.
    bool addParticle();
    void initParticle(sCCParticle* particle);
    void stopSystem();
    // Emits again from the start; live particles die at the next update.
    void resetSystem();
    bool isFull();
    virtual void updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition);
    virtual void postStep();
    virtual void updateWithNoTime();
    virtual void updateBlendFunc();
    void update(float dt) override;

    // ---- Accessors ----------------------------------------------------------
    virtual CCParticleBatchNode* getBatchNode() { return m_pBatchNode; }
    virtual void setBatchNode(CCParticleBatchNode* batchNode);
    virtual unsigned int getAtlasIndex() { return m_uAtlasIndex; }
    virtual void setAtlasIndex(unsigned int index) { m_uAtlasIndex = index; }
    virtual unsigned int getParticleCount() { return m_uParticleCount; }
    virtual float getDuration() { return m_fDuration; }
    virtual void setDuration(float v) { m_fDuration = v; }
    virtual const CCPoint& getSourcePosition() { return m_tSourcePosition; }
    virtual void setSourcePosition(const CCPoint& v) { m_tSourcePosition = v; }
    virtual const CCPoint& getPosVar() { return m_tPosVar; }
    virtual void setPosVar(const CCPoint& v) { m_tPosVar = v; }
    virtual float getLife() { return m_fLife; }
    virtual void setLife(float v) { m_fLife = v; }
    virtual float getLifeVar() { return m_fLifeVar; }
    virtual void setLifeVar(float v) { m_fLifeVar = v; }
    virtual float getAngle() { return m_fAngle; }
    virtual void setAngle(float v) { m_fAngle = v; }
    virtual float getAngleVar() { return m_fAngleVar; }
    virtual void setAngleVar(float v) { m_fAngleVar = v; }

    virtual const CCPoint& getGravity() { return modeA.gravity; }
    virtual void setGravity(const CCPoint& v) { modeA.gravity = v; }
    virtual float getSpeed() { return modeA.speed; }
    virtual void setSpeed(float v) { modeA.speed = v; }
    virtual float getSpeedVar() { return modeA.speedVar; }
    virtual void setSpeedVar(float v) { modeA.speedVar = v; }
    virtual float getTangentialAccel() { return modeA.tangentialAccel; }
    virtual void setTangentialAccel(float v) { modeA.tangentialAccel = v; }
    virtual float getTangentialAccelVar() { return modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float v) { modeA.tangentialAccelVar = v; }
    virtual float getRadialAccel() { return modeA.radialAccel; }
    virtual void setRadialAccel(float v) { modeA.radialAccel = v; }
    virtual float getRadialAccelVar() { return modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float v) { modeA.radialAccelVar = v; }
    virtual bool getRotationIsDir() { return modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool v) { modeA.rotationIsDir = v; }

    virtual float getStartRadius() { return modeB.startRadius; }
    virtual void setStartRadius(float v) { modeB.startRadius = v; }
    virtual float getStartRadiusVar() { return modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float v) { modeB.startRadiusVar = v; }
    virtual float getEndRadius() { return modeB.endRadius; }
    virtual void setEndRadius(float v) { modeB.endRadius = v; }
    virtual float getEndRadiusVar() { return modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float v) { modeB.endRadiusVar = v; }
    virtual float getRotatePerSecond() { return modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float v) { modeB.rotatePerSecond = v; }
    virtual float getRotatePerSecondVar() { return modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float v) { modeB.rotatePerSecondVar = v; }

    virtual bool isActive() { return m_bIsActive; }
    virtual bool isBlendAdditive();
    virtual void setBlendAdditive(bool additive);
    virtual float getStartSize() { return m_fStartSize; }
    virtual void setStartSize(float v) { m_fStartSize = v; }
    virtual float getStartSizeVar() { return m_fStartSizeVar; }
    virtual void setStartSizeVar(float v) { m_fStartSizeVar = v; }
    virtual float getEndSize() { return m_fEndSize; }
    virtual void setEndSize(float v) { m_fEndSize = v; }
    virtual float getEndSizeVar() { return m_fEndSizeVar; }
    virtual void setEndSizeVar(float v) { m_fEndSizeVar = v; }
    virtual const ccColor4F& getStartColor() { return m_tStartColor; }
    virtual void setStartColor(const ccColor4F& v) { m_tStartColor = v; }
    virtual const ccColor4F& getStartColorVar() { return m_tStartColorVar; }
    virtual void setStartColorVar(const ccColor4F& v) { m_tStartColorVar = v; }
    virtual const ccColor4F& getEndColor() { return m_tEndColor; }
    virtual void setEndColor(const ccColor4F& v) { m_tEndColor = v; }
    virtual const ccColor4F& getEndColorVar() { return m_tEndColorVar; }
    virtual void setEndColorVar(const ccColor4F& v) { m_tEndColorVar = v; }
    virtual float getStartSpin() { return m_fStartSpin; }
    virtual void setStartSpin(float v) { m_fStartSpin = v; }
    virtual float getStartSpinVar() { return m_fStartSpinVar; }
    virtual void setStartSpinVar(float v) { m_fStartSpinVar = v; }
    virtual float getEndSpin() { return m_fEndSpin; }
    virtual void setEndSpin(float v) { m_fEndSpin = v; }
    virtual float getEndSpinVar() { return m_fEndSpinVar; }
    virtual void setEndSpinVar(float v) { m_fEndSpinVar = v; }
    virtual float getEmissionRate() { return m_fEmissionRate; }
    virtual void setEmissionRate(float v) { m_fEmissionRate = v; }
    virtual unsigned int getTotalParticles() { return m_uTotalParticles; }
    // Stores the value only; the quad subclass resizes its storage.
    virtual void setTotalParticles(unsigned int v) { m_uTotalParticles = v; }

    CCTexture2D* getTexture() override { return m_pTexture; }
    // Retains the new texture, releases the old one, then updateBlendFunc.
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override;

    virtual bool getOpacityModifyRGB() { return m_bOpacityModifyRGB; }
    virtual void setOpacityModifyRGB(bool v) { m_bOpacityModifyRGB = v; }
    virtual tCCPositionType getPositionType() { return m_ePositionType; }
    virtual void setPositionType(tCCPositionType v) { m_ePositionType = v; }
    virtual bool isAutoRemoveOnFinish() { return m_bIsAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool v) { m_bIsAutoRemoveOnFinish = v; }
    virtual int getEmitterMode() { return m_nEmitterMode; }
    virtual void setEmitterMode(int v) { m_nEmitterMode = v; }

    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s) override;
    using CCNode::setScale;
    void setRotation(float r) override;

    // Test and tool access to the pool.
    const sCCParticle* getParticles() const { return m_pParticles; }
    unsigned int getAllocatedParticles() const { return m_uAllocatedParticles; }
    const std::string& getPlistFile() const { return m_sPlistFile; }
    // Live particles drawn by the last update.
    unsigned int getParticleIdx() const { return m_uParticleIdx; }

protected:
    // The texture named in a list, or the embedded image; false on a
    // broken embedded image.
    bool loadTexture(CCDictionary* dictionary, const char* dirname);

    std::string m_sPlistFile;
    float m_fElapsed;

    struct {
        CCPoint gravity;
        float speed;
        float speedVar;
        float tangentialAccel;
        float tangentialAccelVar;
        float radialAccel;
        float radialAccelVar;
        bool rotationIsDir;
    } modeA;

    struct {
        float startRadius;
        float startRadiusVar;
        float endRadius;
        float endRadiusVar;
        float rotatePerSecond;
        float rotatePerSecondVar;
    } modeB;

    sCCParticle* m_pParticles;
    float m_fEmitCounter;
    unsigned int m_uParticleIdx;
    CCParticleBatchNode* m_pBatchNode; // not retained
    unsigned int m_uAtlasIndex;
    bool m_bTransformSystemDirty;
    unsigned int m_uAllocatedParticles;
    bool m_bIsActive;
    unsigned int m_uParticleCount;
    float m_fDuration;
    CCPoint m_tSourcePosition;
    CCPoint m_tPosVar;
    float m_fLife;
    float m_fLifeVar;
    float m_fAngle;
    float m_fAngleVar;
    float m_fStartSize;
    float m_fStartSizeVar;
    float m_fEndSize;
    float m_fEndSizeVar;
    ccColor4F m_tStartColor;
    ccColor4F m_tStartColorVar;
    ccColor4F m_tEndColor;
    ccColor4F m_tEndColorVar;
    float m_fStartSpin;
    float m_fStartSpinVar;
    float m_fEndSpin;
    float m_fEndSpinVar;
    float m_fEmissionRate;
    unsigned int m_uTotalParticles;
    CCTexture2D* m_pTexture;
    ccBlendFunc m_tBlendFunc;
    bool m_bOpacityModifyRGB;
    tCCPositionType m_ePositionType;
    bool m_bIsAutoRemoveOnFinish;
    int m_nEmitterMode;
};

} // namespace engine
