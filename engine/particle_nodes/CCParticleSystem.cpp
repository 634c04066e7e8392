/*
 * Runs the shared particle simulation: storage, set-up from a count or a property list, emission,
 * ageing and removal, while drawing is left to subclasses through updateQuadWithParticle and
 * postStep. initWithTotalParticles allocates the pool and resets blending, position type and
 * emitter mode, so init and initWithDictionary call it first and then apply their own values.
 * initWithFile reads a dictionary and passes it to initWithDictionary, which ends in loadTexture
 * unless a batch node is set. Each scheduled update emits from a time counter, advances live
 * particles in gravity or radius mode, and keeps them packed at the front of the pool by moving
 * the last one into each dead slot. When batched, particles carry atlas indices, and the quads of
 * dead particles are disabled through the batch node.
 */
#include "engine/particle_nodes/CCParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/particle_nodes/CCParticleBatchNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/base64.h"
#include "engine/support/zip_support/ZipUtils.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/support/CCAngles.h"

namespace engine {

namespace {

// A random number in [-1, 1) from the C library's sequence.
inline float randomMinus1To1()
{
    return 2.0f * (static_cast<float>(std::rand()) * (1.0f / 2147483648.0f)) - 1.0f;
}

inline float clampUnit(float v)
{
    // Keeps colour components with variance inside [0, 1]. For example, red 0.76 with variance 0.5
    // and a random value of 0.8 gives 1.16, which is stored as 1.
    return std::min(1.0f, std::max(0.0f, v));
}

// The cache key of an embedded image without a name of its own: derived
// from the embedded text, so that lists carrying different images never
// share one texture while one list loaded twice reuses its texture.
std::string embeddedImageKey(const char* data, size_t length)
{
    // Mixes each byte in by xor and then multiplies. The length also goes into the key, so two
    // texts share a key only when both their length and their hash match.
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ull;
    }
    char key[64];
    // The key is at most 57 characters: a 20-character prefix, up to 20 length digits, a colon and
    // 16 hex digits. It therefore always fits the 64-byte buffer without truncation.
    std::snprintf(key, sizeof key, "__particleImageData:%zu:%016llx", length, static_cast<unsigned long long>(hash));
    return key;
}

} // namespace

CCParticleSystem::CCParticleSystem()
    : m_fElapsed(0)
    , m_pParticles(nullptr)
    , m_fEmitCounter(0)
    , m_uParticleIdx(0)
    , m_pBatchNode(nullptr)
    , m_uAtlasIndex(0)
    , m_bTransformSystemDirty(false)
    , m_uAllocatedParticles(0)
    , m_bIsActive(true)
    , m_uParticleCount(0)
    , m_fDuration(0)
    , m_fLife(0)
    , m_fLifeVar(0)
    , m_fAngle(0)
    , m_fAngleVar(0)
    , m_fStartSize(0)
    , m_fStartSizeVar(0)
    , m_fEndSize(0)
    , m_fEndSizeVar(0)
    // Colours start as transparent black rather than undefined.
    , m_tStartColor{0, 0, 0, 0}
    , m_tStartColorVar{0, 0, 0, 0}
    , m_tEndColor{0, 0, 0, 0}
    , m_tEndColorVar{0, 0, 0, 0}
    , m_fStartSpin(0)
    , m_fStartSpinVar(0)
    , m_fEndSpin(0)
    , m_fEndSpinVar(0)
    , m_fEmissionRate(0)
    , m_uTotalParticles(0)
    , m_pTexture(nullptr)
    , m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_bOpacityModifyRGB(false)
    , m_ePositionType(kCCPositionTypeFree)
    , m_bIsAutoRemoveOnFinish(false)
    , m_nEmitterMode(kCCParticleModeGravity)
{
    // Both modes' settings are zeroed, although only one is used, so a later switch of emitter
    // mode reads zeros.
    modeA.gravity = CCPoint(0, 0);
    modeA.speed = 0;
    modeA.speedVar = 0;
    modeA.tangentialAccel = 0;
    modeA.tangentialAccelVar = 0;
    modeA.radialAccel = 0;
    modeA.radialAccelVar = 0;
    modeA.rotationIsDir = false;
    modeB.startRadius = 0;
    modeB.startRadiusVar = 0;
    modeB.endRadius = 0;
    modeB.endRadiusVar = 0;
    modeB.rotatePerSecond = 0;
    modeB.rotatePerSecondVar = 0;
}

// The pool comes from calloc, so it is freed rather than deleted. The texture was retained in
// setTexture.
CCParticleSystem::~CCParticleSystem()
{
    CC_SAFE_FREE(m_pParticles);
    CC_SAFE_RELEASE(m_pTexture);
}

CCParticleSystem* CCParticleSystem::create(const char* plistFile)
{
    CCParticleSystem* system = new CCParticleSystem();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    // A failed system may already be scheduled; the scheduler lets it go
    // before it is destroyed.
    system->unscheduleUpdate();
    delete system;
    return nullptr;
}

bool CCParticleSystem::init()
{
    return initWithTotalParticles(150);
}

// The full path is used only for reading. The directory handed on is cut from the name as passed:
// "fx/fire.plist" gives "fx/" and "fire.plist" gives "". m_sPlistFile is stored even when reading
// fails.
bool CCParticleSystem::initWithFile(const char* plistFile)
{
    if (plistFile == nullptr || plistFile[0] == '\0') {
        CCLog("CCParticleSystem: no property list named");
        return false;
    }
    m_sPlistFile = CCFileUtils::sharedFileUtils()->fullPathForFilename(plistFile);
    CCDictionary* dictionary = CCDictionary::createWithContentsOfFileThreadSafe(m_sPlistFile.c_str());
    if (dictionary == nullptr) {
        CCLog("CCParticleSystem: the particle property list \"%s\" can not be read", plistFile);
        return false;
    }
    const char* slash = std::strrchr(plistFile, '/');
    const std::string dirname = slash ? std::string(plistFile, static_cast<size_t>(slash - plistFile + 1)) : "";
    const bool ok = initWithDictionary(dictionary, dirname.c_str());
    dictionary->release();
    return ok;
}

// Calls initWithTotalParticles before reading anything else, so that the list's blending and
// emitter mode replace the reset values. A count of zero is accepted; a negative count is refused.
bool CCParticleSystem::initWithDictionary(CCDictionary* dictionary, const char* dirname)
{
    if (dictionary == nullptr) {
        CCLog("CCParticleSystem: no property list to read");
        return false;
    }
    auto num = [dictionary](const char* key) { return dictionary->valueForKey(key)->floatValue(); };
    auto integer = [dictionary](const char* key) { return dictionary->valueForKey(key)->intValue(); };

    const int maxParticles = integer("maxParticles");
    if (maxParticles < 0) {
        CCLog("CCParticleSystem: a particle list with %d particles", maxParticles);
        return false;
    }
    if (!initWithTotalParticles(static_cast<unsigned int>(maxParticles))) {
        return false;
    }
    m_fAngle = num("angle");
    m_fAngleVar = num("angleVariance");
    m_fDuration = num("duration");
    // Written directly rather than through setBlendFunc. The texture-dependent adjustment
    // therefore happens only when loadTexture later sets a texture different from the current one.
    m_tBlendFunc.src = static_cast<GLenum>(integer("blendFuncSource"));
    m_tBlendFunc.dst = static_cast<GLenum>(integer("blendFuncDestination"));
    m_tStartColor = ccc4f(num("startColorRed"), num("startColorGreen"), num("startColorBlue"), num("startColorAlpha"));
    m_tStartColorVar = ccc4f(num("startColorVarianceRed"), num("startColorVarianceGreen"),
                             num("startColorVarianceBlue"), num("startColorVarianceAlpha"));
    m_tEndColor = ccc4f(num("finishColorRed"), num("finishColorGreen"), num("finishColorBlue"), num("finishColorAlpha"));
    m_tEndColorVar = ccc4f(num("finishColorVarianceRed"), num("finishColorVarianceGreen"),
                           num("finishColorVarianceBlue"), num("finishColorVarianceAlpha"));
    m_fStartSize = num("startParticleSize");
    m_fStartSizeVar = num("startParticleSizeVariance");
    m_fEndSize = num("finishParticleSize");
    m_fEndSizeVar = num("finishParticleSizeVariance");
    // Sets the node position. m_tSourcePosition, which new particles are placed around, is not
    // read from the list.
    setPosition(CCPoint(num("sourcePositionx"), num("sourcePositiony")));
    m_tPosVar = CCPoint(num("sourcePositionVariancex"), num("sourcePositionVariancey"));
    m_fStartSpin = num("rotationStart");
    m_fStartSpinVar = num("rotationStartVariance");
    m_fEndSpin = num("rotationEnd");
    m_fEndSpinVar = num("rotationEndVariance");

    // Every later step branches on this value, so any value other than the two known modes is
    // refused here.
    m_nEmitterMode = integer("emitterType");
    if (m_nEmitterMode == kCCParticleModeGravity) {
        modeA.gravity = CCPoint(num("gravityx"), num("gravityy"));
        modeA.speed = num("speed");
        modeA.speedVar = num("speedVariance");
        modeA.radialAccel = num("radialAcceleration");
        modeA.radialAccelVar = num("radialAccelVariance");
        modeA.tangentialAccel = num("tangentialAcceleration");
        modeA.tangentialAccelVar = num("tangentialAccelVariance");
        modeA.rotationIsDir = dictionary->valueForKey("rotationIsDir")->boolValue();
    } else if (m_nEmitterMode == kCCParticleModeRadius) {
        modeB.startRadius = num("maxRadius");
        modeB.startRadiusVar = num("maxRadiusVariance");
        // In radius mode the particle starts at maxRadius and moves toward minRadius; the end
        // radius has no variance.
        modeB.endRadius = num("minRadius");
        modeB.endRadiusVar = 0;
        modeB.rotatePerSecond = num("rotatePerSecond");
        modeB.rotatePerSecondVar = num("rotatePerSecondVariance");
    } else {
        CCLog("CCParticleSystem: unknown emitter type %d in a particle list (0 gravity, 1 radius)", m_nEmitterMode);
        return false;
    }

    m_fLife = num("particleLifespan");
    m_fLifeVar = num("particleLifespanVariance");
    // Makes the pool refill once per average lifetime. For example, 200 particles living 2 seconds
    // gives 100 a second.
    m_fEmissionRate = static_cast<float>(m_uTotalParticles) / m_fLife;

    // A batched system draws with the batch node's texture, so no texture is loaded.
    if (m_pBatchNode) {
        return true;
    }
    return loadTexture(dictionary, dirname);
}

// Resolves the texture name against dirname. When the name carries a directory that differs from
// dirname, that directory is replaced: with dirname "fx/", "art/dot.png" becomes "fx/dot.png". A
// bare "dot.png" becomes "fx/dot.png". With dirname "", "art/dot.png" becomes "dot.png".
bool CCParticleSystem::loadTexture(CCDictionary* dictionary, const char* dirname)
{
    m_bOpacityModifyRGB = false;

    std::string name = dictionary->valueForKey("textureFileName")->getCString();
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        const std::string dir = name.substr(0, slash + 1);
        if (dirname && dir != dirname) {
            name = std::string(dirname) + name.substr(slash + 1);
        }
    } else if (dirname) {
        name = std::string(dirname) + name;
    }
    // A list naming only a directory names no file.
    const bool namesFile = !name.empty() && name.back() != '/';

    if (namesFile) {
        CCFileUtils* files = CCFileUtils::sharedFileUtils();
        // Popup notification is off only during the load attempt and is restored afterwards,
        // whatever the result.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(name.c_str());
        files->setPopupNotify(notify);
        if (texture) {
            setTexture(texture);
            return true;
        }
    }

    // Embedded data is tried when no file is named or the named file fails to load. With no data,
    // the call still succeeds and the system simply has no texture.
    const CCString* data = dictionary->valueForKey("textureImageData");
    if (data->length() == 0) {
        if (namesFile) {
            CCLog("CCParticleSystem: the particle texture \"%s\" can not be loaded; the system has no texture",
                  name.c_str());
        }
        return true;
    }
    // Without a file name of its own, the image is cached under a key made
    // from its data.
    const std::string key =
        namesFile ? name : embeddedImageKey(data->getCString(), static_cast<size_t>(data->length()));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    if (CCTexture2D* cached = cache->textureForKey(key.c_str())) {
        setTexture(cached);
        return true;
    }

    unsigned char* decoded = nullptr;
    // Base64 text is decoded, then inflated, then decoded as an image of any known format. Each
    // buffer is released as soon as the next stage has used it, on failure paths as well.
    const int decodedLength = base64Decode(
        reinterpret_cast<unsigned char*>(const_cast<char*>(data->getCString())), data->length(), &decoded);
    if (decoded == nullptr || decodedLength <= 0) {
        delete[] decoded;
        CCLog("CCParticleSystem: the embedded particle image is not valid Base64");
        return false;
    }
    unsigned char* inflated = nullptr;
    const int inflatedLength = ZipUtils::ccInflateMemory(decoded, static_cast<unsigned int>(decodedLength), &inflated);
    delete[] decoded;
    if (inflated == nullptr || inflatedLength <= 0) {
        std::free(inflated);
        CCLog("CCParticleSystem: the embedded particle image is not a zlib or gzip stream");
        return false;
    }
    CCImage* image = new CCImage();
    const bool decodedImage = image->initWithImageData(inflated, inflatedLength, CCImage::kFmtUnKnown);
    std::free(inflated);
    if (!decodedImage) {
        image->release();
        CCLog("CCParticleSystem: the embedded particle image can not be decoded");
        return false;
    }
    // The image is released right after the upload; from then on the cache holds the texture.
    CCTexture2D* texture = cache->addUIImage(image, key.c_str());
    image->release();
    if (texture == nullptr) {
        CCLog("CCParticleSystem: the embedded particle image can not be uploaded");
        return false;
    }
    setTexture(texture);
    return true;
}

// Calling this again frees the old pool and drops every live particle. A count of 0 still gets a
// one-element buffer, so the pointer is not null, but m_uAllocatedParticles stays 0 and
// addParticle adds nothing. Atlas indices are numbered here only when a batch node is already set;
// otherwise setBatchNode numbers them.
bool CCParticleSystem::initWithTotalParticles(unsigned int numberOfParticles)
{
    m_uTotalParticles = numberOfParticles;
    CC_SAFE_FREE(m_pParticles);
    m_uAllocatedParticles = 0;
    m_uParticleCount = 0;
    m_pParticles = static_cast<sCCParticle*>(std::calloc(std::max(1u, numberOfParticles), sizeof(sCCParticle)));
    if (m_pParticles == nullptr) {
        CCLog("CCParticleSystem: no memory for %u particles", numberOfParticles);
        m_uTotalParticles = 0;
        return false;
    }
    m_uAllocatedParticles = numberOfParticles;
    if (m_pBatchNode) {
        for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
            m_pParticles[i].atlasIndex = i;
        }
    }
    m_bIsActive = true;
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    m_ePositionType = kCCPositionTypeFree;
    m_nEmitterMode = kCCParticleModeGravity;
    m_bIsAutoRemoveOnFinish = false;
    m_bTransformSystemDirty = false;
    // Runs on every successful init, which is why the failure paths in create unschedule before
    // deleting.
    scheduleUpdateWithPriority(1);
    return true;
}

// New particles are always appended at m_uParticleCount, so the live particles stay in [0, count).
bool CCParticleSystem::addParticle()
{
    // The pool bound guards against a total raised without new storage.
    if (isFull() || m_uParticleCount >= m_uAllocatedParticles) {
        return false;
    }
    initParticle(&m_pParticles[m_uParticleCount]);
    ++m_uParticleCount;
    return true;
}

void CCParticleSystem::initParticle(sCCParticle* particle)
{
    // Clamped so a large variance can not give a negative life. For example, life 3 with variance
    // 0.25 gives 2.75 to 3.25 seconds.
    particle->timeToLive = std::max(0.0f, m_fLife + m_fLifeVar * randomMinus1To1());

    // Placed around m_tSourcePosition, in the node's own space, not at the node position.
    particle->pos.x = m_tSourcePosition.x + m_tPosVar.x * randomMinus1To1();
    particle->pos.y = m_tSourcePosition.y + m_tPosVar.y * randomMinus1To1();

    ccColor4F start;
    start.r = clampUnit(m_tStartColor.r + m_tStartColorVar.r * randomMinus1To1());
    start.g = clampUnit(m_tStartColor.g + m_tStartColorVar.g * randomMinus1To1());
    start.b = clampUnit(m_tStartColor.b + m_tStartColorVar.b * randomMinus1To1());
    start.a = clampUnit(m_tStartColor.a + m_tStartColorVar.a * randomMinus1To1());
    ccColor4F end;
    end.r = clampUnit(m_tEndColor.r + m_tEndColorVar.r * randomMinus1To1());
    end.g = clampUnit(m_tEndColor.g + m_tEndColorVar.g * randomMinus1To1());
    end.b = clampUnit(m_tEndColor.b + m_tEndColorVar.b * randomMinus1To1());
    end.a = clampUnit(m_tEndColor.a + m_tEndColorVar.a * randomMinus1To1());
    const float life = particle->timeToLive;
    particle->color = start;
    // The changes are per second, so a colour reaches its end value exactly when the particle
    // dies. For example, alpha going from 1 to 0 over 2 seconds changes by -0.5 a second.
    particle->deltaColor.r = (end.r - start.r) / life;
    particle->deltaColor.g = (end.g - start.g) / life;
    particle->deltaColor.b = (end.b - start.b) / life;
    particle->deltaColor.a = (end.a - start.a) / life;

    const float startSize = std::max(0.0f, m_fStartSize + m_fStartSizeVar * randomMinus1To1());
    particle->size = startSize;
    if (m_fEndSize == kCCParticleStartSizeEqualToEndSize) {
        particle->deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, m_fEndSize + m_fEndSizeVar * randomMinus1To1());
        particle->deltaSize = (endSize - startSize) / life;
    }

    const float startAngle = m_fStartSpin + m_fStartSpinVar * randomMinus1To1();
    const float endAngle = m_fEndSpin + m_fEndSpinVar * randomMinus1To1();
    particle->rotation = startAngle;
    particle->deltaRotation = (endAngle - startAngle) / life;

    // Records where the emitter was when the particle was born. Update uses this to keep Free and
    // Relative particles in place while the emitter moves. In grouped mode the value is left unset
    // and never read.
    if (m_ePositionType == kCCPositionTypeFree) {
        particle->startPos = convertToWorldSpace(CCPoint(0, 0));
    } else if (m_ePositionType == kCCPositionTypeRelative) {
        particle->startPos = m_obPosition;
    }

    const float a = (m_fAngle + m_fAngleVar * randomMinus1To1()) * kDegreesToRadians;

    if (m_nEmitterMode == kCCParticleModeGravity) {
        // A unit direction times speed. For example, angle 90 with speed 60 gives (0, 60).
        const CCPoint v(std::cos(a), std::sin(a));
        const float s = modeA.speed + modeA.speedVar * randomMinus1To1();
        particle->modeA.dir = v * s;
        particle->modeA.radialAccel = modeA.radialAccel + modeA.radialAccelVar * randomMinus1To1();
        particle->modeA.tangentialAccel = modeA.tangentialAccel + modeA.tangentialAccelVar * randomMinus1To1();
        if (modeA.rotationIsDir) {
            // Replaces the random start spin with the direction of travel; the spin change per
            // second computed above still applies.
            particle->rotation = -ccpToAngle(particle->modeA.dir) * kRadiansToDegrees;
        }
    } else {
        const float startRadius = modeB.startRadius + modeB.startRadiusVar * randomMinus1To1();
        const float endRadius = modeB.endRadius + modeB.endRadiusVar * randomMinus1To1();
        particle->modeB.radius = startRadius;
        // The marker is checked on the end radius without variance, so only the set value decides
        // whether the radius stays fixed.
        particle->modeB.deltaRadius =
            modeB.endRadius == kCCParticleStartRadiusEqualToEndRadius ? 0 : (endRadius - startRadius) / life;
        particle->modeB.angle = a;
        // Converted to radians here, so update adds it straight to the angle, which is also in
        // radians.
        particle->modeB.degreesPerSecond =
            (modeB.rotatePerSecond + modeB.rotatePerSecondVar * randomMinus1To1()) * kDegreesToRadians;
    }
}

// Stops emission only: live particles keep moving and ageing until they die.
void CCParticleSystem::stopSystem()
{
    m_bIsActive = false;
    m_fElapsed = m_fDuration;
    m_fEmitCounter = 0;
}

// Zeroing each life makes the next update remove every live particle, because 0 - dt is never
// above 0, even for dt 0. The emission counter is left as it was.
void CCParticleSystem::resetSystem()
{
    m_bIsActive = true;
    m_fElapsed = 0;
    for (m_uParticleIdx = 0; m_uParticleIdx < m_uParticleCount; ++m_uParticleIdx) {
        m_pParticles[m_uParticleIdx].timeToLive = 0;
    }
}

bool CCParticleSystem::isFull()
{
    return m_uParticleCount >= m_uTotalParticles;
}

void CCParticleSystem::update(float dt)
{
    if (m_bIsActive && m_fEmissionRate != 0) {
        const float rate = 1.0f / m_fEmissionRate;
        // Time is banked only while there is room, so a full pool does not release a burst when it
        // frees up.
        if (m_uParticleCount < m_uTotalParticles) {
            m_fEmitCounter += dt;
        }
        // At 83.3 particles a second the interval is 0.012. A 1/60 second frame brings the counter
        // to 0.0167, emits one particle and leaves 0.0047; the next frame reaches 0.0213, emits
        // one and leaves 0.0093.
        while (m_uParticleCount < m_uTotalParticles && m_fEmitCounter > rate) {
            addParticle();
            m_fEmitCounter -= rate;
        }
        m_fElapsed += dt;
        // Checked after elapsed time advances. Stopping ends emission, while the particle loop
        // below still runs.
        if (m_fDuration != kCCParticleDurationInfinity && m_fDuration < m_fElapsed) {
            stopSystem();
        }
    }

    m_uParticleIdx = 0;
    CCPoint currentPosition = CCPoint(0, 0);
    // The emitter's current place: world position for Free, node position for Relative, and none
    // for Grouped, whose particles follow the node.
    if (m_ePositionType == kCCPositionTypeFree) {
        currentPosition = convertToWorldSpace(CCPoint(0, 0));
    } else if (m_ePositionType == kCCPositionTypeRelative) {
        currentPosition = m_obPosition;
    }

    // Emission above runs even when hidden, but hidden particles neither age nor move.
    if (m_bVisible) {
        while (m_uParticleIdx < m_uParticleCount) {
            sCCParticle* p = &m_pParticles[m_uParticleIdx];
            p->timeToLive -= dt;
            if (p->timeToLive > 0) {
                // Plain float arithmetic: this loop runs for every live
                // particle every frame.
                if (m_nEmitterMode == kCCParticleModeGravity) {
                    float rx = 0;
                    float ry = 0;
                    // A particle exactly at the origin has no radial direction, so it gets none
                    // rather than a division by zero.
                    if (p->pos.x != 0 || p->pos.y != 0) {
                        const float length = std::sqrt(p->pos.x * p->pos.x + p->pos.y * p->pos.y);
                        rx = p->pos.x / length;
                        ry = p->pos.y / length;
                    }
                    const float radial = p->modeA.radialAccel;
                    const float tangential = p->modeA.tangentialAccel;
                    // The tangential direction is the radial one turned 90 degrees, (-ry, rx). For
                    // example, a particle at (10, 0) with radial 5, tangential 2 and no gravity
                    // accelerates by (5, 2).
                    const float ax = rx * radial - ry * tangential + modeA.gravity.x;
                    const float ay = ry * radial + rx * tangential + modeA.gravity.y;
                    p->modeA.dir.x += ax * dt;
                    p->modeA.dir.y += ay * dt;
                    p->pos.x += p->modeA.dir.x * dt;
                    p->pos.y += p->modeA.dir.y * dt;
                } else {
                    p->modeB.angle += p->modeB.degreesPerSecond * dt;
                    p->modeB.radius += p->modeB.deltaRadius * dt;
                    // Angle 0 at radius 100 gives (-100, 0).
                    p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
                    p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius;
                }
                p->color.r += p->deltaColor.r * dt;
                p->color.g += p->deltaColor.g * dt;
                p->color.b += p->deltaColor.b * dt;
                p->color.a += p->deltaColor.a * dt;
                p->size = std::max(0.0f, p->size + p->deltaSize * dt);
                p->rotation += p->deltaRotation * dt;

                CCPoint newPos = p->pos;
                if (m_ePositionType != kCCPositionTypeGrouped) {
                    // A particle born with the emitter at (0, 0) is drawn 50 points further left
                    // once the emitter reaches (50, 0), so it stays where it was born in world
                    // space.
                    newPos.x -= currentPosition.x - p->startPos.x;
                    newPos.y -= currentPosition.y - p->startPos.y;
                }
                // The batch node draws with its own transform, so each system adds its node
                // position here.
                if (m_pBatchNode) {
                    newPos.x += m_obPosition.x;
                    newPos.y += m_obPosition.y;
                }
                updateQuadWithParticle(p, newPos);
                ++m_uParticleIdx;
            } else {
                // The last live particle moves into the dead slot and the index does not advance,
                // so the moved particle is handled in this same pass. The dead particle's atlas
                // index goes to the slot just freed at the end, so the atlas indices stay one of
                // each and the next particle added there reuses the disabled quad.
                const unsigned int currentIndex = p->atlasIndex;
                if (m_uParticleIdx != m_uParticleCount - 1) {
                    m_pParticles[m_uParticleIdx] = m_pParticles[m_uParticleCount - 1];
                }
                if (m_pBatchNode) {
                    m_pBatchNode->disableParticle(m_uAtlasIndex + currentIndex);
                    m_pParticles[m_uParticleCount - 1].atlasIndex = currentIndex;
                }
                --m_uParticleCount;
                // Returns at once, skipping the rest of the update, including postStep.
                if (m_uParticleCount == 0 && m_bIsAutoRemoveOnFinish) {
                    unscheduleUpdate();
                    if (m_pParent) {
                        m_pParent->removeChild(this, true);
                    }
                    return;
                }
            }
        }
        // Cleared only after a visible pass.
        m_bTransformSystemDirty = false;
    }

    if (!m_pBatchNode) {
        postStep();
    }
}

// Updates quads without ageing or emitting. Particles whose life is already 0 or less are still
// removed.
void CCParticleSystem::updateWithNoTime()
{
    update(0.0f);
}

void CCParticleSystem::updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition)
{
    CC_UNUSED_PARAM(particle);
    CC_UNUSED_PARAM(newPosition);
}

void CCParticleSystem::postStep()
{
}

// The early return keeps a texture from being released when it is set again. The blending is
// adjusted only when the texture actually changes.
void CCParticleSystem::setTexture(CCTexture2D* texture)
{
    if (m_pTexture == texture) {
        return;
    }
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    updateBlendFunc();
}

void CCParticleSystem::setBlendFunc(ccBlendFunc blendFunc)
{
    if (m_tBlendFunc.src != blendFunc.src || m_tBlendFunc.dst != blendFunc.dst) {
        m_tBlendFunc = blendFunc;
        updateBlendFunc();
    }
}

// With no texture nothing changes, not even the flag. Only the default pair, ONE with
// ONE_MINUS_SRC_ALPHA, is adjusted. A premultiplied texture keeps that pair and the flag is set;
// otherwise the source becomes SRC_ALPHA. Any other pair is kept and the flag is cleared.
void CCParticleSystem::updateBlendFunc()
{
    if (m_pTexture == nullptr) {
        return;
    }
    const bool premultiplied = m_pTexture->hasPremultipliedAlpha();
    m_bOpacityModifyRGB = false;
    if (m_tBlendFunc.src == GL_ONE && m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (premultiplied) {
            m_bOpacityModifyRGB = true;
        } else {
            m_tBlendFunc.src = GL_SRC_ALPHA;
            m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        }
    }
}

bool CCParticleSystem::isBlendAdditive()
{
    return m_tBlendFunc.src == GL_SRC_ALPHA && m_tBlendFunc.dst == GL_ONE;
}

// Without additive blending, the source depends on the texture: SRC_ALPHA for a texture that is
// not premultiplied, ONE for a premultiplied texture or none. m_bOpacityModifyRGB is left
// unchanged.
void CCParticleSystem::setBlendAdditive(bool additive)
{
    if (additive) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE;
    } else if (m_pTexture && !m_pTexture->hasPremultipliedAlpha()) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    } else {
        m_tBlendFunc.src = GL_ONE;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

// Setting a node numbers the atlas indices 0, 1, 2, ... over the pool, up to the smaller of the
// total and the allocated count. Clearing it only drops the pointer. m_uAtlasIndex is not set
// here.
void CCParticleSystem::setBatchNode(CCParticleBatchNode* batchNode)
{
    if (m_pBatchNode == batchNode) {
        return;
    }
    m_pBatchNode = batchNode;
    if (batchNode) {
        const unsigned int n = std::min(m_uTotalParticles, m_uAllocatedParticles);
        for (unsigned int i = 0; i < n; ++i) {
            m_pParticles[i].atlasIndex = i;
        }
    }
}

// Each scale or rotation change marks the transform dirty; update clears the mark after a visible
// pass.
void CCParticleSystem::setScaleX(float s)
{
    m_bTransformSystemDirty = true;
    CCNode::setScaleX(s);
}

void CCParticleSystem::setScaleY(float s)
{
    m_bTransformSystemDirty = true;
    CCNode::setScaleY(s);
}

void CCParticleSystem::setScale(float s)
{
    m_bTransformSystemDirty = true;
    CCNode::setScale(s);
}

void CCParticleSystem::setRotation(float r)
{
    m_bTransformSystemDirty = true;
    CCNode::setRotation(r);
}

} // namespace engine
