#pragma once

// The local server's answers about artifacts, equipment that carries
// special-property experience (the first kind in m_specialProperty, the
// second in m_2specialProperty):
// - devour: bag artifacts feed their experience to another artifact, for
//   gold by the experience fed, up to the highest level of each kind;
// - inherit: an artifact hands both experiences to a plain piece of the
//   same slot, for gold by its levels and the level gained;
// - fusion ("sqcombin"): two artifacts of the same slot, one of each kind,
//   become one that carries both, for gold by level and honour points;
// - honour forging ("cremklist", "cremake"): artifacts of the second kind
//   bought with honour points and smelting points;
// - boxes and artifact fragments used from the warehouse, which give gold,
//   an artifact box or an artifact, with the notices the box popups show.
// Prices and experience steps go to the client at the start of the game in
// the equipment configuration notice, beside the honour points. Every
// change goes back as a status sync (items, gold, smelting points) and, for
// honour points, a points notice; a refused request gets a prompt and
// changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "tools/gameserver/RequestVerdict.h"

namespace gameserver {

struct Session;
struct Reply;

// The server's artifact values; the client learns them from the
// "EquipRemark_Cfg" notice.
struct ArtifactPrices {
    static constexpr uint32_t kEat = 100;        // gold per experience point of the first kind devoured
    static constexpr uint32_t kEat2 = 150;       // the same, second kind
    static constexpr uint32_t kInherit = 100;    // inherit price base, first kind
    static constexpr uint32_t kInherit2 = 150;   // the same, second kind
    static constexpr uint32_t kFusionCredit = 2000; // honour points a fusion costs
    static constexpr uint32_t kFusionGold = 100;    // gold per template level of the higher piece
    // Experience each level needs, both kinds; the last entry is never
    // filled, so the highest level is the count less one.
    static constexpr uint32_t kExp[7] = {1, 1, 3, 5, 10, 20, 999};
    // Value of one level of the second kind by equipment type, hundredths
    // of a percent.
    static constexpr uint32_t kSecondValue[10] = {150, 120, 80, 100, 80, 90, 130, 130, 70, 90};
    static constexpr uint32_t kStartCredit = 5000;
};

// What a session holds of these rules.
struct ArtifactState {
    uint32_t credit = ArtifactPrices::kStartCredit; // honour points
    uint32_t made = 0;                               // items made so far, for their unique ids
};

// The notices that go out after the character data: the equipment
// configuration, the honour points and the second-kind values.
std::vector<Reply> artifactNotices(const Session& session);

// C2S_SQEatEquip, C2S_SQInheritEquip, and C2S_UseItem on a box, an artifact
// box or artifact fragments; false, with nothing done, for anything else.
bool answerArtifact(Session& session, uint64_t id, const std::string& bytes, uint32_t bodyStart,
                    Received* received, std::vector<Reply>* out);
// "sqcombin", "cremklist" and "cremake"; false when the ptype is another.
bool answerArtifactJson(Session& session, const rapidjson::Value& request, Received* received,
                        std::vector<Reply>* out);

} // namespace gameserver
